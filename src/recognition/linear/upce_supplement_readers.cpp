// The UPC-E reader and the EAN/UPC add-on reader.
#include <algorithm>
#include <array>
#include <cmath>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/ean_add_on_sets.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/ean_upc_readers.hpp"
#include "recognition/linear/row_decoder.hpp"
#include "recognition/linear/scan_line.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// Number sets of the six UPC-E digits for the check digits 0-9 (ISO/IEC
// 15420): number system 0, then number system 1.
constexpr std::array<std::u16string_view, 20> kUpceSets = {
    u"BBBAAA", u"BBABAA", u"BBAABA", u"BBAAAB", u"BABBAA", u"BAABBA", u"BAAABB", u"BABABA", u"BABAAB", u"BAABAB",
    u"AAABBB", u"AABABB", u"AABBAB", u"AABBBA", u"ABAABB", u"ABBAAB", u"ABBBAA", u"ABABAB", u"ABABBA", u"ABBABA",
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

// ---- UPC-E ----------------------------------------------------------------------

bool UpceReader::BuildText(DecodedResult& candidate) {
    const std::u16string values = candidate.GetText();
    std::u16string digits, sets;
    for (char16_t v : values) {
        digits.push_back(static_cast<char16_t>(u'0' + v % 10));
        sets.push_back(v < 10 ? u'A' : u'B');
    }
    // A UPC-E symbol has six digits; their sets name the number system (the
    // table's half) and the check digit. Seven or eight values between the
    // guards are bars beside the symbol read into it.
    const auto entry = std::find(kUpceSets.begin(), kUpceSets.end(), sets);
    if (values.size() != 6 || entry == kUpceSets.end()) {
        LinearCheck::SetText(candidate, digits);
        return false;
    }
    const auto i = static_cast<size_t>(entry - kUpceSets.begin());
    LinearCheck::SetText(candidate, static_cast<char16_t>(u'0' + i / 10) + digits +
                                        static_cast<char16_t>(u'0' + i % 10));
    return true;
}

std::optional<std::u16string> UpceReader::Values(std::u16string_view digits) {
    if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), IsDigit) || digits[0] > u'1')
        return std::nullopt;
    const std::u16string_view sets = kUpceSets[static_cast<size_t>((digits[0] - u'0') * 10 + (digits[7] - u'0'))];
    std::u16string values;
    for (size_t i = 0; i < 6; ++i)
        values.push_back(static_cast<char16_t>((sets[i] == u'B' ? 10 : 0) + (digits[i + 1] - u'0')));
    return values;
}

std::u16string UpceReader::ExpandToUpca(std::u16string_view s) {
    if (s.size() != 7 || (s[0] != u'0' && s[0] != u'1')) return {};
    for (char16_t c : s)
        if (!IsDigit(c)) return {};
    const std::u16string_view n = s.substr(0, 1), d = s.substr(1);
    std::u16string e(n);
    switch (d[5]) {
        case u'0':
        case u'1':
        case u'2':
            e += d.substr(0, 2);
            e += d[5];
            e += u"0000";
            e += d.substr(2, 3);
            break;
        case u'3':
            if (d[2] <= u'2') return {};
            e += d.substr(0, 3);
            e += u"00000";
            e += d.substr(3, 2);
            break;
        case u'4':
            e += d.substr(0, 4);
            e += u"00000";
            e += d[4];
            break;
        default:
            e += d.substr(0, 5);
            e += u"0000";
            e += d[5];
            break;
    }
    return e;
}

bool UpceReader::ValidateCheck(DecodedResult& candidate) {
    const std::u16string text = candidate.GetText();
    if (text.empty()) return false;
    const std::u16string c = text.substr(text.size() - 1);
    std::vector<std::u16string> tries;
    if (text.size() == 7) {
        for (char16_t i = u'0'; i <= u'9'; ++i) tries.push_back(std::u16string(1, i) + text);
    } else {
        tries.push_back(text);
    }
    for (const std::u16string& t : tries) {
        std::u16string data = t.substr(0, t.size() - 1);
        const std::u16string expanded = ExpandToUpca(data);
        if (expanded.empty()) continue;
        const auto check = LinearCheck::CheckTextFor(candidate.ReadType, expanded);
        if (check && *check == c) {
            candidate.CheckText = c;
            LinearCheck::SetText(candidate, std::move(data));
            return true;
        }
    }
    return false;
}

int32_t UpceReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const ResultLog candidates =
        LinearRowDecoder::DecodeRow(MultiWidthEngine::Instance(), line, UpceDefinition::Instance(),
                                    settings.CollectCandidates, LinearCheck::Both(settings, &BuildText, &ValidateCheck),
                                    LinearRowDecoder::kUpceCandidateTexts);
    return LinearCheck::AddAccepted(line, candidates, &BuildText, &ValidateCheck, settings.ValidatesMandatory());
}

// ---- Add-ons --------------------------------------------------------------------

int32_t SupplementReader::Read(ScanLine& line, const LinearReaderSettings&) {
    const std::vector<int32_t> runs = line.GetRunLengths(line.GetThreshold());
    int32_t count = 0;
    for (auto r = FindAddOn(runs, 0); r; ) {
        const int64_t last = r->LastElement;
        line.AddResult(r);
        ++count;
        r = FindAddOn(runs, last + 1);
    }
    return count;
}

std::shared_ptr<DecodedResult> SupplementReader::FindAddOn(std::span<const int32_t> runs, int64_t from) {
    const auto count = static_cast<int64_t>(runs.size());
    for (int64_t a = std::max<int64_t>(from, 0); a + 13 <= count; ++a) {
        const auto at = [&](int64_t i) { return runs[static_cast<size_t>(i)]; };
        const int32_t h = at(a);
        const float l = static_cast<float>(at(a + 1) + at(a + 2)) / 2;
        const float diff = std::fabs(static_cast<float>(at(a + 3)) - 2 * l);
        if (static_cast<double>(diff) < 0.3 * static_cast<double>(l) && static_cast<float>(h) > 6 * l)
            if (auto r = DecodeAddOn(a, runs)) return r;
    }
    return nullptr;
}

std::shared_ptr<DecodedResult> SupplementReader::DecodeAddOn(int64_t a, std::span<const int32_t> runs) {
    const auto count = static_cast<int64_t>(runs.size());
    if (a < 0 || a + 12 > count) return nullptr;
    const float q = static_cast<float>(runs[static_cast<size_t>(a)]);
    const auto p = runs.subspan(static_cast<size_t>(a + 1), static_cast<size_t>(std::min<int64_t>(33, count - a - 1)));
    if (p.size() < 13) return nullptr;
    const float e = static_cast<float>(p[0] + p[1] + p[2]) * 0.25f;
    if (q < 6 * e) return nullptr;
    double tolerance = 0.3 * static_cast<double>(e);
    if (std::fabs(tolerance) < 1e16) tolerance = std::nearbyint(tolerance * 100) / 100;
    tolerance += 0.1;
    // The light element after the last digit: wider than 6 modules, or the
    // line's last element and as wide as the add-on's standard quiet zone of
    // 5 modules (nothing follows it). A missing element counts as no quiet zone.
    const bool lineEnds = count - a - 1 == static_cast<int64_t>(p.size());
    const auto quietAfter = [&](size_t idx) {
        if (idx >= p.size()) return false;
        const float w = static_cast<float>(p[idx]);
        return w > 6 * e || (lineEnds && idx + 1 == p.size() && w >= 5 * e);
    };

    std::vector<int16_t> digits;
    size_t idx = 0;
    // Digits at the guard's module width; failing that, the five digits of a
    // 5-digit add-on each at its own (a seventh of its four widths), which
    // bars printed thinner or wider than the guard's still fit. Either
    // reading is taken only when the digits' number sets hold the add-on's
    // check: a misread digit changes the check its sets must give.
    const auto read = [&](bool ownModule) {
        digits.clear();
        size_t off = 3;
        while (true) {
            float module = e;
            if (ownModule) {
                int64_t sum = 0;
                for (size_t i = off; i < off + 4 && i < p.size(); ++i) sum += p[i];
                module = static_cast<float>(sum) / 7;
                // The digit stays within a quarter of the guard's module.
                if (module < 0.8f * e || module > 1.25f * e) return false;
            }
            const auto v = ReadDigit(p, off, module);
            if (!v) return false;
            digits.push_back(*v);
            idx = off + 4;
            // Two digits have too weak a check to stand on it.
            if (digits.size() == 2 && quietAfter(idx)) return !ownModule && ParityHolds(digits);
            if (digits.size() == 5) {
                // A five-digit reading at the digits' own widths stands on
                // its check; what follows its last bar is not measured.
                if (ownModule || quietAfter(idx)) break;
                return false;
            }
            if (idx + 6 >= p.size()) return false;
            if (ownModule) {
                // The separator's space and bar are one module each, and
                // together (like edges, which a thinner or wider print leaves
                // in place) two.
                const float space = static_cast<float>(p[idx]), bar = static_cast<float>(p[idx + 1]);
                if (space < 0.5f * module || space >= 1.5f * module || bar < 0.5f * module || bar >= 1.5f * module ||
                    std::fabs(space + bar - 2 * module) > 0.5f * module)
                    return false;
            } else {
                const double d0 = std::fabs(static_cast<float>(p[idx]) - e), d1 = std::fabs(static_cast<float>(p[idx + 1]) - e);
                if (d0 > tolerance || d1 > tolerance) return false;
            }
            off = idx + 2;
        }
        return ParityHolds(digits);
    };
    if (!read(false) && !read(true)) return nullptr;
    auto result = std::make_shared<DecodedResult>(DigitsToText(digits), static_cast<int32_t>(a + 1),
                                                  static_cast<int32_t>(a + static_cast<int64_t>(idx)), 128, 129,
                                                  Flag(BarCodeReadType::Supplement));
    result->Quality = 100.0f;
    return result;
}

std::optional<int16_t> SupplementReader::ReadDigit(std::span<const int32_t> p, size_t offset, float e) {
    if (!(e > 0)) return std::nullopt;
    std::vector<int32_t> modules;
    for (size_t i = offset; i < offset + 4 && i < p.size(); ++i)
        modules.push_back(SaturatingCast<int32_t>(static_cast<double>(static_cast<float>(p[i]) / e) + 0.5));
    int16_t value = 0;
    if (!EanUpcDefinition::Ean13().MatchCharacter(modules, PatternKind::Character, value)) return std::nullopt;
    return value;
}

bool SupplementReader::ParityHolds(std::span<const int16_t> values) {
    if (values.size() != 2 && values.size() != 5) return false;
    std::array<int32_t, 5> digits{};
    uint32_t sets = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        const int16_t v = values[i];
        if (v < 0 || v >= 20) return false;
        digits[i] = v % 10;
        sets = (sets << 1) | (v >= 10 ? 1u : 0u);
    }
    return sets == symbology::AddOnNumberSets(std::span<const int32_t>(digits.data(), values.size()));
}

std::u16string SupplementReader::DigitsToText(std::span<const int16_t> values) {
    std::u16string text;
    for (int16_t v : values) text.push_back(static_cast<char16_t>(u'0' + (v < 10 ? v : (v < 20 ? v - 10 : v - 20))));
    return text;
}

}  // namespace zelkar::recognition
