// The three DataBar readers over the scan driver.
#include "recognition/databar/databar_readers.hpp"

#include <new>

#include "recognition/databar/databar_decoders.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/pipeline/read_stage.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition::databar {

namespace {

// The element-string form of the AI 01 that precedes the 13 digits.
constexpr std::u16string_view kGtinPrefix = u"(01)";

// "(01)" and the digits as the text, the GTIN check digit as the check text
// (unless checks are off); a failure drops that result only.
int32_t ReadGtinRows(ScanLine& line, const LinearReaderSettings& settings, const DataBarDecoder& decoder) {
    const auto readings = DataBarScanDriver::Scan(line, decoder, settings);
    for (const auto& reading : readings) {
        try {
            DecodedResult& result = *reading.Result;
            const std::u16string digits = result.GetText();
            LinearCheck::SetText(result, std::u16string(kGtinPrefix) + digits);
            if (settings.ValidatesMandatory())
                result.CheckText = LinearCheck::CheckTextFor(result.ReadType, digits).value_or(u"");
            DataBarScanDriver::Add(line, reading);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
        }
    }
    return static_cast<int32_t>(readings.size());
}

}  // namespace

int32_t ReadOmni(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadGtinRows(line, settings, DataBarOmniDecoder::Instance());
}

int32_t ReadTruncated(ScanLine& line, const LinearReaderSettings& settings) {
    // A scan that asks for both reads each line once, under Omnidirectional.
    if (line.Context().ReadTypes & static_cast<uint64_t>(ToBits(BarCodeReadType::DatabarOmniDirectional))) return 0;
    return ReadOmni(line, settings);
}

int32_t ReadLimited(ScanLine& line, const LinearReaderSettings& settings) {
    return ReadGtinRows(line, settings, DataBarLimitedDecoder::Instance());
}

int32_t ReadExpanded(ScanLine& line, const LinearReaderSettings& settings) {
    const auto readings = DataBarScanDriver::Scan(line, DataBarExpandedDecoder::Instance(), settings);
    for (const auto& reading : readings) {
        try {
            DecodedResult& result = *reading.Result;
            LinearCheck::SetText(result, DataBarExpandedDecoder::DecodeData(result.GetText()));
            DataBarScanDriver::Add(line, reading);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) {
            // Bits that hold no valid encodation: this result is dropped.
        }
    }
    return static_cast<int32_t>(readings.size());
}

}  // namespace zelkar::recognition::databar
