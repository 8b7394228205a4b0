/*
 * Turns a GTIN into the module patterns of GS1 DataBar Omnidirectional and Limited, with one
 * further class that caps the bar height. Encode reduces the text to digits, splits their number
 * by division into character values, and finds for each value the group that holds it. The group
 * supplies the module counts from which ElementWidths derives odd and even element widths, which
 * are then interleaved. Checksums are computed from these widths, not from the digits, so the data
 * characters must be complete before the finder or check patterns can be chosen.
 */
#include "generation/linear_gs1_postal/databar_encoders.hpp"

#include <algorithm>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "symbology/check_digit.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

// ---- Shared ---------------------------------------------------------------

int32_t DataBarWidthGenerator::Combinations(int32_t n, int32_t r) { return symbology::DataBarCombinations(n, r); }

WidthList DataBarWidthGenerator::ElementWidths(int32_t value, int32_t n, int32_t elements, int32_t maxWidth,
                                               bool noNarrow) {
    // Finds the width list with index value among all permitted ways to share n modules between
    // the elements. For each element it tries widths from 1 upward and subtracts the number of
    // lists that begin that way until value falls inside a block. With value 2, n 5, two elements
    // and maxWidth 4, widths 1 and 2 use up one list each, which gives 3, 2.
    WidthList widths(static_cast<size_t>(std::max(elements, 1)), 0);
    uint32_t narrowMask = 0;
    int32_t bar = 0;
    for (; bar < elements - 1; ++bar) {
        int32_t elmWidth = 1;
        // A bit is set while its element is one module wide, so a mask of zero means that no
        // narrow element has been placed so far.
        narrowMask |= 1u << bar;
        for (;;) {
            // Counts the ways to give the remaining modules to the remaining elements with at
            // least one module each.
            int32_t subVal = Combinations(n - elmWidth - 1, elements - bar - 2);
            if (!noNarrow && narrowMask == 0 && n - elmWidth - (elements - bar - 1) >= elements - bar - 1) {
                // Without noNarrow a list must contain a one-module element. If none has been
                // placed yet, the lists whose remaining elements are all two or wider do not
                // count.
                subVal -= Combinations(n - elmWidth - (elements - bar), elements - bar - 2);
            }
            if (elements - bar - 1 > 1) {
                // Removes the lists in which a remaining element is wider than maxWidth: the sum
                // is for one such element, and the factor covers each position it can take.
                int32_t lessVal = 0;
                for (int32_t mxw = n - elmWidth - (elements - bar - 2); mxw > maxWidth; --mxw) {
                    lessVal += Combinations(n - elmWidth - mxw - 1, elements - bar - 3);
                }
                subVal -= lessVal * (elements - 1 - bar);
            } else if (n - elmWidth > maxWidth) {
                // With one element left there is a single list, and it drops out when that element
                // would be too wide.
                --subVal;
            }
            if (value - subVal < 0) break;
            value -= subVal;
            narrowMask &= ~(1u << bar);
            ++elmWidth;
        }
        widths[static_cast<size_t>(bar)] = elmWidth;
        n -= elmWidth;
    }
    // The last element has no choice left and takes the remaining modules, so the widths add up to
    // the original n.
    widths[static_cast<size_t>(bar)] = n;
    return widths;
}

void AppendWidths(std::u16string& pattern, const std::vector<WidthList>& lists) {
    // Starts with a light element, and the colour runs on from list to list. A list with an odd
    // number of elements therefore makes the next one begin in the other colour.
    bool bar = false;
    for (const auto& list : lists) {
        for (int32_t w : list) {
            pattern.append(static_cast<size_t>(std::max(w, 0)), bar ? u'1' : u'0');
            bar = !bar;
        }
    }
}

namespace {

// The odd and even pattern values of a character value: outside groups put
// the odd value first (d / T_even), inside groups the even one (d / T_odd).
int32_t OddValue(const DataBarGroup& g, int32_t v) {
    // With d = 23, an outside group with EvenCount 10 gives odd 2 and even 3; an inside group with
    // OddCount 4 gives odd 3 and even 5. EvenValue must split d the same way, or the two halves
    // would describe different characters.
    const int32_t d = v - g.Base;
    if (g.Outside) {
        if (g.EvenCount == 0) throw ArgumentException("DataBar group without combinations.");
        return d / g.EvenCount;
    }
    if (g.OddCount == 0) throw ArgumentException("DataBar group without combinations.");
    return d % g.OddCount;
}

int32_t EvenValue(const DataBarGroup& g, int32_t v) {
    const int32_t d = v - g.Base;
    if (g.Outside) {
        if (g.EvenCount == 0) throw ArgumentException("DataBar group without combinations.");
        return d % g.EvenCount;
    }
    if (g.OddCount == 0) throw ArgumentException("DataBar group without combinations.");
    return d / g.OddCount;
}

// Odd and even widths interleaved: odd 1, even 1, odd 2, even 2, ...
WidthList Interleave(const WidthList& odd, const WidthList& even) {
    WidthList out;
    out.reserve(odd.size() + even.size());
    for (size_t i = 0; i < odd.size(); ++i) {
        out.push_back(odd[i]);
        if (i < even.size()) out.push_back(even[i]);
    }
    return out;
}

std::u16string CheckTextOf(SymbologyType flag, int32_t mode, const std::u16string& digits) {
    // An empty result means no check text; the callers then leave CheckText unchanged and add
    // nothing to the display text.
    if (mode != 1 && mode != 2) return {};
    const auto text = CheckDigitFactory::CheckTextFor(flag, digits);
    return text ? *text : std::u16string();
}

}  // namespace

// ---- Omnidirectional --------------------------------------------------------

std::span<const DataBarGroup> Rss14Encoder::GroupTable() { return symbology::kDataBarOmniGroups; }

std::optional<WidthList> Rss14Encoder::CharacterWidths(int32_t value, bool outside) {
    for (const auto& g : GroupTable()) {
        if (g.Outside != outside || !g.Holds(value)) continue;
        // The noNarrow flags are opposite for the two halves, so one half is always bound to
        // contain a one-module element: the even one in outside characters, the odd one in inside
        // characters.
        const WidthList odd = DataBarWidthGenerator::ElementWidths(OddValue(g, value), g.OddModules, 4, g.WidestOdd,
                                                                   outside);
        const WidthList even = DataBarWidthGenerator::ElementWidths(EvenValue(g, value), g.EvenModules, 4,
                                                                    g.WidestEven, !outside);
        return Interleave(odd, even);
    }
    return std::nullopt;
}

int32_t Rss14Encoder::Weight(int32_t k, int32_t j) {
    static const std::array<int32_t, 32> weights = [] {
        std::array<int32_t, 32> w{};
        for (int32_t i = 0; i < 32; ++i) w[static_cast<size_t>(i)] = symbology::DataBarWeight(i, 79);
        return w;
    }();
    if (k < 1 || k > 4 || j < 1 || j > 8) return -1;
    // Four characters of eight elements share one table, so character 2, element 3 uses entry 10.
    // A position outside it gives -1, which Checksum turns into an exception.
    return weights[static_cast<size_t>(8 * (k - 1) + (j - 1))];
}

std::optional<WidthList> Rss14Encoder::FinderPattern(int32_t value) {
    if (value < 0 || value > 8) return std::nullopt;
    const auto& f = symbology::kDataBarOmniFinders[static_cast<size_t>(value)];
    return WidthList(f.begin(), f.end());
}

int32_t Rss14Encoder::Checksum(const std::array<WidthList, 4>& characters) {
    int32_t sum = 0;
    for (int32_t k = 1; k <= 4; ++k) {
        const auto& widths = characters[static_cast<size_t>(k - 1)];
        for (size_t j = 0; j < widths.size(); ++j) {
            const int32_t w = Weight(k, static_cast<int32_t>(j) + 1);
            if (w < 0) {
                throw BarcodeException("No checksum weight for this element of " +
                                       SymbologyTypeName(SymbologyType::DatabarOmniDirectional) + ".");
            }
            sum += w * widths[j];
        }
    }
    // The remainder 0 to 78 is spread over 0 to 80 with 8 and 72 left out: 7 stays 7, 8 becomes 9,
    // 70 becomes 71, 71 becomes 73 and 78 becomes 80.
    int32_t checksum = sum % 79;
    if (checksum > 7) ++checksum;
    if (checksum > 71) ++checksum;
    return checksum;
}

std::array<WidthList, 2> Rss14Encoder::FinderPair(const std::array<WidthList, 4>& characters) {
    const int32_t checksum = Checksum(characters);
    // The checksum is written as two base 9 digits, one per finder: 73 gives 8 and 1. Its maximum
    // of 80 gives 8 and 8, so both lookups find a pattern.
    return {*FinderPattern(checksum / 9), *FinderPattern(checksum % 9)};
}

std::u16string Rss14Encoder::BuildPattern(const std::vector<WidthList>& lists) {
    std::u16string pattern(Guard);
    AppendWidths(pattern, lists);
    pattern += Guard;
    return pattern;
}

std::u16string Rss14Encoder::GtinDigits(std::u16string_view text) {
    // Separators go first, so that the length test below counts digits alone.
    std::u16string digits = EncoderTextHelper::KeepAllowedChars(text, EncoderTextHelper::Digits);
    // A GTIN-14 itself may begin with 01; only a longer text carries the prefix.
    if (digits.size() > 14 && digits.compare(0, InputPrefix.size(), InputPrefix) == 0) {
        digits.erase(0, InputPrefix.size());
    }
    return EncoderTextHelper::FilterAndPad(std::u16string_view(digits), EncoderTextHelper::Digits, 13, false);
}

namespace {

int64_t ParseDigits(std::u16string_view digits) {
    // Needs 64 bits, as 13 digits can reach 9999999999999. The input must hold digits only; an
    // empty one gives 0.
    int64_t v = 0;
    for (char16_t c : digits) v = v * 10 + (c - u'0');
    return v;
}

}  // namespace

std::u16string Rss14Encoder::Encode(const std::u16string& text) {
    const std::u16string d = GtinDigits(text);
    const std::u16string check = CheckTextOf(Symbology, Engine.UseChecksum, d);
    if (!check.empty()) CheckText = check;
    DisplayText = std::u16string(DisplayPrefix) + d + check;

    const int64_t v = ParseDigits(d);
    // The factor 4537077 is 2841 x 1597, so the right half splits into an outside value below 2841
    // and an inside value below 1597. The number 20000000 gives left 4 and right 1851692, and so
    // the character values 0, 4, 1159 and 769.
    const auto left = static_cast<int32_t>(v / 4537077);
    const auto right = static_cast<int32_t>(v % 4537077);
    const std::array<std::optional<WidthList>, 4> found = {
        CharacterWidths(left / 1597, true), CharacterWidths(left % 1597, false),
        CharacterWidths(right / 1597, true), CharacterWidths(right % 1597, false)};
    std::array<WidthList, 4> chars;
    for (size_t i = 0; i < 4; ++i) {
        if (!found[i]) throw BarcodeException("The GS1 DataBar character value lies outside every group.");
        chars[i] = *found[i];
    }
    // Must come before the reversals, because the checksum weights follow the original element
    // order.
    auto finders = FinderPair(chars);
    // The right half of the symbol is laid out as a mirror image of the left: outside character,
    // finder, inside character, each read from the edge towards the centre.
    std::reverse(chars[1].begin(), chars[1].end());
    std::reverse(chars[2].begin(), chars[2].end());
    std::reverse(finders[1].begin(), finders[1].end());
    return BuildPattern({chars[0], finders[0], chars[1], chars[3], finders[1], chars[2]});
}

void Rss14TruncatedEncoder::ComputeBarHeight() {
    const float cap = 13 * Engine.XDimension();
    // The cap of 13 X dimensions is stored in the engine before the base class computes the
    // height; a lower setting is kept.
    if (Engine.BarHeight() > cap) Engine.SetBarHeight(cap);
    BarcodeRenderer::ComputeBarHeight();
}

// ---- Limited -------------------------------------------------------------------

std::span<const DataBarGroup> RssLimitedEncoder::GroupTable() { return symbology::kDataBarLimitedGroups; }

std::optional<WidthList> RssLimitedEncoder::CharacterWidths(int32_t value) {
    for (const auto& g : GroupTable()) {
        if (!g.Holds(value)) continue;
        // Here the odd value is always the quotient and the even value the remainder, as this
        // table is used without an inside and outside distinction. The even half must contain a
        // one-module element.
        const int32_t d = value - g.Base;
        const WidthList odd = DataBarWidthGenerator::ElementWidths(d / g.EvenCount, g.OddModules, 7, g.WidestOdd, true);
        const WidthList even =
            DataBarWidthGenerator::ElementWidths(d % g.EvenCount, g.EvenModules, 7, g.WidestEven, false);
        return Interleave(odd, even);
    }
    return std::nullopt;
}

int32_t RssLimitedEncoder::Weight(int32_t k, int32_t j) {
    static const std::array<int32_t, 28> weights = [] {
        std::array<int32_t, 28> w{};
        for (int32_t i = 0; i < 28; ++i) w[static_cast<size_t>(i)] = symbology::DataBarWeight(i, 89);
        return w;
    }();
    if (k < 1 || k > 2 || j < 1 || j > 14) return -1;
    // Two characters of 14 elements share the table: character 2, element 1 uses entry 14.
    return weights[static_cast<size_t>(14 * (k - 1) + (j - 1))];
}

std::optional<WidthList> RssLimitedEncoder::CheckCharacterPattern(int32_t index) {
    if (index < 0 || index > 88) return std::nullopt;
    const auto& p = symbology::kDataBarLimitedChecks[static_cast<size_t>(index)];
    return WidthList(p.begin(), p.end());
}

int32_t RssLimitedEncoder::CheckIndex(const WidthList& left, const WidthList& right) {
    int32_t sum = 0;
    const WidthList* lists[2] = {&left, &right};
    for (int32_t k = 1; k <= 2; ++k) {
        const WidthList& widths = *lists[k - 1];
        for (size_t j = 0; j < widths.size(); ++j) {
            const int32_t w = Weight(k, static_cast<int32_t>(j) + 1);
            if (w < 0) {
                throw BarcodeException("No checksum weight for this element of " +
                                       SymbologyTypeName(SymbologyType::DatabarLimited) + ".");
            }
            sum += w * widths[j];
        }
    }
    return sum % 89;
}

WidthList RssLimitedEncoder::CheckPattern(const WidthList& left, const WidthList& right) {
    // The index is a remainder modulo 89, from 0 to 88, so the lookup always yields a pattern.
    return *CheckCharacterPattern(CheckIndex(left, right));
}

std::u16string RssLimitedEncoder::BuildPattern(const std::vector<WidthList>& lists) {
    std::u16string pattern(StartGuard);
    AppendWidths(pattern, lists);
    pattern += EndGuard;
    return pattern;
}

std::u16string RssLimitedEncoder::Encode(const std::u16string& text) {
    const std::u16string d = Rss14Encoder::GtinDigits(text);
    const std::u16string check = CheckTextOf(Symbology, Engine.UseChecksum, d);
    if (!check.empty()) CheckText = check;
    const int64_t v = ParseDigits(d);
    // Tested before the split, so that a number that is too large gets this message and not the
    // one about groups.
    if (v >= ValueLimit) {
        throw BarcodeException("GS1 DataBar Limited carries only GTINs whose first digit is 0 or 1.");
    }
    DisplayText = std::u16string(DisplayPrefix) + d + check;

    // The number 5000000 gives 2 for the left character and 972858 for the right one.
    const auto left = CharacterWidths(static_cast<int32_t>(v / 2013571));
    const auto right = CharacterWidths(static_cast<int32_t>(v % 2013571));
    if (!left || !right) throw BarcodeException("The GS1 DataBar Limited character value lies outside every group.");
    // The check character stands between the two data characters, and nothing is reversed here.
    return BuildPattern({*left, CheckPattern(*left, *right), *right});
}

}  // namespace zelkar::generation
