// The sample folders through the C exports, when they are there and
// ZELKAR_SAMPLE_COUNTS is set: passes, misses and wrong texts per folder with
// the family's read type and with every type, and nothing on the
// false-positive pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interop/marshal.hpp"
#include "qr_test_support.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = "/work/shared/samples";

// The texts of Scan for one type; for 0 (every type, which Scan refuses)
// the texts of the ScanInfo records.
std::vector<std::string> Texts(const fs::path& picture, int32_t type) {
    if (type != 0) return qrtest::ScanTexts(picture, type);
    char* error = nullptr;
    const IntPtrArray infos = BarcodeScanner_ScanInfoFB(picture.c_str(), 0, &error);
    EXPECT_EQ(error, nullptr) << picture;
    std::vector<std::string> texts;
    for (int32_t i = 0; i < infos.count; ++i) {
        const ZelkarHandle h = interop::GetSlot(infos, i);
        const char* text = BarcodeInfo_get_DataString(h, &error);
        texts.emplace_back(text ? text : "");
        Zelkar_FreeHandle(h);
    }
    Zelkar_FreeAllAllocated();
    return texts;
}

std::vector<fs::path> Pictures(const std::string& folder) {
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::directory_iterator(kSamples / folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".png" || ext == ".jpg") pictures.push_back(entry.path());
    }
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

// The expected texts are zxing-cpp's presentation: byte segments read as
// UTF-8. The library reads them so for QR Code; a Micro QR text keeps one
// character per byte, so the same content is those characters as bytes.
std::string Expected(fs::path picture) {
    std::ifstream in(picture.replace_extension(".txt"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A text whose characters are all below 256 as one byte each; else "".
std::string AsBytes(const std::string& utf8) {
    std::string bytes;
    for (char16_t c : Utf8ToUtf16(utf8)) {
        if (c > 255) return "";
        bytes.push_back(static_cast<char>(c));
    }
    return bytes;
}

int32_t CountPasses(const std::string& folder, int32_t type) {
    int32_t passes = 0, wrong = 0;
    const std::vector<fs::path> pictures = Pictures(folder);
    for (const fs::path& p : pictures) {
        const std::string expected = Expected(p);
        const std::vector<std::string> texts = Texts(p, type);
        const bool pass = std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
            return t == expected || AsBytes(t) == expected;
        });
        passes += pass;
        if (!pass) {
            wrong += !texts.empty();
            std::printf("  %s %s: %s\n", texts.empty() ? "miss" : "WRONG", p.filename().c_str(),
                        texts.empty() ? "" : texts[0].c_str());
        }
    }
    std::printf("%s, type %d: %d of %zu read, %d wrong\n", folder.c_str(), type, passes, pictures.size(), wrong);
    EXPECT_EQ(wrong, 0) << folder;
    return passes;
}

// The number of QR Code results of ScanInfo.
size_t QrRecords(const fs::path& picture, int32_t type) {
    char* error = nullptr;
    const IntPtrArray infos = BarcodeScanner_ScanInfoFB(picture.c_str(), type, &error);
    EXPECT_EQ(error, nullptr) << picture;
    size_t count = 0;
    for (int32_t i = 0; i < infos.count; ++i) {
        const ZelkarHandle h = interop::GetSlot(infos, i);
        count += BarcodeInfo_get_BarCodeReadType(h, &error) == (int64_t{1} << 32);
        Zelkar_FreeHandle(h);
    }
    Zelkar_FreeAllAllocated();
    return count;
}

bool Counting() { return fs::is_directory(kSamples) && std::getenv("ZELKAR_SAMPLE_COUNTS") != nullptr; }

TEST(QrSamples, Folders) {
    if (!Counting()) GTEST_SKIP() << "set ZELKAR_SAMPLE_COUNTS (and have the samples) to count the samples";
    for (int32_t type : {24, 0}) EXPECT_EQ(CountPasses("qrcode-1", type), 8) << type;
    EXPECT_EQ(CountPasses("microqrcode-1", 40), 16);
    // Micro QR lies outside the every-type mask: an every-type scan reads none.
    EXPECT_EQ(CountPasses("microqrcode-1", 0), 0);
    // Several symbols a picture: the QR Code symbols are found.
    const struct {
        const char* file;
        size_t symbols;
    } multi[] = {{"multi-qr.png", 4}, {"1.png", 1}, {"#360.png", 1}};
    for (const auto& m : multi)
        for (int32_t type : {24, 0}) {
            const size_t found = QrRecords(kSamples / "multi-1" / m.file, type);
            std::printf("multi-1/%s, type %d: %zu QR Code symbols\n", m.file, type, found);
            EXPECT_EQ(found, m.symbols) << m.file << " type " << type;
        }
}

TEST(QrSamples, NothingOnFalsePositives) {
    if (!Counting()) GTEST_SKIP() << "set ZELKAR_SAMPLE_COUNTS (and have the samples) to count the samples";
    for (const fs::path& p : Pictures("falsepositives-1"))
        for (int32_t type : {0, 24, 40}) EXPECT_TRUE(Texts(p, type).empty()) << p.filename() << " type " << type;
}

}  // namespace
}  // namespace zelkar::recognition
