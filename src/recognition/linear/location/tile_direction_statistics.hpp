#pragma once
// Per-tile measures of oriented gray differences in four directions (0
// vertical neighbours, 1 rising diagonal, 2 horizontal, 3 falling diagonal),
// the edge-density mask, the smoothed cell maps and the candidate mask that
// the tile grouping works from.
#include <array>
#include <cstdint>

#include "recognition/core/gray_image.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

struct Orientation {
    float Angle = 0;
    float Strength = 0;
};

// Angle and strength of four non-negative direction totals (minimum already
// subtracted) with the dominant direction t; a zero dominant total gives
// angle 0 (no division by zero).
Orientation OrientationOf(const std::array<float, 4>& v, int32_t t);

struct CellDirectionMaps {
    std::array<FloatGrid, 4> Directions{FloatGrid(0, 0), FloatGrid(0, 0), FloatGrid(0, 0), FloatGrid(0, 0)};
    FloatGrid Strength{0, 0};
    FloatGrid Base{0, 0};
    // 0: may seed or join a group; 255: excluded or taken.
    GrayImage Mask;
};

class TileDirectionStatistics {
public:
    // Over the picture's subsample by step (every step-th pixel of every
    // step-th row), tiles of tile x tile of its pixels.
    void Accumulate(const GrayImage& picture, int32_t tile, int32_t threshold, int32_t step = 1);
    void MaskLowEdgeDensity(int32_t r);
    CellDirectionMaps BuildCellMaps(int32_t r) const;
    static void BuildCandidateMask(CellDirectionMaps& maps);

    static GrayImage SmoothAlongBestAxis(const GrayImage& map, int32_t r);
    // Dominance (largest remainder) after subtracting the minimum in place;
    // the minimum goes to `minimum`.
    static float SubtractMinimum(std::array<float, 4>& v, float& minimum);
    static float Strength(const std::array<float, 4>& v, int32_t dominant);
    static float GlobalDominance(const CellDirectionMaps& maps);

    int32_t GridWidth() const { return edges_.Width; }
    int32_t GridHeight() const { return edges_.Height; }
    const std::array<FloatGrid, 4>& Directions() const { return directions_; }
    const FloatGrid& Edges() const { return edges_; }
    const GrayImage& EdgeMask() const { return edgeMask_; }

private:
    std::array<FloatGrid, 4> directions_{FloatGrid(0, 0), FloatGrid(0, 0), FloatGrid(0, 0), FloatGrid(0, 0)};
    FloatGrid edges_{0, 0};
    GrayImage edgeMask_;
    int32_t tile_ = 1, width_ = 0, height_ = 0;  // tile side and the measured (subsampled) picture
};

}  // namespace zelkar::recognition
