#pragma once
// Bounds on outside input that hold in every decoder and generator.

#include <cstdint>

namespace zelkar::limits {

// A decoded picture: both sides at most this many pixels...
inline constexpr int32_t kMaxPictureSide = 32767;
// ...and at most this many pixels in all.
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 27;
// A generated picture larger than this on a side fails.
inline constexpr int32_t kMaxGeneratedSide = 32767;
// Depth of recursion driven by data (composite glyphs, nested pictures).
inline constexpr int kMaxDataRecursion = 16;

constexpr bool PictureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

// The picture decoders' bound on pixels: kMaxPicturePixels unless lowered for
// the process (a fuzz harness lowers it so that mutated headers stay cheap).
int64_t DecodePixelLimit();
// Clamped to 1 .. kMaxPicturePixels.
void SetDecodePixelLimit(int64_t pixels);
// PictureSizeAllowed under the decoders' current pixel bound.
bool DecodeSizeAllowed(int64_t width, int64_t height);

}  // namespace zelkar::limits
