#pragma once
// Pictures without a symbol for the reading benchmarks, made at start-up and
// encoded as JPEG (quality 92): dense stripes, noise texture and a page of
// text, each of any size; the same seed gives the same picture.

#include <cstdint>

#include "reading_bench_support.hpp"

namespace zelkar::bench {

enum class Texture { Stripes, Noise, Text };

const char* TextureName(Texture texture);
// Stripes: vertical bars and gaps of 1 to 6 pixels, dark 20-70 and light
// 180-240. Noise: an independent gray level for every 2 x 2 block. Text:
// lines of DejaVu text, 48 lines a page, in black on white.
EncodedPicture TexturePage(Texture texture, int32_t width, int32_t height);

}  // namespace zelkar::bench
