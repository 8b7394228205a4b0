#pragma once
// Box fitting, border positions, centres, bounds, renderings, outlines and
// outline profiles of the dark components followed by the bar tracker.

#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/oriented_box.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct BarGeometry {
    // The four lines through the bar's extremes at the angle (steep: top and
    // bottom perpendicular to it, left and right along it; shallow: the other
    // way round), then corners, length and width. The bar's own Angle field
    // is left as it is. The picture size is not needed for the fit.
    static void FitBox(BarCandidate& bar, int32_t pictureWidth, int32_t pictureHeight, double angle);
    // Corners as rounded intersections of the four lines, then length and
    // width along and across the angle's direction.
    static void SetCornersAndExtent(OrientedBox& box, double angle);
    // Steep group angle: x where the left line meets the top picture border;
    // shallow: y where the top line meets the left border. Unchanged when the
    // lines are parallel.
    static void SetBorderPosition(BarCandidate& bar, int32_t pictureWidth, int32_t pictureHeight, double groupAngle);
    // Centre = (left + width / 2, top + height / 2), integer division.
    static void ComputeCentres(std::span<const BarCandidatePtr> bars);
    static void ComputeCentre(BarCandidate& bar);

    // Axis-aligned box of the items, widened from (picture width - 1,
    // picture height - 1, 0, 0).
    static ComponentBounds ComputeBounds(BarCandidate& bar, int32_t pictureWidth, int32_t pictureHeight);
    // Light picture (bounds + 2 margin a side) with the items drawn dark.
    static GrayImage Render(const BarCandidate& bar, int32_t margin);
    // Render, then darken every pixel covered by more than three 3x3
    // neighbourhoods of inner dark pixels.
    static GrayImage RenderSmoothed(const BarCandidate& bar, int32_t margin);
    // Dark rendering pixels touching a light one become the outline: appended
    // to the point list in picture coordinates (the bar's new items) and drawn
    // in the returned picture, which is then thinned in place.
    static GrayImage ExtractOutline(BarCandidate& bar, const GrayImage& rendering, int32_t margin);
    // True on the picture's border, else when a 3x3 neighbour is not 0.
    static bool IsOutlinePixel(const GrayImage& picture, int32_t x, int32_t y);
    // Pixels equal to 0 in the 3x3 neighbourhood (clipped, centre included).
    static int32_t CountDarkAround(const GrayImage& picture, int32_t x, int32_t y);

    // Per row (left, right) or per column (top, bottom) the outline point of
    // smallest x, largest x, smallest y or largest y (the first one on ties),
    // ordered by row or column.
    static std::vector<Point> LeftProfile(const BarCandidate& bar);
    static std::vector<Point> RightProfile(const BarCandidate& bar);
    static std::vector<Point> TopProfile(const BarCandidate& bar);
    static std::vector<Point> BottomProfile(const BarCandidate& bar);
};

}  // namespace zelkar::recognition
