#include "generation/core/sized_picture.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "graphics/image.hpp"
#include "platform/raster/bitmap.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

namespace {

int32_t Gray(uint32_t p) { return static_cast<int32_t>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3; }

// Premultiplied ARGB to the bytes R, G, B, A as one word in memory order.
uint32_t ToRgbaWord(uint32_t p) {
    if constexpr (std::endian::native == std::endian::little) {
        return (p >> 16 & 0xFFu) | (p & 0xFF00u) | (p & 0xFFu) << 16 | (p & 0xFF000000u);
    } else {
        return (p << 8) | (p >> 24);
    }
}

// Background runs and the region's runs are the one pass over every pixel
// of a raw-pixel picture: built with wider vectors where the processor has them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void FillWords(uint8_t* out, size_t count, uint32_t word) {
    for (size_t i = 0; i < count; ++i) std::memcpy(out + 4 * i, &word, 4);
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
void CopyAsRgba(uint8_t* out, const uint32_t* in, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t w = ToRgbaWord(in[i]);
        std::memcpy(out + 4 * i, &w, 4);
    }
}

void FillPixels(uint8_t* out, size_t count, uint32_t pixel) {
    uint32_t* words = reinterpret_cast<uint32_t*>(out);
    std::fill_n(words, count, pixel);
}

void CopyPixels(uint8_t* out, const uint32_t* in, size_t count) { std::memcpy(out, in, count * 4); }

// Writes the picture's rows through Fill (background runs) and Copy (the
// region's runs); rows of outStride bytes.
template <typename Fill, typename Copy>
void WriteRows(const SizedPicture& p, const raster::Bitmap* source, uint8_t* out, size_t outStride, uint32_t back,
               Fill fill, Copy copy) {
    const int64_t w = p.Width;
    const int64_t h = p.Height;
    // The part of the picture the region covers, clipped to both.
    const int64_t x0 = std::clamp<int64_t>(p.Left, 0, w);
    const int64_t x1 = std::clamp<int64_t>(int64_t{p.Left} + p.Region.Width, x0, w);
    const int64_t y0 = std::clamp<int64_t>(p.Top, 0, h);
    const int64_t y1 = std::clamp<int64_t>(int64_t{p.Top} + p.Region.Height, y0, h);
    // Rows of a source known alike are read from its first row (its other
    // rows may not be written yet), written once and copied after.
    const bool covered = source != nullptr && x1 > x0 && y1 > y0;
    const bool alike = covered && source->RowsAlike();
    const uint32_t* base = !covered ? nullptr : alike ? source->AlikeRow() : source->Pixels();
    const size_t stride = base != nullptr && !alike ? static_cast<size_t>(source->Stride()) / 4 : 0;
    for (int64_t y = 0; y < h; ++y) {
        uint8_t* row = out + static_cast<size_t>(y) * outStride;
        if (base == nullptr || y < y0 || y >= y1) {
            fill(row, static_cast<size_t>(w), back);
            continue;
        }
        fill(row, static_cast<size_t>(x0), back);
        if (alike && y > y0) {
            std::memcpy(row + 4 * x0, out + static_cast<size_t>(y0) * outStride + 4 * x0,
                        static_cast<size_t>(x1 - x0) * 4);
        } else {
            const size_t sy = alike ? 0 : static_cast<size_t>(y - p.Top + p.Region.Y);
            const uint32_t* in = base + sy * stride + static_cast<size_t>(x0 - p.Left + p.Region.X);
            copy(row + 4 * x0, in, static_cast<size_t>(x1 - x0));
        }
        fill(row + 4 * x1, static_cast<size_t>(w - x1), back);
    }
}

// The first x in [from, to) of a differing pixel, or to when none.
template <typename Differs>
int32_t FirstDiffering(const uint32_t* row, int32_t from, int32_t to, Differs differs) {
    for (int32_t x = from; x < to; ++x) {
        if (differs(row[x])) return x;
    }
    return to;
}

// The last x in [from, to) of a differing pixel, or from - 1 when none.
template <typename Differs>
int32_t LastDiffering(const uint32_t* row, int32_t from, int32_t to, Differs differs) {
    for (int32_t x = to - 1; x >= from; --x) {
        if (differs(row[x])) return x;
    }
    return from - 1;
}

}  // namespace

void CopyRegion(const graphics::BitmapImage& source, const PixelBox& region, graphics::BitmapImage& target,
                int32_t left, int32_t top) {
    const raster::Bitmap* from = source.GetBitmap();
    raster::Bitmap* to = target.GetBitmap();
    if (from == nullptr || to == nullptr) return;
    SizedPicture placed;
    placed.Region = region;
    placed.Left = left;
    placed.Top = top;
    placed.Width = to->Width();
    placed.Height = to->Height();
    // Only the rows and runs the region covers are written.
    WriteRows(placed, from, reinterpret_cast<uint8_t*>(to->Pixels()), static_cast<size_t>(to->Stride()), 0,
              [](uint8_t*, size_t, uint32_t) {}, CopyPixels);
    to->NotifyPixelsChanged();
}

std::vector<uint8_t> RgbaBytes(const graphics::BitmapImage& picture) {
    const raster::Bitmap* bitmap = picture.GetBitmap();
    if (bitmap == nullptr) return {};
    SizedPicture whole;
    whole.Width = bitmap->Width();
    whole.Height = bitmap->Height();
    whole.Region = PixelBox{0, 0, whole.Width, whole.Height};
    std::vector<uint8_t> bytes(whole.ByteCount());
    if (!bytes.empty()) {
        WriteRows(whole, bitmap, bytes.data(), CheckedSize(whole.Width, 4), 0, FillWords, CopyAsRgba);
    }
    return bytes;
}

std::optional<PixelBox> ContentBox(const raster::Bitmap& bitmap, uint32_t backArgb) {
    const int32_t g = Gray(backArgb);
    // A pixel equal to the colour's word has its gray level: the quick test first.
    auto differs = [backArgb, g](uint32_t p) { return p != backArgb && Gray(p) != g; };
    const int32_t W = bitmap.Width();
    const int32_t H = bitmap.Height();
    if (bitmap.RowsAlike()) {
        // Every row is the first one.
        const uint32_t* first = bitmap.AlikeRow();
        const int32_t left = FirstDiffering(first, 0, W, differs);
        if (left == W) return std::nullopt;
        return PixelBox{left, 0, LastDiffering(first, left, W, differs) - left + 1, H};
    }
    const uint32_t* base = bitmap.Pixels();
    const size_t stride = static_cast<size_t>(bitmap.Stride()) / 4;
    auto row = [&](int32_t y) { return base + static_cast<size_t>(y) * stride; };
    // Top row and its first differing pixel, bottom row and its last; the
    // rows between are then looked at only outside the box found so far.
    int32_t top = 0, left = W;
    for (; top < H; ++top) {
        left = FirstDiffering(row(top), 0, W, differs);
        if (left < W) break;
    }
    if (top == H) return std::nullopt;
    int32_t bottom = H - 1, right = -1;
    for (; bottom > top; --bottom) {
        right = LastDiffering(row(bottom), 0, W, differs);
        if (right >= 0) break;
    }
    if (bottom == top) right = LastDiffering(row(top), left, W, differs);
    for (int32_t y = top; y <= bottom; ++y) {
        left = FirstDiffering(row(y), 0, left, differs);
        right = LastDiffering(row(y), right + 1, W, differs);
    }
    return PixelBox{left, top, right - left + 1, bottom - top + 1};
}

size_t SizedPicture::ByteCount() const { return CheckedSize(CheckedSize(Width, Height), 4); }

void SizedPicture::WriteBytes(uint8_t* out) const {
    WriteRows(*this, Source ? Source->GetBitmap() : nullptr, out, CheckedSize(Width, 4), ToRgbaWord(Back), FillWords,
              CopyAsRgba);
}

std::shared_ptr<graphics::BitmapImage> SizedPicture::ToPicture() const {
    if (Source && Left == 0 && Top == 0 && Region.X == 0 && Region.Y == 0 && Region.Width == Width &&
        Region.Height == Height && Source->GetWidth() == Width && Source->GetHeight() == Height) {
        return Source;
    }
    auto picture = std::make_shared<graphics::BitmapImage>(Width, Height, raster::ColorType::Rgba8888, 96.0f, 96.0f);
    raster::Bitmap* bitmap = picture->GetBitmap();
    WriteRows(*this, Source ? Source->GetBitmap() : nullptr, reinterpret_cast<uint8_t*>(bitmap->Pixels()),
              static_cast<size_t>(bitmap->Stride()), Back, FillPixels, CopyPixels);
    bitmap->NotifyPixelsChanged();
    return picture;
}

}  // namespace zelkar::generation
