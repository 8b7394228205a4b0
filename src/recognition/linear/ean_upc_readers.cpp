// EAN-13, EAN-8, UPC-A and the ISBN, ISMN and ISSN readers over the guarded
// EAN/UPC engine.
#include "recognition/linear/ean_upc_readers.hpp"

#include <array>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/row_decoder.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

namespace {

// Turns the pattern values that the shared EAN/UPC engine reads from a scan line into digit texts,
// and adds the accepted ones to the line. Each value carries both a digit and its number set (0-9
// set A, 10-19 set B, 20-29 set C), so Digits and Parity are two views of the same text. EAN-13
// gets its thirteenth digit from the parity; EAN-8 and UPC-A have none to derive and ask the row
// decoder for a minimum fit instead. ISBN, ISMN and ISSN decode as EAN-13, then filter by prefix
// in AddEach. A candidate's values are overwritten by its text, so each BuildText must run once
// per candidate.
constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// Parity of the left half for the leading digits 0-9 (ISO/IEC 15420): F set
// A, S set B; the right half is always set C (T).
constexpr std::array<std::u16string_view, 10> kLeadingParity = {
    u"FFFFFFTTTTTT", u"FFSFSSTTTTTT", u"FFSSFSTTTTTT", u"FFSSSFTTTTTT", u"FSFFSSTTTTTT",
    u"FSSFFSTTTTTT", u"FSSSFFTTTTTT", u"FSFSFSTTTTTT", u"FSFSSFTTTTTT", u"FSSFSFTTTTTT",
};
// Equal to the row for leading digit 0, because a UPC-A symbol is an EAN-13 whose first digit is
// 0.
constexpr std::u16string_view kUpcaParity = u"FFFFFFTTTTTT";

// Prefixes of the EAN-13 forms of book, music and serial numbers. ISBN-13
// takes 978 and 979 except 979-0, which belongs to ISMN.
constexpr std::u16string_view kIsbnPrefix = u"978";
constexpr std::u16string_view kIsbnSecondPrefix = u"979";
constexpr std::u16string_view kIsmnPrefix = u"9790";
constexpr std::u16string_view kIssnPrefix = u"977";

// The fit a guessed EAN-8 or UPC-A reading must reach: their halves have
// no parity to check, and bars of an EAN-13 left half (sets A and B) or of
// another symbology forced into set A fit at 48-80, one in ten passing the
// check digit, while real guessed readings fit at 82 and more. EAN-13
// readings keep the vote alone: their parity pattern is a check of its own.
constexpr float kGuessedReadingFit = LinearRowDecoder::kGuessFit;

// A text shorter than the prefix gives a shorter substr, which compares unequal, so no length test
// is needed here.
bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Expects candidates whose text is already built, as DecodeWith leaves them. The accept test also
// removes readings that got no leading digit, since those have only 12 characters.
int32_t AddEach(ScanLine& line, ResultLog& candidates, uint64_t readType, const LinearReaderSettings& settings,
                bool (*accept)(std::u16string_view)) {
    for (auto& candidate : candidates) {
        const std::u16string text = candidate->GetText();
        if (text.empty() || !accept(text)) continue;
        candidate->ReadType = readType;
        if (settings.ValidatesMandatory() && !LinearCheck::Validate(*candidate, readType)) continue;
        // The ISSN form replaces the text last: the accept test needs the 977 prefix, which ToIssn
        // cuts off.
        if (readType == Flag(BarCodeReadType::ISSN))
            LinearCheck::SetText(*candidate, IssnReader::ToIssn(candidate->GetText()));
        line.AddResult(candidate);
    }
    // Counts every decoded candidate, including those skipped above, so a nonzero result does not
    // mean that a result was added.
    return static_cast<int32_t>(candidates.size());
}

}  // namespace

// ---- EAN-13 ---------------------------------------------------------------------

std::u16string Ean13Reader::Digits(std::u16string_view values) {
    // The remainder drops the number set: 7, 17 and 27 all give the digit 7. Text that is already
    // digits would come out wrong, as the character 0 has code 48 and would give 8.
    std::u16string digits;
    for (char16_t v : values) digits.push_back(static_cast<char16_t>(u'0' + v % 10));
    return digits;
}

std::u16string Ean13Reader::Parity(std::u16string_view values) {
    // The set alone decides the letter: 7 gives F, 17 gives S and 27 gives T.
    std::u16string parity;
    for (char16_t v : values) parity.push_back(v < 10 ? u'F' : (v < 20 ? u'S' : u'T'));
    return parity;
}

std::optional<char16_t> Ean13Reader::LeadingDigit(std::u16string_view parity) {
    if (parity.size() != 12) return std::nullopt;
    // The table splits by the fourth letter: set A for 0, 1, 4, 5, 9.
    if (parity[3] != u'F' && parity[3] != u'S') return std::nullopt;
    // The fourth letter only skips rows early; the full comparison decides, so the right half must
    // be all T as well. The rows differ from one another, so at most one matches.
    for (size_t d = 0; d < kLeadingParity.size(); ++d)
        if (kLeadingParity[d][3] == parity[3] && kLeadingParity[d] == parity) return static_cast<char16_t>(u'0' + d);
    return std::nullopt;
}

// The inverse of Digits and LeadingDigit: turns a full 13-digit number back into the 12 pattern
// values, the layout EanUpcProfileCheck::Weigh takes.
std::optional<std::u16string> Ean13Reader::Values(std::u16string_view digits) {
    if (digits.size() != 13) return std::nullopt;
    for (char16_t c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    const std::u16string_view parity = kLeadingParity[digits[0] - u'0'];
    std::u16string values;
    for (size_t i = 0; i < 12; ++i) {
        // The first digit has no bars of its own and only picks the row, hence the i + 1 below.
        // For a number starting 978, row 9 begins FS, so 7 stays 7 and 8 becomes 18.
        const char16_t set = parity[i] == u'F' ? 0 : (parity[i] == u'S' ? 10 : 20);
        values.push_back(static_cast<char16_t>(set + (digits[i + 1] - u'0')));
    }
    return values;
}

bool Ean13Reader::BuildText(DecodedResult& candidate) {
    const std::u16string values = candidate.GetText();
    std::u16string text;
    // Without a matching parity row the text stays at 12 digits and the result is false, though
    // the candidate has been rewritten by then.
    if (const auto leading = LeadingDigit(Parity(values))) text.push_back(*leading);
    text += Digits(values);
    LinearCheck::SetText(candidate, text);
    return text.size() == 13;
}

ResultLog Ean13Reader::DecodeWith(ScanLine& line, const EanUpcDefinition& definition,
                                  const LinearReaderSettings& settings) {
    ResultLog candidates =
        LinearRowDecoder::DecodeRow(EanUpcEngine::Instance(), line, definition, settings.CollectCandidates);
    // The result of BuildText is ignored, so incomplete texts stay in the list; the length tests
    // in the Accept methods reject them.
    for (auto& candidate : candidates) BuildText(*candidate);
    return candidates;
}

int32_t Ean13Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const ResultLog candidates = LinearRowDecoder::DecodeRow(EanUpcEngine::Instance(), line, EanUpcDefinition::Ean13(),
                                                             settings.CollectCandidates);
    return LinearCheck::AddAccepted(
        line, candidates, &BuildText,
        [](DecodedResult& r) { return LinearCheck::Validate(r, Flag(BarCodeReadType::EAN13)); },
        settings.ValidatesMandatory());
}

// ---- EAN-8 ----------------------------------------------------------------------

bool Ean8Reader::BuildText(DecodedResult& candidate) {
    const std::u16string digits = Ean13Reader::Digits(candidate.GetText());
    // A wrong length leaves the candidate untouched, unlike the other two BuildText methods.
    if (digits.size() != 8) return false;
    candidate.ReadType = Flag(BarCodeReadType::EAN8);
    LinearCheck::SetText(candidate, digits);
    return true;
}

int32_t Ean8Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const ResultLog candidates =
        LinearRowDecoder::DecodeRow(EanUpcEngine::Instance(), line, EanUpcDefinition::Ean8(), settings.CollectCandidates,
                                    {}, 1, kGuessedReadingFit);
    return LinearCheck::AddAccepted(
        line, candidates, &BuildText,
        [](DecodedResult& r) { return LinearCheck::Validate(r, Flag(BarCodeReadType::EAN8)); },
        settings.ValidatesMandatory());
}

// ---- UPC-A ----------------------------------------------------------------------

bool UpcaReader::BuildText(DecodedResult& candidate) {
    const std::u16string values = candidate.GetText();
    // Parity has to be taken from the raw values, before SetText replaces them with digits that no
    // longer show the set.
    const bool upca = Ean13Reader::Parity(values) == kUpcaParity;
    candidate.ReadType = Flag(upca ? BarCodeReadType::UPCA : BarCodeReadType::EAN13);
    const std::u16string digits = Ean13Reader::Digits(values);
    LinearCheck::SetText(candidate, digits);
    return upca && digits.size() == 12;
}

int32_t UpcaReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const ResultLog candidates =
        LinearRowDecoder::DecodeRow(EanUpcEngine::Instance(), line, EanUpcDefinition::Upca(), settings.CollectCandidates,
                                    {}, 1, kGuessedReadingFit);
    LinearCheck::AddAccepted(
        line, candidates, &BuildText,
        [](DecodedResult& r) { return LinearCheck::Validate(r, Flag(BarCodeReadType::UPCA)); },
        settings.ValidatesMandatory());
    // Returns the number of decoded candidates, not what AddAccepted returns.
    return static_cast<int32_t>(candidates.size());
}

// ---- ISBN, ISMN, ISSN -----------------------------------------------------------

bool IsbnReader::Accept(std::u16string_view text) {
    if (text.size() < 13) return false;
    // The ISMN prefix 9790 also begins with 979, so it has to be excluded explicitly.
    return StartsWith(text, kIsbnPrefix) || (StartsWith(text, kIsbnSecondPrefix) && !StartsWith(text, kIsmnPrefix));
}

bool IsmnReader::Accept(std::u16string_view text) { return text.size() == 13 && StartsWith(text, kIsmnPrefix); }

bool IssnReader::Accept(std::u16string_view text) { return text.size() == 13 && StartsWith(text, kIssnPrefix); }

int32_t IsbnReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    ResultLog candidates = Ean13Reader::DecodeWith(line, EanUpcDefinition::Isbn(), settings);
    return AddEach(line, candidates, Flag(BarCodeReadType::ISBN), settings, &Accept);
}

int32_t IsmnReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    ResultLog candidates = Ean13Reader::DecodeWith(line, EanUpcDefinition::Ismn(), settings);
    return AddEach(line, candidates, Flag(BarCodeReadType::ISMN), settings, &Accept);
}

int32_t IssnReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    ResultLog candidates = Ean13Reader::DecodeWith(line, EanUpcDefinition::Issn(), settings);
    return AddEach(line, candidates, Flag(BarCodeReadType::ISSN), settings, &Accept);
}

std::u16string IssnReader::ToIssn(std::u16string_view text) {
    // Skips 977 and keeps the next seven digits, dropping the rest: 977123456700 gives 1234567,
    // and with its check character 12345679. The min keeps substr from throwing on a text shorter
    // than the prefix.
    const std::u16string_view digits = text.substr(std::min<size_t>(kIssnPrefix.size(), text.size()), 7);
    std::u16string issn(digits);
    issn.push_back(IssnCheckCharacter(digits));
    return issn;
}

char16_t IssnReader::IssnCheckCharacter(std::u16string_view digits) {
    int32_t sum = 0;
    for (size_t i = 0; i < digits.size() && i < 7; ++i) {
        const char16_t c = digits[i];
        // Weights run from 8 down to 2. For 1234567 the sum is 8+14+18+20+20+18+14 = 112.
        if (c >= u'0' && c <= u'9') sum += (c - u'0') * static_cast<int32_t>(8 - i);
    }
    // Ranges from 1 to 11: 112 leaves remainder 2 and gives 9. Remainder 1 gives 10, written X,
    // and remainder 0 gives 11, written 0.
    const int32_t c = 11 - sum % 11;
    if (c == 10) return u'X';
    if (c == 11) return u'0';
    return static_cast<char16_t>(u'0' + c);
}

}  // namespace zelkar::recognition
