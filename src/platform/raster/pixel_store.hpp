#pragma once
// Zeroed pixel memory for new bitmaps, with a few released blocks kept per
// thread for the next bitmaps. Generating a picture makes and drops bitmaps
// of the same size over and over; memory fresh from the system costs a page
// fault per page on first touch, which for large pictures outweighs the
// drawing. At most kKeptBlocks blocks of at most kMaxKeptBytes each are kept
// per thread, so the memory held stays bounded.

#include <cstddef>

namespace zelkar::raster::pixel_store {

inline constexpr size_t kKeptBlocks = 4;
inline constexpr size_t kMaxKeptBytes = size_t{8} << 20;

// A block of at least `bytes` (suitably aligned for 32-bit pixels), zeroed
// unless the caller writes every byte itself; null when memory runs out.
// `capacity` receives its real size.
void* Take(size_t bytes, size_t* capacity, bool zeroed = true);
// Gives a block back (kept for this thread or freed).
void Give(void* block, size_t capacity);

}  // namespace zelkar::raster::pixel_store
