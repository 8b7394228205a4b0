#pragma once
// Metafile fixtures played as the picture loader plays them (vector with
// raster fallback) at about 600 pixels wide, drawn on white with a margin,
// and read back by zxing-cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "emf_player_harness.hpp"
#include "graphics/metafile/metafile_converter.hpp"
#include "metafile_picture.hpp"

namespace zelkar::graphics::metafile::testing {

inline std::vector<uint8_t> Fixture(const std::string& name) {
    std::ifstream f(std::filesystem::path(ZELKAR_TEST_SOURCE_DIR) / "data" / "metafile" / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The picture played at about 600 pixels wide, in white with a margin: some
// writers leave no quiet zone.
struct Played {
    std::shared_ptr<GroupItem> group;
    bool failed = false;
    int width = 0, height = 0;
};

inline Played Play(const std::vector<uint8_t>& bytes, bool preferEmbeddedEmf = false, float width = 600) {
    constexpr float kMargin = 40;
    auto document = std::make_shared<MetafileDocument>(std::make_shared<MemoryStream>(bytes));
    auto context = std::make_shared<ConversionContext>(InstalledFonts(), nullptr);
    MetafilePlaybackOptions options;
    options.renderMode = 0;
    options.firstFlag = preferEmbeddedEmf;
    const Rectangle b = document->Bounds();
    // EMF bounds are pixels (played at least twice their size), WMF bounds logical units.
    const float fit = width / static_cast<float>(b.Width);
    const float scale = document->Kind() >= MetafileKind::kEmf ? std::max(2.0f, fit) : fit;
    const float w = std::round(static_cast<float>(b.Width) * scale);
    const float h = std::round(static_cast<float>(b.Height) * scale);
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

struct Case {
    const char* file;
    const char* format;
    const char* text;
    float width = 600;
};

// Drawn in vector items only, and read back to its text.
inline void ExpectDecodes(const Played& played, const Case& c, const std::string& how) {
    ASSERT_NE(played.group, nullptr) << c.file << how;
    EXPECT_FALSE(played.failed) << c.file << how;
    // Every record is drawn: nothing fell back to a raster picture.
    EXPECT_TRUE(LeavesOf<ImageItem>(*played.group).empty()) << c.file << how;
    Picture picture(*played.group, played.width, played.height, true);
    const auto symbols = zelkar::testing::DecodeWithZxing(picture.Gray(), c.format);
    EXPECT_EQ(symbols.size(), 1u) << c.file << how;
    if (!symbols.empty()) EXPECT_EQ(symbols[0].text, c.text) << c.file << how;
}

}  // namespace zelkar::graphics::metafile::testing
