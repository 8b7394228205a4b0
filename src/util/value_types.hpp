#pragma once
// Plain value types that cross the C boundary as copies. Their operations
// live with the code that needs them.

#include <cstdint>
#include <string>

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

// The platform colour value: an ARGB word, an optional name, the known-colour
// index and state flags. All zero is the empty colour.
struct Color {
    enum State : int16_t {
        kStateKnownColorValid = 0x0001,
        kStateArgbValueValid = 0x0002,
        kStateNameValid = 0x0008,
    };
    int64_t Value = 0;        // ARGB in the low 32 bits
    std::u16string Name;      // set only for named, unknown colours
    int16_t KnownColor = 0;   // 0 when not a known colour
    int16_t StateFlags = 0;

    static Color FromArgb(uint32_t argb) {
        Color c;
        c.Value = argb;
        c.StateFlags = kStateArgbValueValid;
        return c;
    }
    bool IsEmpty() const { return StateFlags == 0; }
    uint32_t Argb() const { return static_cast<uint32_t>(Value); }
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
