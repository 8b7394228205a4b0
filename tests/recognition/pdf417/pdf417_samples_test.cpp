// Real pictures: a few kept in tests/data/pdf417 read on every run; the
// sample folders, when present, counted through the C exports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "pdf417_exports_support.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kPdf417 = 0x400000000;
constexpr int64_t kMicroPdf417 = 0x1000000000;
const fs::path kSamples = "/work/shared/samples";

std::string ReadAll(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// The expected text in the library's presentation: the .txt as it is, or
// the bytes of the .bin as the characters U+0000-U+00FF.
std::string Expected(const fs::path& picture) {
    fs::path txt = picture, bin = picture;
    txt.replace_extension(".txt");
    bin.replace_extension(".bin");
    if (fs::exists(txt)) return ReadAll(txt);
    std::u16string text;
    for (unsigned char c : ReadAll(bin)) text.push_back(c);
    return Utf16ToUtf8(text);
}

std::vector<fs::path> Pictures(const fs::path& folder) {
    std::vector<fs::path> pictures;
    if (!fs::exists(folder)) return pictures;
    for (const auto& e : fs::directory_iterator(folder)) {
        const auto ext = e.path().extension();
        if (ext == ".png" || ext == ".jpg" || ext == ".gif" || ext == ".bmp") pictures.push_back(e.path());
    }
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

// The texts of one read type (a whole scan for MicroPDF417 alone when type is -1).
std::vector<testing::ScannedSymbol> Scan(const fs::path& picture, int32_t type) {
    if (type >= 0) return testing::ScanFile(picture.string(), type);
    auto scanner = ImageScanner::ForTypes(Utf8ToUtf16(picture.string()), static_cast<uint64_t>(kMicroPdf417));
    std::vector<testing::ScannedSymbol> out;
    if (!scanner->Session().MoveNext()) return out;
    for (const auto& info : scanner->GetResults()) out.push_back({Utf16ToUtf8(info->DataString), info->BarCodeReadType, {}});
    return out;
}

struct Count {
    int passed = 0, missed = 0, wrong = 0;
};

// Scans every picture; a pass is a result of the read type with the expected text.
Count CountFolder(const fs::path& folder, int32_t type, int64_t readType) {
    Count count;
    for (const auto& picture : Pictures(folder)) {
        const std::string expected = Expected(picture);
        bool found = false, wrong = false;
        for (const auto& s : Scan(picture, type)) {
            if (s.readType != readType) continue;
            (s.text == expected ? found : wrong) = true;
        }
        if (wrong) {
            ++count.wrong;
            std::cout << "  wrong text: " << picture.filename() << "\n";
        }
        if (found) {
            ++count.passed;
        } else {
            ++count.missed;
            std::cout << "  missed: " << picture.filename() << "\n";
        }
    }
    std::cout << folder.filename() << " type " << type << ": " << count.passed << " read, " << count.missed
              << " missed, " << count.wrong << " wrong\n";
    return count;
}

TEST(Pdf417Samples, PicturesKeptWithTheTests) {
    const fs::path data = fs::path(ZELKAR_TEST_SOURCE_DIR) / "data" / "pdf417";
    // Compact PDF417, mixed ECIs, a quarter turn, bytes.
    for (const char* name : {"10.png", "12-mixed-ecis.png", "03-rot90.png", "09.png"}) {
        const auto scanned = Scan(data / name, 25);
        ASSERT_EQ(scanned.size(), 1u) << name;
        EXPECT_EQ(scanned[0].text, Expected(data / name)) << name;
        EXPECT_EQ(scanned[0].readType, kPdf417);
    }
    // MicroPDF417 turned and slanted.
    for (const char* name : {"1x20-rot+35.png", "MPDF-0-q.png", "1x20-pitch+45.png"}) {
        const auto scanned = Scan(data / name, -1);
        ASSERT_EQ(scanned.size(), 1u) << name;
        EXPECT_EQ(scanned[0].text, Expected(data / name)) << name;
    }
}

// Linear symbols turned by a degree: an upright candidate over their bars
// reads no codeword at all, and all-zero codewords pass the correction.
TEST(Pdf417Samples, LinearPicturesGiveNoMicroPdf417) {
    const fs::path data = fs::path(ZELKAR_TEST_SOURCE_DIR) / "data" / "pdf417";
    for (const char* name : {"codabar-03-turned-1.png", "itf-2-turned-1.png"}) {
        EXPECT_TRUE(Scan(data / name, -1).empty()) << name;
        for (const auto& s : Scan(data / name, 0))
            EXPECT_NE(s.readType, kMicroPdf417) << name << " '" << s.text << "'";
    }
}

TEST(Pdf417Samples, SampleFolders) {
    if (!fs::exists(kSamples)) GTEST_SKIP() << "no sample folders";
    if (!std::getenv("ZELKAR_SAMPLE_COUNTS")) GTEST_SKIP() << "set ZELKAR_SAMPLE_COUNTS to count the samples";
    for (const int32_t type : {25, 0}) {
        const Count pdf = CountFolder(kSamples / "pdf417-1", type, kPdf417);
        EXPECT_EQ(pdf.passed, 17);
        EXPECT_EQ(pdf.wrong, 0);
    }
    for (const int32_t type : {-1, 0}) {
        const Count micro = CountFolder(kSamples / "micropdf417-1", type, kMicroPdf417);
        EXPECT_GE(micro.passed, 9);
        EXPECT_EQ(micro.wrong, 0);
    }
    // Nothing of these types in pictures without a symbol of them.
    int found = 0;
    for (const auto& picture : Pictures(kSamples / "falsepositives-1")) {
        for (const auto& s : Scan(picture, 0)) {
            std::cout << "  " << picture.filename() << ": type " << s.readType << " '" << s.text << "'\n";
            if (s.readType == kPdf417 || s.readType == kMicroPdf417) ++found;
        }
    }
    EXPECT_EQ(found, 0);
}

}  // namespace
}  // namespace zelkar::recognition
