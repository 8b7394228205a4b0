#include "recognition/linear/code39_readers.hpp"

#include <array>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/full_ascii_table.hpp"
#include "recognition/linear/code39_codabar_definitions.hpp"
#include "recognition/linear/code39_codabar_widths.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// Each ASCII character as one or two Code 39 characters.
constexpr const auto& kFullAscii = symbology::kFullAsciiShifted;

constexpr std::u16string_view kShifts = u"$%/+";

bool IsFollower(char16_t c) { return c >= u'A' && c <= u'Z'; }

// The ASCII code of each pair (shift, letter), -1 where the pair stands
// for nothing; built once.
const std::array<std::array<int16_t, 26>, 4>& Pairs() {
    static const auto table = [] {
        std::array<std::array<int16_t, 26>, 4> t{};
        for (auto& row : t) row.fill(-1);
        for (size_t code = 0; code < kFullAscii.size(); ++code) {
            const std::u16string_view e = kFullAscii[code];
            if (e.size() != 2) continue;
            t[kShifts.find(e[0])][static_cast<size_t>(e[1] - u'A')] = static_cast<int16_t>(code);
        }
        return t;
    }();
    return table;
}

// Adds the line's readings of the definition that the acceptance step takes
// (it sets their type and text); the step is the row decoder's check too
// when the reading checks them.
int32_t AddAccepted(ScanLine& line, const LinearReaderSettings& settings, const Code39Definition& definition,
                    bool checked, const LinearRowDecoder::ReadingCheck& accept) {
    int32_t count = 0;
    ResultLog log = NarrowWideReading::Decode(line, definition, settings, checked ? accept : LinearRowDecoder::ReadingCheck{}, count);
    for (auto& candidate : log)
        if (!candidate->GetText().empty() && accept(*candidate)) line.AddResult(candidate);
    return count;
}

}  // namespace

// ---- Code 39 -------------------------------------------------------------------

bool Code39Reader::LooksExtended(std::u16string_view text) {
    for (size_t i = 0; i + 3 < text.size(); ++i)
        if (kShifts.find(text[i]) != std::u16string_view::npos && IsFollower(text[i + 1])) return true;
    return false;
}

bool Code39Reader::ValidateCheck(DecodedResult& result) {
    return LinearCheck::Validate(result, Flag(BarCodeReadType::Code39Standard));
}

int32_t Code39Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const bool checks = settings.CheckMode == 1;
    auto accept = [checks](DecodedResult& r) { return !LooksExtended(r.GetText()) && (!checks || ValidateCheck(r)); };
    return AddAccepted(line, settings, Code39Definition::Instance(), checks, accept);
}

// ---- Code 39 full ASCII ----------------------------------------------------------

std::u16string_view Code39ExtendedReader::FullAsciiOf(char16_t ascii) {
    return ascii < kFullAscii.size() ? kFullAscii[ascii] : std::u16string_view();
}

std::u16string Code39ExtendedReader::DecodeFullAscii(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t shift = kShifts.find(text[i]);
        if (shift != std::u16string_view::npos && i + 1 < text.size() && IsFollower(text[i + 1])) {
            const int16_t code = Pairs()[shift][static_cast<size_t>(text[i + 1] - u'A')];
            if (code >= 0) {
                out.push_back(static_cast<char16_t>(code));
                ++i;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

bool Code39ExtendedReader::ValidateCheck(DecodedResult& result) {
    return LinearCheck::Validate(result, Flag(BarCodeReadType::Code39Extended));
}

int32_t Code39ExtendedReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const bool checks = settings.CheckMode == 1;
    auto accept = [checks](DecodedResult& r) {
        LinearCheck::SetText(r, DecodeFullAscii(r.GetText()));
        return !checks || ValidateCheck(r);
    };
    return AddAccepted(line, settings, Code39Definition::Extended(), checks, accept);
}

// ---- PZN -----------------------------------------------------------------------

bool PznReader::ValidateCheck(DecodedResult& result) { return LinearCheck::Validate(result, result.ReadType); }

int32_t PznReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const bool validates = settings.ValidatesMandatory();
    // The text step and the check; afterwards an eight-character reading
    // has its prefix back.
    auto accept = [validates](DecodedResult& r) {
        const std::u16string text = Code39ExtendedReader::DecodeFullAscii(r.GetText());
        if (text.size() != 7 && text.size() != 8) return false;
        const bool prefixed = text.size() == 8;
        if (prefixed && text.front() != kPrefix.front()) return false;
        for (size_t i = prefixed ? 1 : 0; i < text.size(); ++i)
            if (text[i] < u'0' || text[i] > u'9') return false;
        r.ReadType = Flag(BarCodeReadType::PZN);
        LinearCheck::SetText(r, prefixed ? text.substr(1) : text);
        if (validates && !ValidateCheck(r)) return false;
        if (prefixed) LinearCheck::SetText(r, std::u16string(kPrefix) + r.GetText());
        return true;
    };
    return AddAccepted(line, settings, Code39Definition::Extended(), validates, accept);
}

// ---- VIN -----------------------------------------------------------------------

bool VinReader::ValidateCheck(DecodedResult& result) {
    const std::u16string text = result.GetText();
    if (text.size() < 9) return false;
    const auto expected = LinearCheck::CheckTextFor(Flag(BarCodeReadType::VIN), text);
    if (!expected || *expected != text.substr(8, 1)) return false;
    result.CheckText = *expected;
    result.Vote.reset();
    return true;
}

int32_t VinReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const bool validates = settings.ValidatesMandatory();
    auto accept = [validates](DecodedResult& r) {
        std::u16string text = r.GetText();
        if (text.size() == 18 && text.front() == u'I') text.erase(0, 1);
        if (text.size() != 17 || text.find_first_of(u"IOQ") != std::u16string::npos) return false;
        r.ReadType = Flag(BarCodeReadType::VIN);
        LinearCheck::SetText(r, std::move(text));
        return !validates || ValidateCheck(r);
    };
    return AddAccepted(line, settings, Code39Definition::Extended(), validates, accept);
}

}  // namespace zelkar::recognition
