/*
 * Packs clamped colour components into one word, which comparison, text and platform conversion
 * then read.
 */
#include "graphics/argb_color.hpp"

#include <algorithm>

#include "graphics/number_text.hpp"

namespace zelkar::graphics {

namespace {
uint32_t Clamp255(int32_t v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); }
}  // namespace

// Clamping comes before the shifts, so an out-of-range part cannot spill into its neighbours: 300
// becomes 255 and -5 becomes 0.
ArgbColor::ArgbColor(int32_t alpha, int32_t red, int32_t green, int32_t blue)
    : value_((Clamp255(alpha) << 24) | (Clamp255(red) << 16) | (Clamp255(green) << 8) | Clamp255(blue)) {}

bool ArgbColor::AreEqual(const ArgbColor* a, const ArgbColor* b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return a->value_ == b->value_;
}

// The word is passed on as signed, so opaque black 0xFF000000 becomes -16777216.
std::u16string ArgbColor::ToString() const { return NumberText::FormatInt32(static_cast<int32_t>(value_)); }

Color PlatformColorConverter::FromArgbColor(const ArgbColor& color) {
    if (color.Value() == 0) return Color{};
    return Color::FromArgb(color.Value());
}

}  // namespace zelkar::graphics
