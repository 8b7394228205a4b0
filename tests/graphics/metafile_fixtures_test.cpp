// Metafiles made by other writers (tests/data/metafile/README), played and
// drawn, read back by zxing-cpp to the text they were made with.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/font.hpp"
#include "graphics/metafile/metafile_converter.hpp"
#include "metafile_picture.hpp"

namespace zelkar::graphics::metafile {
namespace {

std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream f(std::filesystem::path(ZELKAR_TEST_SOURCE_DIR) / "data" / "metafile" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

std::shared_ptr<TypefaceSource> InstalledFonts() {
    return std::shared_ptr<TypefaceSource>(&FontSystem::Instance(), [](TypefaceSource*) {});
}

struct Played {
    std::shared_ptr<GroupItem> group;
    bool failed = false;
    Rectangle bounds;
};

Played Play(const std::vector<uint8_t>& bytes, float scale) {
    auto document = std::make_shared<MetafileDocument>(std::make_shared<MemoryStream>(bytes));
    auto context = std::make_shared<ConversionContext>(InstalledFonts(), nullptr);
    MetafilePlaybackOptions options;
    options.renderMode = 0;
    const Rectangle b = document->Bounds();
    auto group = MetafileConverter::Create(document, context)
                     ->ConvertToSize(options, static_cast<float>(b.Width) * scale, static_cast<float>(b.Height) * scale);
    return {group, context->Failed(), b};
}

TEST(MetafileFixtures, ZintEmfDecodesToItsText) {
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
    };
    for (const Case& c : cases) {
        const Played played = Play(Fixture(c.file), 2);
        ASSERT_NE(played.group, nullptr) << c.file;
        EXPECT_FALSE(played.failed) << c.file;
        // Every record is drawn: nothing fell back to a raster picture.
        EXPECT_EQ(dynamic_cast<ImageItem*>(played.group->Children().empty() ? nullptr
                                                                             : played.group->Children()[0].get()),
                  nullptr)
            << c.file;
        testing::Picture picture(*played.group, played.bounds.Width * 2, played.bounds.Height * 2, true);
        const auto symbols = zelkar::testing::DecodeWithZxing(picture.Gray(), c.format);
        ASSERT_EQ(symbols.size(), 1u) << c.file;
        EXPECT_EQ(symbols[0].text, c.text) << c.file;
    }
}

}  // namespace
}  // namespace zelkar::graphics::metafile
