/*
 * Collects single bars into groups that could form one linear symbol. Group drives the work:
 * GrowGroups spreads each group from a seed bar to its neighbours, using CentreGrid to find them,
 * and then the groups are fitted, filtered, split and fitted again. On large pictures with many
 * bars, TextureTest finally checks the crop of those groups whose shape alone does not settle the
 * matter. The bars are shared objects changed on the way: their Grouped flag keeps a bar from
 * joining twice, and their boxes are refitted while neighbours are compared.
 */
#include "recognition/linear/location/bar_grouper.hpp"

#include <algorithm>
#include <cmath>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/linear/bar_geometry.hpp"
#include "recognition/linear/oriented_crop.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

void CentreGrid::CellLayout(int32_t n, int32_t& cells, float& size) {
    // From 2048 pixels on there are 128 cells that grow with the side, 32 pixels each at 4096.
    // Below that the cells stay 16 pixels wide and their number varies: a side of 100 gets 100 /
    // 16 + 1 = 7.
    if (16 * 128 <= n) {
        cells = 128;
        size = static_cast<float>(n) / 128.0f;
    } else {
        cells = std::max(n, 0) / 16 + 1;
        size = 16;
    }
}

void CentreGrid::Allocate(int32_t width, int32_t height) {
    CellLayout(width, columns_, cellWidth_);
    CellLayout(height, rows_, cellHeight_);
    // Replaces all buckets, so bars from an earlier Insert are gone.
    buckets_.assign(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), {});
}

void CentreGrid::Insert(const std::vector<BarCandidatePtr>& bars) {
    for (const auto& bar : bars) {
        // Uses the bar's Centre, so the centres must be computed before this call.
        const int32_t cx = ToInt32Saturating(bar->Centre.X / cellWidth_);
        const int32_t cy = ToInt32Saturating(bar->Centre.Y / cellHeight_);
        // A bar centred outside the grid is left out and no query returns it, though it can still
        // start a group of its own.
        if (cx < 0 || cy < 0 || cx >= columns_ || cy >= rows_) continue;
        buckets_[static_cast<size_t>(cx) + static_cast<size_t>(cy) * static_cast<size_t>(columns_)].push_back(bar);
    }
}

// Returns whole cells and not an exact circle, so the result can hold bars beyond the radius and
// also the bar asked about. Callers check the distance and the Grouped flag themselves.
std::vector<BarCandidatePtr> CentreGrid::Query(const BarCandidate& bar, double radius) const {
    std::vector<BarCandidatePtr> out;
    const int32_t cx = ToInt32Saturating(bar.Centre.X / cellWidth_), cy = ToInt32Saturating(bar.Centre.Y / cellHeight_);
    // The extra cell covers a centre that lies near its cell's border: radius 32 with cells of 16
    // reaches 2 + 1 = 3 cells each way.
    const int32_t fx = ToInt32Saturating(radius / cellWidth_) + 1, fy = ToInt32Saturating(radius / cellHeight_) + 1;
    // Worked out in 64 bits because a saturated cell index plus the reach could overflow 32 bits.
    const int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(cx) - fx), x1 = std::min<int64_t>(static_cast<int64_t>(cx) + fx, columns_ - 1);
    const int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(cy) - fy), y1 = std::min<int64_t>(static_cast<int64_t>(cy) + fy, rows_ - 1);
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x) {
            const auto& b = buckets_[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(columns_)];
            out.insert(out.end(), b.begin(), b.end());
        }
    return out;
}

// Adds c to the group if its side c1-c2 faces the side m1-m2 of a member closely enough. On
// success the bar is marked and the group's angle shifts towards it; on failure nothing changes.
bool BarGrouper::TryJoin(Point c1, Point c2, Point m1, Point m2, BarGroup& group, const BarCandidatePtr& c, double e) {
    if (!Geometry2D::SegmentsTouch(c1, c2, m1, m2, 0)) return false;
    const double gap = Geometry2D::SegmentGap(c1, c2, m1, m2);
    // The gap may be as wide as e, the shorter bar's length capped at 500, or twice that for short
    // bars: e of 20 allows 40, while e of 25 allows only 25.
    if (!(gap <= e || (e < 25 && gap <= 2 * e))) return false;
    group.Items.push_back(c);
    double angle = 0, weight = 0;
    // The bar's length is its weight, so long bars steer the group's angle more. If no finite
    // angle results the group keeps its old one, but the bar still joins.
    if (Geometry2D::MergeLineParameters(angle, weight, group.Angle, group.AngleWeight, c->Angle, c->Length, Geometry2D::kPi) &&
        std::isfinite(angle)) {
        group.Angle = angle;
        group.AngleWeight = weight;
    }
    c->Grouped = true;
    return true;
}

bool BarGrouper::IsEnclosedPair(const BarCandidate& a, const BarCandidate& b, double shorter, double longer) {
    // Short pairs and pairs of nearly equal length are never treated as enclosed: 40 beside 36
    // differs by 4 and passes straight through.
    if (longer < 30 || longer - shorter < 5) return false;
    const BarCandidate& p = b.Length >= a.Length ? b : a;
    const BarCandidate& q = b.Length >= a.Length ? a : b;
    auto d = [](Point u, Point v) { return Geometry2D::Distance(u, v); };
    const double d1 = d(p.TopLeft, p.BottomRight), d2 = d(p.TopRight, p.BottomLeft);
    // The shorter bar q lies within p when its corners are no farther from p's matching and
    // opposite corners than p's own diagonal is long. Both diagonals have to agree.
    return d(p.TopLeft, q.TopLeft) <= d1 && d(p.TopLeft, q.BottomRight) <= d1 && d(p.BottomRight, q.BottomRight) <= d1 &&
           d(p.BottomRight, q.TopLeft) <= d1 && d(p.TopRight, q.TopRight) <= d2 && d(p.TopRight, q.BottomLeft) <= d2 &&
           d(p.BottomLeft, q.BottomLeft) <= d2 && d(p.BottomLeft, q.TopRight) <= d2;
}

BarGroupList BarGrouper::GrowGroups(const std::vector<BarCandidatePtr>& bars, int32_t width, int32_t height,
                                    bool lengthSwitch, double tolerance) {
    // Comes before Insert, which sorts the bars into cells by these centres.
    BarGeometry::ComputeCentres(bars);
    CentreGrid grid;
    grid.Allocate(width, height);
    grid.Insert(bars);
    BarGroupList groups;
    for (const auto& q : bars) {
        // Bars already in a group neither seed another one nor join one, so the order of the bars
        // decides which of them become seeds.
        if (q->Grouped) continue;
        auto group = std::make_shared<BarGroup>();
        group->Items = {q};
        group->Angle = q->Angle;
        group->AngleWeight = q->Length;
        group->StripeTotal = 1;
        q->Grouped = true;
        groups.push_back(group);
        // The item list doubles as a work queue: TryJoin appends to it, and the loop goes on until
        // the newest member has looked for neighbours too.
        for (size_t i = 0; i < group->Items.size(); ++i) {
            // Copied rather than referenced, since appending to Items can move its storage while m
            // is in use.
            const BarCandidatePtr m = group->Items[i];
            BarGeometry::FitBox(*m, width, height, group->Angle);
            for (const auto& c : grid.Query(*m, 2 * m->Length)) {
                if (c->Grouped) continue;
                const double w = std::max(c->Length, m->Length), D = std::min(c->Length, m->Length);
                if (Geometry2D::Distance(c->Centre, m->Centre) > 2 * w) continue;
                // The negated form also skips two bars of length 0, where w / D is not a number.
                // Without lengthSwitch a bar of 30 accepts a neighbour of 20 but not one of 19.
                if (!(w / D <= (lengthSwitch ? 4.5 : 1.5))) continue;
                const double e = std::min(D, 500.0);
                if (Geometry2D::AngleDifference(group->Angle, c->Angle) > tolerance) {
                    // A bar off the group's angle gets a second chance only if it is nearly
                    // square, since its long side then says little about its direction: 11 by 10
                    // qualifies, 13 by 10 does not.
                    const float big = static_cast<float>(std::max(c->Length, c->Width));
                    const float small = static_cast<float>(std::min(c->Length, c->Width));
                    if (!(big / small <= 1.2f && c->Straightness >= 0.4 && c->Fill >= 0.8)) continue;
                    c->Angle = std::atan(std::tan(Geometry2D::kHalfPi - c->Angle));
                }
                // If either bar is thinly filled, the longer may be at most a quarter longer than
                // the shorter.
                if (std::min(c->Fill, m->Fill) < 0.35 && 1.25 * D < w) continue;
                const double fitAngle = c->Length > 2.5 * m->Length && m->Length < 6 ? c->Angle : group->Angle;
                // Both boxes are fitted at one angle so that their facing sides can be compared
                // below.
                BarGeometry::FitBox(*c, width, height, fitAngle);
                BarGeometry::FitBox(*m, width, height, fitAngle);
                // This is the widest gap TryJoin can grant, so a side farther off than this need
                // not be tried.
                const double l = 2 * e;
                const bool steep = OrientedBox::IsSteepAngle(group->Angle);
                // s1 tests c lying to the left of m, or above it when the bars are not steep; s2
                // tests the opposite side.
                const double s1 = std::fabs(steep ? Geometry2D::SignedDistanceToLine(c->TopRight, m->LeftLine)
                                                  : Geometry2D::SignedDistanceToLine(c->BottomRight, m->TopLine));
                const double s2 = std::fabs(steep ? Geometry2D::SignedDistanceToLine(c->TopLeft, m->RightLine)
                                                  : Geometry2D::SignedDistanceToLine(c->TopRight, m->BottomLine));
                if (!(s1 <= l || s2 <= l) || IsEnclosedPair(*c, *m, D, w)) continue;
                bool joined = false;
                if (s1 <= l)
                    joined = steep ? TryJoin(c->TopRight, c->BottomRight, m->TopLeft, m->BottomLeft, *group, c, e)
                                   : TryJoin(c->BottomLeft, c->BottomRight, m->TopLeft, m->TopRight, *group, c, e);
                // The second side is tried only if the first failed, otherwise c could enter the
                // group twice.
                if (!joined && s2 <= l) {
                    if (steep)
                        TryJoin(c->TopLeft, c->BottomLeft, m->TopRight, m->BottomRight, *group, c, e);
                    else
                        TryJoin(c->TopLeft, c->TopRight, m->BottomLeft, m->BottomRight, *group, c, e);
                }
            }
        }
    }
    return groups;
}

BarGroupList BarGrouper::Group(const std::vector<BarCandidatePtr>& bars, const GrayImage& picture, bool lengthSwitch,
                               double tolerance) {
    const int32_t w = picture.Width, h = picture.Height;
    BarGroupList kept;
    for (auto& g : GrowGroups(bars, w, h, lengthSwitch, tolerance)) {
        GroupGeometry::RefineAngle(*g, w, h);
        GroupGeometry::FitGroupBox(*g, w, h);
        if (GroupSplitter::Accept(*g)) kept.push_back(g);
    }
    // The split is handed the list itself, so an index and a copied pointer are used; both stay
    // valid if the list grows, and added groups get their turn too.
    for (size_t i = 0; i < kept.size(); ++i) {
        const BarGroupPtr g = kept[i];
        while (GroupSplitter::SplitByLength(*g, kept, w, h)) {
        }
    }
    for (size_t i = 0; i < kept.size(); ++i) {
        const BarGroupPtr g = kept[i];
        while (GroupSplitter::SplitAtGap(*g, kept, w, h)) {
        }
    }
    for (auto& g : kept) GroupSplitter::DropLongBars(*g, w, h);
    BarGroupList result;
    for (auto& g : kept) {
        // Splitting and dropping may have changed the members, so angle, box and acceptance are
        // worked out anew.
        GroupGeometry::RefineAngle(*g, w, h);
        GroupGeometry::FitGroupBox(*g, w, h);
        if (GroupSplitter::Accept(*g)) result.push_back(g);
    }
    // The product is taken in 64 bits to avoid overflow. A picture of 1500 by 1000 stops here, as
    // does any with 150 bars or fewer.
    if (static_cast<int64_t>(w) * h < 1500001 || bars.size() < 151) return result;
    BarGroupList textured;
    for (auto& g : result) {
        const double l = g->Length, width = g->Width;
        const int32_t n = g->StripeTotal;
        // Wide groups or groups of many stripes pass on shape alone, and the crop is cut only when
        // these tests fail. A length of 50 with 15 stripes needs no crop.
        if ((l >= 80 && width >= 3 * l) || (l >= 50 && n > 14) || (l >= 40 && n > 14 && width >= 5 * l) ||
            TextureTest::Passes(OrientedCrop::Cut(*g, picture, 0, 255)))
            textured.push_back(g);
    }
    return textured;
}

bool TextureTest::Passes(const GrayImage& crop) {
    if (crop.Width <= 0 || crop.Height <= 0) return false;
    const GrayImage p = ImageOps::DilateDark(ImageOps::Pad(crop, 1, 255), 5);
    const int32_t w = p.Width, h = p.Height;
    auto at = [&](int32_t x, int32_t y) -> int32_t { return p.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w)]; };
    int64_t nonzero = 0, code1 = 0, code3 = 0;
    // The outermost pixels are skipped because each pixel reads all eight neighbours.
    for (int32_t y = 1; y + 1 < h; ++y)
        for (int32_t x = 1; x + 1 < w; ++x) {
            const int32_t c = at(x, y);
            bool brighter = false;
            for (int dy = -1; dy <= 1 && !brighter; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (at(x + dx, y + dy) - c >= 25) {
                        brighter = true;
                        break;
                    }
            // Only pixels with a neighbour at least 25 levels brighter are counted, so flat areas
            // have no say.
            if (!brighter) continue;
            // For the horizontal, falling diagonal, vertical and rising diagonal directions in
            // turn: how far the mean of three pixels lies above the centre. The smallest marks the
            // direction the edge follows. At the right edge of an upright black bar these are 85,
            // 85, 0 and 85, which gives code 3.
            const int32_t v[4] = {(at(x - 1, y) + at(x + 1, y) + c) / 3 - c, (at(x - 1, y - 1) + at(x + 1, y + 1) + c) / 3 - c,
                                  (at(x, y - 1) + at(x, y + 1) + c) / 3 - c, (at(x + 1, y - 1) + at(x - 1, y + 1) + c) / 3 - c};
            const int32_t smallest = std::min(std::min(v[0], v[1]), std::min(v[2], v[3]));
            int32_t ties = 0, index = 0;
            for (int k = 0; k < 4; ++k)
                if (v[k] == smallest) ++ties, index = ties == 1 ? k : index;
            // Codes 1 to 4 name a single smallest direction; 5 means all four tie and 6 that two
            // or three do. Just 1 and 3 are used below.
            const int32_t code = ties == 1 ? index + 1 : ties == 4 ? 5 : 6;
            ++nonzero;
            if (code == 1) ++code1;
            if (code == 3) ++code3;
        }
    int64_t dark = 0;
    for (uint8_t v : crop.Pixels) dark += v == 0;
    // The added 1 avoids a division by zero when no pixel was counted.
    const float a = static_cast<float>(1 + nonzero);
    const float r3 = static_cast<float>(code3) / a, r1 = static_cast<float>(code1) / a;
    const float darkShare = static_cast<float>(dark) / (static_cast<float>(crop.Width) * static_cast<float>(crop.Height));
    // A mostly vertical texture passes with enough black, and the lower limits ask for a taller
    // crop: a vertical share of 0.6 with 0.2 black passes only above 60 rows.
    return (r3 > 0.7f && darkShare > 0.15f) || (r3 > 0.5f && darkShare > 0.15f && crop.Height > 60) ||
           (r3 + darkShare > 1.05f && crop.Height > 12) || (r1 > 0.5f && darkShare > 0.7f);
}

}  // namespace zelkar::recognition
