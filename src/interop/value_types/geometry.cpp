// Operations of the geometry records: arithmetic, conversions, rectangle
// geometry, hashing and the text form.

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "interop/value_types/geometry_text.hpp"
#include "util/numeric.hpp"
#include "util/value_types.hpp"

namespace zelkar {

namespace {

// ---- Conversions -------------------------------------------------------------

float Widen(int32_t v) { return static_cast<float>(v); }
// A plain static_cast of a float that doesn't fit int32_t is undefined in C++, so the out-of-range
// cases are left to SaturatingCast.
int32_t TruncateToInt(float v) { return SaturatingCast<int32_t>(v); }
// Widening to double is exact, so std::ceil sees the same value: 2.25 becomes 3 and -2.25 becomes
// -2.
int32_t CeilingToInt(float v) { return SaturatingCast<int32_t>(std::ceil(static_cast<double>(v))); }
int32_t RoundToInt(float v) { return RoundToInt32(static_cast<double>(v)); }

// ---- Float min and max: -0 below +0, NaN wins ----------------------------------

float MinF(float a, float b) {
    // Every ordered comparison with NaN is false, so without this test MinF(NaN, 1) would give 1
    // while MinF(1, NaN) gave NaN.
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<float>::quiet_NaN();
    // +0 and -0 compare equal, so the sign bit decides and -0 is returned if either is -0. For
    // other equal values both choices are the same number.
    if (a == b) return std::signbit(a) ? a : b;
    return a < b ? a : b;
}

float MaxF(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<float>::quiet_NaN();
    // The mirror of MinF: a is passed over when its sign bit is set, so (-0, +0) gives +0 in
    // either order and two negative zeros give -0.
    if (a == b) return std::signbit(a) ? b : a;
    return a > b ? a : b;
}

int32_t MinI(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t MaxI(int32_t a, int32_t b) { return a > b ? a : b; }

// ---- Hashing: xxHash32 rounds over a per-process random seed --------------------

constexpr uint32_t kPrime1 = 2654435761u;
constexpr uint32_t kPrime2 = 2246822519u;
constexpr uint32_t kPrime3 = 3266489917u;
constexpr uint32_t kPrime4 = 668265263u;
constexpr uint32_t kPrime5 = 374761393u;

// The local static is initialised once, on first use, even when several threads arrive together.
// Equal values therefore hash alike for the life of the process, but a hash must not be stored or
// compared across processes.
uint32_t Seed() {
    static const uint32_t seed = [] {
        std::random_device device;
        return static_cast<uint32_t>(device());
    }();
    return seed;
}

// The shifts carry high bits down and the multiplications carry low bits up, so each input bit can
// affect the whole result. All of it is unsigned, where overflow wraps by definition.
uint32_t MixFinal(uint32_t h) {
    h ^= h >> 15;
    h *= kPrime2;
    h ^= h >> 13;
    h *= kPrime3;
    h ^= h >> 16;
    return h;
}

// The step for single values that don't fill a group of four; the two-value Combine uses it.
uint32_t QueueRound(uint32_t h, uint32_t value) { return std::rotl(h + value * kPrime3, 17) * kPrime4; }
// The step for one lane of a full group of four. Its primes and rotation differ from QueueRound's,
// so the two can't be interchanged without changing the hashes.
uint32_t HashRound(uint32_t h, uint32_t value) { return std::rotl(h + value * kPrime2, 13) * kPrime1; }

// Two fields are too few for the four lanes, so they are queued one after the other onto the seed.
// The 8 is the input length in bytes, two values of four bytes. The order of the arguments counts,
// so a point and its mirror image normally hash differently.
int32_t Combine(uint32_t a, uint32_t b) {
    uint32_t h = Seed() + kPrime5 + 8;
    h = QueueRound(h, a);
    h = QueueRound(h, b);
    return static_cast<int32_t>(MixFinal(h));
}

// Four values fill exactly one group, one value to a lane. Each lane starts from a different
// offset of the seed and is rotated by a different amount before the sum, so swapping two fields
// normally changes the hash.
int32_t Combine(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    const uint32_t seed = Seed();
    const uint32_t v1 = HashRound(seed + kPrime1 + kPrime2, a);
    const uint32_t v2 = HashRound(seed + kPrime2, b);
    const uint32_t v3 = HashRound(seed, c);
    const uint32_t v4 = HashRound(seed - kPrime1, d);
    uint32_t h = std::rotl(v1, 1) + std::rotl(v2, 7) + std::rotl(v3, 12) + std::rotl(v4, 18);
    // The input length in bytes, four values of four bytes. Nothing is left over to queue, so the
    // final mix follows directly.
    h += 16;
    return static_cast<int32_t>(MixFinal(h));
}

uint32_t Bits(int32_t v) { return static_cast<uint32_t>(v); }

// A float's bit pattern with +0 and -0 alike and every NaN alike.
uint32_t Bits(float v) {
    // The two zeros compare equal but differ in the sign bit; hashing them apart would break the
    // rule that equal values have equal hashes.
    if (v == 0) return 0;
    // NaN has many bit patterns; folding them into one keeps the hash independent of how the NaN
    // arose.
    if (std::isnan(v)) return 0x7FC00000u;
    return std::bit_cast<uint32_t>(v);
}

}  // namespace

// ---- Point ---------------------------------------------------------------------

int32_t Point::GetHashCode() const { return Combine(Bits(X), Bits(Y)); }

// No space follows the comma here, as in {X=3,Y=4}, whereas PointF and both size types write a
// comma and a space. Code that compares or parses the text depends on the difference.
std::u16string Point::ToString() const {
    return u"{X=" + geometry_text::FormatInt32(X) + u",Y=" + geometry_text::FormatInt32(Y) + u"}";
}

// A float holds integers exactly only up to 2^24 in magnitude; beyond that the coordinate is
// rounded, so 16777217 becomes 16777216.
PointF Point::ToPointF() const { return PointF{Widen(X), Widen(Y)}; }
Size Point::ToSize() const { return Size{X, Y}; }

// Overflow of plain signed addition is undefined in C++, hence the helper instead of the +
// operator.
Point Point::Add(const Point& p, const Size& s) { return Point{WrappingAdd(p.X, s.Width), WrappingAdd(p.Y, s.Height)}; }
Point Point::Subtract(const Point& p, const Size& s) {
    return Point{WrappingSub(p.X, s.Width), WrappingSub(p.Y, s.Height)};
}

Point Point::Truncate(const PointF& v) { return Point{TruncateToInt(v.X), TruncateToInt(v.Y)}; }
Point Point::Ceiling(const PointF& v) { return Point{CeilingToInt(v.X), CeilingToInt(v.Y)}; }
Point Point::Round(const PointF& v) { return Point{RoundToInt(v.X), RoundToInt(v.Y)}; }

// ---- PointF --------------------------------------------------------------------

int32_t PointF::GetHashCode() const { return Combine(Bits(X), Bits(Y)); }

std::u16string PointF::ToString() const {
    return u"{X=" + geometry_text::FormatSingle(X) + u", Y=" + geometry_text::FormatSingle(Y) + u"}";
}

// The size is converted to float before the addition, so a large Width may already be rounded when
// it is added.
PointF PointF::Add(const PointF& p, const Size& s) { return Add(p, s.ToSizeF()); }
PointF PointF::Add(const PointF& p, const SizeF& s) { return PointF{p.X + s.Width, p.Y + s.Height}; }
PointF PointF::Subtract(const PointF& p, const Size& s) { return Subtract(p, s.ToSizeF()); }
PointF PointF::Subtract(const PointF& p, const SizeF& s) { return PointF{p.X - s.Width, p.Y - s.Height}; }

// ---- Size ----------------------------------------------------------------------

int32_t Size::GetHashCode() const { return Combine(Bits(Width), Bits(Height)); }

std::u16string Size::ToString() const {
    return u"{Width=" + geometry_text::FormatInt32(Width) + u", Height=" + geometry_text::FormatInt32(Height) + u"}";
}

SizeF Size::ToSizeF() const { return SizeF{Widen(Width), Widen(Height)}; }
Point Size::ToPoint() const { return Point{Width, Height}; }

Size Size::Add(const Size& a, const Size& b) { return Size{WrappingAdd(a.Width, b.Width), WrappingAdd(a.Height, b.Height)}; }
Size Size::Subtract(const Size& a, const Size& b) {
    return Size{WrappingSub(a.Width, b.Width), WrappingSub(a.Height, b.Height)};
}

Size Size::Truncate(const SizeF& v) { return Size{TruncateToInt(v.Width), TruncateToInt(v.Height)}; }
Size Size::Ceiling(const SizeF& v) { return Size{CeilingToInt(v.Width), CeilingToInt(v.Height)}; }
Size Size::Round(const SizeF& v) { return Size{RoundToInt(v.Width), RoundToInt(v.Height)}; }

// ---- SizeF ---------------------------------------------------------------------

int32_t SizeF::GetHashCode() const { return Combine(Bits(Width), Bits(Height)); }

std::u16string SizeF::ToString() const {
    return u"{Width=" + geometry_text::FormatSingle(Width) + u", Height=" + geometry_text::FormatSingle(Height) + u"}";
}

PointF SizeF::ToPointF() const { return PointF{Width, Height}; }
// Delegates to Size::Truncate so that both conversions treat fractions and out-of-range values
// alike.
Size SizeF::ToSize() const { return Size::Truncate(*this); }

SizeF SizeF::Add(const SizeF& a, const SizeF& b) { return SizeF{a.Width + b.Width, a.Height + b.Height}; }
SizeF SizeF::Subtract(const SizeF& a, const SizeF& b) { return SizeF{a.Width - b.Width, a.Height - b.Height}; }

// ---- Rectangle -----------------------------------------------------------------

Rectangle Rectangle::FromLTRB(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Edges 10, 20, 30, 50 give X=10, Y=20, Width=20, Height=30. The edges are not put in order: a
    // right edge below the left one gives a negative width.
    return Rectangle{left, top, WrappingSub(right, left), WrappingSub(bottom, top)};
}

Rectangle Rectangle::FromLocationSize(const Point& location, const Size& size) {
    return Rectangle{location.X, location.Y, size.Width, size.Height};
}

// The right edge is computed at each call and is exclusive: X=10 with Width=20 gives 30, the first
// column outside.
int32_t Rectangle::Right() const { return WrappingAdd(X, Width); }
int32_t Rectangle::Bottom() const { return WrappingAdd(Y, Height); }
Point Rectangle::GetLocation() const { return Point{X, Y}; }
Size Rectangle::GetSize() const { return Size{Width, Height}; }

int32_t Rectangle::GetHashCode() const { return Combine(Bits(X), Bits(Y), Bits(Width), Bits(Height)); }

std::u16string Rectangle::ToString() const {
    using geometry_text::FormatInt32;
    return u"{X=" + FormatInt32(X) + u",Y=" + FormatInt32(Y) + u",Width=" + FormatInt32(Width) + u",Height=" +
           FormatInt32(Height) + u"}";
}

RectangleF Rectangle::ToRectangleF() const { return RectangleF{Widen(X), Widen(Y), Widen(Width), Widen(Height)}; }

// Left and top edges are inside, right and bottom outside. With X=10 and Width=20, x=10 and x=29
// are contained and x=30 is not; a rectangle of zero width contains no point.
bool Rectangle::Contains(int32_t x, int32_t y) const { return X <= x && x < Right() && Y <= y && y < Bottom(); }

// The far edges are compared with <= because both are exclusive, so a rectangle contains itself.
bool Rectangle::Contains(const Rectangle& r) const {
    return X <= r.X && r.Right() <= Right() && Y <= r.Y && r.Bottom() <= Bottom();
}

// The strict comparisons mean that rectangles sharing only an edge don't intersect: for
// {0,0,10,10} and {10,0,5,5} the first test, 10 < 10, fails.
bool Rectangle::IntersectsWith(const Rectangle& r) const {
    return r.X < Right() && X < r.Right() && r.Y < Bottom() && Y < r.Bottom();
}

// The overlap runs from the larger of the starts to the smaller of the ends. {0,0,10,10} and
// {6,4,10,10} give x 6 to 10 and y 4 to 10, which is {6,4,4,6}.
Rectangle Rectangle::Intersect(const Rectangle& a, const Rectangle& b) {
    const int32_t x1 = MaxI(a.X, b.X);
    const int32_t x2 = MinI(a.Right(), b.Right());
    const int32_t y1 = MaxI(a.Y, b.Y);
    const int32_t y2 = MinI(a.Bottom(), b.Bottom());
    // With >= a shared edge still yields a rectangle: {0,0,10,10} and {10,0,5,5} give {10,0,0,5},
    // although IntersectsWith reports false for the same pair.
    if (x2 >= x1 && y2 >= y1) return Rectangle{x1, y1, WrappingSub(x2, x1), WrappingSub(y2, y1)};
    return Rectangle{};
}

// The smallest rectangle around both. Empty inputs are not skipped: {0,0,0,0} and {5,5,2,2} give
// {0,0,7,7}.
Rectangle Rectangle::Union(const Rectangle& a, const Rectangle& b) {
    const int32_t x1 = MinI(a.X, b.X);
    const int32_t x2 = MaxI(a.Right(), b.Right());
    const int32_t y1 = MinI(a.Y, b.Y);
    const int32_t y2 = MaxI(a.Bottom(), b.Bottom());
    return Rectangle{x1, y1, WrappingSub(x2, x1), WrappingSub(y2, y1)};
}

// Each side moves by dx or dy, so the size changes by twice that: {10,10,20,20} with 5 and 3
// becomes {5,7,30,26}. Negative amounts shrink, and nothing stops the size at zero.
Rectangle Rectangle::Inflate(const Rectangle& r, int32_t dx, int32_t dy) {
    return Rectangle{WrappingSub(r.X, dx), WrappingSub(r.Y, dy), WrappingAdd(r.Width, WrappingMul(2, dx)),
                     WrappingAdd(r.Height, WrappingMul(2, dy))};
}

Rectangle Rectangle::Truncate(const RectangleF& v) {
    return Rectangle{TruncateToInt(v.X), TruncateToInt(v.Y), TruncateToInt(v.Width), TruncateToInt(v.Height)};
}
// Position and size are rounded up separately, so the far edge can move further than its own
// ceiling: X=0.5 and Width=0.5 end at 1, but become X=1 and Width=1, ending at 2.
Rectangle Rectangle::Ceiling(const RectangleF& v) {
    return Rectangle{CeilingToInt(v.X), CeilingToInt(v.Y), CeilingToInt(v.Width), CeilingToInt(v.Height)};
}
Rectangle Rectangle::Round(const RectangleF& v) {
    return Rectangle{RoundToInt(v.X), RoundToInt(v.Y), RoundToInt(v.Width), RoundToInt(v.Height)};
}

// ---- RectangleF ----------------------------------------------------------------

RectangleF RectangleF::FromLTRB(float left, float top, float right, float bottom) {
    // The subtraction rounds, so adding Width back to X may not give exactly the right edge passed
    // in.
    return RectangleF{left, top, right - left, bottom - top};
}

RectangleF RectangleF::FromLocationSize(const PointF& location, const SizeF& size) {
    return RectangleF{location.X, location.Y, size.Width, size.Height};
}

PointF RectangleF::GetLocation() const { return PointF{X, Y}; }
SizeF RectangleF::GetSize() const { return SizeF{Width, Height}; }

int32_t RectangleF::GetHashCode() const { return Combine(Bits(X), Bits(Y), Bits(Width), Bits(Height)); }

std::u16string RectangleF::ToString() const {
    using geometry_text::FormatSingle;
    return u"{X=" + FormatSingle(X) + u",Y=" + FormatSingle(Y) + u",Width=" + FormatSingle(Width) + u",Height=" +
           FormatSingle(Height) + u"}";
}

// A NaN coordinate is never contained, since each comparison with it is false.
bool RectangleF::Contains(float x, float y) const { return X <= x && x < Right() && Y <= y && y < Bottom(); }

bool RectangleF::Contains(const RectangleF& r) const {
    return X <= r.X && r.Right() <= Right() && Y <= r.Y && r.Bottom() <= Bottom();
}

bool RectangleF::IntersectsWith(const RectangleF& r) const {
    return r.X < Right() && X < r.Right() && r.Y < Bottom() && Y < r.Bottom();
}

// MaxF and MinF pass NaN on, so a NaN X in either input makes x1 NaN, the test x2 >= x1 fails, and
// the result is the default RectangleF.
RectangleF RectangleF::Intersect(const RectangleF& a, const RectangleF& b) {
    const float x1 = MaxF(a.X, b.X);
    const float x2 = MinF(a.Right(), b.Right());
    const float y1 = MaxF(a.Y, b.Y);
    const float y2 = MinF(a.Bottom(), b.Bottom());
    if (x2 >= x1 && y2 >= y1) return RectangleF{x1, y1, x2 - x1, y2 - y1};
    return RectangleF{};
}

// There is no test here as in Intersect, so a NaN X in either input reaches both X and Width of
// the result.
RectangleF RectangleF::Union(const RectangleF& a, const RectangleF& b) {
    const float x1 = MinF(a.X, b.X);
    const float x2 = MaxF(a.Right(), b.Right());
    const float y1 = MinF(a.Y, b.Y);
    const float y2 = MaxF(a.Bottom(), b.Bottom());
    return RectangleF{x1, y1, x2 - x1, y2 - y1};
}

RectangleF RectangleF::Inflate(const RectangleF& r, float dx, float dy) {
    return RectangleF{r.X - dx, r.Y - dy, r.Width + (dx + dx), r.Height + (dy + dy)};
}

}  // namespace zelkar
