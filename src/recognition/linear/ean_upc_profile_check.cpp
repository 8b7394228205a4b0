#include "recognition/linear/ean_upc_profile_check.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "recognition/linear/ean_upc_definitions.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Profile samples a module; module coordinates run from the start guard's
// first bar (0) to the end guard's last bar's end (the module count).
constexpr int32_t kPerModule = 8;
constexpr int32_t kQuiet = 3;  // modules sampled beyond each end
// Blur widths tried (Gaussian sigma in modules) and the reach of a module's
// blurred darkness (modules either side).
constexpr std::array<double, 7> kSigmas = {0.3, 0.42, 0.55, 0.7, 0.85, 1.0, 1.2};
constexpr int32_t kReach = 6;
constexpr int32_t kEndShift = 4;    // eighths of a module an end may lie off
constexpr int32_t kDigitShift = 2;  // eighths of a module a digit may lie off
// Misfit floor a sample, as a share of the contrast: noise that no pattern fits.
constexpr double kNoiseShare = 0.03;
// Gray levels between the fitted dark and light below which a line is not weighed.
constexpr double kLeastContrast = 24;

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// Darkness that one dark module [0, 1) gives at u modules from its start,
// for u = j / kPerModule - kReach.
std::vector<double> Response(double sigma) {
    std::vector<double> r(2 * kReach * kPerModule + 1);
    for (size_t j = 0; j < r.size(); ++j) {
        const double u = static_cast<double>(j) / kPerModule - kReach;
        r[j] = Phi((1 - u) / sigma) - Phi(-u / sigma);
    }
    return r;
}

// The modules of the reading (1 dark) and the first module of each digit;
// empty for values that are not EAN-13 or EAN-8 layout values.
struct Modules {
    std::vector<uint8_t> Dark;
    std::vector<int32_t> DigitStart;
    std::vector<bool> RightHalf;
};

void Append(std::vector<uint8_t>& dark, const std::array<int32_t, 4>& widths, bool barFirst) {
    bool bar = barFirst;
    for (int32_t w : widths) {
        for (int32_t i = 0; i < w; ++i) dark.push_back(bar ? 1 : 0);
        bar = !bar;
    }
}

std::array<int32_t, 4> WidthsOf(char16_t value, bool ean8) {
    const int32_t v = value;
    const auto& a = kEanSetA[static_cast<size_t>(v % 10)];
    if (!ean8 && v >= 10 && v < 20) return {a[3], a[2], a[1], a[0]};
    return a;
}

// The values a digit place allows: EAN-13 (and UPC-A) left 0-19 and right
// 20-29, EAN-8 left 0-9 and right 10-19, UPC-E 0-19.
std::pair<int32_t, int32_t> Allowed(size_t digits, bool right) {
    if (digits == 8) return right ? std::pair{10, 19} : std::pair{0, 9};
    if (digits == 6) return {0, 19};
    return right ? std::pair{20, 29} : std::pair{0, 19};
}

Modules Build(std::u16string_view values) {
    Modules m;
    const size_t digits = values.size();
    const bool ean8 = digits == 8, upce = digits == 6;
    if (digits != 12 && !ean8 && !upce) return m;
    const size_t half = upce ? digits : digits / 2;
    for (size_t i = 0; i < digits; ++i) {
        const auto [lo, hi] = Allowed(digits, i >= half);
        if (values[i] < lo || values[i] > hi) return {};
    }
    m.Dark = {1, 0, 1};
    for (size_t i = 0; i < digits; ++i) {
        if (i == half) m.Dark.insert(m.Dark.end(), {0, 1, 0, 1, 0});
        m.DigitStart.push_back(static_cast<int32_t>(m.Dark.size()));
        m.RightHalf.push_back(i >= half);
        Append(m.Dark, WidthsOf(values[i], ean8), i >= half);
    }
    if (upce) m.Dark.insert(m.Dark.end(), {0, 1, 0, 1, 0, 1});
    else m.Dark.insert(m.Dark.end(), {1, 0, 1});
    return m;
}

// Gray values along the line at kPerModule samples a module, from kQuiet
// modules before the start to as many after the end.
struct Profile {
    std::vector<double> V;
    bool Inside = true;
};

Profile Sample(const GrayImage& g, PointF from, double ux, double uy, double module, int32_t modules,
               double offset) {
    Profile p;
    const double nx = -uy, ny = ux;
    const int32_t count = (modules + 2 * kQuiet) * kPerModule;
    p.V.reserve(static_cast<size_t>(count));
    auto pixel = [&](long x, long y) {
        x = std::clamp<long>(x, 0, g.Width - 1);
        y = std::clamp<long>(y, 0, g.Height - 1);
        const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(g.Width);
        return i < g.Pixels.size() ? static_cast<double>(g.Pixels[i]) : 255.0;
    };
    for (int32_t k = 0; k < count; ++k) {
        const double t = (static_cast<double>(k) / kPerModule - kQuiet) * module;
        const double x = from.X + ux * t + nx * offset, y = from.Y + uy * t + ny * offset;
        if (x < 0 || y < 0 || x > g.Width - 1 || y > g.Height - 1) p.Inside = false;
        const double fx = std::floor(x), fy = std::floor(y), ax = x - fx, ay = y - fy;
        const long ix = static_cast<long>(fx), iy = static_cast<long>(fy);
        const double top = pixel(ix, iy) * (1 - ax) + pixel(ix + 1, iy) * ax;
        const double bottom = pixel(ix, iy + 1) * (1 - ax) + pixel(ix + 1, iy + 1) * ax;
        p.V.push_back(top * (1 - ay) + bottom * ay);
    }
    return p;
}

// The blurred darkness of the modules at sample k, the modules shifted by
// shift eighths.
double Darkness(const std::vector<uint8_t>& dark, const std::vector<double>& response, int32_t k, int32_t shift) {
    // Sample k lies at k / kPerModule - kQuiet modules.
    const int32_t at = k - kQuiet * kPerModule - shift;  // eighths from module 0
    const int32_t first = std::max(0, (at - kReach * kPerModule) / kPerModule - 1);
    const int32_t last = std::min(static_cast<int32_t>(dark.size()) - 1, (at + kReach * kPerModule) / kPerModule + 1);
    double s = 0;
    for (int32_t m = first; m <= last; ++m) {
        if (!dark[static_cast<size_t>(m)]) continue;
        const int32_t j = at - m * kPerModule + kReach * kPerModule;
        if (j >= 0 && j < static_cast<int32_t>(response.size())) s += response[static_cast<size_t>(j)];
    }
    return s;
}

// Least-squares fit v = a + b * darkness over samples [k0, k1); its misfit,
// or infinity without a dark-on-light fit.
double FitMisfit(const Profile& p, const std::vector<uint8_t>& dark, const std::vector<double>& response, int32_t k0,
                 int32_t k1, int32_t shift, double* a = nullptr, double* b = nullptr) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    k0 = std::max(k0, 0);
    k1 = std::min(k1, static_cast<int32_t>(p.V.size()));
    for (int32_t k = k0; k < k1; ++k) {
        const double x = Darkness(dark, response, k, shift), y = p.V[static_cast<size_t>(k)];
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        syy += y * y;
    }
    const double det = n * sxx - sx * sx;
    if (n < 2 || !(det > 1e-9)) return std::numeric_limits<double>::infinity();
    const double bb = (n * sxy - sx * sy) / det, aa = (sy - bb * sx) / n;
    if (!(bb < 0)) return std::numeric_limits<double>::infinity();
    if (a) *a = aa;
    if (b) *b = bb;
    return std::max(0.0, syy - 2 * aa * sy - 2 * bb * sxy + aa * aa * n + 2 * aa * bb * sx + bb * bb * sxx);
}

// The blurred darkness of the unshifted modules at samples [t0, t1): the
// darkness at sample k with the modules shifted by s is that at k - s.
void DarknessRun(const std::vector<uint8_t>& dark, const std::vector<double>& response, int32_t t0, int32_t t1,
                 std::vector<double>& out) {
    out.resize(static_cast<size_t>(std::max(0, t1 - t0)));
    for (int32_t t = t0; t < t1; ++t) out[static_cast<size_t>(t - t0)] = Darkness(dark, response, t, 0);
}

// The misfit of v = a + b * darkness over samples [k0, k1) (within the
// profile) with the modules shifted by shift; run holds the darkness from
// sample t0 on.
double Misfit(const Profile& p, const std::vector<double>& run, int32_t t0, int32_t k0, int32_t k1, int32_t shift,
              double a, double b) {
    double e = 0;
    for (int32_t k = k0; k < k1; ++k) {
        const double d = p.V[static_cast<size_t>(k)] - a - b * run[static_cast<size_t>(k - shift - t0)];
        e += d * d;
    }
    return e;
}

int32_t SampleOf(double module) { return static_cast<int32_t>(RoundHalfAway((module + kQuiet) * kPerModule)); }

}  // namespace

std::optional<std::vector<EanUpcProfileCheck::Digit>> EanUpcProfileCheck::Weigh(const GrayImage& picture, PointF from,
                                                                              PointF to, std::u16string_view values,
                                                                              const std::vector<float>& offsets) {
    const Modules base = Build(values);
    if (base.Dark.empty() || picture.Width < 2 || picture.Height < 2) return std::nullopt;
    const auto modules = static_cast<int32_t>(base.Dark.size());
    const double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(to.Y) - from.Y;
    const double length = std::hypot(dx, dy);
    if (!(length > modules)) return std::nullopt;
    const double ux = dx / length, uy = dy / length;
    static const std::vector<std::vector<double>> responses = [] {
        std::vector<std::vector<double>> r;
        for (double s : kSigmas) r.push_back(Response(s));
        return r;
    }();
    const size_t digits = values.size();
    const bool ean8 = digits == 8;
    std::vector<std::array<double, 30>> cost(digits);
    for (auto& c : cost) c.fill(0);
    int32_t lines = 0;
    for (float offset : offsets) {
        const double module = length / modules;
        Profile first = Sample(picture, from, ux, uy, module, modules, offset);
        if (!first.Inside) continue;
        // The ends and the blur: the guards fitted in windows holding them
        // and the modules known beside them.
        const int32_t s0 = SampleOf(-2), s1 = SampleOf(4), e0 = SampleOf(modules - 4), e1 = SampleOf(modules + 2);
        double bestSum = std::numeric_limits<double>::infinity();
        size_t sigma = 0;
        int32_t shift0 = 0, shift1 = 0;
        for (size_t si = 0; si < kSigmas.size(); ++si) {
            double bestStart = std::numeric_limits<double>::infinity(), bestEnd = bestStart;
            int32_t a0 = 0, a1 = 0;
            for (int32_t s = -kEndShift; s <= kEndShift; ++s) {
                const double start = FitMisfit(first, base.Dark, responses[si], s0, s1, s);
                const double end = FitMisfit(first, base.Dark, responses[si], e0, e1, s);
                if (start < bestStart) bestStart = start, a0 = s;
                if (end < bestEnd) bestEnd = end, a1 = s;
            }
            if (bestStart + bestEnd < bestSum) bestSum = bestStart + bestEnd, sigma = si, shift0 = a0, shift1 = a1;
        }
        if (!std::isfinite(bestSum)) continue;
        // Sampled again between the fitted ends.
        const double shifted0 = static_cast<double>(shift0) / kPerModule * module;
        const double span = length + static_cast<double>(shift1 - shift0) / kPerModule * module;
        if (!(span > modules)) continue;
        const PointF start{static_cast<float>(from.X + ux * shifted0), static_cast<float>(from.Y + uy * shifted0)};
        const Profile profile = Sample(picture, start, ux, uy, span / modules, modules, offset);
        const std::vector<double>& response = responses[sigma];
        double a = 0, b = 0;
        if (!std::isfinite(FitMisfit(profile, base.Dark, response, SampleOf(-2), SampleOf(modules + 2), 0, &a, &b)))
            continue;
        if (-b < kLeastContrast) continue;
        ++lines;
        // Each digit's window: its modules and half a module either side.
        const double floor = kNoiseShare * b * kNoiseShare * b;
        std::vector<uint8_t> dark = base.Dark;
        std::vector<double> run;
        for (size_t i = 0; i < digits; ++i) {
            const int32_t at = base.DigitStart[i];
            const int32_t k0 = SampleOf(at - 0.5), k1 = SampleOf(at + 7.5);
            // The window's samples within the profile, and the darkness they
            // take at every shift.
            const int32_t c0 = std::max(k0, 0), c1 = std::min(k1, static_cast<int32_t>(profile.V.size()));
            const int32_t t0 = c0 - kDigitShift;
            const bool right = base.RightHalf[i];
            const auto [lo, hi] = Allowed(digits, right);
            for (int32_t v = lo; v <= hi; ++v) {
                std::vector<uint8_t> digit;
                Append(digit, WidthsOf(static_cast<char16_t>(v), ean8), right);
                std::copy(digit.begin(), digit.end(), dark.begin() + at);
                DarknessRun(dark, response, t0, c1 + kDigitShift, run);
                double best = std::numeric_limits<double>::infinity();
                for (int32_t s = -kDigitShift; s <= kDigitShift; ++s)
                    best = std::min(best, Misfit(profile, run, t0, c0, c1, s, a, b));
                cost[i][static_cast<size_t>(v)] += best + floor * (k1 - k0);
            }
            std::copy(base.Dark.begin() + at, base.Dark.begin() + at + 7, dark.begin() + at);
        }
    }
    if (lines == 0) return std::nullopt;
    std::vector<Digit> out(digits);
    for (size_t i = 0; i < digits; ++i) {
        const auto [lo, hi] = Allowed(digits, base.RightHalf[i]);
        int32_t best = values[i];
        for (int32_t v = lo; v <= hi; ++v)
            if (cost[i][static_cast<size_t>(v)] < cost[i][static_cast<size_t>(best)]) best = v;
        const double own = cost[i][values[i]], top = cost[i][static_cast<size_t>(best)];
        out[i] = {static_cast<float>(top > 0 ? own / top : 1), static_cast<char16_t>(best)};
    }
    return out;
}

}  // namespace zelkar::recognition
