#pragma once
// A scan context over a gray picture for the scan-line tests.

#include <cstdint>
#include <memory>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "recognition/pipeline/scan_session.hpp"

namespace zelkar::recognition::testing {

struct GrayScene {
    ScanSession session;
    ResultLog log;
    ScanContext context{session.Request(), log};

    explicit GrayScene(GrayImage image) {
        context.Gray = std::make_shared<GrayImage>(std::move(image));
        context.Width = context.Gray->Width;
        context.Height = context.Gray->Height;
    }
    GrayScene(int32_t width, int32_t height, uint8_t fill = 255) : GrayScene(GrayImage(width, height, fill)) {}

    GrayImage& Image() { return *context.Gray; }
    void Set(int32_t x, int32_t y, uint8_t v) {
        Image().Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(Image().Width)] = v;
    }
};

// A picture of vertical bars (dark first) of the given widths starting at
// column left, light elsewhere.
inline GrayImage VerticalBars(int32_t width, int32_t height, int32_t left, const std::vector<int32_t>& widths) {
    GrayImage image(width, height, 255);
    int32_t x = left;
    bool dark = true;
    for (int32_t w : widths) {
        for (int32_t i = 0; i < w; ++i, ++x)
            for (int32_t y = 0; y < height; ++y)
                if (dark && x >= 0 && x < width) image.Pixels[static_cast<size_t>(x + y * width)] = 20;
        dark = !dark;
    }
    return image;
}

// The same bars lying horizontally (dark rows) from row top.
inline GrayImage HorizontalBars(int32_t width, int32_t height, int32_t top, const std::vector<int32_t>& widths) {
    GrayImage image(width, height, 255);
    int32_t y = top;
    bool dark = true;
    for (int32_t w : widths) {
        for (int32_t i = 0; i < w; ++i, ++y)
            for (int32_t x = 0; x < width; ++x)
                if (dark && y >= 0 && y < height) image.Pixels[static_cast<size_t>(x + y * width)] = 20;
        dark = !dark;
    }
    return image;
}

}  // namespace zelkar::recognition::testing
