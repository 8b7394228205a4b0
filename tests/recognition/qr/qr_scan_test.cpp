// QR Code and Micro QR through the C exports: PNGs of zint and of the
// library's own encoder, upright and turned, with every kind of data; texts
// of Scan and ScanInfo, read types and corner orders; a few photos.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "interop/marshal.hpp"
#include "qr_test_support.hpp"
#include "support/command_output.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kQrType = 24, kMicroQrType = 40;
constexpr int64_t kQrFlag = int64_t{1} << 32, kMicroQrFlag = int64_t{1} << 53;

class QrScan : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("zelkar_qr_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    // A zint picture: scale 1 is 2 pixels a module; a turn that is not a
    // quarter is made by ImageMagick.
    static std::string Zint(const std::string& name, int type, const std::string& options, const std::string& data,
                            int degrees = 0) {
        const std::string path = (dir_ / (name + ".png")).string();
        const std::string quarter = degrees % 90 == 0 && degrees != 0 ? " --rotate=" + std::to_string(degrees) : "";
        testing::CommandOutput("zint -b " + std::to_string(type) + " --quietzones " + options + quarter + " -o '" + path +
                               "' -d '" + data + "' 2>/dev/null");
        if (degrees % 90 != 0)
            testing::CommandOutput("convert '" + path + "' -background white -rotate " + std::to_string(degrees) + " '" +
                                   path + "'");
        return path;
    }

    // A picture of the library's own QR encoder.
    static std::string Own(const std::string& name, const std::u16string& data, int32_t level, float rotate = 0) {
        auto settings = std::make_shared<generation::BarcodeSettings>();
        settings->Type = kQrType;
        settings->SetData(data);
        settings->QRCodeECL = level;
        settings->X = 1.0f;
        settings->Rotate = rotate;
        const std::vector<uint8_t> png = generation::BarCodeGenerator(settings).GenerateImageBytes();
        const std::string path = (dir_ / (name + ".png")).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return path;
    }

    static inline fs::path dir_;
};

struct Record {
    std::string text;
    int64_t type = 0;
    std::vector<Point> corners;
};

std::vector<std::string> ScanTexts(const std::string& path, int32_t type) {
    std::string error;
    std::vector<std::string> texts = qrtest::ScanTexts(path, type, &error);
    EXPECT_EQ(error, "");
    return texts;
}

std::vector<Record> ScanRecords(const std::string& path, int32_t type) {
    char* error = nullptr;
    const IntPtrArray infos = BarcodeScanner_ScanInfoFB(path.c_str(), type, &error);
    EXPECT_EQ(error, nullptr) << (error ? error : "");
    std::vector<Record> out;
    for (int32_t i = 0; i < infos.count; ++i) {
        const ZelkarHandle h = interop::GetSlot(infos, i);
        Record r;
        char* text = BarcodeInfo_get_DataString(h, &error);
        r.text = text ? text : "";
        r.type = BarcodeInfo_get_BarCodeReadType(h, &error);
        const IntPtrArray vertexes = BarcodeInfo_get_Vertexes(h, &error);
        for (int32_t k = 0; k < vertexes.count; ++k) r.corners.push_back(interop::PtrToValue<Point>(interop::GetSlot(vertexes, k)));
        out.push_back(std::move(r));
        Zelkar_FreeHandle(h);
    }
    Zelkar_FreeAllAllocated();
    return out;
}

// Top-left, top-right, bottom-right, bottom-left of an unmirrored symbol:
// from the top edge to the left edge turns clockwise on the screen.
void ExpectCornerOrder(const Record& r, const std::string& what) {
    ASSERT_EQ(r.corners.size(), 4u) << what;
    const Point tl = r.corners[0], tr = r.corners[1], br = r.corners[2], bl = r.corners[3];
    const int64_t cross = int64_t{tr.X - tl.X} * (bl.Y - tl.Y) - int64_t{tr.Y - tl.Y} * (bl.X - tl.X);
    EXPECT_GT(cross, 0) << what;
    // The fourth corner closes the quadrilateral: opposite to the first.
    EXPECT_NEAR(br.X + tl.X, tr.X + bl.X, 0.2 * std::abs(tr.X - tl.X) + 0.2 * std::abs(bl.X - tl.X) + 4) << what;
    EXPECT_NEAR(br.Y + tl.Y, tr.Y + bl.Y, 0.2 * std::abs(tr.Y - tl.Y) + 0.2 * std::abs(bl.Y - tl.Y) + 4) << what;
}

void ExpectRead(const std::string& path, int32_t type, int64_t flag, const std::string& text, const std::string& what) {
    const std::vector<std::string> texts = ScanTexts(path, type);
    ASSERT_EQ(texts.size(), 1u) << what;
    EXPECT_EQ(texts[0], text) << what;
    const std::vector<Record> records = ScanRecords(path, type);
    ASSERT_EQ(records.size(), 1u) << what;
    EXPECT_EQ(records[0].text, text) << what;
    EXPECT_EQ(records[0].type, flag) << what;
    ExpectCornerOrder(records[0], what);
}

TEST_F(QrScan, ZintSymbols) {
    const struct {
        const char* name;
        std::string options, data;
        int degrees;
    } cases[] = {
        {"numeric", "--vers=1 --scale=1", "0123456789", 0},
        {"alphanumeric", "--vers=3 --secure=3 --scale=2", "HELLO WORLD 2025", 90},
        {"byte", "--vers=6 --secure=4 --scale=1.5", "The quick brown fox.", 180},
        {"kanji", "--vers=8 --scale=2", "\xE6\xBC\xA2\xE5\xAD\x97\xE3\x81\xA8\xE6\x96\x87\xE5\xAD\x97", 270},
        {"eci26", "--eci=26 --vers=5 --scale=2", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE6\xBC\xA2", 30},
        {"long", "--vers=12 --secure=2 --scale=1.5", std::string(150, 'x') + "|end", 45},
        {"large", "--vers=22 --secure=1 --scale=1", std::string(600, '7'), 0},
        {"structured", "--structapp=1,2 --vers=2 --scale=2", "first of two", 0},
    };
    for (const auto& c : cases) {
        const std::string path = Zint(c.name, 58, c.options, c.data, c.degrees);
        ExpectRead(path, kQrType, kQrFlag, c.data, c.name);
    }
}

TEST_F(QrScan, ZintMicroQrOnlyWithItsType) {
    const struct {
        const char* name;
        std::string options, data;
        int degrees;
    } cases[] = {
        {"m1", "--vers=1 --scale=2", "2718", 0},
        {"m2", "--vers=2 --secure=2 --scale=2", "AB-1", 90},
        {"m3", "--vers=3 --scale=2", "\xE8\xAA\xA0", 0},  // Kanji
        {"m4", "--vers=4 --secure=3 --scale=2.5", "Micro QR", 180},
    };
    for (const auto& c : cases) {
        const std::string path = Zint(c.name, 97, c.options, c.data, c.degrees);
        ExpectRead(path, kMicroQrType, kMicroQrFlag, c.data, c.name);
        // Every type but Micro QR: nothing.
        EXPECT_TRUE(ScanTexts(path, kQrType).empty()) << c.name;
        EXPECT_TRUE(ScanRecords(path, 0).empty()) << c.name;
    }
}

// The library's encoder writes characters above 255 as UTF-8 bytes without an
// ECI; both text calls give the characters back.
TEST_F(QrScan, OwnEncoder) {
    const struct {
        const char* name;
        std::u16string data;
        std::string text;
        int32_t level;
        float rotate;
    } cases[] = {
        {"own-ascii", u"Hello 123", "Hello 123", 1, 0},
        {"own-cyrillic", u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440",
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, \xD0\xBC\xD0\xB8\xD1\x80", 2, 0},
        {"own-kanji", u"\u6F22\u5B57", "\xE6\xBC\xA2\xE5\xAD\x97", 3, 90},
        {"own-numeric", u"31415926535897932384626", "31415926535897932384626", 0, 270},
    };
    for (const auto& c : cases) ExpectRead(Own(c.name, c.data, c.level, c.rotate), kQrType, kQrFlag, c.text, c.name);
}

// Symbols with texts of one or two characters, several in a picture: every
// one passed its error correction, none is swept as a doubtful short text.
TEST_F(QrScan, ShortTextsOfSeveralSymbols) {
    const std::string a = Zint("short-a", 58, "--vers=1 --scale=2", "A1");
    const std::string b = Zint("short-b", 58, "--vers=1 --scale=2", "7");
    const std::string c = Zint("short-c", 58, "--vers=1 --scale=2", "\xC3\xA9");  // one UTF-8 character
    const std::string both = (dir_ / "short-all.png").string();
    testing::CommandOutput("convert '" + a + "' '" + b + "' '" + c + "' +append '" + both + "'");
    std::vector<std::string> texts = ScanTexts(both, kQrType);
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"7", "A1", "\xC3\xA9"}));
    EXPECT_EQ(ScanRecords(both, kQrType).size(), 3u);
}

TEST_F(QrScan, Photos) {
    const std::string data = std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/qr/";
    const struct {
        const char* file;
        int32_t type;
        std::string text;
    } photos[] = {
        {"qr-tilted-view.png", kQrType, "Sean Owen\r\nsrowen@google.com\r\n917-364-2918\r\nhttp://awesome-thoughts.com"},
        {"qr-blurred.png", kQrType, "MEBKM:URL:http\\://en.wikipedia.org/wiki/Main_Page;;"},
        {"mqr-tilted.png", kMicroQrType, "ezik"},
        {"mqr-no-quiet-zone.png", kMicroQrType, "12345"},
        {"mqr-large-blurred.png", kMicroQrType, "SN888623311"},
        {"mqr-small-blurred.jpg", kMicroQrType, "Micro QR Code"},  // 2.7-pixel modules of a small JPEG
    };
    for (const auto& p : photos) {
        const std::vector<std::string> texts = ScanTexts(data + p.file, p.type);
        ASSERT_EQ(texts.size(), 1u) << p.file;
        EXPECT_EQ(texts[0], p.text) << p.file;
    }
}

// A mirrored Micro QR symbol is not read: its format bits match only in
// reverse, and its data, sampled the wrong way round, would pass the
// correction as other digits ("632" for 11301644 before).
TEST_F(QrScan, MirroredMicroQrGivesNothing) {
    const std::string data = std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/qr/";
    EXPECT_TRUE(ScanTexts(data + "mqr-mirrored-blurred.png", kMicroQrType).empty());
    for (const char* flip : {"-flop", "-flip", "-transpose"}) {
        const std::string path = Zint(std::string("mirrored") + flip, 97, "--scale=2", "11301644");
        EXPECT_EQ(ScanTexts(path, kMicroQrType), (std::vector<std::string>{"11301644"}));
        testing::CommandOutput("convert '" + path + "' " + flip + " '" + path + "'");
        EXPECT_TRUE(ScanTexts(path, kMicroQrType).empty()) << flip;
    }
}

}  // namespace
}  // namespace zelkar::recognition
