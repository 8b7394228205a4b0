// Metafiles made by other writers (tests/data/metafile/README), played and
// drawn, read back by zxing-cpp to the text they were made with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/font.hpp"
#include "graphics/metafile/metafile_converter.hpp"
#include "emf_player_harness.hpp"
#include "metafile_picture.hpp"

namespace zelkar::graphics::metafile {
namespace {

using testing::InstalledFonts;
using testing::LeavesOf;

std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream f(std::filesystem::path(ZELKAR_TEST_SOURCE_DIR) / "data" / "metafile" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The picture played at about 600 pixels wide (at least twice its size), in
// white with a margin: some writers leave no quiet zone.
struct Played {
    std::shared_ptr<GroupItem> group;
    bool failed = false;
    int width = 0, height = 0;
};

Played Play(const std::vector<uint8_t>& bytes) {
    constexpr float kMargin = 40;
    auto document = std::make_shared<MetafileDocument>(std::make_shared<MemoryStream>(bytes));
    auto context = std::make_shared<ConversionContext>(InstalledFonts(), nullptr);
    MetafilePlaybackOptions options;
    options.renderMode = 0;
    const Rectangle b = document->Bounds();
    const float scale = std::max(2.0f, 600.0f / static_cast<float>(b.Width));
    const float w = std::round(static_cast<float>(b.Width) * scale), h = std::round(static_cast<float>(b.Height) * scale);
    Played played;
    played.group = MetafileConverter::Create(document, context)->ConvertToSize(options, w, h);
    played.failed = context->Failed();
    played.width = static_cast<int>(w + 2 * kMargin);
    played.height = static_cast<int>(h + 2 * kMargin);
    if (played.group) {
        auto framed = std::make_shared<GroupItem>();
        framed->SetMatrix(AffineMatrix(1, 0, 0, 1, kMargin, kMargin));
        framed->Add(played.group);
        played.group = framed;
    }
    return played;
}

TEST(MetafileFixtures, EmfDecodesToItsText) {
    struct Case {
        const char* file;
        const char* format;
        const char* text;
    };
    const Case cases[] = {
        {"code128.emf", "Code128", "ZELKAR-128"},
        {"qr.emf", "QRCode", "Zelkar QR 41"},
        {"datamatrix.emf", "DataMatrix", "Zelkar DataMatrix"},
        {"pdf417.emf", "PDF417", "Zelkar PDF417 metafile"},
        {"libreoffice-code128.emf", "Code128", "ZELKAR-128"},
        {"libreoffice-qr.emf", "QRCode", "Zelkar QR 41"},
    };
    for (const Case& c : cases) {
        const Played played = Play(Fixture(c.file));
        ASSERT_NE(played.group, nullptr) << c.file;
        EXPECT_FALSE(played.failed) << c.file;
        // Every record is drawn: nothing fell back to a raster picture.
        EXPECT_TRUE(LeavesOf<ImageItem>(*played.group).empty()) << c.file;
        testing::Picture picture(*played.group, played.width, played.height, true);
        const auto symbols = zelkar::testing::DecodeWithZxing(picture.Gray(), c.format);
        EXPECT_EQ(symbols.size(), 1u) << c.file;
        if (!symbols.empty()) EXPECT_EQ(symbols[0].text, c.text) << c.file;
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
