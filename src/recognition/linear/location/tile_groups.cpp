/*
 * Grows tiles of similar direction and strength into groups, rejects groups that do not look like
 * bars and turns the rest into candidate rectangles. FindGroups seeds from the strongest tiles
 * down, and for each seed Grow, Measure and Accept follow one another, since each reads what the
 * one before wrote into the group. Filter then compares the accepted groups with each other, and
 * Finish converts them to picture pixels, widens and merges them. The mask in the cell maps is the
 * shared state: a tile set to 255 is out of reach for later groups.
 */
#include "recognition/linear/location/tile_groups.hpp"

#include <algorithm>
#include <cmath>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/point_bounds.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = kPi / 2;

int64_t Area(const Rectangle& r) { return static_cast<int64_t>(r.Width) * r.Height; }

}  // namespace

// Spreads the open tiles over 100 strength levels, an approximate sort that keeps row order within
// a level. Strengths from 0 to 198 give a step of 2, so a tile of strength 50 goes to bucket 25.
// The range is taken over all cells, masked ones included.
std::vector<std::vector<Point>> TileGroupGrower::BucketByStrength(const CellDirectionMaps& maps) {
    std::vector<std::vector<Point>> buckets(100);
    const auto& cells = maps.Strength.Cells;
    if (cells.empty()) return buckets;
    const float smallest = *std::min_element(cells.begin(), cells.end());
    const float largest = *std::max_element(cells.begin(), cells.end());
    float step = (largest - smallest) / 99.0f;
    // Equal strengths everywhere make the step 0. Using the strength itself puts each tile in
    // bucket 0; if that is 0 too, the test below avoids the division.
    if (step == 0) step = largest;
    for (int32_t y = 0; y < maps.Strength.Height; ++y)
        for (int32_t x = 0; x < maps.Strength.Width; ++x) {
            if (maps.Mask.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(maps.Mask.Width)] != 0)
                continue;
            int32_t bucket = 0;
            if (step != 0) bucket = std::clamp(static_cast<int32_t>(std::nearbyint((maps.Strength.At(x, y) - smallest) / step)), 0, 99);
            buckets[static_cast<size_t>(bucket)].push_back({x, y});
        }
    return buckets;
}

// The larger value may be at most factor times the smaller: with 1.9, 10 and 18 match but 10 and
// 20 do not. Zero matches only zero, which also avoids a division by zero.
bool TileGroupGrower::WithinRatio(float a, float b, float factor) {
    if (a == 0 && b == 0) return true;
    if (a == 0 || b == 0) return false;
    return std::max(a, b) / std::min(a, b) <= factor;
}

// Compares the tile with the group's current means, in the group's dominant direction and not the
// tile's own. As AddCell moves these means, the same tile may be refused now and accepted later.
// The bounds test must come first, as it guards the mask access.
bool TileGroupGrower::CanJoin(const CellDirectionMaps& maps, const TileGroup& group, Point tile) {
    if (tile.X < 0 || tile.Y < 0 || tile.X >= maps.Mask.Width || tile.Y >= maps.Mask.Height) return false;
    if (maps.Mask.Pixels[static_cast<size_t>(tile.X) + static_cast<size_t>(tile.Y) * static_cast<size_t>(maps.Mask.Width)] != 0)
        return false;
    const int32_t d = group.Dominant & 3;
    if (!WithinRatio(maps.Directions[d].At(tile.X, tile.Y), group.DirectionMeans[d], 1.9f)) return false;
    return WithinRatio(maps.Strength.At(tile.X, tile.Y), group.MeanStrength, 1.9f);
}

void TileGroupGrower::AddCell(CellDirectionMaps& maps, TileGroup& group, Point tile, std::vector<Point>& frontier) {
    frontier.push_back(tile);
    group.Tiles.push_back(tile);
    // Marks the tile as taken, so no tile enters two groups or the same group twice.
    maps.Mask.Pixels[static_cast<size_t>(tile.X) + static_cast<size_t>(tile.Y) * static_cast<size_t>(maps.Mask.Width)] = 255;
    for (int k = 0; k < 4; ++k) group.DirectionSums[k] += maps.Directions[k].At(tile.X, tile.Y);
    group.BaseSum += maps.Base.At(tile.X, tile.Y);
    group.StrengthSum += maps.Strength.At(tile.X, tile.Y);
    // The tile is already in the list, so n is at least 1.
    const float n = static_cast<float>(group.Tiles.size());
    group.MeanStrength = group.StrengthSum / n;
    float best = 0;
    group.Dominant = 0;
    for (int k = 0; k < 4; ++k) {
        group.DirectionMeans[k] = group.DirectionSums[k] / n;
        if (group.DirectionMeans[k] > best) {
            best = group.DirectionMeans[k];
            group.Dominant = k;
        }
    }
}

// Spreads over the eight neighbours until nothing more fits, then does so once more from every
// tile of the group. The second round picks up tiles refused early on, when the means still rested
// on a few tiles near the seed.
void TileGroupGrower::Grow(CellDirectionMaps& maps, TileGroup& group, Point seed) {
    std::vector<Point> frontier;
    AddCell(maps, group, seed, frontier);
    for (int round = 0; round < 2; ++round) {
        while (!frontier.empty()) {
            std::vector<Point> next;
            for (const Point& p : frontier)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const Point q{p.X + dx, p.Y + dy};
                        if (CanJoin(maps, group, q)) AddCell(maps, group, q, next);
                    }
            frontier = std::move(next);
        }
        // A copy is needed, because AddCell appends to group.Tiles while the frontier is being
        // walked.
        frontier = group.Tiles;
    }
}

void TileGroupGrower::FindGroups(CellDirectionMaps& maps, const GrayImage& reduced, int32_t tileSize, int32_t scale,
                                 int32_t width, int32_t height, std::vector<TileGroup>& out) {
    const auto buckets = BucketByStrength(maps);
    for (auto bucket = buckets.rbegin(); bucket != buckets.rend(); ++bucket)
        for (const Point& tile : *bucket) {
            // The buckets were filled before any group grew, so a tile listed there may have been
            // taken since.
            if (maps.Mask.Pixels[static_cast<size_t>(tile.X) + static_cast<size_t>(tile.Y) * static_cast<size_t>(maps.Mask.Width)] != 0)
                continue;
            TileGroup group;
            group.TileSize = tileSize;
            group.Scale = scale;
            Grow(maps, group, tile);
            TileGroupMeasures::Measure(group, reduced);
            // Tiles of a rejected group stay marked as taken and do not seed again.
            if (TileGroupMeasures::Accept(group, reduced, width, height)) out.push_back(std::move(group));
        }
}

// Derives the group's angle from its direction sums and its size from a box turned to that angle.
// Along and Across are in tiles, measured along and across the bars: upright bars filling about 40
// tiles in width and 12 in height give an Across near 40 and an Along near 12.
void TileGroupMeasures::Measure(TileGroup& group, const GrayImage& reduced) {
    auto& s = group.Shape;
    const auto& sums = group.DirectionSums;
    s.Minimum = std::min(std::min(sums[0], sums[1]), std::min(sums[2], sums[3]));
    const float largest = std::max(std::max(sums[0], sums[1]), std::max(sums[2], sums[3]));
    // Rest is taken from the raw sums, with the common minimum still in them, unlike Totals and
    // Dominance.
    s.Rest = sums[0] + sums[1] + sums[2] + sums[3] - largest;
    s.Dominance = 0;
    s.Dominant = 0;
    for (int k = 0; k < 4; ++k) s.Totals[k] = sums[k] - s.Minimum;
    s.Dominance = *std::max_element(s.Totals.begin(), s.Totals.end());
    for (int k = 0; k < 4; ++k)
        if (s.Totals[k] == s.Dominance) {
            s.Dominant = k;
            break;
        }
    const Orientation o = OrientationOf(s.Totals, s.Dominant);
    s.Angle = o.Angle;
    s.Strength = o.Strength;
    const PointBounds bounds(group.Tiles);
    const bool steep = std::fabs(s.Angle) > kPi / 4;
    LineEquation top, bottom, left, right;
    // For steep bars the side lines run along the bars and the top and bottom lines cross them;
    // for flat bars the roles are swapped. Each line passes through the group's outermost tile on
    // its side.
    if (steep) {
        top = Geometry2D::PerpendicularThroughPoint(bounds.Top, s.Angle);
        bottom = Geometry2D::PerpendicularThroughPoint(bounds.Bottom, s.Angle);
        left = Geometry2D::LineAtAngleThroughPoint(bounds.Left, s.Angle);
        right = Geometry2D::LineAtAngleThroughPoint(bounds.Right, s.Angle);
    } else {
        top = Geometry2D::LineAtAngleThroughPoint(bounds.Top, s.Angle);
        bottom = Geometry2D::LineAtAngleThroughPoint(bounds.Bottom, s.Angle);
        left = Geometry2D::PerpendicularThroughPoint(bounds.Left, s.Angle);
        right = Geometry2D::PerpendicularThroughPoint(bounds.Right, s.Angle);
    }
    // The corners are top left, top right, bottom left, bottom right; the choice of d12 and d13
    // below depends on this order.
    Geometry2D::IntersectLinesRounded(top, left, s.Corners[0]);
    Geometry2D::IntersectLinesRounded(top, right, s.Corners[1]);
    Geometry2D::IntersectLinesRounded(bottom, left, s.Corners[2]);
    Geometry2D::IntersectLinesRounded(bottom, right, s.Corners[3]);
    const double d12 = Geometry2D::Distance(s.Corners[0], s.Corners[1]);
    const double d13 = Geometry2D::Distance(s.Corners[0], s.Corners[2]);
    s.Along = steep ? d13 : d12;
    s.Across = steep ? d12 : d13;
    const Rectangle r = bounds.GetRectangle();
    s.TileBounds = r;
    (void)reduced;
}

// The threshold is computed from the group's own rectangle, so dark is relative to its
// surroundings there. The share is over the group's tiles, not the rectangle, and an empty group
// or rectangle gives 0.
float TileGroupMeasures::DarkFraction(const TileGroup& group, const GrayImage& reduced) {
    const Rectangle clip = ImageOps::ClipToImage(reduced, group.Shape.TileBounds);
    if (clip.Width <= 0 || clip.Height <= 0 || group.Tiles.empty()) return 0;
    const GrayImage binary = Binarizer::BinarizeOtsu(ImageOps::Crop(reduced, clip));
    int32_t count = 0;
    for (const Point& t : group.Tiles) {
        const int32_t x = t.X - clip.X, y = t.Y - clip.Y;
        if (x >= 0 && y >= 0 && x < binary.Width && y < binary.Height &&
            binary.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(binary.Width)] == 0)
            ++count;
    }
    return static_cast<float>(count) / static_cast<float>(group.Tiles.size());
}

bool TileGroupMeasures::Accept(TileGroup& group, const GrayImage& reduced, int32_t width, int32_t height) {
    auto& s = group.Shape;
    const double n = static_cast<double>(group.Tiles.size());
    const double t = group.TileSize;
    const double area = n * t * t;
    const double base = group.BaseSum, strength = group.StrengthSum;
    const double along = s.Along, across = s.Across;
    // The area is in picture pixels, while along, across and n count tiles.
    if (area < kMinimumArea) return false;
    // The base is the part common to all four directions. With a strength of 300, a base above 100
    // passes only for a strongly directed group much wider across than along, and one above 150
    // fails regardless.
    if (base > strength / 3 && !(s.Dominance / s.Rest >= 4 && across / along >= 2.5)) return false;
    if (strength * 0.5 < base) return false;
    // Along times across is the box in tiles. With 100 tiles, a box over 400 fails, and one over
    // 200 fails when the base exceeds a sixth of the strength. The other two tests refuse groups
    // narrow across the bars: under a quarter of along and 60 pixels, or under a fifth with a
    // noticeable base.
    if ((2 * n < along * across && strength / 6 < base) || 4 * n < along * across ||
        (across < along * 0.25 && across * t < 60) || (strength / 10 < base && across < along / 5))
        return false;
    const float g = DarkFraction(group, reduced);
    // Stored for Filter, which reads the share again.
    s.DarkFraction = g;
    s.DarkCount = g * static_cast<float>(n);
    const double pictureArea = static_cast<double>(width) * static_cast<double>(height);
    // One of the four grounds is enough: enough dark tiles, a wide shape, a small picture largely
    // filled, or a very low base with some dark tiles.
    const bool ok = g >= 0.23f || along * 1.5 < across || (area < 20000 && area / pictureArea > 0.4) ||
                    (base < strength / 15 && g > 0.1f);
    if (!ok) return false;
    // Overrules the grounds above for groups with hardly any dark tiles: with along 10 and a share
    // of 0.05, across 16 passes as wide but fails here, while 25 is enough.
    return !(g < 0.1f && across / along < 2.5);
}

// Judges each group by its dominance per tile against the best group. With a best of 80, ordinary
// groups are dropped below 20, or below about 26.7 when the base exceeds an eighth of the
// strength. Narrow, dark groups with a low base get more room: between 10 and about 26.7 they
// stay, marked weak.
std::vector<TileGroup> TileGroupMeasures::Filter(std::vector<TileGroup> groups) {
    std::vector<float> perTile(groups.size());
    float best = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        perTile[i] = groups[i].Shape.Dominance / static_cast<float>(std::max<size_t>(groups[i].Tiles.size(), 1));
        best = std::max(best, perTile[i]);
    }
    std::vector<TileGroup> kept;
    for (size_t i = 0; i < groups.size(); ++i) {
        auto& g = groups[i];
        const float d = perTile[i];
        const auto& s = g.Shape;
        if (g.BaseSum < g.StrengthSum / 12 && s.Across < s.Along * 0.5 && s.DarkFraction >= 0.4f && 3 * d < best) {
            if (8 * d < best) continue;
            g.Weak = true;
        } else if ((g.StrengthSum * 0.125f < g.BaseSum && 3 * d < best) || 4 * d < best) {
            continue;
        }
        kept.push_back(std::move(g));
    }
    int64_t largestWeak = 0;
    for (const auto& g : kept)
        if (g.Weak) largestWeak = std::max(largestWeak, Area(g.Shape.TileBounds));
    std::vector<TileGroup> out;
    for (auto& g : kept) {
        const int64_t area = Area(g.Shape.TileBounds);
        // Weak groups also compete among themselves: if the largest covers 200 tiles, those of 50
        // or fewer go. The largest itself has ratio 1 and stays.
        if (g.Weak && (area <= 0 || static_cast<double>(largestWeak) / static_cast<double>(area) >= 4)) continue;
        out.push_back(std::move(g));
    }
    return out;
}

// The right and bottom edges stop at width - 1 and height - 1. With tiles of 10, bounds starting
// at tile 3 and 4 wide become x = 30 in a picture 65 wide, and the right edge is cut from 70 to
// 64, a width of 34.
Rectangle CandidateMerger::ToPictureRectangle(const TileGroup& group, int32_t width, int32_t height) {
    const int64_t t = group.TileSize;
    const Rectangle& b = group.Shape.TileBounds;
    const int64_t x = std::max<int64_t>(0, t * b.X), y = std::max<int64_t>(0, t * b.Y);
    const int64_t w = std::min<int64_t>(width - 1, t * (static_cast<int64_t>(b.X) + b.Width)) - x;
    const int64_t h = std::min<int64_t>(height - 1, t * (static_cast<int64_t>(b.Y) + b.Height)) - y;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

// Adds two tiles at each end across the bars, so that outer bars missed by the grouping can come
// in. Diagonal bars widen both ways, and groups less than half as wide across as along stay as
// they are. For upright bars, x = 30 and width 34 with tiles of 10 in a picture 65 wide become x =
// 10 and width 55.
Rectangle CandidateMerger::WidenAcrossBars(const TileGroup& group, const Rectangle& r, int32_t width, int32_t height) {
    const double a = group.Shape.Angle;
    const int32_t w = 2 * group.TileSize;
    Rectangle out = r;
    auto widenX = [&](int32_t limit) {
        out.X = std::max(0, r.X - w);
        out.Width = std::min(limit, r.X + r.Width + w) - out.X;
    };
    auto widenY = [&](int32_t limit) {
        out.Y = std::max(0, r.Y - w);
        out.Height = std::min(limit, r.Y + r.Height + w) - out.Y;
    };
    if (Geometry2D::AngleDifference(a, kPi / 4) < kPi / 8 || Geometry2D::AngleDifference(a, -kPi / 4) < kPi / 8) {
        widenX(width - 1);
        widenY(height - 1);
    } else if (group.Shape.Across / group.Shape.Along < 0.5) {
        return r;
    } else if (Geometry2D::AngleDifference(a, 0) < Geometry2D::AngleDifference(a, kHalfPi)) {
        widenY(height);
    } else {
        widenX(width);
    }
    return out;
}

Rectangle CandidateMerger::UnionRectangle(const Rectangle& a, const Rectangle& b) {
    const int32_t left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
    const int32_t right = std::max(a.X + a.Width, b.X + b.Width), bottom = std::max(a.Y + a.Height, b.Y + b.Height);
    return {left, top, right - left, bottom - top};
}

void CandidateMerger::Finish(std::vector<TileGroup>& groups, std::vector<LinearCandidateRegion>& out, int32_t width,
                             int32_t height) {
    // Each rectangle must be final before the sort below, which orders by its area.
    for (auto& g : groups) {
        g.Picture = ToPictureRectangle(g, width, height);
        if (!g.Weak) g.Picture = WidenAcrossBars(g, g.Picture, width, height);
    }
    // The pointers stay valid because groups is not resized from here on.
    std::vector<TileGroup*> order;
    for (auto& g : groups) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(),
                     [](const TileGroup* a, const TileGroup* b) { return Area(a->Picture) > Area(b->Picture); });
    for (TileGroup* g : order) {
        if (g->Used) continue;
        g->Used = true;
        LinearCandidateRegion c{g->Shape.Angle, g->Scale, g->Weak, g->Picture.X, g->Picture.Y, g->Picture.Width,
                                g->Picture.Height};
        if (!c.weak) {
            // A single pass in which the candidate grows as it merges, so later groups are tested
            // against the enlarged rectangle, but groups already refused are not tried again. The
            // angle stays that of the largest group. A weak group can be absorbed here but does
            // not absorb others.
            for (TileGroup* other : order) {
                if (other->Used || other->Scale != c.scale) continue;
                if (!(Geometry2D::AngleDifference(static_cast<double>(other->Shape.Angle), c.angle) < kPi / 8)) continue;
                const Rectangle current{c.x, c.y, c.width, c.height};
                const Rectangle u = UnionRectangle(current, other->Picture);
                // Limits the empty space a merge may add: two 100 x 50 rectangles side by side
                // with a gap of 20 give 11000 against a limit of 12000 and merge; a gap of 50
                // gives 12500 and they stay apart.
                if (static_cast<double>(Area(u)) <= 1.2 * static_cast<double>(Area(other->Picture) + Area(current))) {
                    c.x = u.X, c.y = u.Y, c.width = u.Width, c.height = u.Height;
                    other->Used = true;
                }
            }
        }
        out.push_back(c);
    }
    const int64_t pictureArea = static_cast<int64_t>(width) * height;
    // In pictures of up to 1.5 million pixels a candidate covering at least 65 percent becomes the
    // whole picture: at 1000 x 800 that starts at 520000 pixels. Weak candidates are included.
    if (pictureArea <= 1500000)
        for (auto& c : out)
            if (static_cast<double>(static_cast<int64_t>(c.width) * c.height) >= 0.65 * static_cast<double>(pictureArea))
                c.x = 0, c.y = 0, c.width = width, c.height = height;
}

}  // namespace zelkar::recognition
