#pragma once
// Pixel sizes of the postal symbols. Each postal symbology fixes its own
// physical dimensions and replaces a value outside its range by the nominal
// one; the encoders convert to pixels here.

#include <cstdint>

#include "generation/core/generator_engine.hpp"
#include "generation/core/symbol_layout.hpp"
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

// The metrics shared by the Australia Post and Singapore Post 4-state bars:
// module width 0.4-0.6 mm (nominal 0.5), full bar 4.2-5.8 mm (nominal 5.0)
// with ascenders of 3.15 of 5.0.
inline void ApplyFourStateModuleWidth(const GeneratorEngine& engine, SymbolLayout& layout) {
    const float dpi = engine.Resolution.DpiX();
    const float w = InRangeOr(UnitConverter::ToMillimeters(engine.Unit, dpi, engine.XDimension()), 0.4f, 0.6f, 0.5f);
    layout.ModuleWidth = ModuleWidthFromMillimeters(w, dpi);
}

inline void ApplyFourStateBarHeight(const GeneratorEngine& engine, SymbolLayout& layout) {
    const float dpi = engine.Resolution.DpiY();
    const float h = InRangeOr(UnitConverter::ToMillimeters(engine.Unit, dpi, engine.BarHeight()), 4.2f, 5.8f, 5.0f);
    const int32_t full = RoundedFromMillimeters(h, dpi);
    layout.BarHeight = full;
    layout.AscenderExtension = FourStateExtension(full, 3.15f, 5.0f);
}

}  // namespace zelkar::generation::postal
