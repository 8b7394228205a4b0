/*
 * Prepares the picture of a scan in stages that communicate only through the ScanContext. Colour
 * clustering swaps the picture's bitmap, gray conversion turns the picture into context.Gray and
 * counts context.Histogram in the same pass, and the median filter replaces context.Gray with a
 * smoothed copy. The median stage leaves the histogram as the conversion set it. A stage whose
 * input is absent returns without changing the image or the histogram.
 */
#include "recognition/pipeline/preparation_stages.hpp"

#include <algorithm>
#include <array>

#include "graphics/image.hpp"
#include "recognition/core/color_cluster_binarizer.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

// ---- Colour clustering ----------------------------------------------------------

void ColorClusterStage::Run(ScanContext& context) {
    if (!context.Picture || !context.Picture->Bitmap()) return;
    // The replaced bitmap is left to its other owners.
    context.Picture->SetBitmap(ColorClusterBinarizer::Binarize(context.Picture->Bitmap(), kPaletteColors));
}

// ---- Gray conversion ----------------------------------------------------------

namespace {

// Gray levels of one row. Opaque pixels take the mean of their channels
// ((r + g + b) / 3 as n * 43691 >> 17, exact below 98,304), the others
// darkness scaled by alpha.
void GrayRow(const raster::Bitmap& bitmap, const uint32_t* row, int32_t w, bool inverted, uint8_t* out) {
    // Only here are the stored words read directly as colour channels; Rgb565 rows and bitmaps
    // that are not opaque go through FromStored below.
    if (bitmap.GetColorType() != raster::ColorType::Rgb565 && bitmap.IsOpaque()) {
        const uint32_t flip = inverted ? 255u : 0u;
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = row[x];
            // The channel sum is at most 765, so the product fits 32 bits. A sum of 300 gives 100
            // and one of 299 gives 99, as the division would.
            const uint32_t m = (((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF)) * 43691u >> 17;
            out[x] = static_cast<uint8_t>(m ^ flip);
        }
        return;
    }
    for (int32_t x = 0; x < w; ++x) {
        const uint32_t v = bitmap.FromStored(row[x]);
        const uint32_t a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
        const uint32_t m = (r + g + b) / 3;
        // Full transparency gives darkness 0, which is white, or 0 when inverted. Black at alpha
        // 128 has darkness 128 and becomes 127. At alpha 255 the result equals that of the opaque
        // path.
        const uint32_t dark = ((255 - m) * a) / 255;
        out[x] = static_cast<uint8_t>(inverted ? dark : 255 - dark);
    }
}

// Counts of each gray level; four counts per level break the store-to-load
// chain of equal neighbours.
class LevelCounts {
public:
    void Add(const uint8_t* row, int32_t w) {
        int32_t x = 0;
        for (; x + 4 <= w; x += 4) {
            ++counts_[0][row[x]];
            ++counts_[1][row[x + 1]];
            ++counts_[2][row[x + 2]];
            ++counts_[3][row[x + 3]];
        }
        // The up to three pixels left over go to the first table; Histogram adds all four, so it
        // does not matter which table a pixel was counted in.
        for (; x < w; ++x) ++counts_[0][row[x]];
    }
    std::array<int64_t, 256> Histogram() const {
        std::array<int64_t, 256> histogram{};
        for (size_t level = 0; level < 256; ++level)
            histogram[level] = counts_[0][level] + counts_[1][level] + counts_[2][level] + counts_[3][level];
        return histogram;
    }

private:
    std::array<std::array<int64_t, 256>, 4> counts_{};
};

}  // namespace

void GrayConversionStage::Run(ScanContext& context) {
    if (!context.Picture) return;
    const bool inverted = context.UseInvertedGray();
    // Levels decoded straight from the picture file are the gray image.
    if (std::shared_ptr<GrayImage> gray = context.Picture->TakeGray();
        gray && gray->Width == context.Width && gray->Height == context.Height &&
        gray->Pixels.size() == static_cast<size_t>(gray->Width) * static_cast<size_t>(gray->Height)) {
        // Reached only if the taken levels match the context's size exactly; otherwise they are
        // let go and the bitmap is converted below.
        LevelCounts counts;
        const auto w = static_cast<size_t>(gray->Width);
        for (int32_t y = 0; y < gray->Height; ++y) {
            uint8_t* row = gray->Pixels.data() + static_cast<size_t>(y) * w;
            if (inverted)
                for (size_t x = 0; x < w; ++x) row[x] = static_cast<uint8_t>(row[x] ^ 255u);
            // Counted after the inversion, so the histogram describes the levels that are stored.
            counts.Add(row, gray->Width);
        }
        context.Gray = std::move(gray);
        context.Histogram = counts.Histogram();
        return;
    }
    if (!context.Picture->Bitmap()) return;
    const raster::Bitmap* bitmap = context.Picture->Bitmap()->GetBitmap();
    if (bitmap == nullptr) return;
    // The output has the context's size. Where the bitmap is smaller, the remaining pixels stay 0
    // and are not counted.
    const int32_t w = std::min(context.Width, bitmap->Width());
    const int32_t h = std::min(context.Height, bitmap->Height());
    const size_t stride = static_cast<size_t>(context.Width);
    std::vector<uint8_t> gray(static_cast<size_t>(CheckedSize(context.Width, context.Height, 2147483647u)), 0);
    LevelCounts counts;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = gray.data() + static_cast<size_t>(y) * stride;
        GrayRow(*bitmap, bitmap->Row(y), w, inverted, out);
        counts.Add(out, w);
    }
    context.Gray = std::make_shared<GrayImage>(context.Width, context.Height, std::move(gray));
    context.Histogram = counts.Histogram();
}

// ---- Median filter ------------------------------------------------------------

void MedianFilterStage::Run(ScanContext& context) {
    Window = context.MedianWindow;
    if (!context.Gray) return;
    // Filter reads the old image while it writes a new one, so filtered pixels never feed into
    // later medians.
    context.Gray = std::make_shared<GrayImage>(Filter(*context.Gray, Window));
}

// Keeps a histogram of the window and updates it as the window moves by one pixel, which costs one
// row or column of the window instead of all of it.
GrayImage MedianFilterStage::Filter(const GrayImage& image, int32_t window) {
    const int32_t w = image.Width, h = image.Height;
    GrayImage out(w, h, 0);
    if (w <= 0 || h <= 0 || image.Pixels.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) return out;
    const int32_t r = std::max(window, 1) / 2;
    // The rank of the median: a window of 3 has r = 1 and k = 5, the fifth smallest of nine
    // pixels.
    const int64_t k = (int64_t{window} * window + 1) / 2;
    // Clamping keeps the number of pixels in the window constant at the borders, which the fixed
    // rank k depends on.
    auto at = [&](int32_t x, int32_t y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return image.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w)];
    };
    std::array<int64_t, 256> hist{};
    int32_t level = 0;
    int64_t below = 0;  // window pixels below the level
    // Swaps one pixel of the window for another and keeps below equal to the number of pixels
    // darker than level.
    auto change = [&](uint8_t a, uint8_t b) {
        if (a == b) return;
        --hist[a];
        ++hist[b];
        below += (b < level) - (a < level);
    };
    // Moves level until below < k <= below + hist[level], which makes it the k-th smallest value.
    // For 10, 10, 20, 20, 30, 40, 50, 60, 70 and k = 5 it stops at 30, with four pixels below.
    // Starting from the previous median keeps the walk short where neighbouring windows are alike.
    auto settle = [&] {
        while (below < k && below + hist[static_cast<size_t>(level)] < k && level < 255) {
            below += hist[static_cast<size_t>(level)];
            ++level;
        }
        while (below >= k && level > 0) {
            --level;
            below -= hist[static_cast<size_t>(level)];
        }
    };
    for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) ++hist[at(dx, dy)];
    settle();
    int32_t x = 0, y = 0, step = 1;
    auto store = [&] { out.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(w)] = static_cast<uint8_t>(level); };
    store();
    // Serpentine walk: along the row, then one row down at its end.
    while (true) {
        if ((step > 0 && x + 1 < w) || (step < 0 && x > 0)) {
            // Both columns are worked out from x before the step: with r = 1, going right from x =
            // 4 drops column 3 and adds column 6.
            const int32_t leaving = step > 0 ? x - r : x + r;
            const int32_t entering = step > 0 ? x + r + 1 : x - r - 1;
            for (int32_t dy = -r; dy <= r; ++dy) change(at(leaving, y + dy), at(entering, y + dy));
            x += step;
        } else if (y + 1 < h) {
            for (int32_t dx = -r; dx <= r; ++dx) change(at(x + dx, y - r), at(x + dx, y + r + 1));
            ++y;
            // The next row is walked back from where this one ended, so the window never has to be
            // rebuilt.
            step = -step;
        } else {
            break;
        }
        settle();
        store();
    }
    return out;
}

}  // namespace zelkar::recognition
