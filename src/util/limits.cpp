/*
 * Keeps one process-wide pixel bound in an atomic and applies it on top of the fixed picture
 * limits.
 */
#include "util/limits.hpp"

#include <algorithm>
#include <atomic>

namespace zelkar::limits {

namespace {
std::atomic<int64_t> decodePixelLimit{kMaxPicturePixels};
}

int64_t DecodePixelLimit() { return decodePixelLimit.load(std::memory_order_relaxed); }

void SetDecodePixelLimit(int64_t pixels) {
    decodePixelLimit.store(std::clamp<int64_t>(pixels, 1, kMaxPicturePixels), std::memory_order_relaxed);
}

bool DecodeSizeAllowed(int64_t width, int64_t height) {
    // The fixed test comes first, so the product is formed only for sides up to 32767 and cannot
    // overflow.
    return PictureSizeAllowed(width, height) && width * height <= DecodePixelLimit();
}

}  // namespace zelkar::limits
