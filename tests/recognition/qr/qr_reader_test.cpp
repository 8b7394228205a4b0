// The QR reader on drawn pictures: QR Code and Micro QR symbols of zint at
// several module sizes and turns, with their corners and angles; structured
// append; the reader's options; pictures without symbols or with many.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "qr_test_support.hpp"
#include "recognition/qr/qr_read_stage.hpp"
#include "recognition/qr/qr_reader.hpp"

namespace zelkar::recognition {
namespace {

// Draws QR Code and Micro QR symbols into grey pictures and checks what the reader returns for
// them. qrtest::ZintGrid yields a grid with one pixel a module, Draw scales and turns it into a
// picture and keeps the numbers it used, and ExpectGeometry works out from those numbers, through
// PictureOf, where the corners and the angle must lie. Other tests call SymbolAngle,
// RemoveOverlaps and ToResult directly on values made by hand. The flags after the picture in
// QrReader::Read ask in turn for QR Code, Micro QR, the inverted pass and re-decoding.
constexpr double kPi = 3.141592653589793;

// Keeps the drawing's numbers beside the picture, because the expected corners cannot be worked
// out without them. `module` is in pixels; `quiet` and `side` are in modules, and `side` leaves
// out the quiet zone.
struct Drawn {
    GrayImage picture;
    double module;
    int32_t quiet;
    int32_t side;
    double degrees;
};

// The picture point of symbol coordinates (u, v) in modules (DrawGrid's turn).
PointF PictureOf(const Drawn& d, double u, double v) {
    const double rad = d.degrees * kPi / 180.0, c = std::cos(rad), s = std::sin(rad);
    // `half` is half the unturned drawing with its quiet zone, so the turn is about the centre.
    // With side 21, quiet 4 and module 2, half is 29 and symbol point (0, 0) lies at -21; in a
    // picture 58 wide it lands on pixel 8, the end of the quiet zone.
    const double half = (d.side + 2.0 * d.quiet) * d.module / 2.0, mid = d.picture.Width / 2.0;
    const double x = (u + d.quiet) * d.module - half, y = (v + d.quiet) * d.module - half;
    // With y running down, a positive angle turns the symbol clockwise on screen. `mid` comes from
    // the width and serves for y too, so the picture is taken to be square.
    return {static_cast<float>(c * x - s * y + mid), static_cast<float>(s * x + c * y + mid)};
}

Drawn Draw(const GrayImage& grid, double module, double degrees, int32_t quiet = 4) {
    return {qrtest::DrawGrid(grid, module, quiet, degrees), module, quiet, grid.Width, degrees};
}

// Corners in the symbol's own orientation and the angle of its top edge.
void ExpectGeometry(const QrDecodedSymbol& s, const Drawn& d, const std::string& what) {
    // Three quarters of a module, but at least 2.5 pixels: module 2 would give only 1.5 and gets
    // 2.5, module 8 gets 6.
    const double tolerance = std::max(2.5, 0.75 * d.module);
    const struct {
        Point got;
        double u, v;
    } corners[] = {{s.TopLeft, 0, 0}, {s.TopRight, 1, 0}, {s.BottomRight, 1, 1}, {s.BottomLeft, 0, 1}};
    // The corners are matched by their place in the symbol, not on screen: for a symbol turned by
    // 180 degrees TopLeft must be found at the lower right.
    for (const auto& c : corners) {
        const PointF want = PictureOf(d, c.u * d.side, c.v * d.side);
        EXPECT_NEAR(c.got.X, want.X, tolerance) << what;
        EXPECT_NEAR(c.got.Y, want.Y, tolerance) << what;
    }
    // The drawing turns clockwise while the reported angle grows counter-clockwise, hence the
    // minus. The 4 pi keep the value positive for fmod: 90 degrees gives 3.5 pi and so 1.5 pi.
    const double want = std::fmod(4 * kPi - d.degrees * kPi / 180.0, 2 * kPi);
    double diff = std::fabs(s.Angle - want);
    // Takes the shorter way round the circle, so 6.27 against a wanted 0 differs by about 0.013
    // and not by 6.27.
    diff = std::min(diff, 2 * kPi - diff);
    EXPECT_LT(diff, 0.06) << what << " angle " << s.Angle;
    EXPECT_GE(s.Angle, 0);
    EXPECT_LT(s.Angle, 2 * kPi);
}

TEST(QrReader, QrCodeSymbolsAtSizesAndTurns) {
    const struct {
        std::string options, data;
        double module, degrees;
    } cases[] = {
        {"--vers=1 --secure=2 --mask=2", "01234567", 2, 0},
        {"--vers=2 --secure=1 --mask=0", "HELLO WORLD", 3, 90},
        {"--vers=5 --secure=3 --mask=4", "version five, level Q", 4, 180},
        {"--vers=7 --secure=4 --mask=7", "the first version with version blocks", 3, 270},
        {"--vers=10 --secure=2 --mask=3", "30 degrees: a turn that is not a quarter", 4, 30},
        {"--vers=4 --secure=1 --mask=5", "45 degrees", 5, 45},
        {"--vers=15 --secure=3 --mask=6", std::string(200, 'q'), 3, 0},
        {"--vers=3 --secure=4 --mask=1", "eight pixels a module", 8, 0},
        {"--vers=25 --secure=1 --mask=1", std::string(900, '9'), 2, 0},
        {"--vers=40 --secure=1 --mask=2", std::string(2000, '5'), 2, 0},
    };
    for (const auto& c : cases) {
        const GrayImage grid = qrtest::ZintGrid(58, c.options, c.data);
        ASSERT_GT(grid.Width, 0) << c.options;
        const Drawn d = Draw(grid, c.module, c.degrees);
        const auto symbols = QrReader::Read(d.picture, true, false, false, false, false);
        // Stops here on a wrong count, since the lines below index symbols[0].
        ASSERT_EQ(symbols.size(), 1u) << c.options << " at " << c.degrees;
        EXPECT_EQ(symbols[0].Symbology, QrDecodedSymbol::Kind::QrCode);
        // Widening char by char gives the right UTF-16 text only while the case data stays ASCII.
        EXPECT_EQ(symbols[0].Text, std::u16string(c.data.begin(), c.data.end())) << c.options;
        ExpectGeometry(symbols[0], d, c.options);
    }
}

TEST(QrReader, MicroQrEveryVersionLevelAndMask) {
    // zint numbers the levels L, M, Q as 1-3; M1 has error detection only.
    const struct {
        int32_t version, level, mask;
        std::string data;
        double degrees;
    } cases[] = {
        {1, 1, 0, "12345", 0},    {1, 1, 3, "987", 90},         {2, 1, 1, "ABC12", 0},
        {2, 2, 2, "1234567", 180}, {3, 1, 3, "MICRO QR M3", 0},  {3, 2, 0, "lower", 270},
        {4, 1, 2, "Micro QR M4 low", 30}, {4, 2, 1, "M4 level M", 0}, {4, 3, 3, "M4-Q", 45},
    };
    for (const auto& c : cases) {
        const std::string options = "--vers=" + std::to_string(c.version) + " --secure=" + std::to_string(c.level) +
                                    " --mask=" + std::to_string(c.mask);
        const GrayImage grid = qrtest::ZintGrid(97, options, c.data);
        // Sides of 11, 13, 15 and 17 modules for M1 to M4; this also shows that zint kept to the
        // version asked for.
        ASSERT_EQ(grid.Width, 9 + 2 * c.version) << options;
        const Drawn d = Draw(grid, 4, c.degrees, 3);
        const auto symbols = QrReader::Read(d.picture, false, true, false, false, false);
        ASSERT_EQ(symbols.size(), 1u) << options << " at " << c.degrees;
        EXPECT_EQ(symbols[0].Symbology, QrDecodedSymbol::Kind::MicroQr);
        EXPECT_EQ(symbols[0].Text, std::u16string(c.data.begin(), c.data.end())) << options;
        ExpectGeometry(symbols[0], d, options);
        // A scan for QR Code alone does not read it.
        EXPECT_TRUE(QrReader::Read(d.picture, true, false, false, false, false).empty()) << options;
    }
}

TEST(QrReader, StructuredAppendAndResultFields) {
    const GrayImage grid = qrtest::ZintGrid(58, "--vers=2 --structapp=3,5,17", "part three");
    const auto symbols = QrReader::Read(Draw(grid, 4, 0).picture, true, true, false, false, false);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].Text, u"part three");
    // The header given to zint counts from one, the reader from zero: symbol 3 of 5 has index 2.
    EXPECT_EQ(symbols[0].SequenceIndex, 2);
    EXPECT_EQ(symbols[0].SymbolCount, 5);
    const auto result = QrReadStage::ToResult(symbols[0]);
    EXPECT_EQ(result->ReadType, QrReadStage::kQrCode);
    // The result holds the symbol count first and the index second, the reverse of the order in
    // zint's option.
    EXPECT_EQ(result->StructuredAppend[0], 5);
    EXPECT_EQ(result->StructuredAppend[1], 2);
    ASSERT_EQ(result->Points().size(), 4u);
    EXPECT_EQ(result->Points()[0], symbols[0].TopLeft);
    EXPECT_EQ(result->Points()[2], symbols[0].BottomRight);
    // Without the header: 0, 0, 0; a Micro QR result keeps -1.
    QrDecodedSymbol plain;
    EXPECT_EQ(QrReadStage::ToResult(plain)->StructuredAppend[0], 0);
    QrDecodedSymbol micro;
    micro.Symbology = QrDecodedSymbol::Kind::MicroQr;
    const auto microResult = QrReadStage::ToResult(micro);
    EXPECT_EQ(microResult->ReadType, QrReadStage::kMicroQr);
    EXPECT_EQ(microResult->StructuredAppend[0], -1);
}

TEST(QrReader, SymbolAngleRunsCounterClockwiseOnScreen) {
    EXPECT_NEAR(QrReader::SymbolAngle(0, 0, 100, 0), 0, 1e-9);
    // Picture y grows downwards, so an end point at y = -100 lies above the start and gives a
    // quarter turn counter-clockwise.
    EXPECT_NEAR(QrReader::SymbolAngle(0, 0, 0, -100), kPi / 2, 1e-6);   // top edge pointing up
    EXPECT_NEAR(QrReader::SymbolAngle(0, 0, 0, 100), 3 * kPi / 2, 1e-6);  // turned clockwise
    EXPECT_NEAR(QrReader::SymbolAngle(0, 0, -100, 0), kPi, 1e-6);
    // Three degrees below the horizontal keeps its small angle.
    EXPECT_NEAR(QrReader::SymbolAngle(0, 0, 100, 100 * std::tan(3 * kPi / 180)), 3 * kPi / 180, 1e-4);
    // Six degrees below the horizontal is reported as 354 degrees, while three degrees above in
    // this test stay 3; the limit between the two lies somewhere from three to six.
    EXPECT_NEAR(QrReader::SymbolAngle(0, 0, 100, 100 * std::tan(6 * kPi / 180)), 2 * kPi - 6 * kPi / 180, 1e-4);
}

TEST(QrReader, OverlapsOfUncorrectedSymbols) {
    auto symbol = [](int32_t x, bool uncorrected) {
        QrDecodedSymbol s;
        s.TopLeft = {x, 0};
        s.TopRight = {x + 10, 0};
        s.BottomRight = {x + 10, 10};
        s.BottomLeft = {x, 10};
        s.Uncorrected = uncorrected;
        return s;
    };
    // Boxes are 11 pixels wide: a box at 11 only touches one at 0.
    EXPECT_EQ(QrReader::RemoveOverlaps({symbol(0, false), symbol(11, true)}).size(), 2u);
    // Corner pixels belong to the box, so 0 to 10 and 10 to 20 share column 10 and the uncorrected
    // symbol has to go. In the next line both symbols are corrected, and both stay although they
    // overlap.
    EXPECT_EQ(QrReader::RemoveOverlaps({symbol(0, false), symbol(10, true)}).size(), 1u);
    EXPECT_EQ(QrReader::RemoveOverlaps({symbol(0, false), symbol(5, false)}).size(), 2u);
}

TEST(QrReader, InvertedPassOnlyOnRequest) {
    GrayImage picture = Draw(qrtest::ZintGrid(58, "--vers=2", "light on dark"), 4, 0).picture;
    // Swaps light and dark, so the same symbol must vanish for the plain read and come back with
    // the inverted pass.
    picture = QrReader::InvertedImage(picture);
    EXPECT_TRUE(QrReader::Read(picture, true, false, false, false, false).empty());
    const auto symbols = QrReader::Read(picture, true, false, true, false, false);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(symbols[0].Text, u"light on dark");
}

// UTF-8 bytes read as UTF-8 in every pass; the re-decoding option also takes
// a UTF-16 byte-order mark.
TEST(QrReader, RedecodingOnRequest) {
    const GrayImage utf8 = Draw(qrtest::ZintGrid(58, "--binary --vers=2", "caf\xC3\xA9"), 4, 0).picture;
    const auto plain = QrReader::Read(utf8, true, false, false, false, false);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].Text, u"caf\u00E9");
    EXPECT_EQ(plain[0].Bytes, (std::vector<uint8_t>{'c', 'a', 'f', 0xC3, 0xA9}));
    // The literal is in two pieces because a hex escape takes in all hex digits after it, and A
    // and B are such digits.
    const GrayImage utf16 = Draw(qrtest::ZintGrid(58, "--binary --vers=2", "\xFF\xFE" "AB"), 4, 0).picture;
    const auto bytes = QrReader::Read(utf16, true, false, false, false, false);
    ASSERT_EQ(bytes.size(), 1u);
    // FF is not valid in UTF-8, so without the option each byte becomes the character of the same
    // number.
    EXPECT_EQ(bytes[0].Text, u"\u00FF\u00FE" u"AB");
    const auto redecoded = QrReader::Read(utf16, true, false, false, true, false);
    ASSERT_EQ(redecoded.size(), 1u);
    // FF FE marks little-endian UTF-16, so the bytes 41 42 form the one character U+4241. The mark
    // is dropped from the text but stays in Bytes.
    EXPECT_EQ(redecoded[0].Text, u"\u4241");
    EXPECT_EQ(redecoded[0].Bytes, (std::vector<uint8_t>{0xFF, 0xFE, 'A', 'B'}));
}

// A result holds the decoder's text and, as raw data, the bytes as read.
TEST(QrReader, ResultFields) {
    for (const auto kind : {QrDecodedSymbol::Kind::QrCode, QrDecodedSymbol::Kind::MicroQr}) {
        QrDecodedSymbol symbol;
        symbol.Symbology = kind;
        symbol.Text = u"\u6F22";
        symbol.Bytes = {0x8A, 0xBF};
        const auto result = QrReadStage::ToResult(symbol);
        EXPECT_EQ(result->GetText(), u"\u6F22");
        // The bytes are widened without sign, 0x8A to 138, and are not derived again from the
        // text.
        EXPECT_EQ(result->RawData, (std::vector<int32_t>{0x8A, 0xBF}));
        EXPECT_EQ(result->Quality, 100);
    }
}

TEST(QrReader, PicturesWithoutSymbolsOrWithMany) {
    std::mt19937 random(7);
    GrayImage noise(240, 180, 0);
    // The generator's fixed seed makes the same noise on each run.
    for (uint8_t& v : noise.Pixels) v = static_cast<uint8_t>(random());
    EXPECT_TRUE(QrReader::Read(noise, true, true, true, true, true).empty());
    EXPECT_TRUE(QrReader::Read(GrayImage(64, 48, 200), true, true, false, false, false).empty());
    EXPECT_TRUE(QrReader::Read(GrayImage(0, 0, 0), true, true, false, false, false).empty());
    EXPECT_TRUE(QrReader::Read(GrayImage(1, 1, 0), true, true, false, false, false).empty());
    // 70 symbols: more than 200 finder candidates. QR Code yields what it can
    // (here nothing), and nothing fails.
    const GrayImage one = qrtest::DrawGrid(qrtest::ZintGrid(58, "--vers=1", "70"), 2, 4);
    GrayImage page(one.Width * 10, one.Height * 7, 235);
    // Copy t goes to column t % 10 and row t / 10: copy 23 stands in column 3 of row 2.
    for (int32_t t = 0; t < 70; ++t)
        for (int32_t y = 0; y < one.Height; ++y)
            for (int32_t x = 0; x < one.Width; ++x)
                page.Pixels[static_cast<size_t>((t % 10) * one.Width + x + ((t / 10) * one.Height + y) * page.Width)] =
                    one.Pixels[static_cast<size_t>(x + y * one.Width)];
    // An empty result passes; what is checked is that no symbol comes back with a wrong text.
    for (const QrDecodedSymbol& s : QrReader::Read(page, true, true, false, false, false)) EXPECT_EQ(s.Text, u"70");
}

}  // namespace
}  // namespace zelkar::recognition
