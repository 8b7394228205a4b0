#pragma once
// Scan-source sets: the scan lines one read stage walks, grouped in scan
// sources, with the gray histogram of their samples and the result lists by
// read type that the lines' collectors fill.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

class ScanContext;

// The lines of one candidate with its bounding rectangle; an enumerator
// whose cursor starts at the first line.
class ScanSource {
public:
    ScanSource(Point position, Size size, std::vector<std::shared_ptr<ScanLine>> lines);
    // The source of one located line: left at its bottom-left x, top at its
    // top-left y, as wide and high as those corners span (both ends included).
    static std::shared_ptr<ScanSource> ForLocatedLine(std::shared_ptr<LocatedScanLine> line);

    // The line at the cursor; an out-of-range failure past the end.
    const std::shared_ptr<ScanLine>& Current() const;
    // Advances the cursor; whether it still points at a line.
    bool MoveNext();
    void Reset() { cursor_ = 0; }
    int32_t Cursor() const { return cursor_; }

    const std::vector<std::shared_ptr<ScanLine>>& Lines() const { return lines_; }
    Rectangle Bounds() const { return rectangle_; }

private:
    std::vector<std::shared_ptr<ScanLine>> lines_;
    int32_t cursor_ = 0;
    Rectangle rectangle_;
};

class ScanSourceSet {
public:
    explicit ScanSourceSet(ScanContext& context);
    // A set that shares another set's result lists.
    ScanSourceSet(ScanContext& context, std::shared_ptr<ResultsByType> results);
    virtual ~ScanSourceSet() = default;
    ScanSourceSet(const ScanSourceSet&) = delete;
    ScanSourceSet& operator=(const ScanSourceSet&) = delete;

    // Counts one sample of that gray value; outside 0-255 an out-of-range
    // failure.
    void AddSample(int32_t value);

    ScanContext& Context() const { return *context_; }
    const std::array<int32_t, 256>& Histogram() const { return histogram_; }
    const std::shared_ptr<ResultsByType>& Results() const { return results_; }
    // A new collector over this set's result lists, the observer of a line.
    std::shared_ptr<ResultCollector> NewCollector() const { return std::make_shared<ResultCollector>(results_); }
    std::vector<std::shared_ptr<ScanSource>>& Sources() { return sources_; }
    const std::vector<std::shared_ptr<ScanSource>>& Sources() const { return sources_; }

private:
    ScanContext* context_;
    std::array<int32_t, 256> histogram_{};
    std::shared_ptr<ResultsByType> results_;
    std::vector<std::shared_ptr<ScanSource>> sources_;
};

// What fills a located set: runs over a plain set that shares the located
// set's results and adds one scan source per located line.
using LineLocator = std::function<void(ScanSourceSet& set, ScanContext& context)>;

// The located lines of a scan. The locator is installed by the code that
// provides it; without one the set has no sources.
class LocatedScanSourceSet : public ScanSourceSet {
public:
    explicit LocatedScanSourceSet(ScanContext& context);
    LocatedScanSourceSet(ScanContext& context, const LineLocator& locator);

    static void SetLocator(LineLocator locator);
    static LineLocator GetLocator();

private:
    void Locate(const LineLocator& locator);

    // The set the locator filled: its lines report their samples to it.
    std::unique_ptr<ScanSourceSet> located_;
};

// Horizontal lines across the whole picture at a fixed row step.
class RowGridScanSourceSet : public ScanSourceSet {
public:
    // The row step is n for 1 <= n <= 5, else 3; rows 1, 1 + step, ...
    RowGridScanSourceSet(ScanContext& context, int32_t n);

    const std::shared_ptr<ScanLine>& Current() const;
    bool MoveNext();
    void Reset() { cursor_ = 0; }
    int32_t Step() const { return step_; }
    int32_t Cursor() const { return cursor_; }
    const std::vector<std::shared_ptr<ScanLine>>& Lines() const { return lines_; }

private:
    int32_t step_ = 3;
    int32_t cursor_ = -1;
    std::vector<std::shared_ptr<ScanLine>> lines_;
};

}  // namespace zelkar::recognition
