// Aztec reading through the C exports: zint's PNG files, our own encoder's
// pictures, the sample photos kept in the repository, and the sample
// folders when they are present (counts and misses printed).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/command_output.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kAztec = 39;  // BarCodeType
// The value is bit 33, beyond a 32-bit integer, so read types are carried as int64_t from Scan
// through to the comparisons here.
constexpr int64_t kAztecFlag = 0x200000000;

struct Reading {
    std::string text;
    int64_t readType = 0;
    std::vector<Point> corners;
};

// Takes ownership of a text block handed out by the exports: the bytes are copied up to the first
// NUL and the block is released, so the pointer must not be used afterwards. A null block reads as
// empty text.
std::string Take(char* block) {
    std::string s = block != nullptr ? block : "";
    Zelkar_FreeHGlobal(block);
    return s;
}

// Slot i of the record (the slots are not 8-byte aligned).
int64_t Slot(const IntPtrArray& a, int32_t i) {
    int64_t v;
    // The slots start right after the 4-byte count, so slot 0 is at byte 4 and slot 1 at byte 12.
    // Copying the bytes avoids a misaligned 64-bit load through a cast pointer.
    std::memcpy(&v, reinterpret_cast<const char*>(&a) + 4 + 8 * i, sizeof v);
    return v;
}

// Unpacks a record in either of its two forms. It releases the outside block of a long record, so
// it may be called once per record; the handles themselves stay open and belong to the caller.
std::vector<int64_t> Handles(const IntPtrArray& a) {
    std::vector<int64_t> h;
    // Up to ten handles lie in the slots themselves. With eleven or more, slot 0 holds the address
    // of a block of count handles instead.
    if (a.count <= 10) {
        for (int32_t i = 0; i < a.count; ++i) h.push_back(Slot(a, i));
    } else {
        const auto* block = reinterpret_cast<const int64_t*>(static_cast<intptr_t>(Slot(a, 0)));
        // The handles are copied out before the block goes back, since the returned vector
        // outlives it.
        h.assign(block, block + a.count);
        Zelkar_FreeHGlobal(reinterpret_cast<void*>(static_cast<intptr_t>(Slot(a, 0))));
    }
    return h;
}

// Every record of a scan of the file with one BarCodeType (0: all).
std::vector<Reading> Scan(const std::string& path, int32_t type) {
    char* error = nullptr;
    const IntPtrArray infos = BarcodeScanner_ScanInfoFB(path.c_str(), type, &error);
    // The message is streamed when the check fails, and then Take both prints and releases it; on
    // success there is nothing to release.
    EXPECT_EQ(error, nullptr) << Take(error);
    std::vector<Reading> readings;
    for (const int64_t record : Handles(infos)) {
        Reading r;
        r.text = Take(BarcodeInfo_get_DataString(record, &error));
        r.readType = BarcodeInfo_get_BarCodeReadType(record, &error);
        // The corners arrive as a second record of handles, in the same two forms as the scan
        // result. Each point handle is freed once its coordinates are read, and the record handle
        // after its last getter.
        for (const int64_t point : Handles(BarcodeInfo_get_Vertexes(record, &error))) {
            r.corners.push_back({Point_get_X(point, &error), Point_get_Y(point, &error)});
            Zelkar_FreeHandle(point);
        }
        Zelkar_FreeHandle(record);
        readings.push_back(std::move(r));
    }
    return readings;
}

// Both the text and the read type must match. In a scan for all types, another kind of symbol
// carrying the same text therefore does not count as an Aztec reading.
bool Has(const std::vector<Reading>& readings, const std::string& text) {
    for (const Reading& r : readings)
        if (r.text == text && r.readType == kAztecFlag) return true;
    return false;
}

class TempFolder {
public:
    // The process id keeps test programs running side by side apart. Within one process the name
    // is the same each time, so two of these objects must not be alive together: the first one
    // destroyed would delete the other's files.
    TempFolder() : path_(fs::temp_directory_path() / ("zelkar_aztec_" + std::to_string(getpid()))) {
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

TEST(AztecScanExports, ZintPictures) {
    TempFolder folder;
    struct Case {
        std::string data, options, turn;
    };
    // An empty turn leaves the picture as zint drew it; otherwise it is the angle in degrees
    // handed to convert.
    const Case cases[] = {
        {"Compact from zint", "--vers=2 --scale=1", ""},
        {"Full range from zint 0123456789", "--vers=12 --scale=1.5", "90"},
        {"Quiet zone", "--vers=4 --scale=3 --quietzones", "180"},
        {"Turned thirty degrees", "--vers=7 --scale=2", "30"},
        {"Largest", "--vers=36 --scale=1", "270"},
    };
    int32_t k = 0;
    for (const Case& c : cases) {
        const std::string path = folder.File("zint" + std::to_string(k++) + ".png");
        // The data is put between single quotes as it stands, so a case must not contain an
        // apostrophe.
        testing::CommandOutput("zint -b 92 " + c.options + " -o " + path + " -d '" + c.data + "' >/dev/null 2>&1");
        // The turn overwrites the same file. The white border is added first and keeps the symbol
        // off the edge, and the corners opened by a 30 degree turn are filled with white too.
        if (!c.turn.empty())
            testing::CommandOutput("convert " + path + " -bordercolor white -border 8 -background white -rotate " + c.turn +
                                   " " + path + " 2>/dev/null");
        // The tools' own messages are discarded, so a zint that did not run shows up here as a
        // missing file.
        ASSERT_TRUE(fs::exists(path)) << c.data;
        const auto readings = Scan(path, kAztec);
        // This stops the test when nothing was read, which makes the access to readings[0] below
        // valid.
        ASSERT_TRUE(Has(readings, c.data)) << c.data << " " << c.options;
        EXPECT_EQ(readings.size(), 1u) << c.data;  // one symbol, one result
        EXPECT_EQ(readings[0].corners.size(), 4u) << c.data;
        EXPECT_TRUE(Has(Scan(path, 0), c.data)) << c.data << " (all types)";
    }
}

TEST(AztecScanExports, OwnEncoderPictures) {
    TempFolder folder;
    const std::pair<float, float> cases[] = {{2, 0}, {3, 90}, {4, 30}};  // module pixels, rotation
    int32_t k = 0;
    for (const auto& [x, rotate] : cases) {
        char* error = nullptr;
        const ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&error);
        BarcodeSettings_set_Type(settings, kAztec, &error);
        // The last two characters are written as their UTF-8 bytes, two bytes each, and the same
        // bytes are expected back from the scan.
        BarcodeSettings_set_Data(settings, "Our own Aztec \xC3\xA9\xC3\xA0", &error);
        BarcodeSettings_set_Unit(settings, 0, &error);
        BarcodeSettings_set_X(settings, x, &error);
        BarcodeSettings_set_Rotate(settings, rotate, &error);
        const ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &error);
        const IntPtrArray png = BarCodeGenerator_GenerateImageBytes(generator, &error);
        ASSERT_EQ(error, nullptr) << Take(error);
        // For a picture, count is the length in bytes and slot 0 the address of the data. Handles
        // would misread this record, taking count as a number of 8-byte handles.
        auto* bytes = reinterpret_cast<const char*>(static_cast<intptr_t>(Slot(png, 0)));
        const std::string path = folder.File("own" + std::to_string(k++) + ".png");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Scan opens it.
        std::ofstream(path, std::ios::binary).write(bytes, png.count);
        Zelkar_FreeHGlobal(reinterpret_cast<void*>(static_cast<intptr_t>(Slot(png, 0))));
        Zelkar_FreeHandle(generator);
        Zelkar_FreeHandle(settings);
        EXPECT_TRUE(Has(Scan(path, kAztec), "Our own Aztec \xC3\xA9\xC3\xA0")) << "module " << x << " rotate " << rotate;
    }
}

// The expected text of a sample in the library's presentation: FNC1 is
// U+E0F1 (the samples show a leading FNC1 as nothing and the others as GS).
std::string Presented(const std::string& reading) {
    std::string out;
    const std::string fnc1 = "\xEE\x83\xB1";
    for (size_t i = 0; i < reading.size();) {
        // Near the end of the text fewer than three bytes are left; compare then works on the
        // shorter rest and reports a difference, so nothing is read past the end.
        if (reading.compare(i, fnc1.size(), fnc1) == 0) {
            // With FNC1 at both places, "<FNC1>01<FNC1>10" becomes "01", GS, "10": the one at
            // index 0 vanishes and the one at index 5 turns into GS.
            if (i != 0) out.push_back('\x1D');
            i += fnc1.size();
        } else {
            out.push_back(reading[i++]);
        }
    }
    return out;
}

// The expected text of a sample: NAME.txt (UTF-8), or NAME.bin taken as
// ISO-8859-1 and written as UTF-8; none without either. A text leaves the C
// exports NUL-terminated, so it is compared up to its first NUL.
std::optional<std::string> Expected(const fs::path& picture) {
    fs::path txt = picture, bin = picture;
    txt.replace_extension(".txt");
    bin.replace_extension(".bin");
    if (fs::exists(txt)) {
        std::ifstream in(txt, std::ios::binary);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        // Without a NUL, find gives npos and substr keeps the whole text.
        return text.substr(0, text.find('\0'));
    }
    // No value means there is nothing to compare with, which the callers tell apart from an
    // expected text that is empty.
    if (!fs::exists(bin)) return std::nullopt;
    std::ifstream in(bin, std::ios::binary);
    std::string utf8;
    for (char ch; in.get(ch) && ch != '\0';) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            utf8.push_back(ch);
        } else {
            // Bytes from 0x80 up need two UTF-8 bytes. For 0xE9 the top two bits give 0xC0 | 3 =
            // 0xC3 and the low six give 0x80 | 0x29 = 0xA9.
            utf8.push_back(static_cast<char>(0xC0 | (b >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return utf8;
}

TEST(AztecScanExports, SamplePhotosInTheRepository) {
    const fs::path data = fs::path(ZELKAR_TEST_SOURCE_DIR) / "data" / "aztec";
    int32_t pictures = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().extension() != ".png") continue;
        ++pictures;
        const auto expected = Expected(entry.path());
        ASSERT_TRUE(expected) << entry.path();
        bool found = false;
        // One matching reading is enough; further readings of the same photo are not held against
        // it.
        for (const Reading& r : Scan(entry.path().string(), kAztec)) found = found || Presented(r.text) == *expected;
        EXPECT_TRUE(found) << entry.path().filename();
    }
    // The exact number catches photos that were not copied along. A PNG added to the folder needs
    // a text beside it and a new number here.
    EXPECT_EQ(pictures, 5);
}

TEST(AztecScanExports, SampleFolders) {
    // Two minutes under the sanitizers: counted on request only.
    if (!std::getenv("ZELKAR_SAMPLE_COUNTS")) GTEST_SKIP() << "set ZELKAR_SAMPLE_COUNTS to count the samples";
    const fs::path root = "/work/shared/samples";
    if (!fs::is_directory(root / "aztec-1")) GTEST_SKIP() << "no sample folders";
    // Each picture is scanned for Aztec alone and then for all types, and both rounds must reach
    // the same minimum.
    for (const int32_t type : {kAztec, 0}) {
        int32_t passed = 0, total = 0, wrong = 0;
        std::string misses;
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(root / "aztec-1"))
            if (entry.path().extension() == ".png" || entry.path().extension() == ".jpg") files.push_back(entry.path());
        // Directory order is unspecified; sorting keeps the printed list of misses comparable
        // between runs.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const auto expected = Expected(file);
            // Pictures without an expected text are left out of the total as well.
            if (!expected) continue;
            ++total;
            bool found = false;
            for (const Reading& r : Scan(file.string(), type)) {
                if (r.readType != kAztecFlag) continue;
                if (Presented(r.text) == *expected) {
                    found = true;
                } else {
                    // A picture with one right and one wrong Aztec reading counts in both passed
                    // and wrong, so a hit does not hide a false text.
                    ++wrong;
                    ADD_FAILURE() << "wrong text in " << file.filename() << ": " << r.text;
                }
            }
            passed += found;
            if (!found) misses += " " + file.filename().string();
        }
        std::printf("aztec-1, type %d: %d of %d read; missed:%s\n", type, passed, total, misses.c_str());
        // The total is printed but not checked, so samples may be added freely while this lower
        // bound holds.
        EXPECT_GE(passed, 23);
        EXPECT_EQ(wrong, 0);
    }
    // No Aztec result in pictures without one.
    int32_t falsePositives = 0;
    // All files here are scanned whatever their extension, and readings of other types are
    // accepted.
    for (const auto& entry : fs::directory_iterator(root / "falsepositives-1"))
        for (const Reading& r : Scan(entry.path().string(), 0))
            if (r.readType == kAztecFlag) ++falsePositives, ADD_FAILURE() << entry.path().filename() << ": " << r.text;
    EXPECT_EQ(falsePositives, 0);
}

}  // namespace
}  // namespace zelkar::recognition
