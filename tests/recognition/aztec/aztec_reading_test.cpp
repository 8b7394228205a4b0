// Reading Aztec symbols in pictures: zint's and our own encoder's symbols of
// 15 to 151 modules at 1 to 6 pixels a module, turned by quarter turns and
// by 30 degrees, several per picture, with the corners and the angle.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/encoder_factory.hpp"
#include "generation/core/generator_engine.hpp"
#include "recognition/aztec/aztec_test_support.hpp"
#include "recognition/core/quadrilateral_warp.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

using aztec_test::Paste;
using aztec_test::Render;
using aztec_test::Turn;
using aztec_test::ZintWindow;

ResultLog ReadAll(const GrayImage& g) {
    ResultLog results;
    AztecReader::Read(g, results);
    return results;
}

// The first result with the text, or null.
std::shared_ptr<DecodedResult> Find(const ResultLog& results, const std::u16string& text) {
    for (const auto& r : results)
        if (r->Text == text) return r;
    return nullptr;
}

// Where a point of the upright picture (pixel-centre coordinates) lands in
// Turn's output.
PointF Turned(PointF p, int32_t width, int32_t height, double degrees) {
    const double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    const int32_t side = static_cast<int32_t>(std::ceil(std::abs(width * c) + std::abs(height * s))) + 2;
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0, o = (side - 1) / 2.0;
    return {static_cast<float>(c * (p.X - cx) - s * (p.Y - cy) + o), static_cast<float>(s * (p.X - cx) + c * (p.Y - cy) + o)};
}

struct PictureCase {
    std::string data, options;
    double module;
    int32_t quiet;
    double turn;
};

void ExpectSymbol(const PictureCase& c, const ModuleWindow& w, const std::u16string& text) {
    const GrayImage upright = Render(w, c.module, c.quiet);
    const GrayImage picture = c.turn == 0 ? upright : Turn(upright, c.turn);
    const ResultLog results = ReadAll(picture);
    const auto found = Find(results, text);
    ASSERT_TRUE(found) << c.data << " " << c.options << " module " << c.module << " turn " << c.turn;
    EXPECT_EQ(found->ReadType, AztecReader::kReadType);
    // Angle in degrees, clockwise on screen.
    const double angle = std::fmod(c.turn + 360.0, 360.0);
    EXPECT_LE(std::abs(std::remainder(found->Angle - angle, 360.0)), 1.5) << c.data << " turn " << c.turn;
    // Corners top-left, top-right, bottom-right, bottom-left of the symbol in
    // the frame nearest the picture's axes.
    ASSERT_EQ(found->Points().size(), 4u);
    const double lo = c.quiet * c.module - 0.5, hi = (c.quiet + w.Width) * c.module - 0.5;
    const PointF corners[4] = {{float(lo), float(lo)}, {float(hi), float(lo)}, {float(hi), float(hi)}, {float(lo), float(hi)}};
    const double base = c.turn - 90.0 * std::round(c.turn / 90.0);  // the turn within +-45
    const int32_t quarter = static_cast<int32_t>(std::lround((c.turn - base) / 90.0)) & 3;
    for (int32_t k = 0; k < 4; ++k) {
        // Quarter turns move the picture's corners round; the corner shown
        // at position k came from position k - quarter.
        PointF expected = Turned(corners[(k - quarter + 4) % 4], upright.Width, upright.Height, c.turn);
        const Point got = found->Points()[static_cast<size_t>(k)];
        const double tolerance = std::max(2.5, c.module);
        EXPECT_TRUE(std::abs(got.X - expected.X) <= tolerance && std::abs(got.Y - expected.Y) <= tolerance)
            << c.data << " turn " << c.turn << " corner " << k << " at " << got.X << "," << got.Y << " expected "
            << expected.X << "," << expected.Y;
    }
}

TEST(AztecReading, ZintSymbolsOfEverySizeAndTurn) {
    const PictureCase cases[] = {
        {"A", "--vers=1", 3, 2, 0},
        {"Compact two", "--vers=2", 2, 3, 90},
        {"Compact four layers 1234567890", "--vers=4", 4, 2, 180},
        {"Reference lines", "--vers=9", 3, 2, 270},
        {"Twelve layers", "--vers=16", 2, 2, 0},
        {"Twenty-one layers", "--vers=25", 2, 2, 90},
        {"Thirty-two layers", "--vers=36", 2, 2, 0},
        {"Big modules", "--vers=3", 6, 2, 270},
        {"Fractional module", "--vers=5", 3.5, 2, 0},
        {"One pixel, no quiet zone", "--vers=2", 1, 0, 0},
        {"Touching the border", "--vers=6", 3, 0, 180},
        {"Thirty degrees", "--vers=1", 4, 2, 30},
        {"Thirty degrees compact", "--vers=4", 3, 2, 30},
        {"Thirty degrees full", "--vers=10", 3, 2, 30},
        {"Thirty degrees 105", "--vers=25", 2, 2, 30},
        {"Thirty degrees 151", "--vers=36", 2, 2, 30},
        {"Minus thirty", "--vers=8", 5, 2, -30},
        {"A hundred and twenty", "--vers=3", 4, 2, 120},
    };
    for (const PictureCase& c : cases) ExpectSymbol(c, ZintWindow(c.data, c.options), Utf8ToUtf16(c.data));
}

TEST(AztecReading, OwnEncoderSymbols) {
    const std::pair<std::u16string, double> cases[] = {
        {u"Zelkar", 3}, {u"mixed Case 0123 ~!", 2}, {std::u16string(300, u'x'), 2}, {u"\u00E9t\u00E9 \u00E0 Paris", 5},
    };
    for (const auto& [text, module] : cases) {
        generation::GeneratorEngine engine;
        engine.SymbologyFlag = SymbologyType::Aztec;
        engine.SetData(text);
        auto encoder = generation::EncoderFactory::Create(SymbologyType::Aztec, engine);
        const std::u16string pattern = encoder->Encode(encoder->DataText);
        std::vector<std::string> rows;
        std::string row;
        for (char16_t ch : pattern) {
            if (ch == u'\n') {
                rows.push_back(row);
                row.clear();
            } else {
                row.push_back(static_cast<char>(ch));
            }
        }
        for (double turn : {0.0, 30.0})
            ExpectSymbol({Utf16ToUtf8(text), "", module, 2, turn}, aztec_test::FromRows(rows), text);
    }
}

TEST(AztecReading, PerspectiveViews) {
    // The upright picture seen with its top edge farther away (wider in the
    // source: narrower in the view), then with its left edge farther away.
    for (const char* options : {"--vers=3", "--vers=11"}) {
        const GrayImage upright = Render(ZintWindow("Perspective", options), 3, 4);
        const float w = static_cast<float>(upright.Width - 1), h = static_cast<float>(upright.Height - 1);
        const QuadrilateralF views[] = {
            {{-0.12f * w, 0}, {1.12f * w, 0}, {w, h}, {0, h}},
            {{0, -0.1f * h}, {w, 0}, {w, h}, {0, 1.1f * h}},
        };
        for (const QuadrilateralF& quad : views) {
            const GrayImage view = QuadrilateralWarp::WarpQuadToRectangleSmooth(upright, upright.Width, upright.Height, quad, 255);
            EXPECT_TRUE(Find(ReadAll(view), u"Perspective")) << options;
        }
    }
}

TEST(AztecReading, SeveralSymbolsInOnePicture) {
    const GrayImage a = Render(ZintWindow("First", "--vers=2"), 3, 0);
    const GrayImage b = Render(ZintWindow("Second symbol", "--vers=7"), 3, 0);
    const GrayImage c = Turn(Render(ZintWindow("Third", "--vers=1"), 3, 1), 30);
    GrayImage canvas(420, 300, 255);
    Paste(canvas, a, 20, 20);
    Paste(canvas, b, 200, 40);
    Paste(canvas, c, 60, 160);
    const ResultLog results = ReadAll(canvas);
    for (const char16_t* text : {u"First", u"Second symbol", u"Third"}) {
        const auto found = Find(results, text);
        ASSERT_TRUE(found) << Utf16ToUtf8(text);
        ASSERT_EQ(found->Points().size(), 4u);
    }
    EXPECT_LT(Find(results, u"First")->Points()[2].X, 200);
    EXPECT_GE(Find(results, u"Second symbol")->Points()[0].X, 195);
    EXPECT_GT(Find(results, u"Third")->Points()[3].Y, 160);
    EXPECT_NEAR(Find(results, u"Third")->Angle, 30, 1.5);
}

TEST(AztecReading, ASymbolBeyondCorrectionDoesNotEndTheReading) {
    // The middle symbol (met second by the row scan) has its data layers
    // painted over, bull's eye and mode message left: it gives no text, the
    // others still do.
    const GrayImage a = Render(ZintWindow("Before", "--vers=2"), 3, 0);
    ModuleWindow broken = ZintWindow("Broken", "--vers=4");
    for (int32_t y = 0; y < broken.Height; ++y)
        for (int32_t x = 0; x < broken.Width; ++x)
            if (std::abs(x - 13) > 5 || std::abs(y - 13) > 5) broken.At(x, y) = (x + 2 * y) % 3 == 0;
    const GrayImage b = Render(broken, 3, 0);
    const GrayImage c = Render(ZintWindow("After", "--vers=2"), 3, 0);
    GrayImage canvas(400, 260, 255);
    Paste(canvas, a, 20, 20);
    Paste(canvas, b, 150, 60);
    Paste(canvas, c, 280, 150);
    const ResultLog results = ReadAll(canvas);
    EXPECT_TRUE(Find(results, u"Before"));
    EXPECT_TRUE(Find(results, u"After"));
    EXPECT_FALSE(Find(results, u"Broken"));
}

TEST(AztecReading, TurnedSymbolsAtTheEdgeAndInAShortArrayReadAsTheWholePicture) {
    // Turned symbols are found through their ring hits, whose segments are
    // read straight from the pixel rows inside the picture and pixel by pixel
    // beyond its sides or over a short array: the same pixels, the same
    // readings. The short array leaves out white rows below the symbol.
    const struct {
        const char* data;
        const char* options;
        double module;
        double turn;
        int32_t x, y;  // where the turned picture lands on the canvas
    } cases[] = {
        {"Thirty degrees", "--vers=1", 4, 30, 40, 30},
        {"Near the top", "--vers=4", 3, -30, 30, -12},
        {"Near the left", "--vers=3", 4, 120, -14, 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        const GrayImage turned = Turn(Render(ZintWindow(c.data, c.options), c.module, 2), c.turn);
        GrayImage canvas(turned.Width + 80, turned.Height + 80, 255);
        Paste(canvas, turned, c.x, c.y);
        GrayImage cut = canvas;
        cut.Pixels.resize(cut.Pixels.size() - static_cast<size_t>(canvas.Width) * 20 - 7);
        const ResultLog expected = ReadAll(canvas), results = ReadAll(cut);
        ASSERT_TRUE(Find(expected, Utf8ToUtf16(c.data)));
        ASSERT_EQ(results.size(), expected.size());
        for (size_t i = 0; i < results.size(); ++i) {
            EXPECT_EQ(results[i]->Text, expected[i]->Text);
            EXPECT_EQ(results[i]->Points(), expected[i]->Points());
            EXPECT_EQ(results[i]->Angle, expected[i]->Angle);
        }
    }
}

TEST(AztecReading, NothingWithoutASymbol) {
    ResultLog results;
    EXPECT_FALSE(AztecReader::Read(GrayImage(200, 150, 255), results));
    EXPECT_FALSE(AztecReader::Read(GrayImage(0, 0), results));
    EXPECT_FALSE(AztecReader::Read(GrayImage(1, 1, 0), results));
    // Noise and bars.
    std::mt19937 random(7);
    GrayImage noise(300, 200);
    for (auto& p : noise.Pixels) p = static_cast<uint8_t>(random() % 256);
    AztecReader::Read(noise, results);
    GrayImage bars(300, 120, 255);
    for (int32_t x = 10; x < 290; ++x)
        if ((x / 3) % 2 == 0)
            for (int32_t y = 0; y < 120; ++y) bars.Pixels[static_cast<size_t>(x + y * 300)] = 0;
    AztecReader::Read(bars, results);
    EXPECT_TRUE(results.empty());
    // A symbol whose text is only white space adds nothing.
    AztecReader::Read(Render(ZintWindow("   ", "--vers=1"), 3, 2), results);
    EXPECT_TRUE(results.empty());
}

}  // namespace
}  // namespace zelkar::recognition
