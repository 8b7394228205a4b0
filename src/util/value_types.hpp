#pragma once
// Plain value types that cross the C boundary as copies. Their operations
// live with the code that needs them.

#include <cstdint>
#include <string>
#include <string_view>

namespace zelkar {

struct Point;
struct PointF;
struct Size;
struct SizeF;
struct Rectangle;
struct RectangleF;

// The geometry records. Integer arithmetic wraps (32-bit two's complement),
// float arithmetic is single precision, narrowing saturates (NaN gives 0);
// nothing normalises a record and no operation fails. Every operation returns
// a new record. Hashes are seeded once per process; ToString writes the
// numbers in the calling thread's current culture. The operations are
// defined in interop/value_types/geometry.cpp.

struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(const Point&, const Point&) = default;

    bool IsEmpty() const { return X == 0 && Y == 0; }
    int32_t GetHashCode() const;
    std::u16string ToString() const;  // {X=1,Y=-2}
    PointF ToPointF() const;           // widening
    Size ToSize() const;               // (X, Y) as (Width, Height)
    static Point Add(const Point& point, const Size& size);
    static Point Subtract(const Point& point, const Size& size);
    static Point Truncate(const PointF& value);
    static Point Ceiling(const PointF& value);
    static Point Round(const PointF& value);  // ties to even
};

struct PointF {
    float X = 0;
    float Y = 0;
    // Numeric comparison: NaN equals nothing, -0 equals +0.
    friend bool operator==(const PointF&, const PointF&) = default;

    bool IsEmpty() const { return X == 0 && Y == 0; }
    int32_t GetHashCode() const;
    std::u16string ToString() const;  // {X=1.5, Y=-2}
    static PointF Add(const PointF& point, const Size& size);
    static PointF Add(const PointF& point, const SizeF& size);
    static PointF Subtract(const PointF& point, const Size& size);
    static PointF Subtract(const PointF& point, const SizeF& size);
};

struct Size {
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const Size&, const Size&) = default;

    bool IsEmpty() const { return Width == 0 && Height == 0; }
    int32_t GetHashCode() const;
    std::u16string ToString() const;  // {Width=3, Height=-4}
    SizeF ToSizeF() const;             // widening
    Point ToPoint() const;             // (Width, Height) as (X, Y)
    static Size Add(const Size& left, const Size& right);
    static Size Subtract(const Size& left, const Size& right);
    static Size Truncate(const SizeF& value);
    static Size Ceiling(const SizeF& value);
    static Size Round(const SizeF& value);  // ties to even
};

struct SizeF {
    float Width = 0;
    float Height = 0;
    friend bool operator==(const SizeF&, const SizeF&) = default;

    bool IsEmpty() const { return Width == 0 && Height == 0; }
    int32_t GetHashCode() const;
    std::u16string ToString() const;
    PointF ToPointF() const;
    Size ToSize() const;  // truncation
    static SizeF Add(const SizeF& left, const SizeF& right);
    static SizeF Subtract(const SizeF& left, const SizeF& right);
};

struct Rectangle {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    friend bool operator==(const Rectangle&, const Rectangle&) = default;

    static Rectangle FromLTRB(int32_t left, int32_t top, int32_t right, int32_t bottom);
    static Rectangle FromLocationSize(const Point& location, const Size& size);
    int32_t Left() const { return X; }
    int32_t Top() const { return Y; }
    int32_t Right() const;   // X + Width, wrapping
    int32_t Bottom() const;  // Y + Height, wrapping
    Point GetLocation() const;
    Size GetSize() const;
    // Only the all-zero rectangle is empty.
    bool IsEmpty() const { return X == 0 && Y == 0 && Width == 0 && Height == 0; }
    int32_t GetHashCode() const;
    std::u16string ToString() const;  // {X=1,Y=2,Width=3,Height=4}
    RectangleF ToRectangleF() const;  // widening
    // Right and bottom edges are outside.
    bool Contains(int32_t x, int32_t y) const;
    bool Contains(const Point& point) const { return Contains(point.X, point.Y); }
    // Shared edges are inside.
    bool Contains(const Rectangle& other) const;
    // Rectangles that only touch do not intersect.
    bool IntersectsWith(const Rectangle& other) const;
    // The overlap (of width or height 0 where they only touch), else all zero.
    static Rectangle Intersect(const Rectangle& a, const Rectangle& b);
    static Rectangle Union(const Rectangle& a, const Rectangle& b);
    static Rectangle Inflate(const Rectangle& rect, int32_t dx, int32_t dy);
    // X, Y, Width and Height narrowed independently.
    static Rectangle Truncate(const RectangleF& value);
    static Rectangle Ceiling(const RectangleF& value);
    static Rectangle Round(const RectangleF& value);
};

struct RectangleF {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;
    friend bool operator==(const RectangleF&, const RectangleF&) = default;

    static RectangleF FromLTRB(float left, float top, float right, float bottom);
    static RectangleF FromLocationSize(const PointF& location, const SizeF& size);
    float Left() const { return X; }
    float Top() const { return Y; }
    float Right() const { return X + Width; }
    float Bottom() const { return Y + Height; }
    PointF GetLocation() const;
    SizeF GetSize() const;
    // Width <= 0 or Height <= 0 (a NaN side does not count).
    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
    int32_t GetHashCode() const;
    std::u16string ToString() const;
    // As for Rectangle; every comparison with NaN is false.
    bool Contains(float x, float y) const;
    bool Contains(const PointF& point) const { return Contains(point.X, point.Y); }
    bool Contains(const RectangleF& other) const;
    bool IntersectsWith(const RectangleF& other) const;
    // Min and max order -0 before +0 and give NaN for a NaN input.
    static RectangleF Intersect(const RectangleF& a, const RectangleF& b);
    static RectangleF Union(const RectangleF& a, const RectangleF& b);
    static RectangleF Inflate(const RectangleF& rect, float dx, float dy);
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
