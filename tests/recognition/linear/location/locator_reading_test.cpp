// The locator on turned, blurred and noisy pictures: zint's symbols pasted
// on a noisy canvas at several angles, two per picture, read back by the
// linear read stage with their reading direction; symbologies without a reader yet are checked through
// the lines the locator finds across them; the resize path for pictures
// whose resolution differs between the axes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "recognition/linear/linear_read_stage.hpp"
#include "recognition/linear/location/linear_symbol_locator.hpp"
#include "recognition/linear/reader_registry.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "../linear_reading_support.hpp"

namespace zelkar::recognition {
namespace {

using testing::FromModules;
using testing::ZintModules;
using R = BarCodeReadType;

constexpr double kPi = 3.141592653589793;

struct Placed {
    GrayImage symbol;
    double cx, cy, degrees;
};

// Zint's module row at the scale, with a light quiet zone and optional
// bearer bars above and below.
GrayImage Symbol(int type, const std::string& data, int32_t scale, int32_t height, bool bearers = false) {
    GrayImage image = FromModules(ZintModules(type, data), scale, height, 10);
    if (bearers)
        for (int32_t y = 0; y < 3 * scale; ++y)
            for (int32_t x = 6 * scale; x < image.Width - 6 * scale; ++x) {
                image.Pixels[static_cast<size_t>(x + y * image.Width)] = 0;
                image.Pixels[static_cast<size_t>(x + (image.Height - 1 - y) * image.Width)] = 0;
            }
    return image;
}

// A noisy light canvas with the symbols turned about their centres, then a
// 3x3 blur.
GrayImage Canvas(const std::vector<Placed>& symbols, int32_t w = 1000, int32_t h = 800, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 9);
    std::vector<double> sharp(static_cast<size_t>(w) * h, 215);
    for (const auto& s : symbols) {
        const double a = s.degrees * kPi / 180, c = std::cos(a), sn = std::sin(a);
        const double reach = std::hypot(s.symbol.Width, s.symbol.Height) / 2 + 2;
        for (int32_t y = std::max(0, int32_t(s.cy - reach)); y < std::min(h, int32_t(s.cy + reach)); ++y)
            for (int32_t x = std::max(0, int32_t(s.cx - reach)); x < std::min(w, int32_t(s.cx + reach)); ++x) {
                const double dx = x - s.cx, dy = y - s.cy;
                const double u = c * dx + sn * dy + s.symbol.Width / 2.0, v = -sn * dx + c * dy + s.symbol.Height / 2.0;
                if (u < 0 || v < 0 || u >= s.symbol.Width - 1 || v >= s.symbol.Height - 1) continue;
                const int32_t iu = int32_t(u), iv = int32_t(v);
                const double fu = u - iu, fv = v - iv;
                auto at = [&](int32_t px, int32_t py) { return double(s.symbol.Pixels[size_t(px + py * s.symbol.Width)]); };
                const double value = (1 - fv) * ((1 - fu) * at(iu, iv) + fu * at(iu + 1, iv)) +
                                     fv * ((1 - fu) * at(iu, iv + 1) + fu * at(iu + 1, iv + 1));
                sharp[size_t(x + y * w)] = 30 + value * (185.0 / 255.0);
            }
    }
    GrayImage out(w, h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            double sum = 0;
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int32_t px = std::clamp(x + dx, 0, w - 1), py = std::clamp(y + dy, 0, h - 1);
                    sum += sharp[size_t(px + py * w)];
                    ++n;
                }
            out.Pixels[size_t(x + y * w)] = uint8_t(std::clamp(sum / n + noise(random), 0.0, 255.0));
        }
    return out;
}

std::vector<std::u16string> Texts(const ResultLog& log) {
    std::vector<std::u16string> out;
    for (const auto& r : log) out.push_back(r->GetText());
    return out;
}

bool Has(const ResultLog& log, const std::u16string& text) {
    const auto t = Texts(log);
    return std::find(t.begin(), t.end(), text) != t.end();
}

TEST(LocatorReading, TurnedSymbolsTwoPerPicture) {
    const GrayImage code128 = Symbol(20, "ZELKAR-128", 2, 70);
    const GrayImage ean = Symbol(13, "590123412345+12", 3, 90);
    const uint64_t mask = ToBits(R::Code128) | ToBits(R::EAN13) | ToBits(R::Supplement);
    for (const double angle : {0.0, 15.0, 17.0, 30.0, 45.0, 90.0, 180.0}) {
        const GrayImage picture = Canvas({{code128, 280, 220, angle}, {ean, 650, 540, angle + 7}});
        testing::GrayScene scene{GrayImage(picture)};
        scene.context.ReadTypes = mask;
        LinearReadStage stage(LinearReadStage::LocatorSource());
        const ResultLog log = stage.ScanAndMerge(scene.context);
        EXPECT_TRUE(Has(log, u"ZELKAR-128")) << angle;
        EXPECT_TRUE(Has(log, u"590123412345")) << angle;
        for (const auto& r : log) {
            const auto text = r->GetText();
            EXPECT_TRUE(text == u"ZELKAR-128" || text == u"590123412345" || text == u"12") << angle;
            // The reading direction, clockwise from left to right (the add-on
            // goes with its EAN-13).
            const double expected = std::fmod((text == u"ZELKAR-128" ? angle : angle + 7) + 360, 360);
            const double off = std::fabs(std::remainder(r->Angle - expected, 360.0));
            EXPECT_LT(off, 1.0) << angle << " read at " << r->Angle;
            // The box holds the symbol's centre and is at least about as
            // wide as its bars are long, whatever the angle.
            const Rectangle box = r->GetBoundingBox();
            const bool isCode128 = text == u"ZELKAR-128";
            const int32_t cx = isCode128 ? 280 : 650, cy = isCode128 ? 220 : 540, bars = isCode128 ? 70 : 90;
            EXPECT_TRUE(box.X <= cx && cx < box.X + box.Width && box.Y <= cy && cy < box.Y + box.Height) << angle;
            EXPECT_GE(std::min(box.Width, box.Height), bars * 4 / 5) << angle << " " << box.Width << "x" << box.Height;
        }
    }
}

// Lines the locator hands out across a symbol: one whose corners hold the
// symbol's centre and whose runs count at least the symbol's bars.
TEST(LocatorReading, LinesAcrossSymbolsWithoutReaders) {
    struct Case {
        const char* name;
        GrayImage symbol;
    } cases[] = {
        {"Code 39", Symbol(8, "ZELKAR39", 2, 80)},
        {"ITF-14", Symbol(89, "1234567890123", 3, 110, true)},
        {"Codabar", Symbol(18, "A40156B", 3, 80)},
    };
    for (auto& c : cases) {
        const std::string modules = [&] {
            std::string m;
            for (int32_t x = 0; x < c.symbol.Width; ++x) m.push_back(c.symbol.Pixels[size_t(x + (c.symbol.Height / 2) * c.symbol.Width)] == 0 ? '1' : '0');
            return m;
        }();
        int32_t bars = 0;
        for (size_t i = 0; i < modules.size(); ++i) bars += modules[i] == '1' && (i == 0 || modules[i - 1] == '0');
        for (const double angle : {17.0, 90.0}) {
            testing::GrayScene scene(Canvas({{c.symbol, 350, 280, angle}}, 700, 560));
            ScanSourceSet set(scene.context);
            LinearSymbolLocator locator(set, nullptr);
            const auto lines = locator.Locate(scene.Image());
            bool across = false;
            for (const auto& line : lines) {
                const auto& runs = line->GetRunLengths(127);
                const int32_t left = std::min({line->TopLeft.X, line->BottomLeft.X}), right = std::max({line->TopRight.X, line->BottomRight.X});
                const int32_t top = std::min({line->TopLeft.Y, line->TopRight.Y}), bottom = std::max({line->BottomLeft.Y, line->BottomRight.Y});
                if (static_cast<int32_t>(runs.size()) / 2 >= bars && left <= 350 && right >= 350 && top <= 280 && bottom >= 280) across = true;
            }
            EXPECT_TRUE(across) << c.name << " at " << angle << " (" << lines.size() << " lines)";
        }
    }
}

TEST(LocatorReading, ResolutionsThatDifferTakeTheResizePath) {
    // A symbol turned by 20 degrees, scanned at 300 by 150 dots per inch:
    // every second row of the square picture.
    const GrayImage square = Canvas({{Symbol(20, "DPI-300x150", 3, 90), 350, 300, 20}}, 700, 600);
    GrayImage squashed(700, 300, 255);
    for (int32_t y = 0; y < 300; ++y)
        for (int32_t x = 0; x < 700; ++x) squashed.Pixels[size_t(x + y * 700)] = square.Pixels[size_t(x + 2 * y * 700)];
    testing::GrayScene scene(squashed);
    scene.context.ReadTypes = ToBits(R::Code128);
    const auto host = LinearReaderRegistry::CreateComposite(scene.context.ReadTypes, scene.context);
    ScanSourceSet set(scene.context);
    LinearSymbolLocator locator(set, host.get());
    locator.HorizontalResolution = 300;
    locator.VerticalResolution = 150;
    const auto lines = locator.Locate(scene.Image());
    bool read = false;
    for (const auto& [type, list] : *set.Results())
        for (const auto& r : list)
            if (r->GetText() == u"DPI-300x150") {
                read = true;
                for (const Point& p : r->GetPoints()) {
                    EXPECT_GE(p.Y, 0);
                    EXPECT_LT(p.Y, 320);  // mapped back to the squashed rows
                }
            }
    EXPECT_TRUE(read);
    ASSERT_FALSE(lines.empty());
}

// Readers on the lines only take work away: a region whose first
// binarisation read its symbol gets no other binarisation, and a symbol read
// by its upright crop no crop along its bars; every line handed out with
// readers is one the locator hands out without them.
TEST(LocatorReading, ReadRegionsKeepTheirFirstLinesOnly) {
    struct Case {
        const char* name;
        GrayImage symbol;
        uint64_t mask;
        double degrees;
    } cases[] = {
        {"Code 128", Symbol(20, "ZELKAR-128", 2, 70), ToBits(R::Code128), 0},
        {"Code 128 turned", Symbol(20, "ZELKAR-128", 2, 70), ToBits(R::Code128), 23},
        {"EAN-13 with add-on", Symbol(13, "590123412345+12", 3, 90), ToBits(R::EAN13) | ToBits(R::Supplement), 8},
    };
    using Key = std::tuple<std::vector<int32_t>, bool, int32_t, int32_t, int32_t, int32_t>;
    const auto keys = [](const LocatorOutput& lines) {
        std::vector<Key> out;
        for (const auto& line : lines)
            out.emplace_back(line->GetRunLengths(127), line->Reversed, line->TopLeft.X, line->TopLeft.Y,
                             line->BottomRight.X, line->BottomRight.Y);
        std::sort(out.begin(), out.end());
        return out;
    };
    for (auto& c : cases) {
        testing::GrayScene scene(Canvas({{c.symbol, 350, 280, c.degrees}}, 700, 560));
        scene.context.ReadTypes = c.mask;
        const auto host = LinearReaderRegistry::CreateComposite(c.mask, scene.context);
        ScanSourceSet readSet(scene.context), plainSet(scene.context);
        LinearSymbolLocator reading(readSet, host.get()), plain(plainSet, nullptr);
        const auto read = keys(reading.Locate(scene.Image())), all = keys(plain.Locate(scene.Image()));
        bool found = false;
        for (const auto& [type, list] : *readSet.Results()) found = found || !list.empty();
        EXPECT_TRUE(found) << c.name;
        EXPECT_LT(read.size(), all.size()) << c.name;
        EXPECT_TRUE(std::includes(all.begin(), all.end(), read.begin(), read.end())) << c.name;
    }
}

// What counts as a region read: any reading of a symbol, but not an add-on
// read alone beside bars that gave nothing (those bars still get every
// binarisation).
TEST(LocatorReading, AnAddOnAloneIsNoSymbolRead) {
    struct Case {
        std::vector<uint64_t> types;
        bool symbol;
    } cases[] = {
        {{}, false},
        {{ToBits(R::Supplement)}, false},
        {{ToBits(R::Supplement), ToBits(R::Supplement)}, false},
        {{ToBits(R::EAN13)}, true},
        {{ToBits(R::Supplement), ToBits(R::EAN13)}, true},
        {{ToBits(R::Code128)}, true},
    };
    testing::GrayScene scene(GrayImage(40, 10, 255));
    for (const auto& c : cases) {
        ScanLine line(0, 5, 39, 5, scene.context, nullptr);
        for (const uint64_t type : c.types)
            line.Results().push_back(DecodedResult::FromTextAndPoints(u"12", type, {{0, 5}, {39, 5}, {39, 5}, {0, 5}}));
        line.Results().push_back(nullptr);
        EXPECT_EQ(LinearSymbolLocator::ReadsSymbol(line), c.symbol) << c.types.size();
    }
}

TEST(LocatorReading, FlatAndEmptyPicturesGiveNoLines) {
    for (const auto& picture : {GrayImage(400, 300, 128), GrayImage(1, 1, 0), GrayImage(5, 400, 255)}) {
        testing::GrayScene scene{GrayImage(picture)};
        ScanSourceSet set(scene.context);
        LinearSymbolLocator locator(set, nullptr);
        EXPECT_TRUE(locator.Locate(scene.Image()).empty());
    }
}

// Fine stripes in patches of three directions, with noise: the located lines
// across them give rows of equal runs whose idealised candidates decode to
// many texts; none of them may be reported.
TEST(LocatorReading, StripesGiveNoText) {
    const int32_t width = 400, height = 300;
    GrayImage picture(width, height, 255);
    std::mt19937 random(7);
    std::vector<int32_t> noise(4096);
    for (auto& n : noise) n = static_cast<int32_t>(random() % 256);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const int32_t patch = (x / 97 + y / 89) % 3;
            const int32_t phase = patch == 0 ? x : patch == 1 ? y : x + y;
            const int32_t base = (phase / 3) % 2 ? 40 : 210;
            const int32_t value = std::min(255, base + noise[static_cast<size_t>((x * 31 + y * 17) & 4095)] / 6);
            picture.Pixels[static_cast<size_t>(x + y * width)] = static_cast<uint8_t>(value);
        }
    testing::GrayScene scene{std::move(picture)};
    scene.context.ReadTypes = static_cast<uint64_t>(ToBits(R::AllSupportedTypes));
    LinearReadStage stage(LinearReadStage::LocatorSource());
    for (const auto& r : stage.ScanAndMerge(scene.context)) {
        const std::u16string text = r->GetText();
        ADD_FAILURE() << "read type " << r->ReadType << ": " << std::string(text.begin(), text.end());
    }
}

}  // namespace
}  // namespace zelkar::recognition
