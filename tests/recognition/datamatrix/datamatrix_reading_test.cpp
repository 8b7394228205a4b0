// Data Matrix reading end to end through the C exports: pictures drawn by
// zint, dmtxwrite and the library's own generator, turned and skewed, read
// to the texts of the oracles (zxing-cpp, dmtxread), with the corners of the
// symbol frame; and the read stage's results, GS1 formatting and FNC1.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "recognition/datamatrix/datamatrix_reader.hpp"
#include "recognition/datamatrix/datamatrix_encodation_decoder.hpp"
#include "recognition/datamatrix/datamatrix_scan_support.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"
#include "recognition/datamatrix/ecc000140_test_encoder.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

// Draws known texts as Data Matrix pictures, reads them back and compares text, read type, quality
// and corners with fixed expectations. In the table-driven test, Draw picks the writer and leaves
// a PNG at a temporary path; ScanInfo and both oracles then open that same file, so they all judge
// the same pixels. The GS1 and ECC 140 tests go below the C exports and call DataMatrixReader on a
// GrayImage, because they vary DataMatrixReadSettings or pass in the contour candidates
// themselves. The command-line writers, dmtxread and ImageMagick must be installed for the drawn
// pictures.
enum class Source { Zint, Dmtx, Ours };

// One row of the picture table. The options are in the syntax of the chosen source, and turn comes
// last with a default so that upright rows can leave it out. It is separate from zint's own
// --rotate, which the options may also carry.
struct Picture {
    Source source;
    std::string data;
    std::string options;  // zint or dmtxwrite options; for ours "rows cols module"
    int turn = 0;         // degrees clockwise, by ImageMagick
};

// The library's own generator through its C exports.
std::string OurPng(const std::string& name, const std::string& data, int rows, int columns, int module) {
    // One error slot goes through the whole chain of calls and is looked at once, after the
    // picture has been generated.
    char* error = nullptr;
    const ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&error);
    BarcodeSettings_set_Type(settings, ZELKAR_TYPE_DATA_MATRIX, &error);
    BarcodeSettings_set_Unit(settings, ZELKAR_UNIT_PIXEL, &error);
    BarcodeSettings_set_X(settings, static_cast<float>(module), &error);
    BarcodeSettings_set_ShowText(settings, 0, &error);
    BarcodeSettings_set_RowCount(settings, rows, &error);
    BarcodeSettings_set_ColumnCount(settings, columns, &error);
    BarcodeSettings_set_Data(settings, data.c_str(), &error);
    const ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &error);
    const IntPtrArray png = BarCodeGenerator_GenerateImageBytes(generator, &error);
    // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
    // returning std::string does not allow.
    EXPECT_EQ(error, nullptr) << (error ? error : "");
    const std::string path = testing::TempPath(name + ".png");
    // Here data[0] holds the address of the whole PNG and count is its length in bytes, unlike the
    // scan results, where count is a number of handles. The stream is a temporary, so the file is
    // flushed and closed at the end of this statement.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(static_cast<intptr_t>(png.data[0])), png.count);
    // Has to come after the write, which still reads from the buffer the export returned.
    Zelkar_FreeAllAllocated();
    return path;
}

// Makes the picture file with the chosen writer, turns it if asked, and returns its path; the
// caller removes the file. The zint and dmtxwrite texts are put between single quotes on a shell
// command line, so they must not contain a single quote themselves.
std::string Draw(const Picture& p, const std::string& name) {
    std::string path;
    if (p.source == Source::Zint) {
        path = testing::ZintPng(name, p.data, p.options);
    } else if (p.source == Source::Dmtx) {
        path = testing::TempPath(name + ".png");
        // printf '%s' passes the text without a trailing newline, which would otherwise be encoded
        // too, and keeps percent signs and backslashes literal.
        testing::CommandOutput("printf '%s' '" + p.data + "' | dmtxwrite " + p.options + " -o " + path);
    } else {
        int rows = 0, columns = 0, module = 0;
        // "12 26 4" asks for 12 rows, 26 columns and 4-pixel modules; "0 0 3" passes zero for both
        // sizes and sets only the module.
        std::sscanf(p.options.c_str(), "%d %d %d", &rows, &columns, &module);
        path = OurPng(name, p.data, rows, columns, module);
    }
    // Turns the file in place. Angles that are not multiples of 90 enlarge the picture and expose
    // its corners, which are filled with white to match the quiet zone. Negative values turn
    // counter-clockwise, as in the row with -15.
    if (p.turn != 0) {
        testing::CommandOutput("convert " + path + " -background white -rotate " + std::to_string(p.turn) + " " + path);
    }
    return path;
}

TEST(DataMatrixReading, PicturesOfThreeWritersReadAsTheOraclesRead) {
    const Picture pictures[] = {
        {Source::Zint, "AB12", "--vers=1 --scale=1"},
        {Source::Zint, "Hello, World!", "--vers=4 --scale=2 --rotate=90"},
        {Source::Zint, "abcdefghijklmnopqrstuvwxyz", "--vers=7 --scale=2 --rotate=180"},
        {Source::Zint, "0123456789012345678901234567890123456789", "--vers=8 --scale=1 --rotate=270"},
        {Source::Zint, "Data Matrix reader, two by two regions: 0123456789", "--vers=10 --scale=1"},
        {Source::Zint, std::string(150, 'Z') + "xyz", "--vers=15 --scale=1 --rotate=90"},
        {Source::Zint, std::string(600, '7'), "--vers=18 --scale=1"},
        {Source::Zint, std::string(1400, 'w'), "--vers=24 --scale=1"},
        {Source::Zint, "abc", "--vers=25 --scale=2"},
        {Source::Zint, "rectangle", "--vers=26 --scale=2 --rotate=90"},
        {Source::Zint, "twelve by 26", "--vers=27 --scale=2 --rotate=180"},
        {Source::Zint, "12 x 36 rectangle", "--vers=28 --scale=2 --rotate=270"},
        {Source::Zint, "sixteen by thirty-six", "--vers=29 --scale=1"},
        {Source::Zint, "sixteen by forty-eight modules", "--vers=30 --scale=3"},
        {Source::Zint, "[01]09501101530003[17]140704[10]AB-123", "--gs1 --vers=10 --scale=2"},
        {Source::Zint, "big modules", "--vers=4 --scale=5"},
        {Source::Dmtx, "ASCII encodation 2024", "-e a -d 3"},
        {Source::Dmtx, "C40 ENCODATION 0123", "-e c -d 4"},
        {Source::Dmtx, "text encodation", "-e t -d 5"},
        {Source::Dmtx, "X12*ANSI>DATA 0123", "-e x -d 6"},
        {Source::Dmtx, "EDIFACT DATA: 0123?", "-e e -d 2"},
        {Source::Dmtx, "Base 256 bytes", "-e 8 -d 4"},
        {Source::Dmtx, "rectangle C40", "-e c -s 16x36 -d 3"},
        {Source::Dmtx, "sixty-four", "-s 64x64 -d 2"},
        {Source::Ours, "Our own encoder", "0 0 3"},
        {Source::Ours, "0123456789", "12 26 4"},
        {Source::Ours, "Latin-1: \xC3\xA9t\xC3\xA9", "0 0 4"},
        {Source::Ours, "rect 8x32", "8 32 5"},
        {Source::Ours, "ninety-six by ninety-six", "96 96 2"},
        {Source::Zint, "Skewed five degrees", "--vers=6 --scale=3", 5},
        {Source::Zint, "Skewed ten degrees", "--vers=6 --scale=3", 10},
        {Source::Zint, "Skewed twenty", "--vers=5 --scale=4", 20},
        {Source::Dmtx, "Turned back 15", "-d 5", -15},
    };
    // Numbers the files pic0, pic1 and so on, so each row has its own picture.
    int index = 0;
    for (const Picture& p : pictures) {
        const std::string path = Draw(p, "pic" + std::to_string(index++));
        const auto symbols = testing::ScanInfo(path, ZELKAR_TYPE_DATA_MATRIX);
        // Fatal, because symbols[0] is used below; a picture that gives nothing therefore ends the
        // test before the later rows.
        ASSERT_FALSE(symbols.empty()) << p.data << " " << p.options << " turn " << p.turn;
        // The adjacent literals join into 01095011015300031714070410AB-123: the brackets of zint's
        // input only mark the application identifiers and are not part of the data.
        const std::string expected =
            p.options.find("--gs1") != std::string::npos ? "0109501101530003" "17140704" "10AB-123" : p.data;
        bool found = false;
        for (const auto& s : symbols) {
            EXPECT_EQ(s.ReadType, ZELKAR_READ_DATA_MATRIX);
            std::string text = testing::OraclePresentation(s.Text);
            // OraclePresentation has already dropped a leading FNC1 and turned the others into GS.
            // Removing GS as well makes the comparison independent of where separators were
            // written.
            if (p.options.find("--gs1") != std::string::npos) std::erase(text, '\x1D');
            // One matching symbol is enough for the text, but the read type and the four corners
            // are checked on each symbol found.
            found = found || text == expected;
            EXPECT_EQ(s.Corners.size(), 4u);
        }
        EXPECT_TRUE(found) << p.data << " " << p.options << " turn " << p.turn << ": " << symbols[0].Text;
        // The oracles that read the picture read the same: zxing-cpp shows GS1
        // separators as GS, dmtxread none and gives Latin-1 bytes; dmtxread
        // cannot read standard 144 x 144 symbols.
        int oracles = 0;
        const auto zx = testing::ZxingTexts(path);
        // An oracle that reads nothing is passed over rather than failed; one that does read must
        // agree.
        if (!zx.empty()) {
            ++oracles;
            std::string z = zx[0];
            if (p.options.find("--gs1") != std::string::npos) std::erase(z, '\x1D');
            EXPECT_EQ(z, expected) << p.options;
        }
        const std::string dmtx = testing::DmtxreadText(path);
        if (!dmtx.empty()) {
            ++oracles;
            // The expected text is UTF-8 and dmtxread gives single bytes, so C3 A9 has to become
            // E9 before comparing.
            EXPECT_EQ(dmtx, Utf16ToLatin1(Utf8ToUtf16(expected))) << p.options;
        }
        // At least one independent reader must have confirmed the picture, otherwise the expected
        // text would rest on this library alone.
        EXPECT_GT(oracles, 0) << p.options;
        std::remove(path.c_str());
    }
}

TEST(DataMatrixReading, CornersFollowTheSymbolFrame) {
    // 10 x 10 symbol of 4-pixel modules, one module of quiet zone: box 4 .. 43.
    for (const int turn : {0, 90, 180, 270}) {
        const std::string path = testing::ZintPng("corners", "AB12", "--vers=1 --scale=2 --rotate=" + std::to_string(turn));
        const auto symbols = testing::ScanInfo(path, ZELKAR_TYPE_DATA_MATRIX);
        ASSERT_FALSE(symbols.empty()) << turn;
        const auto& c = symbols[0].Corners;
        ASSERT_EQ(c.size(), 4u);
        // Top-right, top-left, bottom-right, bottom-left of the upright symbol:
        // corner 3 is where the solid sides meet, corner 0 where the clock tracks meet.
        const Point lt{4, 4}, rt{43, 4}, lb{4, 43}, rb{43, 43};
        // The order belongs to the symbol, not to the picture. At 90 degrees clockwise the upright
        // top-right corner lands at the bottom right, so the list starts with rb. The box follows
        // from the modules: 1 x 4 = 4 for the first dark pixel and 4 + 10 x 4 - 1 = 43 for the
        // last, and the match must be exact.
        const std::vector<Point> expected = turn == 0    ? std::vector<Point>{rt, lt, rb, lb}
                                            : turn == 90  ? std::vector<Point>{rb, rt, lb, lt}
                                            : turn == 180 ? std::vector<Point>{lb, rb, lt, rt}
                                                          : std::vector<Point>{lt, lb, rt, rb};
        EXPECT_EQ(c, expected) << turn;
        std::remove(path.c_str());
    }
}

// Runs one image through different settings. The bracketed GS1 form and type need both Gs1Stage
// and the mask 0xC0000000: the second row has only the mask and the fourth only the stage, and
// both keep the plain text with its leading FNC1. StripFnc1 drops that character without
// formatting anything.
TEST(DataMatrixReading, Gs1StageFormatsAndThePlainStageKeepsFnc1) {
    const GrayImage image = testing::LoadGray(testing::ZintPng("gs1", "[01]09501101530003[10]AB-123", "--gs1 --scale=2"));
    // Count-and-character constructor, giving a string of one FNC1; braces would be taken as a
    // list of two characters.
    const std::u16string fnc1(1, DataMatrixEncodationDecoder::kFnc1);
    struct Case {
        uint64_t mask;
        bool gs1Stage;
        bool strip;
        std::u16string text;
        uint64_t type;
    };
    const Case cases[] = {
        {0x40000000, false, false, fnc1 + u"0109501101530003" u"10AB-123", DataMatrixReader::kDataMatrix},
        {0xC0000000, false, false, fnc1 + u"0109501101530003" u"10AB-123", DataMatrixReader::kDataMatrix},
        {0xC0000000, true, false, u"(01)09501101530003(10)AB-123", DataMatrixReader::kGs1DataMatrix},
        {0x40000000, true, false, fnc1 + u"0109501101530003" u"10AB-123", DataMatrixReader::kDataMatrix},
        {0x40000000, false, true, u"0109501101530003" u"10AB-123", DataMatrixReader::kDataMatrix},
    };
    for (const Case& c : cases) {
        DataMatrixReadSettings settings;
        settings.ReadTypeMask = c.mask;
        settings.Gs1Stage = c.gs1Stage;
        settings.StripFnc1 = c.strip;
        // A fresh list for each case, so results[0] comes from these settings.
        ResultLog results;
        DataMatrixReader(settings).ReadAll(image, results);
        ASSERT_FALSE(results.empty());
        EXPECT_EQ(results[0]->GetText(), c.text);
        EXPECT_EQ(results[0]->ReadType, c.type);
        EXPECT_EQ(results[0]->Quality, 50);
    }
    // Results already in the list count: the contour pass still reports.
    ResultLog results;
    results.push_back(DecodedResult::FromText(u"earlier", 1));
    DataMatrixReadSettings settings;
    settings.ReadTypeMask = 0x40000000;
    DataMatrixReader(settings).ReadAll(image, results);
    // The seeded entry is one of the two, so at least one result must be new; more are allowed.
    EXPECT_GE(results.size(), 2u);
}

TEST(DataMatrixReading, Ecc000140SymbolsReadWithoutCorners) {
    const auto grid = testing::EncodeEcc000140(u"ECC 140", 5, 21, 3);
    // Fatal, because the grid is dereferenced next.
    ASSERT_TRUE(grid.has_value());
    const GrayImage image = testing::RenderGrid(*grid, 4, 3);
    DataMatrixReadSettings settings;
    settings.ReadTypeMask = 0x40000000;
    DataMatrixReader reader(settings);
    const DataMatrixRegionFinder finder(image);
    // Tells a symbol that was not located from one that was located but not decoded.
    ASSERT_FALSE(finder.Candidates().empty());
    ResultLog results;
    // The empty last argument means no sub-image mapping; the finder is built once and used again
    // for the mapped call below.
    reader.ReadContourCandidates(image, finder, results, {});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->GetText(), u"ECC 140");
    EXPECT_EQ(results[0]->ReadType, DataMatrixReader::kDataMatrix);
    EXPECT_TRUE(results[0]->Points().empty());
    EXPECT_EQ(results[0]->Angle, 0);
    // Through a sub-image mapping it cannot be reported.
    HomographyMatrix identity;
    ResultLog mapped;
    // Same image and candidates as the call that gave one result, so only the presence of a
    // mapping makes the difference. The symbol carries no corner points that could be mapped back.
    reader.ReadContourCandidates(image, finder, mapped, {&identity});
    EXPECT_TRUE(mapped.empty());
}

}  // namespace
}  // namespace zelkar::recognition

namespace zelkar::recognition {
namespace {

TEST(DataMatrixReading, SamplePhotos) {
    const std::string dir = std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/datamatrix/";
    // These texts are in the library's own presentation, with FNC1 as the UTF-8 bytes of U+E0F1.
    // The literals are split after \xB1 because a hex escape takes in all hex digits that follow,
    // and the "01" behind it would become part of the escape.
    const std::pair<const char*, std::string> cases[] = {
        {"HelloWorld_Text_L_Kaywa_4_error_byte.png", "Hello World"},  // four damaged codewords
        {"mod-size-1.png", "c++"},                                     // one-pixel modules, 12 x 12 pixels
        {"abcd-36x12-mirrored.png", "abcdefghijklmnopq"},              // a mirror image
        {"eci.png", "\u00b6\u0416"},
        {"gs1-figure-4.15.1-2-32x32.png",
         "\xEE\x83\xB1" "01095040000591012112345678p901\xEE\x83\xB1" "101234567p\xEE\x83\xB1" "171411208200http://www.gs1.org/demo/"},
    };
    for (const auto& [file, text] : cases) {
        const auto symbols = testing::ScanInfo(dir + file, ZELKAR_TYPE_DATA_MATRIX);
        ASSERT_FALSE(symbols.empty()) << file;
        // Stricter than for the drawn pictures: each symbol reported must have the expected text,
        // so an extra wrong read fails as well.
        for (const auto& s : symbols) EXPECT_EQ(s.Text, text) << file;
    }
    // ECIs 900 and 810900 (general purpose, user defined) have no character
    // set: the symbol gives no text rather than a guess.
    EXPECT_TRUE(testing::ScanInfo(dir + "eci-mixed.png", ZELKAR_TYPE_DATA_MATRIX).empty());
}

}  // namespace
}  // namespace zelkar::recognition
