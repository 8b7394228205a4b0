// The merge pass that weighs a reading against the other rows of its region
// (the row log of the set) and the picture: a reading whose quiet zones hold
// bars covers only part of a symbol.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/result_collector.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

using R = BarCodeReadType;
constexpr uint64_t F(R t) { return static_cast<uint64_t>(ToBits(t)); }

// Where the rows' bars are looked for beside a reading: from one module
// beyond its end (rows of one region may lie a module apart) to five, more
// than any space inside these symbols (four modules) and less than the gap
// before an add-on (seven).
constexpr double kNearModules = 1;
constexpr double kFarModules = 5;
// Rows across the bars of a region lie along them; rows of an upright band
// cross bars that lean by up to 18 degrees, so a row further across may show
// a bar that far further along (tan 18 degrees a pixel across).
constexpr double kLean = 0.325;
// Bars and spaces of these symbols are at most four modules wide; a module
// more allows for print gain and blur. Three bars so spaced are a symbol's.
constexpr double kWidestBar = 5;
constexpr double kWidestSpace = 5;
constexpr int32_t kCarryBars = 3;

// A reading's place on its row: its first edge, direction and length.
struct Span {
    double X = 0, Y = 0, Ux = 0, Uy = 0, Length = 0;
    double Along(PointF p) const { return (p.X - X) * Ux + (p.Y - Y) * Uy; }
    double Across(PointF p) const { return std::fabs((p.Y - Y) * Ux - (p.X - X) * Uy); }
};

bool SpanOf(const RowLog::Row& row, int32_t first, int32_t last, Span& span) {
    if (first < 0 || last < first || static_cast<size_t>(last) + 1 >= row.Edges.size()) return false;
    const PointF a = row.Edges[static_cast<size_t>(first)], b = row.Edges[static_cast<size_t>(last) + 1];
    const double dx = static_cast<double>(b.X) - a.X, dy = static_cast<double>(b.Y) - a.Y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0)) return false;
    span = {a.X, a.Y, dx / length, dy / length, length};
    return true;
}

struct RowVerdict {
    bool Crosses = false;   // its bars cover at least half the reading's span
    bool Intrudes = false;  // it holds a bar in the reading's quiet zones
};

// Whether bars carry on from the window beside one end, going outwards:
// one starting within near..far of the end, then at least kCarryBars in all
// with spaces between them as narrow as inside a symbol (dark edges, a label's
// border or printed digits beside a symbol are not such a run of bars).
bool BarsCarryOn(const std::vector<std::pair<double, double>>& bars, double from, double near, double far,
                 double module, bool outwardsUp) {
    int32_t count = 0;
    double last = 0;
    auto step = [&](double s, double e) {
        const double inner = outwardsUp ? s - from : from - e, outer = outwardsUp ? e : s;
        if (count == 0) {
            if (inner <= near || inner >= far) return true;
        } else if ((outwardsUp ? s - last : last - e) > kWidestSpace * module) {
            return false;
        }
        if (e - s > kWidestBar * module) return false;
        last = outer;
        ++count;
        return count < kCarryBars;
    };
    if (outwardsUp) {
        for (const auto& [s, e] : bars)
            if (e > from && !step(s, e)) break;
    } else {
        for (auto it = bars.rbegin(); it != bars.rend(); ++it)
            if (it->first < from && !step(it->first, it->second)) break;
    }
    return count >= kCarryBars;
}

// Whether the picture itself holds bars carrying on beyond either end of the
// span: located rows end with the quiet zones the locator padded them with,
// where a crop cut short of the symbol leaves its other bars out.
bool PictureHoldsBars(const GrayImage& picture, const Span& span, double module) {
    constexpr double kStep = 0.5;
    auto at = [&](double t) {
        const long x = RoundHalfAway(span.X + span.Ux * t), y = RoundHalfAway(span.Y + span.Uy * t);
        if (x < 0 || y < 0 || x >= picture.Width || y >= picture.Height) return 255;
        const size_t i = static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(picture.Width);
        return i < picture.Pixels.size() ? static_cast<int>(picture.Pixels[i]) : 255;
    };
    // The level between the span's dark and light samples.
    std::vector<int> own;
    for (double t = 0; t <= span.Length; t += kStep) own.push_back(at(t));
    if (own.size() < 8) return false;
    // The two order statistics only: the tenth and the ninth tenth.
    const auto lower = own.begin() + static_cast<std::ptrdiff_t>(own.size() / 10);
    const auto upper = own.begin() + static_cast<std::ptrdiff_t>(own.size() * 9 / 10);
    std::nth_element(own.begin(), upper, own.end());
    std::nth_element(own.begin(), lower, upper);
    const int dark = *lower, light = *upper;
    if (light - dark < 32) return false;
    const int level = (dark + light) / 2;
    const double reach = (kFarModules + kCarryBars * (kWidestBar + kWidestSpace)) * module;
    auto barsFrom = [&](double from, double to) {
        std::vector<std::pair<double, double>> bars;
        bool inBar = false;
        double begin = 0;
        for (double t = from; t <= to; t += kStep) {
            const bool isDark = at(t) < level;
            if (isDark && !inBar) begin = t;
            if (!isDark && inBar) bars.emplace_back(begin, t);
            inBar = isDark;
        }
        if (inBar) bars.emplace_back(begin, to);
        return bars;
    };
    const double near = kNearModules * module, far = kFarModules * module;
    return BarsCarryOn(barsFrom(-reach, 0), 0, near, far, module, false) ||
           BarsCarryOn(barsFrom(span.Length, span.Length + reach), span.Length, near, far, module, true);
}

// bars: the caller's buffer, reused from row to row.
RowVerdict Weigh(const RowLog::Row& row, const Span& span, double module,
                 std::vector<std::pair<double, double>>& bars) {
    RowVerdict verdict;
    if (row.Edges.size() != row.Runs.size() + 1 || row.Edges.size() < 3) return verdict;
    const double far = kFarModules * module;
    const double near = kNearModules * module + kLean * span.Across(row.Edges[1]);
    if (near >= far) return verdict;
    // Runs alternate from a light one: the dark runs have odd indices.
    bars.clear();
    double lo = 0, hi = 0;
    for (size_t j = 1; j + 1 < row.Edges.size(); j += 2) {
        double s = span.Along(row.Edges[j]), e = span.Along(row.Edges[j + 1]);
        if (e < s) std::swap(s, e);
        lo = bars.empty() ? s : std::min(lo, s);
        hi = bars.empty() ? e : std::max(hi, e);
        bars.emplace_back(s, e);
    }
    if (bars.empty()) return verdict;
    verdict.Crosses = std::min(hi, span.Length) - std::max(lo, 0.0) >= span.Length / 2;
    if (!verdict.Crosses) return verdict;
    // A row runs along the span one way or the other: its bars come sorted
    // or reversed but where edges cross.
    if (std::is_sorted(bars.rbegin(), bars.rend())) std::reverse(bars.begin(), bars.end());
    else if (!std::is_sorted(bars.begin(), bars.end())) std::sort(bars.begin(), bars.end());
    verdict.Intrudes = BarsCarryOn(bars, 0, near, far, module, false) ||
                       BarsCarryOn(bars, span.Length, near, far, module, true);
    return verdict;
}

bool EanUpcFamily(uint64_t t) {
    return t == F(R::EAN13) || t == F(R::UPCA) || t == F(R::ISBN) || t == F(R::ISMN) || t == F(R::ISSN);
}

bool Code128Family(uint64_t t) {
    for (R r : {R::Code128, R::GS1Code128, R::EAN14, R::SCC14, R::SSCC18, R::AustralianPosteParcel,
                R::SwissPostParcel})
        if (t == F(r)) return true;
    return false;
}

// The 2 of 5 family at a wide element of 2.5 modules (their symbols have 2
// to 3): start, characters and stop in modules; 0 for another type or count.
int32_t TwoOfFiveModules(uint64_t t, int32_t elements) {
    auto per = [&](int32_t fixed, int32_t step, int32_t startStop, int32_t character) {
        if (elements < fixed + step || (elements - fixed) % step != 0) return 0;
        return static_cast<int32_t>(RoundHalfAway((startStop + (elements - fixed) / step * character) / 2.0));
    };
    // Modules doubled to keep the halves whole.
    for (R r : {R::Interleaved2of5, R::ItalianPost25, R::ITF14, R::ITF6, R::DeutschePostIdentcode,
                R::DeutschePostLeitcode, R::OPC})
        if (t == F(r)) return per(7, 10, 17, 32);  // 4 + 4.5 | 2 x (3 + 5)
    if (t == F(R::Standard2of5)) return per(11, 10, 34, 26);  // 9 + 8 | 3 + 5 + 5
    if (t == F(R::IATA2of5)) return per(7, 10, 17, 26);       // 4 + 4.5 | 3 + 5 + 5
    if (t == F(R::Matrix2of5)) return per(11, 6, 28, 18);     // 7.5 + 6.5 | 3 + 5 + gap
    return 0;
}

bool Code39Family(uint64_t t) {
    return t == F(R::Code39Standard) || t == F(R::Code39Extended) || t == F(R::PZN) || t == F(R::VIN);
}

}  // namespace

int32_t LinearMergePasses::ModulesOf(uint64_t readType, int32_t elements) {
    if (EanUpcFamily(readType)) return elements == 59 ? 95 : 0;
    if (readType == F(R::EAN8)) return elements == 43 ? 67 : 0;
    if (readType == F(R::UPCE)) return elements == 33 ? 51 : 0;
    if (readType == F(R::Supplement)) return elements == 13 ? 20 : (elements == 31 ? 47 : 0);
    if (Code128Family(readType) && elements >= 19 && (elements - 7) % 6 == 0) return (elements - 7) / 6 * 11 + 13;
    // Code 39 characters (with the gap after each) of 16 modules at a wide
    // ratio of 3, Codabar ones of about 13: a module estimate, as the ratio
    // varies.
    if (Code39Family(readType) && elements >= 29 && (elements + 1) % 10 == 0) return (elements + 1) / 10 * 16 - 1;
    if (readType == F(R::Codabar) && elements >= 23 && (elements + 1) % 8 == 0) return (elements + 1) / 8 * 13 - 1;
    return TwoOfFiveModules(readType, elements);
}

bool LinearMergePasses::HoldsBarsBeside(const RowLog& log, const RowLog::Reading& reading, uint64_t readType,
                                        const std::vector<size_t>& region) {
    if (reading.Row >= log.Rows().size()) return false;
    const int32_t modules = ModulesOf(readType, reading.Elements);
    Span span;
    if (modules <= 0 || !SpanOf(log.Rows()[reading.Row], reading.First, reading.Last, span)) return false;
    const double module = span.Length / modules;
    if (log.Picture() && PictureHoldsBars(*log.Picture(), span, module)) return true;
    int32_t crossing = 0, intruding = 0;
    std::vector<std::pair<double, double>> bars;
    for (size_t row : region) {
        const RowVerdict v = Weigh(log.Rows()[row], span, module, bars);
        crossing += v.Crosses ? 1 : 0;
        intruding += v.Intrudes ? 1 : 0;
    }
    return intruding >= 2 && 4 * intruding >= crossing;
}

void LinearMergePasses::DropPartialReadings(ResultLog& list, const RowLog& log) {
    std::map<int32_t, std::vector<size_t>> regions;
    for (size_t i = 0; i < log.Rows().size(); ++i) regions[log.Rows()[i].Group].push_back(i);
    const auto readings = log.ReadingsByEntry();
    std::vector<bool> drop(list.size(), false);
    for (size_t i = 0; i < list.size(); ++i) {
        const auto it = readings.find(list[i].get());
        if (it == readings.end()) continue;
        // The verdict is known once half the readings hold bars beside them,
        // or once the readings left could not bring them to half.
        const size_t n = it->second.size();
        size_t partial = 0, weighed = 0;
        for (const RowLog::Reading* reading : it->second) {
            if ((partial > 0 && 2 * partial >= n) || 2 * (partial + n - weighed) < n) break;
            if (HoldsBarsBeside(log, *reading, list[i]->ReadType, regions[log.Rows()[reading->Row].Group])) ++partial;
            ++weighed;
        }
        drop[i] = partial > 0 && 2 * partial >= n;
    }
    RemoveMarked(list, drop);
}

}  // namespace zelkar::recognition
