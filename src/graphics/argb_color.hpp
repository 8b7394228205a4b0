#pragma once
// A 32-bit ARGB colour (alpha in the top byte, not premultiplied) and its
// conversion to the platform colour value.

#include <cstdint>
#include <string>

#include "util/value_types.hpp"

namespace zelkar::graphics {

class ArgbColor {
public:
    ArgbColor() = default;
    // Each component is clamped to 0..255.
    ArgbColor(int32_t alpha, int32_t red, int32_t green, int32_t blue);
    static ArgbColor FromArgb(uint32_t word) {
        ArgbColor c;
        c.value_ = word;
        return c;
    }

    uint32_t Value() const { return value_; }
    uint8_t A() const { return static_cast<uint8_t>(value_ >> 24); }
    uint8_t R() const { return static_cast<uint8_t>(value_ >> 16); }
    uint8_t G() const { return static_cast<uint8_t>(value_ >> 8); }
    uint8_t B() const { return static_cast<uint8_t>(value_); }

    bool Equals(const ArgbColor* other) const { return other != nullptr && other->value_ == value_; }
    // Both absent, or both present with the same word.
    static bool AreEqual(const ArgbColor* a, const ArgbColor* b);
    int32_t GetHashCode() const { return static_cast<int32_t>(value_); }
    std::u16string ToString() const;

    friend bool operator==(const ArgbColor&, const ArgbColor&) = default;

private:
    uint32_t value_ = 0;
};

struct PlatformColorConverter {
    // The ARGB word as a platform colour, or the empty colour for word 0.
    static Color FromArgbColor(const ArgbColor& color);
};

}  // namespace zelkar::graphics
