#pragma once
// A located QR Code or Micro QR symbol sampled into a module grid (1 dark,
// 0 light; module (column c, row r) at c + r x columns): a warp to a fixed
// number of pixels per module with a local threshold and a vote at each
// module centre; a direct sample at each module centre; or a sampling guided
// by the module boundaries found along the timing row and column. Also reads
// module values at lists of positions. Quadrilaterals are (top-left,
// top-right, bottom-right, bottom-left); pure functions.

#include <cstdint>
#include <utility>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/homography_matrix.hpp"
#include "recognition/core/quadrilateral_warp.hpp"
#include "recognition/core/scan_run_analysis.hpp"

namespace zelkar::recognition {

// A module position (column, row).
using ModulePositions = std::vector<std::pair<int32_t, int32_t>>;

struct ModuleSpan {
    int32_t Length = 0;
    int32_t Start = 0;
};

struct QrGridSampler {
    // The exact projective map of the rectangle (0, 0) .. (width, height)
    // onto the quadrilateral's corners in order (corners outside the picture
    // included).
    static HomographyMatrix RectangleToQuad(float width, float height, const QuadrilateralF& quad);
    // (columns x scale) x (rows x scale) pixels, 255 where the source point lies outside.
    static GrayImage WarpRegion(const QuadrilateralF& quad, const GrayImage& image, int32_t columns, int32_t rows,
                                int32_t scale, bool bilinear);
    // The gray value at each module centre; 255 (light) outside the picture.
    static GrayImage SampleModuleCentres(const QuadrilateralF& quad, const GrayImage& image, int32_t columns,
                                         int32_t rows);
    static GrayImage SampleModules(const QuadrilateralF& quad, const GrayImage& image, int32_t columns, int32_t rows);
    // Strict majority of dark pixels in the square window at each module centre.
    static GrayImage VoteModules(const GrayImage& binarized, int32_t columns, int32_t rows, int32_t scale,
                                 int32_t halfWindow);
    static void SampleBitsAt(const QuadrilateralF& quad, const GrayImage& image, int32_t columns, int32_t rows,
                             int32_t scale, const ModulePositions& positions, size_t start, int32_t halfWindow,
                             std::vector<uint8_t>& destination, bool bilinear);
    static void ReadBitsAt(const GrayImage& grid, const ModulePositions& positions, size_t start,
                           std::vector<uint8_t>& destination);

    // Timing-guided sampling.
    static GrayImage SampleQrData(const QuadrilateralF& quad, const GrayImage& image, int32_t columns, int32_t rows,
                                  int32_t scale, bool bilinear);
    static GrayImage SampleMicroQrData(const QuadrilateralF& quad, const GrayImage& image, int32_t columns,
                                       int32_t rows, int32_t scale, bool bilinear);

    static GrayImage RefineTimingBand(const GrayImage& band, int32_t scale, int32_t firstRow, int32_t largest,
                                      int32_t smallest);
    static PixelRunList TimingRuns(const GrayImage& band, int32_t limit);
    static PixelRunList NormaliseRuns(const PixelRunList& runs, const std::vector<int32_t>& profile, int32_t scale);
    // 255 at each module boundary (always at 0), else 0.
    static std::vector<uint8_t> FindModuleBoundaries(const std::vector<int32_t>& profile, int32_t step,
                                                     int32_t halfWindow);
    static std::vector<ModuleSpan> RunsFromBoundaries(const std::vector<uint8_t>& marks, int32_t cap);
    static std::vector<ModuleSpan> CapRunLengths(const PixelRunList& runs, int32_t cap);
    static bool RunsMatchGrid(const std::vector<ModuleSpan>& rowSpans, const std::vector<ModuleSpan>& columnSpans,
                              int32_t rows, int32_t columns, int32_t scale);
    static size_t NearestRun(const std::vector<ModuleSpan>& spans, size_t index, int32_t target, int32_t scale);
    static GrayImage SampleByRuns(const GrayImage& binarized, const std::vector<ModuleSpan>& rowSpans,
                                  const std::vector<ModuleSpan>& columnSpans, int32_t columns, int32_t rows,
                                  int32_t scale);
    static uint8_t IsCellDark(const GrayImage& binarized, const ModuleSpan& rowSpan, const ModuleSpan& columnSpan);
};

}  // namespace zelkar::recognition
