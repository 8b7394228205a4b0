// The narrow/wide engine: a threshold between narrow and wide elements from
// the mean (then the root mean square) of a pattern's widths, wide elements
// counted 2 or 3 modules.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/two_width_patterns.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

using namespace two_width;

namespace {

constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// Light before a bearer bar, in narrow widths: more than the widest space
// of an ITF symbol (3.2 at most).
constexpr float kBearerGap = 3.5f;

}  // namespace

namespace two_width {

bool Classify(std::span<const int32_t> w, float m, int32_t keyMin, int32_t keyMax, float rmin, float rmax, bool slack,
              std::span<int32_t> modules, bool& failed) {
    // N = 0 selects the run-time count; modules must hold at least as many elements as w.
    return ClassifyFixed<0>(w, m, keyMin, keyMax, rmin, rmax, slack, modules, failed);
}

Shape ShapeOf(const LinearSymbologyDefinition& definition, int32_t kind) {
    Shape shape;
    switch (kind) {
        case PatternKind::Start:
            shape.n = definition.GetStartElementCount();
            shape.keyMin = definition.GetStartKeyMin();
            shape.keyMax = definition.GetStartKeyMax();
            break;
        case PatternKind::Character:
            // An interleaved character is a digit pair, five bars and five spaces, so its element
            // count is doubled. The key limits are not: Classify applies them to all n elements.
            shape.n = definition.GetCharacterElementCount() *
                      (TwoWidthEngine::IsInterleaved(definition.GetReadType()) ? 2 : 1);
            shape.keyMin = definition.GetCharacterKeyMin();
            shape.keyMax = definition.GetCharacterKeyMax();
            break;
        case PatternKind::Stop:
            shape.n = definition.GetStopElementCount();
            shape.keyMin = definition.GetStopKeyMin();
            shape.keyMax = definition.GetStopKeyMax();
            break;
        default: throw InvalidOperationException("The narrow/wide engine does not read patterns of this kind.");
    }
    shape.rmin = definition.GetMinWideRatio();
    shape.rmax = definition.GetMaxWideRatio();
    // Only the 2 of 5 types get the half pixel of tolerance in RatioWithin.
    shape.slack = TwoWidthEngine::IsTwoOfFive(definition.GetReadType());
    return shape;
}

// The match of the n widths w into found (n modules) and value.
bool MatchWidths(const Shape& shape, std::span<const int32_t> w, const LinearSymbologyDefinition& definition,
                 int32_t kind, std::span<int32_t> found, int16_t& value) {
    // w must hold exactly n widths and n must be positive, since both thresholds divide by n;
    // MatchPatternAt checks this before calling.
    const int32_t n = shape.n;
    double sum = 0, squares = 0;
    for (int32_t x : w) {
        sum += x;
        squares += static_cast<double>(x) * x;
    }
    // The root mean square is never below the mean, so the second attempt can turn borderline
    // wides narrow. Widths 3,3,5,8 have mean 4.75, which makes the 5 wide, and root mean square
    // 5.17, which makes it narrow.
    const float thresholds[2] = {static_cast<float>(sum / n), static_cast<float>(std::sqrt(squares / n))};
    for (float m : thresholds) {
        bool failed = false;
        if (Classify(w, m, shape.keyMin, shape.keyMax, shape.rmin, shape.rmax, shape.slack, found, failed) &&
            definition.MatchCharacter(found, kind, value))
            return true;
        // The second threshold serves only modules that matched no pattern. A hard failure ends
        // the attempts, yet the all-narrow test below still runs.
        if (failed) break;
    }
    // A pattern of narrow elements only (the 2 of 5 starts) under print gain
    // or loss: its bars and its spaces each even, whatever the one is to the
    // other.
    if (shape.keyMin == 0 && shape.keyMax == 0 && AllNarrowApart(w, shape.rmin)) {
        // Bars of 6 and spaces of 3 were classed wide and narrow above, because 6 exceeds 1.1
        // times either threshold. Each colour is even in itself, so all elements are set to one
        // module and matched again.
        std::fill(found.begin(), found.end(), 1);
        if (definition.MatchCharacter(found, kind, value)) return true;
    }
    // On failure found keeps what the last attempt left there, so it may be used only after a true
    // result.
    value = 0;
    return false;
}

}  // namespace two_width

const TwoWidthEngine& TwoWidthEngine::Instance() {
    static const TwoWidthEngine engine;
    return engine;
}

// A type listed here has its character element count doubled and may have bearer bars inside its
// quiet zone. Identcode, Leitcode and OPC are not listed; their readers decode with the
// Interleaved 2 of 5 definition.
bool TwoWidthEngine::IsInterleaved(uint64_t readType) {
    return readType == Flag(BarCodeReadType::Interleaved2of5) || readType == Flag(BarCodeReadType::ItalianPost25) ||
           readType == Flag(BarCodeReadType::ITF14) || readType == Flag(BarCodeReadType::ITF6);
}

bool TwoWidthEngine::IsTwoOfFive(uint64_t readType) {
    return IsInterleaved(readType) || readType == Flag(BarCodeReadType::Standard2of5) ||
           readType == Flag(BarCodeReadType::Matrix2of5) || readType == Flag(BarCodeReadType::IATA2of5);
}

// With slack each limit is tested against the most favourable rounding. Wide 5 and narrow 2 give
// 5.5 / 1.5 = 3.67 against rmin and 4.5 / 2.5 = 1.8 against rmax. At a narrow mean of half a pixel
// or less the first divisor would be zero or negative, so the lower limit is passed over.
bool TwoWidthEngine::RatioWithin(float wide, float narrow, float rmin, float rmax, bool slack) {
    if (!slack) return wide / narrow >= rmin && wide / narrow <= rmax;
    // Either mean may be off by half a pixel of rounding.
    const bool aboveMin = narrow <= 0.5f || (wide + 0.5f) / (narrow - 0.5f) >= rmin;
    return aboveMin && (wide - 0.5f) / (narrow + 0.5f) <= rmax;
}

// Matches the n runs from index on; on false, modules is empty and value 0.
bool TwoWidthEngine::MatchPatternAt(std::span<const int32_t> runs, int64_t index,
                                    const LinearSymbologyDefinition& definition, int32_t kind,
                                    std::vector<int32_t>& modules, int16_t& value) const {
    const Shape shape = ShapeOf(definition, kind);
    const int32_t n = shape.n;
    modules.clear();
    value = 0;
    // The sum is taken in 64 bits and checked before subspan, which does no checking itself. With
    // 10 runs and n = 4, index 6 is the last that fits.
    if (n <= 0 || index < 0 || static_cast<int64_t>(runs.size()) < index + n) return false;
    const auto w = runs.subspan(static_cast<size_t>(index), static_cast<size_t>(n));
    std::array<int32_t, kSmallPattern> small{};
    std::vector<int32_t> large;
    if (w.size() > small.size()) large.resize(w.size());
    // large stays empty up to kSmallPattern elements, so the usual pattern needs no allocation
    // before it matches.
    const std::span<int32_t> found = large.empty() ? std::span<int32_t>(small.data(), w.size()) : std::span<int32_t>(large);
    if (!MatchWidths(shape, w, definition, kind, found, value)) return false;
    modules.assign(found.begin(), found.end());
    return true;
}

float TwoWidthEngine::Quality(const LinearSymbologyDefinition& definition, std::span<const int32_t> runs,
                              int64_t first, int64_t last, std::span<const int32_t> modules) const {
    // last is inclusive; a range outside the row scores 0.
    if (first < 0 || last < first || last >= static_cast<int64_t>(runs.size())) return 0;
    const auto r = runs.subspan(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
    std::vector<int32_t> other(modules.begin(), modules.end());
    // The same reading in the other wide notation, 2 and 3 exchanged; the better fit of the two
    // counts.
    for (int32_t& m : other) m = m == 2 ? 3 : (m == 3 ? 2 : m);
    const uint64_t type = definition.GetReadType();
    if (type == Flag(BarCodeReadType::Standard2of5) || type == Flag(BarCodeReadType::IATA2of5)) {
        const auto s = static_cast<size_t>(std::max(definition.GetStartElementCount(), 0));
        const auto e = static_cast<size_t>(std::max(definition.GetStopElementCount(), 0));
        if (other.size() >= s + e) {
            // For these two types the start and stop wides in the second form stay at 2 modules,
            // and only the characters take the exchanged width. Start {2,2,1} followed by {1,3} is
            // thus also scored as {2,2,1} followed by {1,2}.
            for (size_t i = 0; i < s; ++i)
                if (other[i] == 3) other[i] = 2;
            for (size_t i = other.size() - e; i < other.size(); ++i)
                if (other[i] == 3) other[i] = 2;
        }
    }
    return std::max({0.0f, FitQuality(r, modules), FitQuality(r, other)});
}

bool TwoWidthEngine::QuietZoneOk(std::span<const int32_t> runs, int64_t first, int64_t last, int64_t q,
                                 const LinearSymbologyDefinition& definition, int32_t kind) const {
    int32_t keyMin;
    if (kind == PatternKind::Start) keyMin = definition.GetStartKeyMin();
    else if (kind == PatternKind::Stop) keyMin = definition.GetStopKeyMin();
    else throw InvalidOperationException("The quiet zone is measured beside a start or a stop pattern only.");
    const auto count = static_cast<int64_t>(runs.size());
    // q is the light run beside the pattern, before a start or after a stop. Where the pattern
    // touches the row's end, or one run alone separates them, the row may cut the zone short, so
    // its length is not measured.
    if ((first == 0 && q == -1) || (first == 1 && q == 0) || last == count - 2 || (last == count - 1 && q == count))
        return true;
    if (q + 1 < count && q + 1 >= 0 && runs[static_cast<size_t>(q + 1)] == 0) return true;
    // Needed before the subspan and the read of runs[q] below.
    if (first < 0 || last < first || last >= count || q < 0 || q >= count) return false;
    const auto p = runs.subspan(static_cast<size_t>(first), static_cast<size_t>(last - first + 1));
    float mean = 0;
    for (int32_t x : p) mean += static_cast<float>(x);
    mean /= static_cast<float>(p.size());
    // A pattern that may be all narrow can have equal widths, none of them below their own mean.
    // For 4,4,4,4 the raised mean of 4.4 lets all four count, giving narrow 4.
    if (keyMin == 0) mean *= 1.1f;
    float below = 0;
    int32_t count_below = 0;
    for (int32_t x : p)
        if (static_cast<float>(x) < mean) {
            below += static_cast<float>(x);
            ++count_below;
        }
    // Equal widths in a pattern that must have wide elements give no narrow width to measure by.
    if (count_below == 0) return false;
    const float narrow = below / static_cast<float>(count_below);
    const auto light = static_cast<float>(runs[static_cast<size_t>(q)]);
    // A quiet zone of 10 and a narrow width of 2 ask for light of at least 20.
    if (light >= definition.GetQuietZone() * narrow) return true;
    // ITF's bearer bars may stand nearer than its quiet zone: light wider
    // than any space of the symbol, then a bar twice as wide as a narrow one.
    const int64_t beyond = kind == PatternKind::Start ? q - 1 : q + 1;
    return IsInterleaved(definition.GetReadType()) && beyond >= 0 && beyond < count &&
           light >= kBearerGap * narrow && static_cast<float>(runs[static_cast<size_t>(beyond)]) >= 2 * narrow;
}

}  // namespace zelkar::recognition
