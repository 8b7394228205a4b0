/*
 * Looks for the solid L of a Data Matrix finder along the outline of dark regions and keeps the
 * regions that show one. Trace filters the list, and TraceCandidate tries the four box corners of
 * a region, first for a square L and then for one in perspective. TraceCorner walks in from a box
 * corner, follows the two sides and tests their lengths and angle. A CornerTrace keeps the points
 * and run counts found for a corner, so later calls for it repeat no walk. If several corners
 * pass, the one whose sides cross the fewest runs gives the orientation.
 */
#include "recognition/datamatrix/datamatrix_contour_tracer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/run_tracer.hpp"
#include "recognition/datamatrix/contour_leg_trace.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

namespace {

// Dark means below this level; the walk in from a box corner stops at the level itself too.
constexpr int32_t kLevel = 128;

// Y grows downwards, so a step up has Y = -1.
constexpr Point UL{-1, -1}, U{0, -1}, UR{1, -1}, L{-1, 0}, R{1, 0}, DL{-1, 1}, D{0, 1}, DR{1, 1};
// Two pixels at once, so a jump can land beyond a one-pixel gap.
constexpr Point JumpUp{0, -2}, JumpDown{0, 2}, JumpLeft{-2, 0}, JumpRight{2, 0};

// One run-tracer walk: along x (horizontal) or y, by the step.
struct Follow {
    bool Horizontal;
    int32_t Step;
};

struct Leg {
    // Tried in this order, the first dark neighbour winning. The table puts the step that leans
    // out of the box first, which holds the walk to the outer edge.
    Point Dirs[3];
    // The step towards the inside of the box, taken only when none of Dirs is dark.
    Point Side;
    Point Jump;  // unused by the first leg
};

// How one corner is traced. Leg A leads from the start to the point C where the sides meet, leg B
// from the same start to the far end D of the upright side, and LegC from C to the far end G of
// the level side. The Follow pairs then move each leg's end on to the final point.
struct Settings {
    uint32_t Code;
    bool StartRight, StartBottom;
    Point Walk;
    Leg A;
    Follow C[2];
    Leg B;
    Follow DEnd[2];
    Leg LegC;
    Follow G[2];
};

// The rows mirror one another, so a change to one belongs in all four. Code 1 starts at the left
// and bottom, walks in up and to the right, then goes down to C, up to D and right to G.
constexpr Settings kSettings[4] = {
    {1, false, true, {1, -1}, {{DL, D, DR}, R, {}}, {{true, -1}, {false, 1}}, {{UL, U, UR}, R, JumpUp},
     {{true, -1}, {false, -1}}, {{DR, R, UR}, U, JumpRight}, {{false, 1}, {true, 1}}},
    {2, false, false, {1, 1}, {{UL, U, UR}, R, {}}, {{true, -1}, {false, -1}}, {{DL, D, DR}, R, JumpDown},
     {{true, -1}, {false, 1}}, {{UR, R, DR}, D, JumpRight}, {{false, -1}, {true, 1}}},
    {4, true, false, {-1, 1}, {{UR, U, UL}, L, {}}, {{true, 1}, {false, -1}}, {{DR, D, DL}, L, JumpDown},
     {{true, 1}, {false, 1}}, {{UL, L, DL}, D, JumpLeft}, {{false, -1}, {true, -1}}},
    {8, true, true, {-1, -1}, {{DR, D, DL}, L, {}}, {{true, 1}, {false, 1}}, {{UR, U, UL}, L, JumpUp},
     {{true, 1}, {false, -1}}, {{DL, L, UL}, U, JumpLeft}, {{false, 1}, {true, -1}}},
};

Point Add(Point a, Point b) { return {a.X + b.X, a.Y + b.Y}; }

bool IsInside(Point p, const GrayImage& image) { return p.X >= 0 && p.X < image.Width && p.Y >= 0 && p.Y < image.Height; }

// The bounds test comes first, so a point outside the picture is never read and counts as light;
// thus no step or jump of a leg leaves the picture.
bool IsDark(Point p, const GrayImage& image) {
    return IsInside(p, image) && GrayPixelAccess::GetPixelAtPoint(image, p) < kLevel;
}

// The second walk starts where the first ended, so the order of the pair matters.
Point Apply(const Follow (&walks)[2], Point p, const GrayImage& image) {
    for (const Follow& f : walks) {
        p = f.Horizontal ? RunTracer::FollowHorizontal(p, f.Step, image, kLevel)
                         : RunTracer::FollowVertical(p, f.Step, image, kLevel);
    }
    return p;
}

float Distance(Point a, Point b) { return static_cast<float>(Geometry2D::Distance(a, b)); }

// A bound on the moves of one leg, so that jumps among listed points cannot
// cycle for ever.
int64_t MoveLimit(const GrayImage& image) { return 8 * (int64_t{image.Width} + image.Height) + 64; }

// The first leg: main directions, then up to five sideways moves in a row.
Point TraceFirstLeg(Point p, const Leg& leg, const GrayImage& image) {
    LegTrace trace;
    int32_t n = 0;
    for (int64_t moves = 0; IsInside(p, image) && moves < MoveLimit(image); ++moves) {
        bool moved = false;
        for (const Point& d : leg.Dirs) {
            const Point q = Add(p, d);
            if (IsDark(q, image)) {
                p = q;
                moved = true;
                break;
            }
        }
        if (moved) {
            // Meeting a listed point again means the walk has closed a loop; the leg ends on that
            // point.
            if (trace.Contains(p)) break;
            trace.Append(p);
            n = 0;
            continue;
        }
        const Point q = Add(p, leg.Side);
        if (n < 5 && IsDark(q, image)) {
            p = q;
            if (trace.Contains(p)) break;
            trace.Append(p);
            ++n;
            continue;
        }
        break;
    }
    return p;
}

// The two legs along the sides of the L: sideways moves give way to a jump
// over a gap after five in a row, and a dead end tries a jump.
Point TraceSideLeg(Point p, const Leg& leg, const GrayImage& image) {
    LegTrace trace;
    int32_t n = 0;
    for (int64_t moves = 0; IsInside(p, image) && moves < MoveLimit(image); ++moves) {
        bool moved = false;
        for (const Point& d : leg.Dirs) {
            const Point q = Add(p, d);
            if (IsDark(q, image)) {
                p = q;
                moved = true;
                break;
            }
        }
        if (moved) {
            if (trace.Contains(p)) break;
            trace.Append(p);
            n = 0;
            continue;
        }
        const Point side = Add(p, leg.Side);
        if (IsDark(side, image)) {
            // After five sideways moves in a row the leg must find dark pixels across a gap or
            // end. A jump clears the count, which the shared code below then sets to 1.
            if (n > 4) {
                const auto jumped = DataMatrixContourTracer::JumpGap(leg.Jump, trace.Points(), image);
                if (!jumped) break;
                p = *jumped;
                n = 0;
            } else {
                p = side;
            }
            if (trace.Contains(p)) break;
            trace.Append(p);
            ++n;
            continue;
        }
        // A dead end. Unlike the other moves, the landing point is not checked against the trace,
        // so repeated jumps rely on the move limit to end.
        const auto jumped = DataMatrixContourTracer::JumpGap(leg.Jump, trace.Points(), image);
        if (!jumped) break;
        p = *jumped;
        trace.Append(p);
        n = 0;
    }
    return p;
}

}  // namespace

std::optional<Point> DataMatrixContourTracer::WalkInFromCorner(Point corner, Point step, const GrayImage& image) {
    Point p = corner;
    int32_t moves = 0;
    while (p.X < image.Width && p.Y >= 0 && GrayPixelAccess::GetPixelAtPoint(image, p) > kLevel) {
        p = Add(p, step);
        // The region must be reached within 49 steps; the 50th gives up even if it would land on a
        // dark pixel.
        if (++moves >= 50) return std::nullopt;
    }
    return p;
}

std::optional<Point> DataMatrixContourTracer::JumpGap(Point jump, const std::vector<Point>& leg, const GrayImage& image) {
    // Of the last five points all but the newest are tried, oldest first: with 8 points, indices 3
    // to 6. A leg of fewer than two points has nothing to jump from.
    const size_t first = leg.size() > 5 ? leg.size() - 5 : 0;
    for (size_t i = first; i + 1 < leg.size(); ++i) {
        const Point q = Add(leg[i], jump);
        if (IsDark(q, image)) return q;
    }
    return std::nullopt;
}

bool DataMatrixContourTracer::IsNearRightAngle(bool square, double radians) {
    const float degrees = static_cast<float>(radians * 57.29577951308232);
    // A square box allows 84.28 to 95.72 degrees, any other 88.25 to 91.75.
    const float tolerance = square ? 5.72f : 1.75f;
    return degrees >= 90.0f - tolerance && degrees <= 90.0f + tolerance;
}

bool DataMatrixContourTracer::IsRightTriangle(Point c, Point d, Point g, float x) {
    const double cd = Geometry2D::Distance(c, d);
    const double cg = Geometry2D::Distance(c, g);
    // By Pythagoras the ratio is 1 for a right angle at c, below 1 for a sharper one and above 1
    // for a wider one: sides 30 and 40 with d and g 50 apart give 1. If all three points coincide,
    // the ratio is not a number and the test fails.
    const double r = Geometry2D::Distance(d, g) / std::sqrt(cd * cd + cg * cg);
    return r >= x && r <= static_cast<float>(2.0f - x);
}

uint8_t DataMatrixContourTracer::LineLevel(const GrayImage& image, Point a, Point b, WholeLineLevels* levels) {
    // Kept levels count only for the very same image object; for another one the level is computed
    // directly.
    return levels && &levels->Image() == &image ? levels->AlongLine(a, b) : image.OtsuThresholdAlongLine(a, b);
}

std::optional<DataMatrixContourTracer::Corner> DataMatrixContourTracer::TraceCorner(const DataMatrixCandidate& candidate,
                                                                                  const GrayImage& image, uint32_t code,
                                                                                  bool perspective,
                                                                                  WholeLineLevels* levels,
                                                                                  CornerTrace* trace, bool scored) {
    const Settings* settings = nullptr;
    for (const Settings& s : kSettings)
        if (s.Code == code) settings = &s;
    if (!settings) return std::nullopt;
    const double w = static_cast<double>(candidate.BoxWidth());
    const double h = static_cast<double>(candidate.BoxHeight());
    // The box sides are divisors in the proportion tests below.
    if (w <= 0 || h <= 0) return std::nullopt;

    // A trace passed in must belong to this candidate, image and code, because whatever it already
    // holds is reused without a check.
    CornerTrace own;
    CornerTrace& t = trace ? *trace : own;
    // Walked is kept apart from Start so that a walk that found nothing is not tried again.
    if (!t.Walked) {
        const Point corner{settings->StartRight ? candidate.Right : candidate.Left,
                           settings->StartBottom ? candidate.Bottom : candidate.Top};
        t.Start = WalkInFromCorner(corner, settings->Walk, image);
        t.Walked = true;
    }
    if (!t.Start) return std::nullopt;

    // In perspective a leg may be a third shorter than its box side and the
    // corner up to 22 degrees off square; the legs' proportion is then no test.
    const double reach = perspective ? 0.65 : 0.9;
    // C and D are set together, so C alone tells whether both are there.
    if (!t.C) {
        t.C = Apply(settings->C, TraceFirstLeg(*t.Start, settings->A, image), image);
        t.D = Apply(settings->DEnd, TraceSideLeg(*t.Start, settings->B, image), image);
    }
    const Point c = *t.C, d = *t.D;
    // For a box 100 pixels high the upright side must reach 90 pixels, or 65 in perspective.
    // Testing it before G is traced saves the third leg for regions that fail here.
    if (Distance(c, d) < reach * (int64_t{candidate.Bottom} - candidate.Top)) return std::nullopt;
    if (!t.G) t.G = Apply(settings->G, TraceSideLeg(c, settings->LegC, image), image);
    const Point g = *t.G;
    if (Distance(c, g) < reach * (int64_t{candidate.Right} - candidate.Left)) return std::nullopt;
    const auto runs = [&](std::optional<size_t>& kept, Point end) {
        // Counted at most once per side and kept in the trace. A solid side gives few runs, while
        // a broken one alternates between dark and light.
        if (!kept) kept = image.RunLengthsAlongLine(c, end, LineLevel(image, c, end, levels)).size();
        return *kept;
    };
    if (perspective) {
        const double degrees = Geometry2D::VertexAngle(c, d, g) * 57.29577951308232;
        if (degrees < 68 || degrees > 112) return std::nullopt;
    } else {
        // For sides of equal length the limits 0.95 and 1.05 mean about 84 to 96 degrees; the
        // angle test below is the stricter one for boxes that are not square.
        if (!IsRightTriangle(c, d, g, 0.95f)) return std::nullopt;
        const bool square = std::fabs(1.0 - w / h) < 0.05;
        if (!IsNearRightAngle(square, Geometry2D::VertexAngle(c, d, g))) return std::nullopt;
        const double a = Distance(c, d), b = Distance(c, g), ratio = a / b;
        // Sides within five percent of each other pass at once. Otherwise both must cover nearly
        // the same share of their box sides: 60 of 60 and 118 of 120 give 1.017 and pass, though
        // their ratio is 0.51.
        if (ratio < 0.95 || ratio > 1.05) {
            const double proportion = (a / h) / (b / w);
            if (proportion < 0.95 || proportion > 1.05) return std::nullopt;
        }
    }
    // Without scoring no line is sampled, and the 0 says only that the corner passed.
    if (!scored) return Corner{0, code};
    const size_t first = runs(t.SideRuns, d);
    return Corner{static_cast<int32_t>(first + runs(t.OtherSideRuns, g)), code};
}

bool DataMatrixContourTracer::TraceCandidate(DataMatrixCandidate& candidate, const GrayImage& image,
                                             WholeLineLevels* levels) {
    // A box of 2000 by 1000 is just within the limit.
    if (candidate.Area() > 2000000.0f) return false;
    // A region that shows no square corner gets a second look for a symbol
    // in perspective, from the same traces.
    constexpr uint32_t kCodes[4] = {DataMatrixCandidate::kBottomLeft, DataMatrixCandidate::kTopLeft,
                                    DataMatrixCandidate::kTopRight, DataMatrixCandidate::kBottomRight};
    // Shared by both looks: the second one applies its looser limits to points already found and
    // traces only what an early rejection left out.
    CornerTrace traces[4];
    for (const bool perspective : {false, true}) {
        // The runs along the legs rank passing corners: one alone needs no count.
        bool passes[4];
        size_t passing = 0;
        for (size_t k = 0; k < 4; ++k)
            passing += (passes[k] =
                            TraceCorner(candidate, image, kCodes[k], perspective, levels, &traces[k], false).has_value());
        std::optional<Corner> best;
        for (size_t k = 0; k < 4; ++k) {
            if (!passes[k]) continue;
            // Repeats the tests on the kept points and counts runs only when there is a rival to
            // compare with.
            const auto corner = TraceCorner(candidate, image, kCodes[k], perspective, levels, &traces[k], passing > 1);
            // On equal scores the earlier code stays, so bottom left wins over top left, then top
            // right, then bottom right.
            if (corner && (!best || corner->Score < best->Score)) best = corner;
        }
        if (best) {
            // The candidate is written only on success; a rejected one keeps its former
            // orientation.
            candidate.Orientation = best->Code;
            candidate.Perspective = perspective;
            return true;
        }
    }
    return false;
}

void DataMatrixContourTracer::Trace(std::vector<DataMatrixCandidate>& candidates, const GrayImage& image,
                                    WholeLineLevels* levels) {
    std::vector<DataMatrixCandidate> kept;
    kept.reserve(candidates.size());
    std::optional<WholeLineLevels> own;
    // The local levels live until the end of this call, so all candidates share them. A caller's
    // object made for another image is set aside.
    if (!candidates.empty() && (levels == nullptr || &levels->Image() != &image)) levels = &own.emplace(image);
    for (auto& candidate : candidates)
        if (TraceCandidate(candidate, image, levels)) kept.push_back(candidate);
    // A region kept only as a symbol in perspective inside the box of a
    // square one is a part of that symbol.
    std::erase_if(kept, [&kept](const DataMatrixCandidate& c) {
        return c.Perspective && std::any_of(kept.begin(), kept.end(), [&](const DataMatrixCandidate& o) {
                   // The borders are inclusive, so an equal box counts as inside. Regions with a
                   // square corner are never dropped here.
                   return !o.Perspective && o.Left <= c.Left && c.Right <= o.Right && o.Top <= c.Top &&
                          c.Bottom <= o.Bottom;
               });
    });
    candidates = std::move(kept);
}

}  // namespace zelkar::recognition
