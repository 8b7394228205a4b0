// The sample folders through the C exports, when they are there: passes,
// misses and wrong texts per folder, and nothing on the false-positive
// pictures with any read type.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "qr_test_support.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = "/work/shared/samples";

std::vector<std::string> Texts(const fs::path& picture, int32_t type) { return qrtest::ScanTexts(picture, type); }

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

TEST(QrSamples, Folders) {
    if (!fs::is_directory(kSamples)) GTEST_SKIP() << "no samples folder";
    EXPECT_EQ(CountPasses("qrcode-1", 24), 8);
    EXPECT_GE(CountPasses("microqrcode-1", 40), 15);
    // Several symbols a picture: the QR Code symbols are found.
    const struct {
        const char* file;
        size_t symbols;
    } multi[] = {{"multi-qr.png", 4}, {"1.png", 1}, {"#360.png", 1}};
    for (const auto& m : multi) EXPECT_EQ(Texts(kSamples / "multi-1" / m.file, 24).size(), m.symbols) << m.file;
}

TEST(QrSamples, NothingOnFalsePositives) {
    if (!fs::is_directory(kSamples)) GTEST_SKIP() << "no samples folder";
    for (const fs::path& p : Pictures("falsepositives-1"))
        for (int32_t type : {0, 40}) EXPECT_TRUE(Texts(p, type).empty()) << p.filename() << " type " << type;
}

}  // namespace
}  // namespace zelkar::recognition
