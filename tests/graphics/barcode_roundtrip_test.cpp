// End to end: a Code 128 module row from zint drawn through the graphics
// context into a bitmap image, saved as PNG and read back by zbarimg and
// zxing-cpp, also turned by 90, 180 and 270 degrees.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "graphics/graphics_context.hpp"
#include "support/command_output.hpp"
#include "platform/raster/codec.hpp"
#include "support/pattern_raster.hpp"

namespace zelkar::graphics {
namespace {

using zelkar::testing::CommandOutput;

// zint's dump is the module row as hexadecimal digits, four modules each;
// the symbol ends with a bar, so trailing zeros are padding.
std::string ModuleRow(const std::string& dump) {
    // DumpRows splits the dump into rows and only the first is used, as a linear symbol needs no
    // more. An empty dump gives an empty string, which the caller's length check then rejects,
    // since 0 % 11 is not 2.
    const auto rows = zelkar::testing::DumpRows(dump);
    std::string bits = rows.empty() ? std::string() : rows[0];
    while (!bits.empty() && bits.back() == '0') bits.pop_back();
    return bits;
}

// Module width, bar height and margin are in pixels, but the quiet zone is in modules. A row of
// 123 modules gives an image (123 + 20) * 3 = 429 pixels wide and 60 + 24 = 84 high.
constexpr int kModule = 3, kQuiet = 10, kBarHeight = 60, kMargin = 12;

std::shared_ptr<BitmapImage> DrawSymbol(const std::string& row) {
    const int width = (static_cast<int>(row.size()) + 2 * kQuiet) * kModule;
    const int height = kBarHeight + 2 * kMargin;
    auto image = std::make_shared<BitmapImage>(width, height, raster::ColorType::Rgba8888, 96, 96);
    GraphicsContext g(image);
    g.textUnit = 2;
    g.Clear(ArgbColor::FromArgb(0xFFFFFFFFu));
    g.TranslateTransform(static_cast<float>(kQuiet * kModule), static_cast<float>(kMargin));
    SolidBrush black(ArgbColor::FromArgb(0xFF000000u));
    // Neighbouring dark modules become one rectangle, so no seam can open inside a wide bar. For
    // 11010010000 the rectangles start at x = 0, 9 and 18 with widths 6, 3 and 3, before the shift
    // by the quiet zone and margin.
    for (size_t i = 0; i < row.size();) {
        if (row[i] != '1') {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < row.size() && row[j] == '1') ++j;
        g.FillRectangle(&black, static_cast<float>(i * kModule), 0, static_cast<float>((j - i) * kModule),
                        static_cast<float>(kBarHeight));
        i = j;
    }
    g.Dispose();
    return image;
}

// The symbol turned clockwise by a multiple of 90 degrees, drawn on a second context.
std::shared_ptr<BitmapImage> Turn(const BitmapImage& source, int degrees) {
    const int w = source.GetWidth(), h = source.GetHeight();
    // A quarter turn either way exchanges width and height; a half turn keeps them.
    const bool swap = degrees == 90 || degrees == 270;
    auto image = std::make_shared<BitmapImage>(swap ? h : w, swap ? w : h, raster::ColorType::Rgba8888, 96, 96);
    GraphicsContext g(image);
    g.Clear(ArgbColor::FromArgb(0xFFFFFFFFu));
    std::vector<Point> corners;
    // The three points say where the source's upper-left, upper-right and lower-left corners land.
    // At 90 degrees the upper-left corner goes to the upper right, (h, 0). Angles other than these
    // three leave the list empty, so the caller handles 0 itself.
    if (degrees == 90) corners = {{h, 0}, {h, w}, {0, 0}};
    if (degrees == 180) corners = {{w, h}, {0, h}, {w, 0}};
    if (degrees == 270) corners = {{0, w}, {0, 0}, {h, w}};
    g.DrawImageToPoints(&source, &corners);
    g.Dispose();
    return image;
}

std::vector<uint8_t> SavePng(BitmapImage& image, const std::filesystem::path& path) {
    MemoryStream stream;
    image.Save(stream, ImageFormatCode::kPng);
    std::vector<uint8_t> bytes = stream.ToArray();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before zbarimg opens it by path.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

zelkar::testing::GrayPicture ReadBack(const std::vector<uint8_t>& png) {
    zelkar::testing::GrayPicture picture;
    auto bitmap = raster::DecodeBitmap(png);
    // A failed decode returns the picture without pixels; the caller compares its width before
    // passing it on.
    if (!bitmap) return picture;
    picture.width = bitmap->Width();
    picture.height = bitmap->Height();
    for (uint32_t argb : bitmap->ReadPixels()) {
        const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
        // The weights add up to 1000, so white stays exactly 255 and black 0 in integer
        // arithmetic.
        picture.pixels.push_back(static_cast<uint8_t>((r * 299 + g * 587 + b * 114) / 1000));
    }
    return picture;
}

TEST(BarcodeRoundTrip, Code128DrawnSavedAndReadBack) {
    const std::string row = ModuleRow(CommandOutput("zint -b 20 --dump -d \"Hello123\""));
    ASSERT_EQ(row.size() % 11, 2u) << row;  // symbols of 11 modules and a 13-module stop
    ASSERT_EQ(row.substr(0, 11), "11010010000");  // start B

    // The process id keeps test runs that overlap from sharing files.
    const auto dir = std::filesystem::temp_directory_path() / ("zelkar_graphics_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto upright = DrawSymbol(row);
    // The drawn bars are exactly the modules.
    for (size_t i = 0; i < row.size(); ++i) {
        // Samples the middle pixel of each three-pixel module: module 0 covers x = 30 to 32 and is
        // read at 31.
        const int x = static_cast<int>((kQuiet + i) * kModule + 1);
        EXPECT_EQ(upright->GetPixel(x, kMargin + kBarHeight / 2), row[i] == '1' ? 0xFF000000u : 0xFFFFFFFFu) << i;
    }
    EXPECT_EQ(upright->GetPixel(1, 1), 0xFFFFFFFFu);
    // One pixel above the first bar, which begins at y = 12, so this catches a bar drawn too high.
    EXPECT_EQ(upright->GetPixel(kQuiet * kModule + 1, kMargin - 1), 0xFFFFFFFFu);

    for (int degrees : {0, 90, 180, 270}) {
        SCOPED_TRACE(degrees);
        // Each turned image is made from the upright one, so resampling errors do not add up from
        // angle to angle.
        auto image = degrees == 0 ? upright : Turn(*upright, degrees);
        const auto path = dir / ("code128_" + std::to_string(degrees) + ".png");
        const std::vector<uint8_t> png = SavePng(*image, path);
        ASSERT_EQ(raster::DetectFormat(png), raster::EncodedFormat::Png);

        // With --raw, zbarimg prints the data without the symbology name, followed by a newline.
        const std::string zbar = CommandOutput("zbarimg --quiet --raw \"" + path.string() + "\" 2>/dev/null");
        EXPECT_EQ(zbar, "Hello123\n");

        const auto picture = ReadBack(png);
        ASSERT_EQ(picture.width, image->GetWidth());
        const auto found = zelkar::testing::DecodeWithZxing(picture, "Code128");
        // Exactly one symbol must be found, which also makes the access to found[0] valid.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, "Hello123");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zelkar::graphics
