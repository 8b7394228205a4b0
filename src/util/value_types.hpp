#pragma once
// Plain value types that cross the C boundary as copies. Their operations
// live with the code that needs them.

#include <cstdint>
#include <string>
#include <string_view>

namespace zelkar {

struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct PointF {
    float X = 0;
    float Y = 0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct Size {
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct SizeF {
    float Width = 0;
    float Height = 0;
    friend bool operator==(const SizeF&, const SizeF&) = default;
};

struct Rectangle {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const Rectangle&, const Rectangle&) = default;
};

struct RectangleF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    friend bool operator==(const RectangleF&, const RectangleF&) = default;
};

enum class KnownColor : int16_t;

// The platform colour value: an ARGB word, an optional name, the known-colour
// number and state flags. One of four forms, each with one state flag or none:
// empty (all zero), an ARGB colour, a known colour by number, or a bare name.
// Immutable in use: every operation that yields a colour yields a new value.
// The operations are defined in interop/value_types/color.cpp; the known-colour
// numbers are in interop/value_types/known_colors.hpp.
struct Color {
    enum State : int16_t {
        kStateKnownColorValid = 0x0001,
        kStateArgbValueValid = 0x0002,
        kStateNameValid = 0x0008,
    };
    int64_t Value = 0;        // ARGB in the low 32 bits; set only in an ARGB colour
    std::u16string Name;      // set only in a name-only colour
    int16_t KnownColor = 0;   // 1-175 in a known colour, else 0
    int16_t StateFlags = 0;

    // ---- Making colours
    static Color Empty() { return Color{}; }
    // The integer's 32 bits as the ARGB value; never fails.
    static Color FromArgb(int32_t argb);
    // Components 0-255, checked alpha, red, green, blue; the first bad one
    // fails with an argument failure naming it.
    static Color FromArgb(int32_t alpha, int32_t red, int32_t green, int32_t blue);
    static Color FromArgb(int32_t red, int32_t green, int32_t blue);
    // The base colour's red, green and blue under a new alpha (0-255).
    static Color FromArgb(int32_t alpha, const Color& base);
    // Known colour 1-175; another number is an argument-out-of-range failure.
    static Color FromKnownColor(::zelkar::KnownColor color);
    // The known colour of that name (ignoring case), else a name-only colour
    // keeping the text as given; never fails.
    static Color FromName(std::u16string_view name);

    // ---- Reading colours
    // The effective ARGB: the value, the known colour's table value, or 0.
    uint32_t Argb() const;
    int32_t ToArgb() const { return static_cast<int32_t>(Argb()); }
    uint8_t A() const { return static_cast<uint8_t>(Argb() >> 24); }
    uint8_t R() const { return static_cast<uint8_t>(Argb() >> 16); }
    uint8_t G() const { return static_cast<uint8_t>(Argb() >> 8); }
    uint8_t B() const { return static_cast<uint8_t>(Argb()); }
    bool IsEmpty() const { return StateFlags == 0; }
    bool IsKnownColor() const { return (StateFlags & kStateKnownColorValid) != 0; }
    bool IsNamedColor() const { return (StateFlags & (kStateKnownColorValid | kStateNameValid)) != 0; }
    bool IsSystemColor() const;
    // The stored name, the known colour's name, or the value in lower-case hex.
    std::u16string GetName() const;
    float GetBrightness() const;
    float GetHue() const;
    float GetSaturation() const;
    int32_t GetHashCode() const;
    std::u16string ToString() const;
    bool Equals(const Color& other) const { return *this == other; }

    // All four components equal, names compared with case.
    friend bool operator==(const Color&, const Color&) = default;
};

enum class DateTimeKind : int32_t { Unspecified = 0, Utc = 1, Local = 2 };

// 100-nanosecond ticks since 0001-01-01 00:00:00 and the kind.
struct DateTime {
    int64_t Ticks = 0;
    DateTimeKind Kind = DateTimeKind::Unspecified;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

// A signed duration in 100-nanosecond ticks.
struct TimeSpan {
    int64_t Ticks = 0;
    friend bool operator==(const TimeSpan&, const TimeSpan&) = default;
};

}  // namespace zelkar
