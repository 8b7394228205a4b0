#pragma once
// The texts the library reads from a degraded picture (tests/support/degraded_pictures.*),
// scanned from its PNG bytes with the given read types.

#include <memory>
#include <string>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/degraded_pictures.hpp"
#include "util/stream.hpp"
#include "util/text.hpp"

namespace zelkar::testing {

inline std::vector<std::string> ScanDegraded(const GrayPicture& picture, int64_t mask) {
    auto scanner = recognition::ImageScanner::FromStreamForTypes(std::make_shared<MemoryStream>(EncodedPng(picture)),
                                                                 static_cast<uint64_t>(mask));
    while (scanner->Session().MoveNext()) {
    }
    std::vector<std::string> texts;
    for (const auto& info : scanner->GetResults()) texts.push_back(Utf16ToUtf8(info->DataString));
    return texts;
}

}  // namespace zelkar::testing
