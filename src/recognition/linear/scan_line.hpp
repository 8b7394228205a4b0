#pragma once
// Scan lines: straight lines between two pixel positions of the scan's gray
// image with their gray values, threshold, run lengths of alternating dark
// and light pixels and the results decoded on them; LineWalker is the
// integer (Bresenham) line iterator under all of them.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "util/numeric.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

class ScanContext;
class ScanSourceSet;
class ResultCollector;
struct LineMemo;
class LocatedScanLine;

// The positions of the integer line from start to end, both included.
class LineWalker {
public:
    LineWalker() = default;
    LineWalker(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { Start({x1, y1}, {x2, y2}); }
    void Start(Point a, Point b);
    bool MoveNext();
    Point Current() const { return current_; }
    // Starts again from the stored end points.
    void Reset() { Start(start_, end_); }
    // Number of positions the walk yields.
    int64_t Count() const { return major_ + 1; }
    // Every position of the walk from the stored start, as Reset and
    // MoveNext yield them; the walker itself is left as it is.
    template <class Visit>
    void Walk(Visit&& visit) const;

private:
    Point start_, end_;
    int32_t sx_ = 0, sy_ = 0;
    int64_t major_ = 0, minor_ = 0;
    bool steep_ = false;
    int64_t error_ = 0;
    int64_t steps_ = 0;
    Point position_, current_;
};

template <class Visit>
void LineWalker::Walk(Visit&& visit) const {
    Point at = start_;
    int64_t error = 2 * minor_ - major_;
    // One loop per major axis: the minor step stays out of the loop's test.
    if (steep_) {
        for (int64_t step = 0; step <= major_; ++step) {
            visit(at);
            while (error > 0) {
                at.X = WrappingAdd(at.X, sx_);
                error -= 2 * major_;
            }
            at.Y = WrappingAdd(at.Y, sy_);
            error += 2 * minor_;
        }
    } else {
        for (int64_t step = 0; step <= major_; ++step) {
            visit(at);
            while (error > 0) {
                at.Y = WrappingAdd(at.Y, sy_);
                error -= 2 * major_;
            }
            at.X = WrappingAdd(at.X, sx_);
            error += 2 * minor_;
        }
    }
}

// The gray values of a line: a sample array, or a view of one image row or
// column. Values of the views come from the bounds-safe pixel access.
class LineSamples {
public:
    enum class Form : uint8_t { Array, Row, Column };

    static LineSamples FromArray(std::vector<uint8_t> samples);
    static LineSamples RowView(std::shared_ptr<const GrayImage> image, int32_t y);
    static LineSamples ColumnView(std::shared_ptr<const GrayImage> image, int32_t x);

    Form Kind() const { return form_; }
    int32_t Length() const { return length_; }
    // The value at 0 <= i < Length().
    uint8_t At(int32_t i) const;
    // The values as one array (the views copy them out).
    std::vector<uint8_t> ToArray() const;
    const std::vector<uint8_t>& Array() const { return samples_; }
    // The values in place (value i at Data[i * Step]) when every one of them
    // lies in the array or the image; none otherwise (At reads them then).
    struct InPlace {
        const uint8_t* Data = nullptr;
        ptrdiff_t Step = 1;
    };
    std::optional<InPlace> Direct() const;

private:
    Form form_ = Form::Array;
    int32_t length_ = 0;
    int32_t index_ = 0;  // row or column of a view
    std::shared_ptr<const GrayImage> image_;
    std::vector<uint8_t> samples_;
};

class ScanLine {
public:
    static constexpr int32_t Unset = std::numeric_limits<int32_t>::min();

    // The context must outlive the line; so must the sample sink, when given.
    ScanLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScanContext& context,
             std::shared_ptr<ResultCollector> observer = nullptr, ScanSourceSet* sampleSink = nullptr);
    virtual ~ScanLine();
    ScanLine(const ScanLine&) = delete;
    ScanLine& operator=(const ScanLine&) = delete;

    virtual const std::vector<int32_t>& GetRunLengths(int32_t threshold);
    virtual int32_t GetThreshold();
    // Places the result on the line and hands it to the observer; a line
    // without an observer ignores it.
    virtual void AddResult(const std::shared_ptr<DecodedResult>& result);
    virtual Point GetEnd() const { return {x2_, y2_}; }
    virtual Point GetStart() const { return {x1_, y1_}; }
    // Corners from the result's element range over the runs last built: the
    // walker positions of its first and last pixel, in any direction.
    virtual void SetResultCorners(DecodedResult& result);
    virtual const LineSamples& GetSamples();
    void SetResultAngle(DecodedResult& result) const;

    // The angle (degrees) of four corners; any failure gives 0.
    static float ComputeAngle(const std::vector<Point>& corners, bool reversed);
    // Corners reordered around the first topmost and the first lowest one;
    // unchanged when the other two do not fit.
    static std::vector<Point> OrderCorners(const std::vector<Point>& corners, bool reversed);

    ResultLog& Results() { return results_; }
    const ResultLog& Results() const { return results_; }
    ScanContext& Context() const { return *context_; }
    const std::shared_ptr<ResultCollector>& Observer() const { return observer_; }
    ScanSourceSet* SampleSink() const { return sink_; }
    // The gray image of the context; an empty image when it has none.
    const GrayImage& Image() const;
    // The run-length list last built, or none.
    const std::optional<std::vector<int32_t>>& CachedRuns() const { return runs_; }
    int32_t RunsThreshold() const { return runsThreshold_; }
    bool IsVertical() const { return x1_ == x2_; }
    bool IsHorizontal() const { return y1_ == y2_; }
    // The line as a located line, or none: what a dynamic cast finds.
    virtual LocatedScanLine* AsLocated() { return nullptr; }
    // What the readers learnt of the runs last built: made anew when the
    // runs, the index or a located line's placement change.
    LineMemo& Memo();
    // Drops the memo of a line that will not be read again.
    void ReleaseMemo();
    // The readers are through with this visit of the line (see LineMemo).
    void EndVisit();

    // Family number on located lines, row index on indexed lines, mask width
    // on masked lines.
    int32_t Index = 0;

protected:
    std::shared_ptr<const GrayImage> ImagePtr() const;
    // Runs of the sample array at the threshold, starting with the state
    // of the first sample (dark when there is none); masked samples, when a
    // test is given, join the current run without a colour test.
    template <class Masked>
    static std::vector<int32_t> ArrayRuns(const std::vector<uint8_t>& samples, int32_t threshold, Masked masked);
    void StoreRuns(std::vector<int32_t> runs, int32_t threshold) {
        runs_ = std::move(runs);
        runsThreshold_ = threshold;
        runsOffset_ = 0;
        ++runsVersion_;
    }
    // What a reading of the line depends on beside its runs and index.
    virtual void Placement(float& height, Point& origin) const;
    // The walker's position number index (clamped to the walk).
    Point WalkerPosition(int64_t index) const;
    // The gray values at every position of the walk (the bounds-safe access).
    std::vector<uint8_t> WalkValues() const;

    std::optional<std::vector<int32_t>> runs_;
    std::optional<LineSamples> samples_;
    ResultLog results_;
    ScanContext* context_;
    LineWalker walker_;
    std::shared_ptr<ResultCollector> observer_;
    ScanSourceSet* sink_;
    int32_t x1_, y1_, x2_, y2_;
    int32_t runsThreshold_ = Unset;
    // Walker positions before the first run (skipped outside the image).
    int64_t runsOffset_ = 0;
    int32_t computedThreshold_ = Unset;
    int32_t effectiveThreshold_ = Unset;

private:
    // The runs' version (counted up with every list built) and the memo
    // with what it was made on.
    uint64_t runsVersion_ = 0;
    struct MemoStamp {
        uint64_t Runs = 0;
        int32_t Index = 0;
        float Height = 0;
        Point Origin;
    } memoStamp_;
    std::unique_ptr<LineMemo> memo_;
};

// Always samples along the walker.
class SampledScanLine : public ScanLine {
public:
    using ScanLine::ScanLine;
    const std::vector<int32_t>& GetRunLengths(int32_t threshold) override;
    const LineSamples& GetSamples() override;
};

// A sampled line whose masked positions (bit x + y * mask width) join the
// current run without a colour test; its runs are built once.
class MaskedScanLine : public SampledScanLine {
public:
    MaskedScanLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScanContext& context,
                   std::shared_ptr<const std::vector<bool>> mask, int32_t maskWidth, bool useMask,
                   bool keepPositions = false, std::shared_ptr<ResultCollector> observer = nullptr,
                   ScanSourceSet* sampleSink = nullptr);
    const std::vector<int32_t>& GetRunLengths(int32_t threshold) override;
    const LineSamples& GetSamples() override;

    // The sampled positions, when kept.
    const std::optional<std::vector<Point>>& Positions() const { return positions_; }
    bool UseMask = false;

private:
    bool IsMasked(Point p) const;

    std::optional<std::vector<Point>> positions_;
    std::shared_ptr<const std::vector<bool>> mask_;
};

// A line made by the locator, with ready-made run lengths and the corners
// of its candidate region.
class LocatedScanLine : public ScanLine {
public:
    using ScanLine::ScanLine;
    LocatedScanLine* AsLocated() override { return this; }
    // The runs of BuildRuns (empty before), whatever the threshold.
    const std::vector<int32_t>& GetRunLengths(int32_t threshold) override;
    int32_t GetThreshold() override { return 127; }
    // Corners: top-left, top-right, bottom-right, bottom-left.
    void SetResultCorners(DecodedResult& result) override;
    // The direction the values run in, degrees in [0, 360) clockwise from
    // left to right: the line's own from start to end, turned by 180 when
    // reversed; 0 for a line of one point.
    float ReadingAngle() const;
    // Run lengths of a binarised row (0 dark, 255 light), light first, with
    // the outer quiet zones widened; stored and returned as a copy.
    std::vector<int32_t> BuildRuns(std::span<const uint8_t> pixels);
    // The picture points where each run of BuildRuns starts, then where the
    // last one ends; empty while the frame or the runs are unknown.
    std::vector<PointF> RunEdges() const;

protected:
    void Placement(float& height, Point& origin) const override;

public:
    float Height = 0;
    bool Reversed = false;  // the line runs against the reading direction
    Point TopLeft, TopRight, BottomLeft, BottomRight;
    Point Origin;
    // The picture frame of the row BuildRuns takes (its quiet zones
    // included): value k covers ValueOrigin + k ValueStep to ValueOrigin +
    // (k + 1) ValueStep. A step of 0: not known.
    PointF ValueOrigin, ValueStep;

private:
    int32_t leadValues_ = 0;  // values of the first run (0 when BuildRuns added it)
};

// A copy of another line's end points and context, without observer or
// sink, with a row index and two counters.
class IndexedScanLine : public ScanLine {
public:
    IndexedScanLine(const ScanLine& line, int32_t index, int32_t counter1, int32_t counter2);
    // Whether the other line's runs differ from this line's by more than
    // 14 percent of the mean run; sets this line's index to 0 and its first
    // counter to its run count.
    bool RunsDiffer(ScanLine& other);

    int32_t Counter1 = 0;
    int32_t Counter2 = 0;
};

}  // namespace zelkar::recognition
