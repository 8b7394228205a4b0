#pragma once
// Groups of neighbouring tiles that agree in direction and strength, their
// shape measures and acceptance rules, the filter between groups and the
// candidate regions in picture pixels that come out of them.
#include <array>
#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/location/tile_direction_statistics.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct LinearCandidateRegion {
    float angle = 0;  // bar direction: 0 horizontal bars, pi/2 vertical bars
    int32_t scale = 1;
    bool weak = false;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct TileGroupShape {
    std::array<float, 4> Totals{};
    float Minimum = 0, Dominance = 0, Rest = 0;
    int32_t Dominant = 0;
    float Angle = 0, Strength = 0;
    std::array<Point, 4> Corners{};
    double Along = 0, Across = 0;
    Rectangle TileBounds;  // width and height inclusive
    float DarkCount = 0, DarkFraction = 0;
};

struct TileGroup {
    std::vector<Point> Tiles;
    std::array<float, 4> DirectionSums{}, DirectionMeans{};
    float BaseSum = 0, StrengthSum = 0, MeanStrength = 0;
    int32_t Dominant = 0;
    int32_t TileSize = 5, Scale = 1;
    bool Weak = false, Used = false;
    TileGroupShape Shape;
    Rectangle Picture;
};

struct TileGroupGrower {
    // Buckets of candidate tiles (mask 0) by strength, row-major within each.
    static std::vector<std::vector<Point>> BucketByStrength(const CellDirectionMaps& maps);
    static void FindGroups(CellDirectionMaps& maps, const GrayImage& reduced, int32_t tileSize, int32_t scale,
                           int32_t width, int32_t height, std::vector<TileGroup>& out);
    static void Grow(CellDirectionMaps& maps, TileGroup& group, Point seed);
    static bool CanJoin(const CellDirectionMaps& maps, const TileGroup& group, Point tile);
    static void AddCell(CellDirectionMaps& maps, TileGroup& group, Point tile, std::vector<Point>& frontier);
    // max / min of two non-negative values within the factor; 0 against
    // non-zero fails, two zeros pass.
    static bool WithinRatio(float a, float b, float factor);
};

struct TileGroupMeasures {
    // The smallest group area (square pixels) that Accept takes.
    static constexpr double kMinimumArea = 1500;

    static void Measure(TileGroup& group, const GrayImage& reduced);
    static float DarkFraction(const TileGroup& group, const GrayImage& reduced);
    static bool Accept(TileGroup& group, const GrayImage& reduced, int32_t width, int32_t height);
    static std::vector<TileGroup> Filter(std::vector<TileGroup> groups);
};

struct CandidateMerger {
    static void Finish(std::vector<TileGroup>& groups, std::vector<LinearCandidateRegion>& out, int32_t width,
                       int32_t height);
    static Rectangle ToPictureRectangle(const TileGroup& group, int32_t width, int32_t height);
    static Rectangle WidenAcrossBars(const TileGroup& group, const Rectangle& rect, int32_t width, int32_t height);
    static Rectangle UnionRectangle(const Rectangle& a, const Rectangle& b);
};

}  // namespace zelkar::recognition
