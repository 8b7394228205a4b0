#pragma once
// Scan lines laid across the whole picture: rows read left to right and
// right to left, columns top to bottom and bottom to top, so that symbols
// turned by a quarter turn or more are read in their own direction.

#include <cstdint>

#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

class ScanSourceSet;

// A grid line reports the angle of its direction with every result.
class GridScanLine final : public ScanLine {
public:
    GridScanLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ScanContext& context,
                 std::shared_ptr<ResultCollector> observer, ScanSourceSet* sink, float angle)
        : ScanLine(x1, y1, x2, y2, context, std::move(observer), sink), angle_(angle) {}
    void AddResult(const std::shared_ptr<DecodedResult>& result) override;
    // The reversed runs of the twin when it holds runs at the threshold
    // (the same pixels walked the other way), else the line's own.
    const std::vector<int32_t>& GetRunLengths(int32_t threshold) override;
    // The twin's threshold once it has one (the same values).
    int32_t GetThreshold() override;
    float Angle() const { return angle_; }
    // The line over the same row or column the other way, read before this
    // one; it must outlive this line.
    void SetTwin(const GridScanLine* twin) { twin_ = twin; }

private:
    bool RunsTheTwinWay() const;

    float angle_;  // degrees: 0 left to right, 90 top to bottom, 180, 270
    const GridScanLine* twin_ = nullptr;
};

struct GridLineSource {
    // Lines per picture side at most; short sides get a line every pixel.
    static constexpr int32_t kLinesPerSide = 96;

    // Adds two sources: the rows (both directions), then the columns.
    static void Fill(ScanSourceSet& set);
    // The positions of the lines across an extent, from the middle outwards.
    static std::vector<int32_t> Positions(int32_t extent);
};

}  // namespace zelkar::recognition
