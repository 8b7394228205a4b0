/*
 * Reads Codabar, Code 11 and MSI from a scan line through one shared path. A Read function picks
 * the definition and decides from the settings whether checks apply; AddAccepted then has the
 * narrow/wide decoder produce candidates and puts the accepted ones on the line. For Code 11,
 * accepting a candidate also changes it, moving the check characters out of its text.
 */
#include "recognition/linear/codabar_code11_msi_readers.hpp"

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/code39_codabar_definitions.hpp"
#include "recognition/linear/code39_codabar_widths.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

int32_t AddAccepted(ScanLine& line, const LinearReaderSettings& settings, const LinearSymbologyDefinition& definition,
                    const LinearRowDecoder::ReadingCheck& accept, bool checks) {
    int32_t count = 0;
    // The returned count is the one Decode fills in, not the number of results added below.
    ResultLog log = NarrowWideReading::Decode(line, definition, settings, checks ? accept : nullptr, count);
    for (auto& candidate : log) {
        if (candidate->GetText().empty() || (accept && !accept(*candidate))) continue;
        line.AddResult(candidate);
    }
    return count;
}

}  // namespace

int32_t CodabarReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    if (settings.CheckMode == 1) return 0;
    return AddAccepted(line, settings, CodabarDefinition::Instance(), nullptr, false);
}

bool Code11Reader::ValidateCheck(DecodedResult& result) {
    const std::u16string text = result.GetText();
    // The length read includes the checks: 11 characters are 10 of data and one check, 12 are 10
    // of data and two.
    const size_t checks = text.size() < 12 ? 1 : 2;
    // At least one data character must remain; this also keeps the unsigned subtraction below from
    // wrapping on an empty text.
    if (text.size() <= checks) return false;
    const std::u16string data = text.substr(0, text.size() - checks);
    const auto expected = LinearCheck::CheckTextFor(Flag(BarCodeReadType::Code11), data);
    if (!expected || *expected != text.substr(data.size())) return false;
    result.CheckText = *expected;
    LinearCheck::SetText(result, data);
    return true;
}

int32_t Code11Reader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const bool checks = settings.ValidatesMandatory();
    return AddAccepted(line, settings, Code11Definition::Instance(), checks ? ValidateCheck : nullptr, checks);
}

bool MsiReader::ValidateCheck(DecodedResult& result) {
    return LinearCheck::Validate(result, Flag(BarCodeReadType::MSI));
}

int32_t MsiReader::Read(ScanLine& line, const LinearReaderSettings& settings) {
    const bool checks = settings.CheckMode == 1;
    return AddAccepted(line, settings, MsiDefinition::Instance(), checks ? ValidateCheck : nullptr, checks);
}

}  // namespace zelkar::recognition
