#include "generation/linear_gs1_postal/databar_encoders.hpp"

#include <algorithm>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "symbology/check_digit.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

// ---- Shared ---------------------------------------------------------------

int32_t DataBarGroup::OddValue(int32_t v) const {
    const int32_t d = v - Base;
    if (Outside) {
        if (EvenCount == 0) throw ArgumentException("DataBar group without combinations.");
        return d / EvenCount;
    }
    if (OddCount == 0) throw ArgumentException("DataBar group without combinations.");
    return d % OddCount;
}

int32_t DataBarGroup::EvenValue(int32_t v) const {
    const int32_t d = v - Base;
    if (Outside) {
        if (EvenCount == 0) throw ArgumentException("DataBar group without combinations.");
        return d % EvenCount;
    }
    if (OddCount == 0) throw ArgumentException("DataBar group without combinations.");
    return d / OddCount;
}

int32_t DataBarWidthGenerator::Combinations(int32_t n, int32_t r) {
    const int32_t minDenom = std::min(r, n - r);
    const int32_t maxDenom = std::max(r, n - r);
    int32_t val = 1;
    int32_t j = 1;
    for (int32_t i = n; i > maxDenom; --i) {
        val *= i;
        if (j <= minDenom) {
            val /= j;
            ++j;
        }
    }
    for (; j <= minDenom; ++j) val /= j;
    return val;
}

WidthList DataBarWidthGenerator::ElementWidths(int32_t value, int32_t n, int32_t elements, int32_t maxWidth,
                                               bool noNarrow) {
    WidthList widths(static_cast<size_t>(std::max(elements, 1)), 0);
    uint32_t narrowMask = 0;
    int32_t bar = 0;
    for (; bar < elements - 1; ++bar) {
        int32_t elmWidth = 1;
        narrowMask |= 1u << bar;
        for (;;) {
            int32_t subVal = Combinations(n - elmWidth - 1, elements - bar - 2);
            if (!noNarrow && narrowMask == 0 && n - elmWidth - (elements - bar - 1) >= elements - bar - 1) {
                subVal -= Combinations(n - elmWidth - (elements - bar), elements - bar - 2);
            }
            if (elements - bar - 1 > 1) {
                int32_t lessVal = 0;
                for (int32_t mxw = n - elmWidth - (elements - bar - 2); mxw > maxWidth; --mxw) {
                    lessVal += Combinations(n - elmWidth - mxw - 1, elements - bar - 3);
                }
                subVal -= lessVal * (elements - 1 - bar);
            } else if (n - elmWidth > maxWidth) {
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
    widths[static_cast<size_t>(bar)] = n;
    return widths;
}

void AppendWidths(std::u16string& pattern, const std::vector<WidthList>& lists) {
    bool bar = false;
    for (const auto& list : lists) {
        for (int32_t w : list) {
            pattern.append(static_cast<size_t>(std::max(w, 0)), bar ? u'1' : u'0');
            bar = !bar;
        }
    }
}

namespace {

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

int32_t PowMod(int32_t base, int32_t exponent, int32_t modulus) {
    int32_t v = 1;
    for (int32_t i = 0; i < exponent; ++i) v = v * base % modulus;
    return v;
}

std::u16string CheckTextOf(SymbologyType flag, int32_t mode, const std::u16string& digits) {
    if (mode != 1 && mode != 2) return {};
    const auto text = CheckDigitFactory::CheckTextFor(flag, digits);
    return text ? *text : std::u16string();
}

}  // namespace

// ---- Omnidirectional --------------------------------------------------------

const std::vector<DataBarGroup>& Rss14Encoder::GroupTable() {
    static const std::vector<DataBarGroup> table = {
        {true, 1, 0, 160, 0, 12, 4, 8, 1, 161, 1},
        {true, 2, 161, 960, 161, 10, 6, 6, 3, 80, 10},
        {true, 3, 961, 2014, 961, 8, 8, 4, 5, 31, 34},
        {true, 4, 2015, 2714, 2015, 6, 10, 3, 6, 10, 70},
        {true, 5, 2715, 2840, 2715, 4, 12, 1, 8, 1, 126},
        {false, 1, 0, 335, 0, 5, 10, 2, 7, 4, 84},
        {false, 2, 336, 1035, 336, 7, 8, 4, 5, 20, 35},
        {false, 3, 1036, 1515, 1036, 9, 6, 6, 3, 48, 10},
        {false, 4, 1516, 1596, 1516, 11, 4, 8, 1, 81, 1},
    };
    return table;
}

std::optional<WidthList> Rss14Encoder::CharacterWidths(int32_t value, bool outside) {
    for (const auto& g : GroupTable()) {
        if (g.Outside != outside || !g.Holds(value)) continue;
        const WidthList odd = DataBarWidthGenerator::ElementWidths(g.OddValue(value), g.OddModules, 4, g.WidestOdd,
                                                                   outside);
        const WidthList even = DataBarWidthGenerator::ElementWidths(g.EvenValue(value), g.EvenModules, 4,
                                                                    g.WidestEven, !outside);
        return Interleave(odd, even);
    }
    return std::nullopt;
}

int32_t Rss14Encoder::Weight(int32_t k, int32_t j) {
    static const std::array<int32_t, 32> weights = [] {
        std::array<int32_t, 32> w{};
        for (int32_t i = 0; i < 32; ++i) w[static_cast<size_t>(i)] = PowMod(3, i, 79);
        return w;
    }();
    if (k < 1 || k > 4 || j < 1 || j > 8) return -1;
    return weights[static_cast<size_t>(8 * (k - 1) + (j - 1))];
}

std::optional<WidthList> Rss14Encoder::FinderPattern(int32_t value) {
    static const std::array<std::array<int32_t, 5>, 9> finders = {{
        {3, 8, 2, 1, 1},
        {3, 5, 5, 1, 1},
        {3, 3, 7, 1, 1},
        {3, 1, 9, 1, 1},
        {2, 7, 4, 1, 1},
        {2, 5, 6, 1, 1},
        {2, 3, 8, 1, 1},
        {1, 5, 7, 1, 1},
        {1, 3, 9, 1, 1},
    }};
    if (value < 0 || value > 8) return std::nullopt;
    const auto& f = finders[static_cast<size_t>(value)];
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
    int32_t checksum = sum % 79;
    if (checksum > 7) ++checksum;
    if (checksum > 71) ++checksum;
    return checksum;
}

std::array<WidthList, 2> Rss14Encoder::FinderPair(const std::array<WidthList, 4>& characters) {
    const int32_t checksum = Checksum(characters);
    return {*FinderPattern(checksum / 9), *FinderPattern(checksum % 9)};
}

std::u16string Rss14Encoder::BuildPattern(const std::vector<WidthList>& lists) {
    std::u16string pattern(Guard);
    AppendWidths(pattern, lists);
    pattern += Guard;
    return pattern;
}

std::u16string Rss14Encoder::GtinDigits(std::u16string_view text) {
    std::u16string digits = EncoderTextHelper::KeepAllowedChars(text, EncoderTextHelper::Digits);
    // A GTIN-14 itself may begin with 01; only a longer text carries the prefix.
    if (digits.size() > 14 && digits.compare(0, InputPrefix.size(), InputPrefix) == 0) {
        digits.erase(0, InputPrefix.size());
    }
    return EncoderTextHelper::FilterAndPad(std::u16string_view(digits), EncoderTextHelper::Digits, 13, false);
}

namespace {

int64_t ParseDigits(std::u16string_view digits) {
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
    auto finders = FinderPair(chars);
    std::reverse(chars[1].begin(), chars[1].end());
    std::reverse(chars[2].begin(), chars[2].end());
    std::reverse(finders[1].begin(), finders[1].end());
    return BuildPattern({chars[0], finders[0], chars[1], chars[3], finders[1], chars[2]});
}

void Rss14TruncatedEncoder::ComputeBarHeight() {
    const float cap = 13 * Engine.XDimension();
    if (Engine.BarHeight() > cap) Engine.SetBarHeight(cap);
    BarcodeRenderer::ComputeBarHeight();
}

// ---- Limited -------------------------------------------------------------------

const std::vector<DataBarGroup>& RssLimitedEncoder::GroupTable() {
    static const std::vector<DataBarGroup> table = {
        {false, 1, 0, 183063, 0, 17, 9, 6, 3, 6538, 28},
        {false, 2, 183064, 820063, 183064, 13, 13, 5, 4, 875, 728},
        {false, 3, 820064, 1000775, 820064, 9, 17, 3, 6, 28, 6454},
        {false, 4, 1000776, 1491020, 1000776, 15, 11, 5, 4, 2415, 203},
        {false, 5, 1491021, 1979844, 1491021, 11, 15, 4, 5, 203, 2408},
        {false, 6, 1979845, 1996938, 1979845, 19, 7, 8, 1, 17094, 1},
        {false, 7, 1996939, 2013570, 1996939, 7, 19, 1, 8, 1, 16632},
    };
    return table;
}

std::optional<WidthList> RssLimitedEncoder::CharacterWidths(int32_t value) {
    for (const auto& g : GroupTable()) {
        if (!g.Holds(value)) continue;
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
        for (int32_t i = 0; i < 28; ++i) w[static_cast<size_t>(i)] = PowMod(3, i, 89);
        return w;
    }();
    if (k < 1 || k > 2 || j < 1 || j > 14) return -1;
    return weights[static_cast<size_t>(14 * (k - 1) + (j - 1))];
}

std::optional<WidthList> RssLimitedEncoder::CheckCharacterPattern(int32_t index) {
    static constexpr std::array<std::string_view, 89> patterns = {
        "11111111113311", "11111111123211", "11111111133111", "11111112113211", "11111112123111", "11111113113111",
        "11111211113211", "11111211123111", "11111212113111", "11111311113111", "11121111113211", "11121111123111",
        "11121112113111", "11121211113111", "11131111113111", "12111111113211", "12111111123111", "12111112113111",
        "12111211113111", "12121111113111", "13111111113111", "11111111212311", "11111111222211", "11111111232111",
        "11111112212211", "11111112222111", "11111113212111", "11111211212211", "11111211222111", "11111212212111",
        "11111311212111", "11121111212211", "11121111222111", "11121112212111", "11121211212111", "11131111212111",
        "12111111212211", "12111111222111", "12111112212111", "12111211212111", "12121111212111", "13111111212111",
        "11111111311311", "11111111321211", "11111112311211", "11121111311211", "12111111311211", "11111121112311",
        "11111121122211", "11111121132111", "11111122112211", "11121121112211", "11121121122111", "11121122112111",
        "11121221112111", "11131121112111", "12111121112211", "12111121122111", "12121121112111", "11112111112311",
        "11112111122211", "11112111132111", "11112112112211", "11112112122111", "11112211112211", "12112111112211",
        "12112111122111", "12112112112111", "12112211112111", "12122111112111", "13112111112111", "11211111112311",
        "11211111122211", "11211111132111", "11211112112211", "11211112122111", "11211113112111", "11211211112211",
        "11211211122111", "11221111112211", "21111111122211", "21111111132111", "21111112112211", "21111112122111",
        "21111113112111", "21111211122111", "21111212112111", "21121111122111", "21111111221211",
    };
    if (index < 0 || index > 88) return std::nullopt;
    WidthList out;
    for (char c : patterns[static_cast<size_t>(index)]) out.push_back(c - '0');
    return out;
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
    if (v >= ValueLimit) {
        throw BarcodeException("GS1 DataBar Limited carries only GTINs whose first digit is 0 or 1.");
    }
    DisplayText = std::u16string(DisplayPrefix) + d + check;

    const auto left = CharacterWidths(static_cast<int32_t>(v / 2013571));
    const auto right = CharacterWidths(static_cast<int32_t>(v % 2013571));
    if (!left || !right) throw BarcodeException("The GS1 DataBar Limited character value lies outside every group.");
    return BuildPattern({*left, CheckPattern(*left, *right), *right});
}

}  // namespace zelkar::generation
