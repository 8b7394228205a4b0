/*
 * Measures a bull's eye in the picture and fits the perspective map from module offsets to pixels.
 * Measure casts rays from the centre, notes where each crosses the ring edges, and groups those
 * points by edge. FindSquare turns each group into four corners, which Measure pairs with their
 * known module offsets. Fit solves for the map from such pairs, whether they come from the bull's
 * eye or elsewhere, and Map applies it. Each stage gives none rather than a doubtful result, so a
 * caller has to test it before going on.
 */
#include "recognition/aztec/aztec_module_mapping.hpp"

#include <algorithm>
#include <cmath>

#include "recognition/core/dense_matrix.hpp"
#include "recognition/core/quadrilateral_warp.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

constexpr double kPi = 3.141592653589793;

double Degrees(double radians) { return radians * 180.0 / kPi; }

// Angle difference folded into -180 .. 180.
double Fold(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    if (degrees > 180) degrees -= 360;
    if (degrees <= -180) degrees += 360;
    return degrees;
}

struct Line {
    double px, py, dx, dy;  // a point and the unit direction
};

// Total least squares through the points; none for fewer than two.
std::optional<Line> FitLine(const std::vector<PointF>& points) {
    if (points.size() < 2) return std::nullopt;
    double mx = 0, my = 0;
    for (const PointF& p : points) mx += p.X, my += p.Y;
    mx /= static_cast<double>(points.size());
    my /= static_cast<double>(points.size());
    double sxx = 0, sxy = 0, syy = 0;
    for (const PointF& p : points) {
        const double x = p.X - mx, y = p.Y - my;
        sxx += x * x, sxy += x * y, syy += y * y;
    }
    // Half the angle of the doubled terms is the direction of greatest spread, which also holds
    // for upright lines where a slope would be infinite: with sxx and sxy at 0 it gives 90
    // degrees. Points along a rising diagonal have sxx equal to syy and give 45.
    const double angle = 0.5 * std::atan2(2 * sxy, sxx - syy);
    return Line{mx, my, std::cos(angle), std::sin(angle)};
}

std::optional<PointF> Intersect(const Line& a, const Line& b) {
    // For unit directions this is the sine of the angle between the lines, so a value near zero
    // means that they are almost parallel and have no usable crossing.
    const double den = a.dx * b.dy - a.dy * b.dx;
    if (std::abs(den) < 1e-6) return std::nullopt;
    const double t = ((b.px - a.px) * b.dy - (b.py - a.py) * b.dx) / den;
    return PointF{static_cast<float>(a.px + t * a.dx), static_cast<float>(a.py + t * a.dy)};
}

struct EdgePoint {
    double angle;  // degrees of the ray
    PointF p;
    double r;
};

// The four corners of a square traced by edge points (one per ray, in ray
// order), in increasing angle from the farthest one; sides fitted as lines.
std::optional<std::array<PointF, 4>> FindSquare(const std::vector<EdgePoint>& edge) {
    // A quarter of the 64 rays is the least that can trace four sides.
    if (edge.size() < 16) return std::nullopt;
    size_t first = 0;
    for (size_t i = 1; i < edge.size(); ++i)
        if (edge[i].r > edge[first].r) first = i;
    std::array<size_t, 4> corner{first, first, first, first};
    for (int k = 1; k < 4; ++k) {
        // Once the farthest point is taken as a corner, the others are sought near each further
        // quarter turn, within 35 degrees to leave room for perspective.
        const double expected = edge[first].angle + 90.0 * k;
        double best = -1;
        for (size_t i = 0; i < edge.size(); ++i) {
            if (std::abs(Fold(edge[i].angle - expected)) > 35.0) continue;
            if (edge[i].r > best) best = edge[i].r, corner[static_cast<size_t>(k)] = i;
        }
        if (best < 0) return std::nullopt;
    }
    std::array<double, 4> angles;
    for (int k = 0; k < 4; ++k) angles[static_cast<size_t>(k)] = edge[corner[static_cast<size_t>(k)]].angle;
    // Sides: the points between neighbouring corners, away from both.
    std::array<Line, 4> sides;
    for (int k = 0; k < 4; ++k) {
        const double a = angles[static_cast<size_t>(k)], b = angles[static_cast<size_t>((k + 1) % 4)];
        // Adding 720 keeps the remainder positive across the wrap: from 350 to 80 degrees gives
        // 450, hence 90.
        const double span = std::fmod(b - a + 720.0, 360.0);
        if (span < 45.0 || span > 135.0) return std::nullopt;
        std::vector<PointF> points;
        for (const EdgePoint& e : edge) {
            const double at = std::fmod(e.angle - a + 720.0, 360.0);
            // Only the middle three fifths of a side count, because blur rounds the ends. For a
            // side from 45 to 135 degrees, rays strictly between 63 and 117 are used.
            if (at > span * 0.2 && at < span * 0.8) points.push_back(e.p);
        }
        if (points.size() < 3) return std::nullopt;
        const auto line = FitLine(points);
        if (!line) return std::nullopt;
        sides[static_cast<size_t>(k)] = *line;
    }
    std::array<PointF, 4> corners;
    for (int k = 0; k < 4; ++k) {
        // Side k runs from corner k to corner k + 1, so corner k is where side k - 1 meets side k;
        // adding 3 steps back one without going negative.
        const auto p = Intersect(sides[static_cast<size_t>((k + 3) % 4)], sides[static_cast<size_t>(k)]);
        if (!p) return std::nullopt;
        // The raw edge point checks the fitted corner. At a radius of 20 pixels the two may differ
        // by at most 6.5.
        const PointF raw = edge[corner[static_cast<size_t>(k)]].p;
        const double r = edge[corner[static_cast<size_t>(k)]].r;
        // A corner far from its farthest edge point: the sides are not straight.
        if (std::hypot(p->X - raw.X, p->Y - raw.Y) > 0.25 * r + 1.5) return std::nullopt;
        corners[static_cast<size_t>(k)] = *p;
    }
    return corners;
}

}  // namespace

std::optional<AztecModuleMapping> AztecModuleMapping::Fit(const std::vector<Match>& matches) {
    // The map has eight unknowns and each match gives two equations, so four is the minimum.
    if (matches.size() < 4) return std::nullopt;
    AztecModuleMapping m;
    double ox = 0, oy = 0;
    for (const Match& p : matches) ox += p.X, oy += p.Y;
    m.originX_ = ox / static_cast<double>(matches.size());
    m.originY_ = oy / static_cast<double>(matches.size());
    double spread = 0, moduleSpread = 0;
    for (const Match& p : matches) {
        spread += std::hypot(p.X - m.originX_, p.Y - m.originY_);
        moduleSpread += std::hypot(p.Dx, p.Dy);
    }
    if (!(spread > 0) || !(moduleSpread > 0)) return std::nullopt;
    // Moving the picture points to their mean and dividing by the average pixels per module brings
    // both sides to a similar size, which keeps the equations well conditioned. Map undoes this
    // step, so the two must change together.
    m.scale_ = spread / moduleSpread;
    const int32_t rows = static_cast<int32_t>(matches.size()) * 2;
    DoubleMatrix a(rows, 8), b(rows, 1);
    for (size_t i = 0; i < matches.size(); ++i) {
        const double u = matches[i].Dx, v = matches[i].Dy;
        const double x = (matches[i].X - m.originX_) / m.scale_, y = (matches[i].Y - m.originY_) / m.scale_;
        const int32_t r = static_cast<int32_t>(i) * 2;
        // From x = (h0 u + h1 v + h2) / (h6 u + h7 v + 1), multiplied out so that the unknowns
        // appear linearly. The next row does the same for y with h3 to h5. The fixed 1 in the
        // denominator is the same one that Map adds.
        a(r, 0) = u, a(r, 1) = v, a(r, 2) = 1, a(r, 6) = -u * x, a(r, 7) = -v * x, b(r, 0) = x;
        a(r + 1, 3) = u, a(r + 1, 4) = v, a(r + 1, 5) = 1, a(r + 1, 6) = -u * y, a(r + 1, 7) = -v * y, b(r + 1, 0) = y;
    }
    try {
        const DoubleMatrix h = QuadrilateralWarp::SolveLeastSquares(a, b);
        for (int32_t i = 0; i < 8; ++i) m.h_[static_cast<size_t>(i)] = h(i, 0);
    } catch (const Error&) {
        return std::nullopt;  // singular
    }
    for (double v : m.h_)
        if (!std::isfinite(v)) return std::nullopt;
    return m;
}

PointF AztecModuleMapping::Map(double dx, double dy) const {
    const double w = h_[6] * dx + h_[7] * dy + 1.0;
    // On the map's horizon the division has no finite result, so a point far outside any picture
    // is returned instead. The negated test also catches a NaN.
    if (!(std::abs(w) > 1e-9)) return {-1e9f, -1e9f};
    const double x = (h_[0] * dx + h_[1] * dy + h_[2]) / w, y = (h_[3] * dx + h_[4] * dy + h_[5]) / w;
    return {static_cast<float>(x * scale_ + originX_), static_cast<float>(y * scale_ + originY_)};
}

std::optional<AztecBullsEye> AztecBullsEye::Measure(PointF centre, float module, bool fullRange, float threshold,
                                                    const AztecScanImage& image) {
    // The centre module of a bull's eye is dark, so a light centre ends the attempt before any ray
    // is cast. The negated comparison rejects a NaN module size as well.
    if (!(module > 0) || image.Sample(centre.X, centre.Y) >= threshold) return std::nullopt;
    const int32_t edges = fullRange ? 6 : 4;  // ring edges at 0.5 .. edges - 0.5 modules
    constexpr int32_t kRays = 64;
    static const auto directions = [] {
        std::array<std::pair<double, double>, kRays> d{};
        for (int32_t i = 0; i < kRays; ++i) d[static_cast<size_t>(i)] = {std::cos(2 * kPi * i / kRays), std::sin(2 * kPi * i / kRays)};
        return d;
    }();
    // About four samples per module, held between half a pixel and two: a module of 4 pixels gives
    // a step of 1, one of 10 gives 2. The reach leaves room for a diagonal ray, which is 1.41
    // times longer.
    const double step = std::clamp(module / 4.0, 0.5, 2.0), reach = (edges + 1) * module * 1.6;
    // Counts clean rays for the early exit: by ray 16 at least 8 are needed, by ray 40 at least
    // 20.
    int32_t valid = 0;
    std::vector<std::vector<EdgePoint>> byEdge(static_cast<size_t>(edges));
    double darkSum = 0, lightSum = 0;
    int64_t darkCount = 0, lightCount = 0;
    for (int32_t i = 0; i < kRays; ++i) {
        // Most rays of a bull's eye cross its rings cleanly.
        if (i >= 16 && valid < i / 2) return std::nullopt;
        const double angle = 360.0 * i / kRays;
        const auto [cs, sn] = directions[static_cast<size_t>(i)];
        std::vector<double> crossings;
        bool dark = true;
        double previous = image.Sample(centre.X, centre.Y);
        for (double t = step; t <= reach && static_cast<int32_t>(crossings.size()) < edges; t += step) {
            const double v = image.Sample(static_cast<float>(centre.X + t * cs), static_cast<float>(centre.Y + t * sn));
            if ((v < threshold) != dark) {
                // Places the edge between two samples by linear interpolation. With a threshold of
                // 120, 60 at t = 4 and 180 at t = 5 give 4.5. The samples lie on opposite sides of
                // the threshold, so the divisor is not zero.
                crossings.push_back(t - step + step * (threshold - previous) / (v - previous));
                dark = !dark;
            } else if (!crossings.empty()) {
                (dark ? darkSum : lightSum) += v;
                ++(dark ? darkCount : lightCount);
            }
            previous = v;
        }
        if (static_cast<int32_t>(crossings.size()) < edges) continue;
        // Ring widths along the ray: a module to a module and a half (diagonal).
        bool even = true;
        for (size_t k = 1; k < crossings.size() && even; ++k) {
            const double gap = crossings[k] - crossings[k - 1];
            // The limits allow for blur and perspective: with modules of 4 pixels, gaps from 1.8
            // to 9.2 pass.
            even = gap >= 0.45 * module && gap <= 2.3 * module;
        }
        if (!even) continue;
        ++valid;
        for (int32_t k = 0; k < edges; ++k) {
            const double r = crossings[static_cast<size_t>(k)];
            byEdge[static_cast<size_t>(k)].push_back(
                {angle, {static_cast<float>(centre.X + r * cs), static_cast<float>(centre.Y + r * sn)}, r});
        }
    }

    AztecBullsEye eye;
    eye.DarkLevel = darkCount > 0 ? static_cast<float>(darkSum / static_cast<double>(darkCount)) : 0.0f;
    eye.LightLevel = lightCount > 0 ? static_cast<float>(lightSum / static_cast<double>(lightCount)) : 255.0f;
    std::vector<std::pair<int32_t, std::array<PointF, 4>>> squares;
    // Goes from the outside in, so that the frame below comes from the largest square found. Edge
    // 0, around the single centre module, is too small to give a precise direction.
    for (int32_t k = edges - 1; k >= 1; --k)
        if (auto square = FindSquare(byEdge[static_cast<size_t>(k)])) squares.emplace_back(k, *square);
    if (squares.size() < 2) return std::nullopt;

    // The frame: the module x axis nearest the picture's x axis, taken from
    // the outermost square's first corner (module corners lie at 45 + 90 q).
    const PointF c0 = squares.front().second[0];
    const double phi = Degrees(std::atan2(c0.Y - centre.Y, c0.X - centre.X));
    // Takes off the nearest whole quarter turn. A corner at 150 degrees leaves 105 after the 45,
    // which is nearest to one turn, so the frame is at 15.
    eye.FrameAngle = Fold(phi - 45.0 - 90.0 * std::round((phi - 45.0) / 90.0));
    for (const auto& [k, square] : squares) {
        // Edge k lies k + 0.5 modules out, so the outermost full-range edge, k = 5, is at 5.5.
        const double s = k + 0.5;
        std::array<bool, 4> used{};
        std::vector<AztecModuleMapping::Match> matches;
        for (const PointF& p : square) {
            const double a = Fold(Degrees(std::atan2(p.Y - centre.Y, p.X - centre.X)) - eye.FrameAngle);
            // Quadrants from -180: corners at -135 (-, -), -45 (+, -), 45 (+, +), 135 (-, +).
            const int32_t q = static_cast<int32_t>(std::floor((a + 180.0) / 90.0)) & 3;
            // Two corners in one quadrant mean that the square does not fit the frame. Leaving
            // early keeps its count below four, so none of its corners are used.
            if (used[static_cast<size_t>(q)]) break;
            used[static_cast<size_t>(q)] = true;
            const double dx = (q == 1 || q == 2) ? s : -s, dy = (q == 2 || q == 3) ? s : -s;
            matches.push_back({dx, dy, p.X, p.Y});
        }
        if (matches.size() == 4) eye.Matches.insert(eye.Matches.end(), matches.begin(), matches.end());
    }
    // At least two whole squares must remain, so that the fit has more points than its minimum of
    // four.
    if (eye.Matches.size() < 8) return std::nullopt;
    return eye;
}

}  // namespace zelkar::recognition
