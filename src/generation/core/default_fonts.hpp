#pragma once
// The fixed default font families of the settings and the engine, and fonts
// made from the calling thread's font registry.

#include <cstdint>
#include <memory>
#include <string>

#include "generation/core/graphics_fwd.hpp"

namespace zelkar::generation {

// The human-readable text (size 8) and the engine's captions.
inline constexpr char16_t kTextFontFamily[] = u"DejaVu Sans";
// The settings' top and bottom captions (size 14).
inline constexpr char16_t kCaptionFontFamily[] = u"DejaVu Serif";

// A font of the face the registry finds for the family and style (falling
// back to substitutes and the default family), with the style flags (bold 1,
// italic 2, underline 4, strikeout 8) and the size. No face at all: an
// invalid-operation failure.
std::shared_ptr<graphics::Font> MakeRegistryFont(const std::u16string& family, int32_t style, float size);

}  // namespace zelkar::generation
