// Real photos of the shared samples folder (skipped where it is absent, as on
// CI). No picture of the false-positive folder may give a result. With
// ZELKAR_SAMPLE_COUNTS set, every EAN/UPC and Code 128 picture is scanned
// through the C exports for its own symbology and for every symbology and
// compared with the expected text: the counts are printed, a wrong text fails.
// Symbols with an add-on are scanned for their symbology and the add-on
// together (a read-type mask; the C exports take one symbology number).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/sample_presentation.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = "/work/shared/samples";

using Reading = SampleReading;

std::vector<Reading> Scan(const std::string& path, int32_t type) {
    char* error = nullptr;
    IntPtrArray infos =
        type ? BarcodeScanner_ScanInfoFB(path.c_str(), type, &error) : BarcodeScanner_ScanInfo(path.c_str(), &error);
    std::vector<Reading> out;
    if (error) {
        ADD_FAILURE() << path << ": " << error;
        Zelkar_FreeHGlobal(error);
        return out;
    }
    for (int i = 0; i < infos.count; ++i) {
        const ZelkarHandle info = static_cast<ZelkarHandle>(infos.data[i]);
        char* text = BarcodeInfo_get_DataString(info, &error);
        char* check = BarcodeInfo_checkSum(info, &error);
        out.push_back({BarcodeInfo_get_BarCodeReadType(info, &error), text ? text : "", check ? check : ""});
        Zelkar_FreeHGlobal(text);
        Zelkar_FreeHGlobal(check);
    }
    Zelkar_FreeAllAllocated();
    return out;
}

// The same through a read-type mask.
std::vector<Reading> ScanMask(const std::string& path, uint64_t mask) {
    using recognition::ImageScanner;
    auto scanner = ImageScanner::ForTypes(Utf8ToUtf16(path), mask);
    std::vector<Reading> out;
    if (!scanner->Session().MoveNext()) return out;
    for (const auto& info : scanner->GetResults())
        out.push_back({info->BarCodeReadType, Utf16ToUtf8(info->DataString), Utf16ToUtf8(info->CheckSum)});
    return out;
}

std::vector<fs::path> Pictures(const std::string& folder) { return SamplePictures(kSamples / folder); }

TEST(LinearSamples, CountsWithoutWrongTexts) {
    if (!fs::exists(kSamples)) GTEST_SKIP() << "no samples folder";
    if (!std::getenv("ZELKAR_SAMPLE_COUNTS")) GTEST_SKIP() << "set ZELKAR_SAMPLE_COUNTS to count the samples";
    const struct { const char* folder; int32_t type; int64_t addOnMask;
    } folders[] = {
        {"ean13-1", ZELKAR_TYPE_EAN13, 0},
        {"ean8-1", ZELKAR_TYPE_EAN8, 0},
        {"upca-1", ZELKAR_TYPE_UPCA, 0},
        {"upce-1", ZELKAR_TYPE_UPCE, 0},
        {"ean13-extension-1", ZELKAR_TYPE_EAN13, ZELKAR_READ_EAN13 | ZELKAR_READ_SUPPLEMENT},
        {"upca-extension-1", ZELKAR_TYPE_UPCA, ZELKAR_READ_UPCA | ZELKAR_READ_SUPPLEMENT},
        {"code128-1", ZELKAR_TYPE_CODE128, 0},
    };
    for (const auto& f : folders) {
        int own = 0, all = 0, total = 0;
        std::string misses, allMisses;
        for (const auto& picture : Pictures(f.folder)) {
            ++total;
            const std::string expected = SampleExpected(picture).value_or("");
            bool hit[2] = {false, false};
            for (int pass = 0; pass < 2; ++pass) {
                const auto readings = pass == 1     ? Scan(picture.string(), 0)
                                      : f.addOnMask ? ScanMask(picture.string(), static_cast<uint64_t>(f.addOnMask))
                                                    : Scan(picture.string(), f.type);
                const auto texts = SamplePresentations(readings);
                hit[pass] = std::find(texts.begin(), texts.end(), expected) != texts.end();
                // Every reading of the picture's own symbology must be right,
                // and with every type so must every EAN/UPC or Code 128 one.
                constexpr int64_t kChecked = ZELKAR_READ_EAN13 | ZELKAR_READ_EAN8 | ZELKAR_READ_UPCA |
                                             ZELKAR_READ_UPCE | ZELKAR_READ_ISBN | ZELKAR_READ_ISMN |
                                             ZELKAR_READ_CODE128;
                for (const auto& r : readings) {
                    if (r.Type == ZELKAR_READ_SUPPLEMENT || (pass == 1 && (r.Type & kChecked) == 0)) continue;
                    const std::string one = SamplePresented(r);
                    EXPECT_TRUE(expected.rfind(one, 0) == 0) << picture << ": wrong text " << one;
                }
            }
            own += hit[0];
            all += hit[1];
            if (!hit[0]) misses += " " + picture.filename().string();
            if (!hit[1]) allMisses += " " + picture.filename().string();
        }
        std::printf("%-18s %2d/%2d with its type, %2d/%2d with every type; missed:%s; with every type:%s\n", f.folder,
                    own, total, all, total, misses.c_str(), allMisses.c_str());
    }
}

// Each EAN/UPC type and Code 128 alone (the GS1 forms read a subset of what
// Code 128 reads); every type at once runs every reader family (minutes under
// the sanitizers), so that pass comes with the counts.
TEST(LinearSamples, NoResultOnFalsePositives) {
    if (!fs::exists(kSamples)) GTEST_SKIP() << "no samples folder";
    std::vector<int32_t> types = {ZELKAR_TYPE_EAN13, ZELKAR_TYPE_EAN8, ZELKAR_TYPE_UPCA, ZELKAR_TYPE_UPCE,
                                  ZELKAR_TYPE_CODE128};
    if (std::getenv("ZELKAR_SAMPLE_COUNTS")) types = {0};
    for (const auto& picture : Pictures("falsepositives-1"))
        for (const int32_t type : types)
            for (const auto& r : Scan(picture.string(), type))
                ADD_FAILURE() << picture << " scanned for " << type << ": " << r.Text << " (type " << r.Type << ")";
}

}  // namespace
}  // namespace zelkar::testing
