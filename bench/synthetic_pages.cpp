/*
 * Paints symbol-free test pictures into a 32-bit bitmap and hands them back as JPEG bytes under a
 * descriptive name. TexturePage drives the work: it seeds one Lcg, passes it with the bitmap to
 * the painter for the chosen texture, then encodes the result. The painters draw their random
 * values in a fixed order, so adding, dropping or reordering a draw changes the rest of the
 * picture.
 */
#include "synthetic_pages.hpp"

#include <string>

#include "platform/raster/canvas.hpp"
#include "platform/raster/codec.hpp"
#include "platform/raster/paint.hpp"
#include "platform/raster/typeface.hpp"
#include "util/stream.hpp"

namespace zelkar::bench {

namespace {

// A small fixed generator, so that every run makes the same pages.
struct Lcg {
    // Advances on each draw; the painter receives it by reference, so all its draws form one
    // sequence.
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 31 bits are kept because the low bits of a power-of-two generator repeat with
        // short periods.
        return static_cast<uint32_t>(state >> 33);
    }
    // Both ends are included and hi must not be below lo: Between(1, 6) takes a remainder of 0 to
    // 5 and adds 1.
    int32_t Between(int32_t lo, int32_t hi) { return lo + static_cast<int32_t>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
};

// Opaque gray with equal channels; only the low 8 bits of level count, so 20 gives 0xFF141414.
uint32_t Gray(int32_t level) {
    const uint32_t v = static_cast<uint32_t>(level) & 0xFFu;
    return 0xFF000000u | (v << 16) | (v << 8) | v;
}

void DrawStripes(raster::Bitmap& bitmap, Lcg& random) {
    std::vector<uint32_t> row(static_cast<size_t>(bitmap.Width()));
    bool dark = true;
    for (int32_t x = 0; x < bitmap.Width();) {
        const int32_t width = random.Between(1, 6);
        const uint32_t colour = Gray(dark ? random.Between(20, 70) : random.Between(180, 240));
        // This loop advances x for the outer one, and the second test cuts the last bar off at the
        // right edge.
        for (int32_t i = 0; i < width && x < bitmap.Width(); ++i, ++x) row[static_cast<size_t>(x)] = colour;
        dark = !dark;
    }
    for (int32_t y = 0; y < bitmap.Height(); ++y) std::copy(row.begin(), row.end(), bitmap.Row(y));
}

void DrawNoise(raster::Bitmap& bitmap, Lcg& random) {
    std::vector<uint32_t> row(static_cast<size_t>(bitmap.Width()));
    for (int32_t y = 0; y < bitmap.Height(); y += 2) {
        for (int32_t x = 0; x < bitmap.Width(); x += 2) {
            const uint32_t colour = Gray(random.Between(0, 255));
            row[static_cast<size_t>(x)] = colour;
            // With an odd width the last block is one pixel wide; the height check below does the
            // same for the last row.
            if (x + 1 < bitmap.Width()) row[static_cast<size_t>(x) + 1] = colour;
        }
        std::copy(row.begin(), row.end(), bitmap.Row(y));
        if (y + 1 < bitmap.Height()) std::copy(row.begin(), row.end(), bitmap.Row(y + 1));
    }
}

void DrawText(raster::Bitmap& bitmap, Lcg& random) {
    static const char16_t* const kWords[] = {u"barcode", u"the", u"reading", u"of", u"symbols", u"in", u"a",
                                             u"picture", u"page", u"with", u"lines", u"and", u"words", u"printed",
                                             u"text", u"scanned", u"library", u"for", u"every", u"type"};
    bitmap.EraseColor(0xFFFFFFFFu);
    raster::Canvas canvas(bitmap);
    // At 480 pixels high a line is 10 pixels, the font size 6, and the 46 lines sit at y = 10 to
    // 460.
    const float lineHeight = static_cast<float>(bitmap.Height()) / 48.0f;
    const raster::Font font(raster::Typeface::Default(), lineHeight * 0.6f);
    raster::Paint paint;
    paint.antiAlias = true;
    const float margin = static_cast<float>(bitmap.Width()) / 12.0f;
    for (int32_t line = 1; line < 47; ++line) {
        std::u16string text;
        // Words are added until the line reaches the text width, so the last one may run into the
        // right margin.
        while (font.MeasureText(text) < static_cast<float>(bitmap.Width()) - 2 * margin)
            text += std::u16string(kWords[random.Next() % std::size(kWords)]) + u" ";
        canvas.DrawPath(font.TextPath(text, margin, lineHeight * static_cast<float>(line)), paint);
    }
}

}  // namespace

const char* TextureName(Texture texture) {
    switch (texture) {
        case Texture::Stripes: return "stripes";
        case Texture::Noise: return "noise";
        case Texture::Text: return "text";
    }
    return "?";
}

// If the bitmap cannot be made or encoded, the result keeps its name but has empty bytes, which
// callers must check.
EncodedPicture TexturePage(Texture texture, int32_t width, int32_t height) {
    EncodedPicture out{std::string(TextureName(texture)) + "@" + std::to_string(width) + "x" + std::to_string(height), {}};
    auto bitmap = raster::Bitmap::Make({width, height, raster::kNative32, raster::AlphaType::Opaque});
    if (!bitmap) return out;
    // Height is not in the seed: at width 640 stripes start from 19840 and noise from 19841,
    // whatever the height.
    Lcg random{static_cast<uint64_t>(width) * 31u + static_cast<uint64_t>(texture)};
    switch (texture) {
        case Texture::Stripes: DrawStripes(*bitmap, random); break;
        case Texture::Noise: DrawNoise(*bitmap, random); break;
        case Texture::Text: DrawText(*bitmap, random); break;
    }
    bitmap->NotifyPixelsChanged();
    MemoryStream stream;
    if (!raster::EncodeImage(*bitmap, raster::EncodedFormat::Jpeg, 92, stream)) return out;
    out.bytes = stream.ToArray();
    return out;
}

}  // namespace zelkar::bench
