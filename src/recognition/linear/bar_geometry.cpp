/*
 * Turns the pixel points of a bar candidate into a fitted box, a position, a bounding rectangle,
 * small pictures and edge profiles. The steps share the candidate: the bounds come from its points
 * and are needed before its centre or a rendering, and the border position needs the side lines of
 * a fitted box. A rendering, smoothed or not, goes on to outline extraction, which replaces the
 * candidate's points, so profiles taken afterwards read the outline.
 */
#include "recognition/linear/bar_geometry.hpp"

#include <algorithm>
#include <map>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/line_equation.hpp"

namespace zelkar::recognition {

namespace {

// The neighbourhood test in ExtractOutline ORs pixels together and relies on dark being 0.
constexpr uint8_t kDark = 0;
constexpr uint8_t kLight = 255;

size_t IndexOf(const GrayImage& image, int32_t x, int32_t y) {
    return static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(image.Width);
}

bool Inside(const GrayImage& image, int32_t x, int32_t y) {
    // The sign and size tests come first, so the index is never formed from a negative coordinate.
    // The last test covers a pixel array shorter than width times height.
    return x >= 0 && y >= 0 && x < image.Width && y < image.Height &&
           IndexOf(image, x, y) < image.Pixels.size();
}

// Keeps per key the point that `better` prefers strictly over the kept one.
template <typename Key, typename Better>
std::vector<Point> Profile(const std::vector<Point>& outline, Key key, Better better) {
    // The map is sorted by key, so the result runs in ascending row or column order whatever the
    // order of the outline. On a tie the earlier point stays.
    std::map<int32_t, Point> kept;
    for (const Point& p : outline) {
        auto [it, inserted] = kept.try_emplace(key(p), p);
        if (!inserted && better(p, it->second)) it->second = p;
    }
    std::vector<Point> result;
    result.reserve(kept.size());
    for (const auto& entry : kept) result.push_back(entry.second);
    return result;
}

}  // namespace

void BarGeometry::FitBox(BarCandidate& bar, int32_t /*pictureWidth*/, int32_t /*pictureHeight*/, double angle) {
    const ExtremePoints& e = bar.Extremes;
    // Each side passes through the extreme point of its own direction, so Extremes must be filled
    // in first. For a steep bar the left and right sides follow the angle and the other two are
    // perpendicular to it; for a flat bar the roles are swapped.
    if (OrientedBox::IsSteepAngle(angle)) {
        bar.TopLine = Geometry2D::PerpendicularThroughPoint(e.Top, angle);
        bar.BottomLine = Geometry2D::PerpendicularThroughPoint(e.Bottom, angle);
        bar.LeftLine = Geometry2D::LineAtAngleThroughPoint(e.Left, angle);
        bar.RightLine = Geometry2D::LineAtAngleThroughPoint(e.Right, angle);
    } else {
        bar.TopLine = Geometry2D::LineAtAngleThroughPoint(e.Top, angle);
        bar.BottomLine = Geometry2D::LineAtAngleThroughPoint(e.Bottom, angle);
        bar.LeftLine = Geometry2D::PerpendicularThroughPoint(e.Left, angle);
        bar.RightLine = Geometry2D::PerpendicularThroughPoint(e.Right, angle);
    }
    SetCornersAndExtent(bar, angle);
}

void BarGeometry::SetCornersAndExtent(OrientedBox& box, double angle) {
    Geometry2D::IntersectLinesRounded(box.TopLine, box.LeftLine, box.TopLeft);
    Geometry2D::IntersectLinesRounded(box.TopLine, box.RightLine, box.TopRight);
    Geometry2D::IntersectLinesRounded(box.BottomLine, box.LeftLine, box.BottomLeft);
    Geometry2D::IntersectLinesRounded(box.BottomLine, box.RightLine, box.BottomRight);
    // Both distances are taken between corners already rounded to pixels. Length is the side that
    // follows the bar: the left side when steep, the top side when flat.
    const double across = Geometry2D::Distance(box.TopLeft, box.TopRight);
    const double down = Geometry2D::Distance(box.TopLeft, box.BottomLeft);
    if (OrientedBox::IsSteepAngle(angle)) {
        box.Length = down;
        box.Width = across;
    } else {
        box.Length = across;
        box.Width = down;
    }
}

void BarGeometry::SetBorderPosition(BarCandidate& bar, int32_t pictureWidth, int32_t pictureHeight,
                                    double groupAngle) {
    LineEquation border;
    Point crossing;
    bool found;
    // A steep bar is placed by the x at which its left line meets the picture's top row, a flat
    // one by the y at which its top line meets the first column. Bars are comparable only if the
    // same kind of angle was passed for them. Without a crossing, Position keeps its old value.
    if (OrientedBox::IsSteepAngle(groupAngle)) {
        border.SetFromPoints({0, 0}, {pictureWidth - 1, 0});
        found = Geometry2D::IntersectLinesRounded(bar.LeftLine, border, crossing);
        if (found) bar.Position = crossing.X;
    } else {
        border.SetFromPoints({0, 0}, {0, pictureHeight - 1});
        found = Geometry2D::IntersectLinesRounded(bar.TopLine, border, crossing);
        if (found) bar.Position = crossing.Y;
    }
}

void BarGeometry::ComputeCentre(BarCandidate& bar) {
    // Integer division: Left 10 and Width 5 give 12, the middle pixel; Width 4 gives 12 too, the
    // right one of the middle two.
    bar.Centre = {bar.Bounds.Left + bar.Bounds.Width / 2, bar.Bounds.Top + bar.Bounds.Height / 2};
}

void BarGeometry::ComputeCentres(std::span<const BarCandidatePtr> bars) {
    for (const BarCandidatePtr& bar : bars)
        if (bar) ComputeCentre(*bar);
}

ComponentBounds BarGeometry::ComputeBounds(BarCandidate& bar, int32_t pictureWidth, int32_t pictureHeight) {
    // Each minimum starts at the far picture edge and each maximum at 0, so any point inside the
    // picture can pull them in.
    int32_t minX = pictureWidth - 1, minY = pictureHeight - 1, maxX = 0, maxY = 0;
    for (const Point& p : bar.Items) {
        if (p.X < minX) minX = p.X;
        if (p.Y < minY) minY = p.Y;
        if (p.X > maxX) maxX = p.X;
        if (p.Y > maxY) maxY = p.Y;
    }
    // Both end pixels count: x from 10 to 14 gives a width of 5.
    bar.Bounds = {minX, minY, maxX - minX + 1, maxY - minY + 1};
    return bar.Bounds;
}

GrayImage BarGeometry::Render(const BarCandidate& bar, int32_t margin) {
    const ComponentBounds& b = bar.Bounds;
    // The light margin surrounds the bounds on all sides, so bounds 5 wide with margin 2 give a
    // picture 9 wide, and the point at Bounds.Left lands at x = 2.
    GrayImage image(b.Width + 2 * margin, b.Height + 2 * margin, kLight);
    for (const Point& p : bar.Items) {
        const int32_t x = p.X - b.Left + margin, y = p.Y - b.Top + margin;
        // Points outside the bounds (items changed since) are not drawn.
        if (Inside(image, x, y)) image.Pixels[IndexOf(image, x, y)] = kDark;
    }
    return image;
}

GrayImage BarGeometry::RenderSmoothed(const BarCandidate& bar, int32_t margin) {
    GrayImage image = Render(bar, margin);
    const int32_t w = image.Width, h = image.Height;
    // Below three pixels either way, every pixel is on the border and there is nothing to smooth.
    if (w < 3 || h < 3) return image;
    // A pixel's count is the number of dark pixels off the border in its 3 x 3
    // neighbourhood; only pixels off the border can count more than three.
    const auto width = static_cast<size_t>(w);
    // The counts are taken from this copy, so a pixel darkened in one row does not add to the
    // count of the next. Its border stays 0.
    std::vector<uint8_t> inner(image.Pixels.size(), 0), columns(width, 0);
    for (size_t y = 1; y + 1 < static_cast<size_t>(h); ++y)
        for (size_t x = 1; x + 1 < width; ++x) inner[y * width + x] = image.Pixels[y * width + x] == kDark ? 1 : 0;
    for (size_t y = 1; y + 1 < static_cast<size_t>(h); ++y) {
        const uint8_t* up = inner.data() + (y - 1) * width;
        const uint8_t* mid = up + width;
        const uint8_t* down = mid + width;
        // Three neighbouring column sums make one 3 x 3 count. Pixels are only ever darkened: a
        // light one with four dark neighbours is filled, and an isolated dark one stays.
        for (size_t x = 0; x < width; ++x) columns[x] = static_cast<uint8_t>(up[x] + mid[x] + down[x]);
        uint8_t* row = image.Pixels.data() + y * width;
        for (size_t x = 1; x + 1 < width; ++x)
            if (columns[x - 1] + columns[x] + columns[x + 1] > 3) row[x] = kDark;
    }
    return image;
}

// The centre is tested along with its neighbours, so a light pixel gives true as well;
// ExtractOutline asks only about dark ones.
bool BarGeometry::IsOutlinePixel(const GrayImage& picture, int32_t x, int32_t y) {
    if (x <= 0 || y <= 0 || x >= picture.Width - 1 || y >= picture.Height - 1) return true;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (!Inside(picture, x + dx, y + dy) || picture.Pixels[IndexOf(picture, x + dx, y + dy)] != kDark)
                return true;
    return false;
}

int32_t BarGeometry::CountDarkAround(const GrayImage& picture, int32_t x, int32_t y) {
    // The centre counts itself, so a lone dark pixel gives 1, and neighbours outside the picture
    // count as not dark.
    int32_t count = 0;
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            if (Inside(picture, x + dx, y + dy) && picture.Pixels[IndexOf(picture, x + dx, y + dy)] == kDark)
                ++count;
    return count;
}

// The margin must be the one used for the rendering, as it maps pixels back to picture
// coordinates: with Left 40 and margin 2, x = 2 becomes 40 again.
GrayImage BarGeometry::ExtractOutline(BarCandidate& bar, const GrayImage& rendering, int32_t margin) {
    GrayImage outline(rendering.Width, rendering.Height, kLight);
    std::vector<Point> points;
    const int32_t w = rendering.Width, h = rendering.Height;
    const auto width = static_cast<size_t>(std::max(w, 0));
    // When the array does not match the dimensions, each read is bounds-checked; otherwise the
    // same test runs on raw pointers.
    if (rendering.Pixels.size() != width * static_cast<size_t>(std::max(h, 0))) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (!Inside(rendering, x, y) || rendering.Pixels[IndexOf(rendering, x, y)] != kDark) continue;
                if (!IsOutlinePixel(rendering, x, y)) continue;
                points.push_back({bar.Bounds.Left + x - margin, bar.Bounds.Top + y - margin});
                outline.Pixels[IndexOf(outline, x, y)] = kDark;
            }
    } else {
        const uint8_t* in = rendering.Pixels.data();
        for (int32_t y = 0; y < h; ++y) {
            const size_t row = static_cast<size_t>(y) * width;
            const bool edgeRow = y == 0 || y == h - 1;
            for (int32_t x = 0; x < w; ++x) {
                const size_t i = row + static_cast<size_t>(x);
                if (in[i] != kDark) continue;
                // Off the border, a pixel whose 3 x 3 neighbourhood is all dark is inside.
                if (!edgeRow && x > 0 && x < w - 1) {
                    // a and c point at the upper left and lower left neighbours, which is why
                    // border pixels must not come here.
                    const uint8_t* a = in + i - width - 1;
                    const uint8_t* c = in + i + width - 1;
                    // The OR is 0 only when all eight neighbours are 0, that is dark.
                    if ((a[0] | a[1] | a[2] | in[i - 1] | in[i + 1] | c[0] | c[1] | c[2]) == kDark) continue;
                }
                points.push_back({bar.Bounds.Left + x - margin, bar.Bounds.Top + y - margin});
                outline.Pixels[i] = kDark;
            }
        }
    }
    // Thinning in place: each decision sees the pixels already cleared.
    uint8_t* o = outline.Pixels.data();
    // In a long run two pixels high, the upper pixel at x = 1 counts 6 and is cleared; the one at
    // x = 2 then counts 5 and stays.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * width + static_cast<size_t>(x);
            if (o[i] != kDark) continue;
            int32_t dark;
            if (y > 0 && y < h - 1 && x > 0 && x < w - 1) {
                const uint8_t* a = o + i - width - 1;
                const uint8_t* c = o + i + width - 1;
                // The 1 is the centre, already known to be dark.
                dark = (a[0] == kDark) + (a[1] == kDark) + (a[2] == kDark) + (o[i - 1] == kDark) + 1 + (o[i + 1] == kDark) +
                       (c[0] == kDark) + (c[1] == kDark) + (c[2] == kDark);
            } else {
                dark = CountDarkAround(outline, x, y);
            }
            // More than 5 with the centre included means at least five dark neighbours.
            if (dark > 5) o[i] = kLight;
        }
    // The points were collected before thinning, so Items can hold pixels that are light in the
    // returned picture.
    bar.Items = std::move(points);
    return outline;
}

// One point for each row that has any, from top to bottom. Only the outermost is kept, so the
// edges of holes inside the bar do not show.
std::vector<Point> BarGeometry::LeftProfile(const BarCandidate& bar) {
    return Profile(bar.Items, [](const Point& p) { return p.Y; },
                   [](const Point& p, const Point& kept) { return p.X < kept.X; });
}

std::vector<Point> BarGeometry::RightProfile(const BarCandidate& bar) {
    return Profile(bar.Items, [](const Point& p) { return p.Y; },
                   [](const Point& p, const Point& kept) { return p.X > kept.X; });
}

// Here the key is the column, so the points run from left to right.
std::vector<Point> BarGeometry::TopProfile(const BarCandidate& bar) {
    return Profile(bar.Items, [](const Point& p) { return p.X; },
                   [](const Point& p, const Point& kept) { return p.Y < kept.Y; });
}

std::vector<Point> BarGeometry::BottomProfile(const BarCandidate& bar) {
    return Profile(bar.Items, [](const Point& p) { return p.X; },
                   [](const Point& p, const Point& kept) { return p.Y > kept.Y; });
}

}  // namespace zelkar::recognition
