// Pictures at the edges of the input limits through the reading exports: an
// empty file, a cut-off file, and (with ZELKAR_LARGE_PICTURES set, since it
// takes a gigabyte) a picture of 32,767 x 4,096 pixels. Each scan ends with
// results or a clear error.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "linear_reading_support.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition::testing {
namespace {

std::string TempPath(const std::string& name) { return "/tmp/zelkar_" + std::to_string(getpid()) + "_" + name; }

void Chunk(std::ofstream& out, const char* type, const std::vector<uint8_t>& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    const uint8_t length[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.write(reinterpret_cast<const char*>(length), 4);
    out.write(type, 4);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    const uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out.write(reinterpret_cast<const char*>(c), 4);
}

// An 8-bit gray PNG, white with the module row drawn at px pixels a module
// in rows band..band + 99, written row by row.
void WriteLargePng(const std::string& path, int32_t width, int32_t height, const std::string& modules, int32_t px,
                   int32_t left, int32_t band) {
    std::ofstream out(path, std::ios::binary);
    out.write("\x89PNG\r\n\x1a\n", 8);
    std::vector<uint8_t> header = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                                   uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                                   8, 0, 0, 0, 0};
    Chunk(out, "IHDR", header);
    std::vector<uint8_t> white(static_cast<size_t>(width) + 1, 255), bars = white;
    white[0] = bars[0] = 0;  // filter type
    for (size_t m = 0; m < modules.size(); ++m)
        if (modules[m] == '1')
            for (int32_t k = 0; k < px; ++k) bars[static_cast<size_t>(1 + left + static_cast<int32_t>(m) * px + k)] = 0;
    z_stream z{};
    deflateInit(&z, 6);
    std::vector<uint8_t> compressed;
    std::vector<uint8_t> buffer(1 << 16);
    for (int32_t y = 0; y <= height; ++y) {
        std::vector<uint8_t>& row = y >= band && y < band + 100 ? bars : white;
        z.next_in = row.data();
        z.avail_in = y < height ? static_cast<uInt>(row.size()) : 0;
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, y < height ? Z_NO_FLUSH : Z_FINISH);
            compressed.insert(compressed.end(), buffer.data(), buffer.data() + (buffer.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    Chunk(out, "IDAT", compressed);
    Chunk(out, "IEND", {});
}

// The texts of a scan of every type, or the error text.
std::pair<std::vector<std::string>, std::string> Scan(const std::string& path) {
    char* error = nullptr;
    IntPtrArray infos = BarcodeScanner_ScanInfo(path.c_str(), &error);
    std::vector<std::string> texts;
    for (int i = 0; i < infos.count && !error; ++i) {
        char* text = BarcodeInfo_get_DataString(static_cast<ZelkarHandle>(infos.data[i]), &error);
        texts.push_back(text ? text : "");
        Zelkar_FreeHGlobal(text);
    }
    std::string message = error ? error : "";
    Zelkar_FreeHGlobal(error);
    Zelkar_FreeAllAllocated();
    return {texts, message};
}

TEST(LinearPictureLimits, EmptyAndCutOffFiles) {
    const std::string empty = TempPath("empty.png");
    std::ofstream(empty).close();
    auto [none, message] = Scan(empty);
    EXPECT_TRUE(none.empty());
    EXPECT_NE(message.find("BarcodeScanner_ScanInfo"), std::string::npos) << message;
    std::remove(empty.c_str());

    // A PNG of an EAN-13 cut after every few hundred bytes: results or a clear error.
    const std::string whole = TempPath("whole.png"), cut = TempPath("cut.png");
    zelkar::testing::CommandOutput("zint -b 13 --quietzones -d 590123412345 -o '" + whole + "' 2>/dev/null");
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100u);
    for (size_t n : {size_t{8}, size_t{33}, bytes.size() / 2, bytes.size() - 12}) {
        std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(n));
        // Whatever part of the picture decodes gives the right text or none.
        for (const auto& t : Scan(cut).first) EXPECT_EQ(t, "590123412345") << n;
    }
    std::remove(whole.c_str());
    std::remove(cut.c_str());
}

TEST(LinearPictureLimits, LargestPicture) {
    if (!std::getenv("ZELKAR_LARGE_PICTURES"))
        GTEST_SKIP() << "set ZELKAR_LARGE_PICTURES to scan 32,767 x 4,096 pixels";
    const std::string path = TempPath("large.png");
    WriteLargePng(path, 32767, 4096, ZintModules(13, "590123412345"), 3, 16000, 2000);
    auto [texts, error] = Scan(path);
    EXPECT_EQ(error, "");
    EXPECT_EQ(texts, (std::vector<std::string>{"590123412345"}));
    // Past the limit of 2^27 pixels the picture does not decode: nothing is read.
    WriteLargePng(path, 32767, 4097, ZintModules(13, "590123412345"), 3, 16000, 2000);
    EXPECT_TRUE(Scan(path).first.empty());
    std::remove(path.c_str());
}

}  // namespace
}  // namespace zelkar::recognition::testing
