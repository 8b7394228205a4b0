#pragma once
// Display-list groups of the metafile tests drawn into bitmaps, with pixel
// probes and a gray copy for the barcode oracles.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "graphics/argb_color.hpp"
#include "graphics/display_list_renderer.hpp"
#include "support/pattern_raster.hpp"

namespace zelkar::graphics::metafile::testing {

// The list drawn in pixel units (one display-list unit a pixel) on a
// transparent bitmap, or on white; pixels read as ARGB.
class Picture {
public:
    Picture(DrawingItem& list, int w, int h, bool white = false, MetafilePlaybackOptions options = {})
        : bitmap_(raster::Bitmap::Make(raster::ImageInfo::Make(w, h, raster::kNative32, raster::AlphaType::Premul))) {
        bitmap_->EraseColor(white ? 0xFFFFFFFFu : 0u);
        raster::Canvas canvas(*bitmap_);
        canvas.Scale(1 / DisplayListRenderer::kPointsToPixels, 1 / DisplayListRenderer::kPointsToPixels);
        DisplayListRenderer renderer(std::move(options));
        renderer.Render(&list, &canvas);
    }
    uint32_t At(int x, int y) const { return bitmap_->GetPixel(x, y); }
    int Width() const { return bitmap_->Width(); }
    int Height() const { return bitmap_->Height(); }

    // Luminance of every pixel (transparent ones count as white).
    zelkar::testing::GrayPicture Gray() const {
        zelkar::testing::GrayPicture g;
        g.width = Width();
        g.height = Height();
        g.pixels.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                const uint32_t p = At(x, y);
                const int a = static_cast<int>(p >> 24);
                auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
                const int r = over((p >> 16) & 0xFF), gr = over((p >> 8) & 0xFF), b = over(p & 0xFF);
                g.pixels[static_cast<size_t>(y) * static_cast<size_t>(g.width) + static_cast<size_t>(x)] =
                    static_cast<uint8_t>((r * 299 + gr * 587 + b * 114) / 1000);
            }
        }
        return g;
    }

private:
    std::unique_ptr<raster::Bitmap> bitmap_;
};

// Channels within tolerance.
inline ::testing::AssertionResult Near(uint32_t actual, ArgbColor expected, int tolerance = 12) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected.Value() >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return ::testing::AssertionFailure() << std::hex << "pixel 0x" << actual << " expected 0x"
                                                 << expected.Value();
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zelkar::graphics::metafile::testing
