// Readers that classify decoded Code 128 text: GS1-128 element strings and
// the two parcel-label layouts.
#include <algorithm>
#include <array>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/core/gs1_element_formatter.hpp"
#include "recognition/pipeline/read_stage.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/code128_reader.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

// The GS1-128 reader below strips FNC1 with the Code128Reader marker from text that
// Gs1ElementFormatter has worked on, so both constants must be the same character; otherwise a
// separator known to one class would pass through the other as data.
static_assert(Code128Reader::kFnc1 == Gs1ElementFormatter::kFnc1, "one FNC1 marker for every reader");

namespace {

constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// Element strings that begin with these AIs are the GTIN and SSCC forms.
constexpr std::u16string_view kGtinPrefix = u"01";
constexpr std::u16string_view kSsccPrefix = u"00";
// Replaces each FNC1 of a GS1-128 text that keeps its FNC1 characters.
constexpr std::u16string_view kGs1Fnc1Literal = u"[FNC1]";

// Label constants of the carriers (as the parcel encoders write them).
constexpr std::u16string_view kEparcelPrefix = u"019";
constexpr char16_t kEparcelMarker = u'9';
constexpr std::array<std::u16string_view, 7> kSwissShortCodes = {u"0001", u"0002", u"0003", u"0004",
                                                                  u"0005", u"0006", u"0007"};
constexpr std::u16string_view kSwissLongPrefix = u"98";
constexpr char16_t kSwissItemPrefix = u'R';
constexpr std::u16string_view kSwissItemSuffix = u"CH";

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsUpper(char16_t c) { return c >= u'A' && c <= u'Z'; }
bool AllDigits(std::u16string_view t) { return std::all_of(t.begin(), t.end(), IsDigit); }
bool StartsWith(std::u16string_view t, std::u16string_view p) { return t.substr(0, p.size()) == p; }

// Both callers pass the same object as candidate and ptr. The text is written only when the FNC1
// setting was applied, because SetText also drops the vote, and an untouched reading keeps its
// own.
void AddAsCode128(ScanLine& line, DecodedResult& candidate, const std::shared_ptr<DecodedResult>& ptr,
                  const LinearReaderSettings& settings) {
    auto [applied, t] = Code128Reader::ApplyFnc1Setting(settings, candidate.GetText());
    if (applied) LinearCheck::SetText(candidate, std::move(t));
    candidate.ReadType = Flag(BarCodeReadType::Code128);
    line.AddResult(ptr);
}

}  // namespace

// ---- GS1-128 ----------------------------------------------------------------------

int32_t Gs1Code128Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    int32_t count = 0;
    const uint64_t asked = line.Context().ReadTypes;
    for (auto& candidate : Code128Reader::DecodeCandidates(line, Code128Definition::Gs1(), settings)) {
        const std::u16string text = candidate->GetText();
        if (text.empty()) continue;
        // Taken from the decoded text, since the formatted text set below may begin with another
        // character; the FNC1 step at the end depends on it.
        const char16_t first = text[0];
        Gs1FormatResult formatted = Gs1ElementFormatter::FormatElementString(text);
        if (formatted.IsGs1) {
            // The copy without parentheses is measured, so the lengths count only the identifier
            // and its data: 01 with 14 more characters makes 16, 00 with 18 more makes 20. It must
            // be taken before formatted.Text is moved away. Formatted texts of other shapes keep
            // the read type they were decoded with.
            std::u16string bare = formatted.Text;
            std::erase_if(bare, [](char16_t c) { return c == u'(' || c == u')'; });
            LinearCheck::SetText(*candidate, std::move(formatted.Text));
            if (bare.size() == 16 && StartsWith(bare, kGtinPrefix)) {
                // The whole request mask is compared, not one bit of it: asking for SCC14 together
                // with one other type still reports EAN14.
                const bool scc =
                    asked == Flag(BarCodeReadType::SCC14) || asked == Flag(BarCodeReadType::AllSupportedTypes);
                candidate->ReadType = Flag(scc ? BarCodeReadType::SCC14 : BarCodeReadType::EAN14);
            } else if (bare.size() == 20 && StartsWith(bare, kSsccPrefix)) {
                candidate->ReadType = Flag(BarCodeReadType::SSCC18);
            }
        } else {
            candidate->ReadType = Flag(BarCodeReadType::Code128);
        }
        // Only a text whose first decoded character was FNC1 has its markers rewritten: A, FNC1, B
        // becomes AB under RemoveFnc1 and A[FNC1]B otherwise. This holds for texts typed Code 128
        // above as well.
        if (first == Code128Reader::kFnc1) {
            std::u16string current = candidate->GetText(), out;
            for (char16_t c : current) {
                if (c != Code128Reader::kFnc1) out.push_back(c);
                else if (!settings.RemoveFnc1) out += kGs1Fnc1Literal;
            }
            LinearCheck::SetText(*candidate, std::move(out));
        }
        line.AddResult(candidate);
        ++count;
    }
    return count;
}

// ---- Australia Post eParcel -------------------------------------------------------

bool AustralianPosteParcelReader::MatchesLayout(std::u16string_view t) {
    // The length test comes first so that the fixed positions below exist. The 29 characters are
    // 019, groups of 3 and 2 digits, 3 digits or capitals, groups of 7, 2, 2, 1 and 1 digits, a 9
    // at index 24 and 4 closing digits.
    if (t.size() != 29) return false;
    const auto digits = [&](size_t from, size_t n) { return AllDigits(t.substr(from, n)); };
    if (t.substr(0, 3) != kEparcelPrefix) return false;
    for (size_t i = 8; i < 11; ++i)
        if (!IsDigit(t[i]) && !IsUpper(t[i])) return false;
    return digits(3, 3) && digits(6, 2) && digits(11, 7) && digits(18, 2) && digits(20, 2) && digits(22, 1) &&
           digits(23, 1) && t[24] == kEparcelMarker && digits(25, 4);
}

int32_t AustralianPosteParcelReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    int32_t count = 0;
    for (auto& candidate : Code128Reader::DecodeCandidates(line, Code128Definition::Instance(), settings)) {
        const std::u16string text = candidate->GetText();
        if (text.empty()) continue;
        // The layout is tested before the FNC1 setting is applied, and a match keeps its decoded
        // text. Other texts are still added, as Code 128, so each non-empty candidate counts.
        if (MatchesLayout(text)) {
            candidate->ReadType = Flag(BarCodeReadType::AustralianPosteParcel);
            line.AddResult(candidate);
        } else {
            AddAsCode128(line, *candidate, candidate, settings);
        }
        ++count;
    }
    return count;
}

// ---- Swiss Post -------------------------------------------------------------------

bool SwissPostParcelReader::IsKnownCode(std::u16string_view text) {
    return std::find(kSwissShortCodes.begin(), kSwissShortCodes.end(), text) != kSwissShortCodes.end();
}

// Takes the last digit of the text as the check and the digits before it as its data, skipping
// letters: R, a letter, nine digits and CH give eight data digits and one check. The text keeps
// its check digit, unlike in LinearCheck::Validate, and a failing candidate is left unchanged.
bool SwissPostParcelReader::ValidateCheck(DecodedResult& candidate) {
    std::u16string digits;
    for (char16_t c : candidate.GetText())
        if (IsDigit(c)) digits.push_back(c);
    if (digits.empty()) return false;
    const std::u16string check = digits.substr(digits.size() - 1);
    const auto expected =
        LinearCheck::CheckTextFor(Flag(BarCodeReadType::SwissPostParcel), digits.substr(0, digits.size() - 1));
    if (!expected || *expected != check) return false;
    candidate.CheckText = check;
    candidate.Vote.reset();
    return true;
}

int32_t SwissPostParcelReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    int32_t count = 0;
    for (auto& candidate : Code128Reader::DecodeCandidates(line, Code128Definition::Instance(), settings)) {
        const std::u16string t = candidate->GetText();
        if (t.empty()) continue;
        // Short codes match as whole texts, so 0007 is accepted and 0008 goes on to the Code 128
        // fallback.
        const bool shortForm = t.size() == 4 && AllDigits(t) && IsKnownCode(t);
        const bool longForm = t.size() == 18 && AllDigits(t) && StartsWith(t, kSwissLongPrefix);
        if (shortForm || longForm) {
            candidate->ReadType = Flag(BarCodeReadType::SwissPostParcel);
            line.AddResult(candidate);
            ++count;
            continue;
        }
        // The second character may be a small letter, folded for this test only by subtracting 32
        // (a, 97, becomes A, 65).
        const bool item = t.size() == 13 && t[0] == kSwissItemPrefix &&
                          IsUpper(static_cast<char16_t>(t[1] >= u'a' && t[1] <= u'z' ? t[1] - 32 : t[1])) &&
                          t.substr(11) == kSwissItemSuffix;
        if (item) {
            candidate->ReadType = Flag(BarCodeReadType::SwissPostParcel);
            // A text of the item layout with a wrong check is dropped: it is neither counted nor
            // added as Code 128.
            if (!ValidateCheck(*candidate)) continue;
            line.AddResult(candidate);
            ++count;
            continue;
        }
        AddAsCode128(line, *candidate, candidate, settings);
        ++count;
    }
    return count;
}

}  // namespace zelkar::recognition
