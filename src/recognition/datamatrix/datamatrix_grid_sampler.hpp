#pragma once
// Module sampling of a located Data Matrix symbol into a BitGrid in the
// standard orientation (solid sides on column 0 and the last row, set =
// dark): a projection sampler that finds the module centres from the image
// for axis-aligned symbols, and sampling through the perspective transform
// from the module grid to the corner quadrilateral otherwise. Also the
// repair of grids whose rows were sampled one module off.

#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/bit_vector.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/core/projective_transform.hpp"
#include "recognition/core/corner_points.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct DataMatrixGridSampler {
    enum class Axis { Columns, Rows };

    // Quadrilateral P1 .. P4: the symbol frame's top-left, top-right
    // (alternating sides meet), bottom-left (solid sides meet), bottom-right.
    // The grid of columns x rows modules (each at least 2); fails only when
    // a module centre maps more than one pixel outside the image.
    static BitGrid SampleQuadrilateral(const GrayImage& image, const Quadrilateral& quad, int32_t columns, int32_t rows,
                                       int32_t threshold, float share);
    // Modules under this many pixels a side are sampled between pixels, at
    // the count given and one off, from the corners and from half a pixel
    // further out, shifted by a fifth of a module: the grid whose border
    // matches best (it may differ from columns x rows by one). None for
    // larger modules.
    static constexpr double kSmallModule = 2;
    static std::optional<BitGrid> SampleSmallModules(const GrayImage& image, const Quadrilateral& quad, int32_t columns,
                                                     int32_t rows, int32_t threshold);
    // Whether SampleSmallModules samples these counts between pixels.
    static bool HasSmallModules(const GrayImage& image, const Quadrilateral& quad, int32_t columns, int32_t rows);
    // Whether some grid SampleQuadrilateral may give for these counts has a
    // width and height that `takes` accepts: columns x rows, and for small
    // modules every size one off that the search tries.
    static bool MayGiveShape(const GrayImage& image, const Quadrilateral& quad, int32_t columns, int32_t rows,
                             bool (*takes)(int32_t width, int32_t height));
    // A grid size, the corners moved Grow pixels away from the
    // quadrilateral's centre, and the sample points moved (U, V) modules.
    struct SmallPlacement {
        int32_t Columns = 0, Rows = 0;
        float Grow = 0, U = 0, V = 0;
    };
    // Module centres read bilinearly (only the outermost modules when
    // borderOnly); none when the transform degenerates.
    static std::optional<BitGrid> SampleBetweenPixels(const GrayImage& image, const Quadrilateral& quad,
                                                      const SmallPlacement& placement, int32_t threshold,
                                                      bool borderOnly = false);
    // The share of border modules that match the solid left column and
    // bottom row and the alternating top row and right column.
    static double BorderScore(const BitGrid& grid);
    // The grid-to-image transform, clamped at the image border.
    static ClampingPointTransform GridTransform(const GrayImage& image, const Quadrilateral& quad, int32_t columns,
                                                int32_t rows);
    // The mapped point as integers: truncated, or rounded up when the
    // fraction is above 0.5 (by more than 0.0001).
    static Point MapPoint(const PointTransform& transform, float u, float v);
    static int32_t RoundCoordinate(float value);

    // The projection path; none when it does not apply or a centre list is
    // not of the expected length. turnNonSquare: a 180-degree layout is
    // turned whatever the grid's shape.
    static std::optional<BitGrid> SampleGrid(const GrayImage& image, const Quadrilateral& quad, int32_t columns,
                                             int32_t rows, int32_t threshold, const PointTransform& transform,
                                             float share);
    static std::optional<std::vector<int32_t>> FindModuleCentres(const GrayImage& image, int32_t start, int32_t end,
                                                                 int32_t crossStart, int32_t crossLength,
                                                                 int32_t halfModule, int32_t module, Axis axis,
                                                                 float share, int32_t expected);
    struct Difference {
        int32_t Sum = 0;
        int32_t Streaks = 0;
        int32_t NegativeStreaks = 0;
    };
    // Two parallel pixel lines a and b (image columns for the columns axis)
    // over the cross positions c .. c + n - 1; a pixel outside the image fails.
    static Difference LineDifference(const GrayImage& image, int32_t a, int32_t b, int32_t c, int32_t n, Axis axis,
                                     float share, bool countNegatives);

    // Grid repair: the grid is changed in place, never resized.
    static void RepairGrid(const GrayImage& image, Point boxCorner, Size boxSize, BitGrid& grid);
    struct DarkLine {
        int32_t X1, Y1, X2, Y2;
    };
    static std::vector<DarkLine> FindDarkLines(const GrayImage& image, Point boxCorner, Size boxSize, bool vertical,
                                               float moduleSize);
    // Coordinates of the lines kept after thinning groups of close lines.
    static std::vector<int32_t> MergeAdjacentLines(const std::vector<int32_t>& coordinates, float moduleSize);
    static float AverageSpacing(const std::vector<int32_t>& coordinates);
    static void RepairRowShift(BitGrid& grid, int32_t pitch);
    static void RepairColumnShift(BitGrid& grid, int32_t pitch);
    // First and last cell of the dark run through (a, b), or none.
    static std::optional<std::pair<int32_t, int32_t>> FindDarkRun(const BitGrid& grid, int32_t a, int32_t b, int32_t n,
                                                                  bool vertical);
};

}  // namespace zelkar::recognition
