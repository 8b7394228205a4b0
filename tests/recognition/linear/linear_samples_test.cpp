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
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "presentation.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = "/work/shared/samples";

struct Reading {
    int64_t type;
    std::string text, check;
};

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

// The library's readings in the samples' presentation (zxing-cpp's): check
// digits appended, UPC-A and UPC-E as GTIN-13, add-ons appended to the symbol
// they follow, GS1 data without brackets or FNC1 literals.
std::vector<std::string> Presented(const std::vector<Reading>& readings) {
    std::string addOn;
    for (const auto& r : readings)
        if (r.type == ZELKAR_READ_SUPPLEMENT) addOn = r.text;
    std::vector<std::string> out;
    for (const auto& r : readings) {
        std::string s;
        switch (r.type) {
            case ZELKAR_READ_SUPPLEMENT: continue;
            case ZELKAR_READ_EAN13: case ZELKAR_READ_EAN8: case ZELKAR_READ_ISBN: case ZELKAR_READ_ISMN:
                s = r.text + r.check;
                break;
            case ZELKAR_READ_UPCA: s = "0" + r.text + r.check; break;
            case ZELKAR_READ_UPCE: s = UpceGtin(r.text + r.check); break;
            default: {
                std::string t = r.text;
                if (t.rfind("[FNC1]", 0) == 0) t = t.substr(6);
                for (char c : t)
                    if (c != '(' && c != ')') s.push_back(c);
                // The FNC1 marker (U+E0F1 in UTF-8) between GS1 elements.
                for (size_t at; (at = s.find("\xEE\x83\xB1")) != std::string::npos;) s.erase(at, 3);
                out.push_back(s);
                continue;
            }
        }
        out.push_back(s);
        if (!addOn.empty()) out.push_back(s + addOn);
    }
    return out;
}

std::string Expected(const fs::path& picture) {
    std::ifstream in(fs::path(picture).replace_extension(".txt"));
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s;
    for (char c : ss.str())
        if (c != '\n' && c != '\r' && c != '\x1d') s.push_back(c);
    return s;
}

std::vector<fs::path> Pictures(const std::string& folder) {
    std::vector<fs::path> list;
    for (const auto& e : fs::directory_iterator(kSamples / folder)) {
        const auto ext = e.path().extension();
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif" || ext == ".bmp")
            list.push_back(e.path());
    }
    std::sort(list.begin(), list.end());
    return list;
}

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
            const std::string expected = Expected(picture);
            bool hit[2] = {false, false};
            for (int pass = 0; pass < 2; ++pass) {
                const auto readings = pass == 1     ? Scan(picture.string(), 0)
                                      : f.addOnMask ? ScanMask(picture.string(), static_cast<uint64_t>(f.addOnMask))
                                                    : Scan(picture.string(), f.type);
                const auto texts = Presented(readings);
                hit[pass] = std::find(texts.begin(), texts.end(), expected) != texts.end();
                // Every reading of the picture's own symbology must be right,
                // and with every type so must every EAN/UPC or Code 128 one.
                constexpr int64_t kChecked = ZELKAR_READ_EAN13 | ZELKAR_READ_EAN8 | ZELKAR_READ_UPCA |
                                             ZELKAR_READ_UPCE | ZELKAR_READ_ISBN | ZELKAR_READ_ISMN |
                                             ZELKAR_READ_CODE128;
                for (const auto& r : readings) {
                    if (r.type == ZELKAR_READ_SUPPLEMENT || (pass == 1 && (r.type & kChecked) == 0)) continue;
                    const auto one = Presented({r});
                    const bool right = std::find(one.begin(), one.end(), expected) != one.end() ||
                                       expected.rfind(one.empty() ? "-" : one[0], 0) == 0;
                    EXPECT_TRUE(right) << picture << ": wrong text " << (one.empty() ? r.text : one[0]);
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
                ADD_FAILURE() << picture << " scanned for " << type << ": " << r.text << " (type " << r.type << ")";
}

}  // namespace
}  // namespace zelkar::testing
