#pragma once
// Pixel sizes of the postal symbols. Each postal symbology fixes its own
// physical dimensions and replaces a value outside its range by the nominal
// one; the encoders convert to pixels here.

#include <cstdint>

#include "generation/core/unit_converter.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation::postal {

// The value when it lies within [low, high] (bounds included), else nominal.
inline float InRangeOr(float value, float low, float high, float nominal) {
    return (value >= low && value <= high) ? value : nominal;
}

// A float pixel count plus one half in double precision, truncated.
inline int32_t RoundHalfUp(float pixels) { return SaturatingCast<int32_t>(static_cast<double>(pixels) + 0.5); }

// A module width: rounded, and never below one pixel.
inline int32_t AtLeastOnePixel(int32_t pixels) { return pixels < 1 ? 1 : pixels; }

// Module width of a width given in inches at dpi.
inline int32_t ModuleWidthFromInches(float inches, float dpi) { return AtLeastOnePixel(RoundHalfUp(inches * dpi)); }

// Module width of a width given in millimetres at dpi.
inline int32_t ModuleWidthFromMillimeters(float mm, float dpi) {
    return AtLeastOnePixel(RoundHalfUp(UnitConverter::ToPixels(6, dpi, mm)));
}

// Pixels of a height in inches, truncated.
inline int32_t TruncatedFromInches(float inches, float dpi) { return SaturatingCast<int32_t>(inches * dpi); }

// Pixels of a height in millimetres, rounded.
inline int32_t RoundedFromMillimeters(float mm, float dpi) { return RoundHalfUp(UnitConverter::ToPixels(6, dpi, mm)); }

// The ascender/descender extension of a 4-state symbol of full bar height H
// whose ascender bars are ratio (ascender / full bar) of it.
inline int32_t FourStateExtension(int32_t fullBar, float ascender, float full) {
    return fullBar - RoundHalfUp(static_cast<float>(fullBar) * ascender / full);
}

}  // namespace zelkar::generation::postal
