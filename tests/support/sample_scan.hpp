// A scan of a sample picture for a read-type mask, as the samples tests
// compare it: read type, text and check text of every result.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/sample_presentation.hpp"
#include "util/text.hpp"

namespace zelkar::testing {

inline std::vector<SampleReading> ScanSample(const std::filesystem::path& path, uint64_t mask) {
    auto scanner = recognition::ImageScanner::ForTypes(Utf8ToUtf16(path.string()), mask);
    std::vector<SampleReading> out;
    if (!scanner->Session().MoveNext()) return out;
    for (const auto& info : scanner->GetResults())
        out.push_back({info->BarCodeReadType, Utf16ToUtf8(info->DataString), Utf16ToUtf8(info->CheckSum)});
    return out;
}

}  // namespace zelkar::testing
