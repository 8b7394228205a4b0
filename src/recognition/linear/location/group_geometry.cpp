/*
 * Gives a group of bars one common angle and an enclosing box, then uses both to judge the group,
 * divide it or trim it. The angle comes first: a length-weighted mean, replaced by the direction
 * of the bar ends when the two agree closely. The box is then built from the members' own boxes at
 * that angle, so a change of angle or members calls for a new fit. Bars are shared records, and
 * fitting a group rewrites the boxes of its bars and sorts them. A split keeps one part in the
 * given group and appends the other to the list.
 */
#include "recognition/linear/location/group_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/linear/bar_geometry.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

LineEquation LeftBorder(int32_t height) {
    LineEquation l;
    l.SetFromPoints({0, 0}, {0, height - 1});
    return l;
}

LineEquation TopBorder(int32_t width) {
    LineEquation l;
    l.SetFromPoints({0, 0}, {width - 1, 0});
    return l;
}

// The coordinate where the line meets the border (y on the left border, x
// on the top border), or none for parallel lines.
bool Meets(const LineEquation& line, const LineEquation& border, bool wantY, double& value) {
    PointF p;
    if (!Geometry2D::IntersectLines(line, border, p)) return false;
    value = wantY ? p.Y : p.X;
    return true;
}

// Rounded to a whole position so that the steps between bar ends compare as integers. A line that
// does not meet the border yields -1000000, which the chain walk compares like any other
// coordinate.
int64_t Measure(const LineEquation& line, const LineEquation& border, bool wantY) {
    double v = 0;
    if (!Meets(line, border, wantY, v)) return -1000000;
    return ToInt64Saturating(std::nearbyint(v));
}

void SortByPosition(BarGroup& group) {
    std::stable_sort(group.Items.begin(), group.Items.end(),
                     [](const BarCandidatePtr& a, const BarCandidatePtr& b) { return a->Position < b->Position; });
}

// StripeTotal is provisional: GroupSplitter::Accept replaces it with the sum over the members. The
// angle and box are left for the caller to fit.
BarGroupPtr NewGroup(std::vector<BarCandidatePtr> members) {
    auto g = std::make_shared<BarGroup>();
    g->Items = std::move(members);
    g->StripeTotal = 1;
    return g;
}

}  // namespace

void GroupGeometry::WeightedAngle(BarGroup& group) {
    double angle = 0, weight = 0;
    for (const auto& m : group.Items) {
        // Without weight on either side there is nothing to average, so leading members of length
        // 0 are passed over. A group of only such members ends with angle 0 and weight 0.
        if (weight + m->Length <= 0) continue;
        double a = 0, w = 0;
        Geometry2D::MergeLineParameters(a, w, angle, weight, m->Angle, m->Length, Geometry2D::kPi);
        angle = a;
        weight = w;
    }
    group.Angle = angle;
    group.AngleWeight = weight;
}

// Each bar is boxed at the group's angle, then the outermost of the bars' side lines become the
// sides of the group. Group.Angle must be settled before the call. An empty group keeps its old
// box.
void GroupGeometry::FitGroupBox(BarGroup& group, int32_t width, int32_t height) {
    if (group.Items.empty()) return;
    for (const auto& m : group.Items) {
        BarGeometry::FitBox(*m, width, height, group.Angle);
        BarGeometry::SetBorderPosition(*m, width, height, group.Angle);
    }
    SortByPosition(group);
    const LineEquation left = LeftBorder(height), top = TopBorder(width);
    // The first bar's lines are the fallback for a side on which no bar's line meets the border.
    const BarCandidate& first = *group.Items.front();
    group.TopLine = first.TopLine;
    group.BottomLine = first.BottomLine;
    group.LeftLine = first.LeftLine;
    group.RightLine = first.RightLine;
    // Infinite starting values let the first finite crossing win on each side.
    double bestTop = std::numeric_limits<double>::infinity(), bestBottom = -bestTop;
    double bestLeft = bestTop, bestRight = -bestTop;
    for (const auto& m : group.Items) {
        double v = 0;
        if (Meets(m->TopLine, left, true, v) && v < bestTop) bestTop = v, group.TopLine = m->TopLine;
        if (Meets(m->BottomLine, left, true, v) && v > bestBottom) bestBottom = v, group.BottomLine = m->BottomLine;
        if (Meets(m->LeftLine, top, false, v) && v < bestLeft) bestLeft = v, group.LeftLine = m->LeftLine;
        if (Meets(m->RightLine, top, false, v) && v > bestRight) bestRight = v, group.RightLine = m->RightLine;
    }
    BarGeometry::SetCornersAndExtent(group, group.Angle);
}

// Walks the sorted bars twice, once along each row of bar ends, and takes the direction from the
// first to the last bar kept in the chain. Steep groups use top and bottom ends measured on the
// left border, the others left and right ends on the top border. The group must have at least one
// member.
std::pair<double, double> GroupGeometry::EndChainAngles(BarGroup& group, int32_t width, int32_t height, int32_t cap) {
    for (const auto& m : group.Items) {
        BarGeometry::FitBox(*m, width, height, group.Angle);
        BarGeometry::SetBorderPosition(*m, width, height, group.Angle);
    }
    SortByPosition(group);
    const bool steep = group.IsSteep();
    const LineEquation border = steep ? LeftBorder(height) : TopBorder(width);
    double result[2] = {0, 0};
    for (int chain = 0; chain < 2; ++chain) {
        auto measure = [&](const BarCandidate& b) {
            const LineEquation& line = steep ? (chain == 0 ? b.TopLine : b.BottomLine) : (chain == 0 ? b.LeftLine : b.RightLine);
            return Measure(line, border, steep);
        };
        const BarCandidate* start = group.Items.front().get();
        const BarCandidate* last = start;
        int64_t current = measure(*start);
        for (const auto& t : group.Items) {
            // The step allowed between neighbouring ends is the start bar's length, at most cap.
            // It is worked out anew for each bar because the start can change during the walk.
            const int64_t u = std::min<int64_t>(ToInt64Saturating(start->Length), cap);
            const int64_t v = measure(*t);
            // An end at least u below the current coordinate restarts the chain, one at least u
            // above is skipped, and a smaller step is followed. With u = 5 and ends at 100, 103,
            // 110 and 98, the chain follows 103, skips 110 and restarts at 98. The strict
            // comparisons matter when u is 0: equal ends are then followed.
            if (current >= v + u && v < current) {
                start = t.get();
            } else if (v >= current + u && current < v) {
                continue;
            }
            current = v;
            last = t.get();
        }
        LineEquation line;
        if (steep)
            line.SetFromPoints(chain == 0 ? start->TopLeft : start->BottomLeft, chain == 0 ? last->TopRight : last->BottomRight);
        else
            line.SetFromPoints(chain == 0 ? start->TopLeft : start->TopRight, chain == 0 ? last->BottomLeft : last->BottomRight);
        // The chain runs across the bars, so its perpendicular is the direction of the bars
        // themselves.
        result[chain] = Geometry2D::PerpendicularAngle(line.Angle);
    }
    return {result[0], result[1]};
}

void GroupGeometry::RefineAngle(BarGroup& group, int32_t width, int32_t height) {
    WeightedAngle(group);
    if (group.Items.size() < 2) return;
    const auto [a1, a2] = EndChainAngles(group, width, height);
    const double d1 = Geometry2D::AngleDifference(a1, group.Angle), d2 = Geometry2D::AngleDifference(a2, group.Angle);
    // The limit is pi / 12, or 15 degrees. The chain nearer to the weighted mean wins: a mean of
    // 1.50 with chains at 1.55 and 1.70 gives 1.55. If both are further off, the mean stays. The
    // boxes were fitted at the mean, so callers fit them again afterwards.
    if (std::min(d1, d2) <= 0.2617993877991494) group.Angle = d1 < d2 ? a1 : a2;
}

void GroupGeometry::RefineAll(BarGroupList& groups, int32_t width, int32_t height) {
    for (auto& g : groups) {
        RefineAngle(*g, width, height);
        FitGroupBox(*g, width, height);
    }
}

// Stores the stripe total and the mean measures in the group before testing them, so they are up
// to date even when the group is refused. Length and Width are read as they stand and must come
// from an earlier fit.
bool GroupSplitter::Accept(BarGroup& g) {
    int64_t stripes = 0;
    double fill = 0, straight = 0, sparse = 0, shortest = 1e9, longest = 0;
    for (const auto& m : g.Items) {
        stripes += m->StripeCount;
        fill += m->Fill;
        straight += m->Straightness;
        sparse += static_cast<double>(m->StripeCount) * m->Sparse;
        shortest = std::min(shortest, m->Length);
        longest = std::max(longest, m->Length);
    }
    const double count = static_cast<double>(std::max<size_t>(g.Items.size(), 1));
    g.StripeTotal = static_cast<int32_t>(std::min<int64_t>(stripes, std::numeric_limits<int32_t>::max()));
    g.MeanFill = fill / count;
    g.MeanStraightness = straight / count;
    g.SparseShare = stripes > 0 ? sparse / static_cast<double>(stripes) : 0;
    const double n = static_cast<double>(g.StripeTotal), f = g.MeanFill, s = g.MeanStraightness;
    const double L = g.Length, W = g.Width;
    // One or two bars holding many stripes in a wide, fairly straight box pass at once, without
    // the tests below.
    if (n > 16 && g.Items.size() < 3 && W / L > 3 && s > 0.5) return true;
    // Few stripes must be of similar length: with 4 stripes, lengths 40 and 48 go on to the next
    // tests, while 40 and 52 fail because 1.25 * 40 = 50 is below 52.
    if (n < 2 || (n < 6 && 1.25 * shortest < longest)) return false;
    // Short groups need more evidence. A box 30 long and 80 wide has area 2400, so it needs a mean
    // fill of at least 0.75; below area 900 no fill helps.
    if (L < 40) {
        if (f < 0.75 && s < 0.75) return false;
        if ((L * W < 3000 && f < 0.75) || L * W < 900) return false;
    }
    // A weak fill has to be made up for by more than 7 stripes and by either good straightness or
    // a wide box. With fill 0.6, 10 stripes, straightness 0.6 and length 50, width 100 passes and
    // width 90 fails.
    if (s < 0.5 || (f < 0.75 && (n <= 7 || (s < 0.75 && W < 2 * L)))) return false;
    return true;
}

bool GroupSplitter::SplitByLength(BarGroup& g, BarGroupList& groups, int32_t width, int32_t height) {
    if (g.Items.size() < 2) return false;
    double mean = 0;
    for (const auto& m : g.Items) mean += m->Length;
    mean /= static_cast<double>(g.Items.size());
    double largest = 0;
    for (const auto& m : g.Items) largest = std::max(largest, std::fabs(m->Length - mean) / mean);
    // Lengths 40, 40, 40 and 80 have mean 50 and a largest deviation of 30 / 50 = 0.6, so the
    // split is tried; 50, 50 and 60 reach only 0.125.
    if (!(largest >= 0.25)) return false;
    GroupGeometry::RefineAngle(g, width, height);
    GroupGeometry::FitGroupBox(g, width, height);
    BarGeometry::ComputeCentres(g.Items);
    struct Cluster {
        std::vector<BarCandidatePtr> Members;
        double Total = 0;
    };
    std::vector<Cluster> clusters;
    for (const auto& seed : g.Items) {
        Cluster c{{seed}, 0};
        const LineEquation cross = Geometry2D::PerpendicularThroughPoint(seed->Centre, g.Angle);
        for (const auto& m : g.Items) {
            if (m == seed) continue;
            // A bar joins the seed's cluster when its centre lies no further along the bar
            // direction than half the seed's length. Bars side by side thus gather together, while
            // bars beyond the seed's ends stay out.
            if (std::fabs(Geometry2D::SignedDistanceToLine(m->Centre, cross)) <= seed->Length / 2) {
                c.Members.push_back(m);
                c.Total += m->Length;
            }
        }
        clusters.push_back(std::move(c));
    }
    // The cluster with the greatest total length of joined bars comes last; among equals it is the
    // one of the latest seed. The seed's own length is not counted.
    std::stable_sort(clusters.begin(), clusters.end(), [](const Cluster& a, const Cluster& b) { return a.Total < b.Total; });
    const Cluster& best = clusters.back();
    if (best.Members.size() == g.Items.size() || best.Members.empty()) return false;
    std::vector<BarCandidatePtr> rest;
    for (const auto& m : g.Items)
        if (std::find(best.Members.begin(), best.Members.end(), m) == best.Members.end()) rest.push_back(m);
    auto split = NewGroup(std::move(rest));
    GroupGeometry::RefineAngle(*split, width, height);
    GroupGeometry::FitGroupBox(*split, width, height);
    g.Items = best.Members;
    GroupGeometry::RefineAngle(g, width, height);
    GroupGeometry::FitGroupBox(g, width, height);
    // Growing the list may move its pointers but not the groups they point to, so g stays valid
    // here.
    groups.push_back(std::move(split));
    return true;
}

// Collects stretches of nonzero coverage. A stretch that reaches the end is not reported, as no
// bar follows it: 0, 255, 255, 0, 255 gives one run with start 1 and length 2.
std::vector<GapRun> GroupSplitter::GapRuns(const std::vector<int32_t>& coverage) {
    std::vector<GapRun> runs;
    int32_t start = -1;
    for (size_t i = 0; i < coverage.size(); ++i) {
        if (coverage[i] > 0) {
            if (start < 0) start = static_cast<int32_t>(i);
        } else if (start >= 0) {
            runs.push_back({start, static_cast<int32_t>(i) - start});
            start = -1;
        }
    }
    return runs;
}

bool GroupSplitter::SplitAtGap(BarGroup& g, BarGroupList& groups, int32_t width, int32_t height) {
    if (g.Items.size() < 2) return false;
    GroupGeometry::RefineAngle(g, width, height);
    GroupGeometry::FitGroupBox(g, width, height);
    for (const auto& m : g.Items) BarGeometry::FitBox(*m, width, height, g.Angle);
    const bool steep = g.IsSteep();
    const double extent = steep ? Geometry2D::Distance(g.TopLeft, g.TopRight) : Geometry2D::Distance(g.TopLeft, g.BottomLeft);
    // The clamp bounds the size of the coverage array whatever extent the box has.
    const int64_t span = std::clamp<int64_t>(ToInt64Saturating(std::nearbyint(extent)), 0, 1 << 20);
    std::vector<int32_t> coverage(static_cast<size_t>(span + 1), 255);
    auto along = [&](const LineEquation& guide, const LineEquation& line) -> int64_t {
        Point p;
        if (!Geometry2D::IntersectLinesRounded(guide, line, p)) return 0;
        return ToInt64Saturating(Geometry2D::Distance(g.TopLeft, p));
    };
    std::vector<int64_t> starts;
    for (const auto& m : g.Items) {
        const int64_t t = steep ? along(g.TopLine, m->LeftLine) : along(g.LeftLine, m->TopLine);
        int64_t u = steep ? along(g.TopLine, m->RightLine) : along(g.LeftLine, m->BottomLine);
        // Recorded before the skips below, so that starts stays index for index with g.Items.
        starts.push_back(t);
        if (u < t) continue;
        u = std::min(u, span);
        if (u < t) continue;
        for (int64_t i = t; i <= u; ++i) coverage[static_cast<size_t>(i)] = 0;
    }
    const auto gaps = GapRuns(coverage);
    if (gaps.size() < 2) return false;
    double mean = 0;
    for (const auto& gap : gaps) mean += gap.Length;
    // The floor of 3 keeps narrow gaps from making an ordinary one look wide: a cut must exceed 18
    // positions. Nine gaps of 2 and one of 60 have mean 7.8, so the limit is 46.8 and the 60 is
    // cut.
    mean = std::max(mean / static_cast<double>(gaps.size()), 3.0);
    const GapRun* cut = nullptr;
    for (const auto& gap : gaps)
        if (gap.Length > 6 * mean) {
            cut = &gap;
            break;
        }
    if (!cut) return false;
    std::vector<BarCandidatePtr> before, after;
    for (size_t i = 0; i < g.Items.size(); ++i) (starts[i] <= cut->Start ? before : after).push_back(g.Items[i]);
    if (before.empty() || after.empty()) return false;
    // The bars after the gap stay in g and those before it form the new group. Unlike
    // SplitByLength, neither part is fitted again here.
    g.Items = std::move(after);
    groups.push_back(NewGroup(std::move(before)));
    return true;
}

void GroupSplitter::DropLongBars(BarGroup& g, int32_t width, int32_t height) {
    if (g.Items.size() < 2) return;
    GroupGeometry::RefineAngle(g, width, height);
    GroupGeometry::FitGroupBox(g, width, height);
    double pixels = 0;
    std::vector<double> lengths;
    for (const auto& m : g.Items) {
        pixels += m->PixelCount;
        lengths.push_back(m->Length);
    }
    const double L = g.Length, W = g.Width;
    std::sort(lengths.begin(), lengths.end());
    // For an even count this is the upper of the two middle values. Lengths 40, 40, 42 and 60 give
    // 42, a limit of 48.3, and only the 60 is dropped.
    const double median = lengths[lengths.size() / 2];
    std::vector<BarCandidatePtr> shorter;
    for (const auto& m : g.Items)
        if (m->Length < 1.15 * median) shorter.push_back(m);
    if (shorter.size() == g.Items.size()) return;
    auto candidate = NewGroup(shorter);
    GroupGeometry::RefineAngle(*candidate, width, height);
    GroupGeometry::FitGroupBox(*candidate, width, height);
    // The trimmed group must keep at least 1 / 1.2 of the width: a group 300 wide may shrink to
    // 250 but no further.
    if (1.2 * candidate->Width < W) return;
    double candidatePixels = 0;
    for (const auto& m : candidate->Items) candidatePixels += m->PixelCount;
    const double density = candidatePixels / (candidate->Length * candidate->Width);
    // Dropping the long bars must pay off in dark pixels per box area. 9000 pixels in 60 by 300
    // are 0.5; 8000 in 40 by 290 are about 0.69, a gain of 1.38, so the trim is taken. The negated
    // test also refuses a NaN ratio.
    if (!(density / (pixels / (L * W)) >= 1.25)) return;
    g.Items = std::move(shorter);
    GroupGeometry::RefineAngle(g, width, height);
    GroupGeometry::FitGroupBox(g, width, height);
}

}  // namespace zelkar::recognition
