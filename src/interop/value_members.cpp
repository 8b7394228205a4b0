// The members reachable by name on the handles of the value kinds. A write
// changes the value stored behind the handle.

#include <cstdint>

#include "interop/handle_table.hpp"
#include "interop/member_access.hpp"
#include "util/numeric.hpp"

namespace zelkar::interop {

namespace {

// Ticks of 100 nanoseconds: 86,400 seconds times 10,000,000.
constexpr int64_t kTicksPerDay = 864'000'000'000;

// A read-write property over a field of the boxed value.
template <class T, class F>
MemberInfo Field(std::u16string name, MemberKind kind, F T::*field) {
    // Both lambdas keep the member pointer, so reads and writes reach the same field inside the
    // box. The kind passed by the caller must agree with F: std::get throws if the value holds
    // another type.
    return Property<ValueBox<T>>(
        std::move(name), kind, [field](ValueBox<T>& box) -> MemberValue { return box.value.*field; },
        [field](ValueBox<T>& box, const MemberValue& v) { box.value.*field = std::get<F>(v); });
}

// A read-only property computed from the boxed value.
template <class T, class Get>
MemberInfo ReadOnly(std::u16string name, MemberKind kind, Get get) {
    // Only a getter is handed to Property. T cannot be deduced from the arguments, which is why
    // callers spell it out.
    return Property<ValueBox<T>>(std::move(name), kind,
                                 [get](ValueBox<T>& box) -> MemberValue { return get(box.value); });
}

template <class T>
MemberValue Boxed(const T& value) {
    // The value is copied into a new box, so later writes to that box leave the source untouched.
    // The cast to Object selects the object form of MemberValue.
    return std::shared_ptr<Object>(std::make_shared<ValueBox<T>>(value));
}

// Offset(int, int): moves the boxed value in place.
template <class T>
MemberInfo Offset() {
    return Method<ValueBox<T>>(u"Offset", MemberKind::Void, {MemberKind::Int32, MemberKind::Int32},
                               [](ValueBox<T>& box, const std::vector<MemberValue>& a) -> MemberValue {
                                   // The sums go through WrappingAdd because overflow of a plain
                                   // signed addition is undefined. The box is changed directly, so
                                   // the next read through the same handle sees the move.
                                   box.value.X = WrappingAdd(box.value.X, std::get<int32_t>(a[0]));
                                   box.value.Y = WrappingAdd(box.value.Y, std::get<int32_t>(a[1]));
                                   return Absent{};
                               });
}

// Proleptic Gregorian civil date of a day number counted from 0001-01-01.
struct Civil {
    int32_t year, month, day;
};
// Works on years that begin on 1 March, which puts the leap day last and keeps the month lengths
// regular. Day 730179 shifts to 730485, exactly five eras, and comes out as 2000-03-01; the day
// before gives 2000-02-29.
Civil CivilFromDays(int64_t days) {
    // Shift to an era-based count starting 0000-03-01.
    const int64_t z = days + 306;
    // An era is 400 years, or 146097 days. The plain division rounds towards zero, so the shifted
    // count must not be negative; days from 0001-01-01 onwards meet that.
    const int64_t era = z / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters only on the final day
    // of an era: 146096 - 100 + 4 - 1 is 145999, giving year 399, where 146000 would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Five months from March span 153 days, which this fraction turns into a month index: 0 is
    // March and 11 is February.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the shifted year, so they belong to the next civil year.
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<int32_t>(y), static_cast<int32_t>(m), static_cast<int32_t>(d)};
}

int32_t TimePart(const DateTime& d, int64_t unit, int64_t modulo) {
    // The division drops the smaller units and the modulo drops the larger ones. For minutes at
    // 13:45:30, the day's 495,300,000,000 ticks over 600,000,000 give 825, and 825 % 60 is 45.
    return static_cast<int32_t>(d.Ticks / unit % modulo);
}

}  // namespace

// Members are filed under the boxed type, ValueBox<T>, not under T itself. The point, size and
// rectangle kinds have writable fields; colours, dates and time spans have no setters here.
void RegisterValueMembers(MemberRegistry& registry) {
    using K = MemberKind;
    registry.Add(typeid(ValueBox<Point>), nullptr,
                 {Offset<Point>(), Field(u"X", K::Int32, &Point::X), Field(u"Y", K::Int32, &Point::Y),
                  ReadOnly<Point>(u"IsEmpty", K::Bool, [](const Point& p) { return p.X == 0 && p.Y == 0; })});
    // The comparison with 0 also accepts negative zero, while a NaN coordinate makes the point not
    // empty.
    registry.Add(typeid(ValueBox<PointF>), nullptr,
                 {Field(u"X", K::Single, &PointF::X), Field(u"Y", K::Single, &PointF::Y),
                  ReadOnly<PointF>(u"IsEmpty", K::Bool, [](const PointF& p) { return p.X == 0 && p.Y == 0; })});
    registry.Add(typeid(ValueBox<Size>), nullptr,
                 {Field(u"Width", K::Int32, &Size::Width), Field(u"Height", K::Int32, &Size::Height),
                  ReadOnly<Size>(u"IsEmpty", K::Bool, [](const Size& s) { return s.Width == 0 && s.Height == 0; })});
    registry.Add(typeid(ValueBox<SizeF>), nullptr,
                 {Field(u"Width", K::Single, &SizeF::Width), Field(u"Height", K::Single, &SizeF::Height),
                  ReadOnly<SizeF>(u"IsEmpty", K::Bool,
                                  [](const SizeF& s) { return s.Width == 0 && s.Height == 0; })});
    // Left and Top repeat X and Y without a setter. Location and Size return new boxes, so
    // changing one of those does not move or resize the rectangle.
    registry.Add(
        typeid(ValueBox<Rectangle>), nullptr,
        {Method<ValueBox<Rectangle>>(u"Contains", K::Bool, {K::Int32, K::Int32},
                                     [](ValueBox<Rectangle>& box, const std::vector<MemberValue>& a) -> MemberValue {
                                         const Rectangle& r = box.value;
                                         // Widening to 64 bits keeps the sums below from
                                         // overflowing for a rectangle near the int32_t limit.
                                         const int64_t x = std::get<int32_t>(a[0]), y = std::get<int32_t>(a[1]);
                                         // The left and top edges are inside, the right and bottom
                                         // edges outside: X 10 with Width 5 covers 10 to 14. A
                                         // zero or negative size contains nothing.
                                         return r.X <= x && x < int64_t{r.X} + r.Width && r.Y <= y &&
                                                y < int64_t{r.Y} + r.Height;
                                     }),
         Offset<Rectangle>(), Field(u"X", K::Int32, &Rectangle::X), Field(u"Y", K::Int32, &Rectangle::Y),
         Field(u"Width", K::Int32, &Rectangle::Width), Field(u"Height", K::Int32, &Rectangle::Height),
         ReadOnly<Rectangle>(u"Left", K::Int32, [](const Rectangle& r) { return r.X; }),
         ReadOnly<Rectangle>(u"Top", K::Int32, [](const Rectangle& r) { return r.Y; }),
         ReadOnly<Rectangle>(u"Right", K::Int32, [](const Rectangle& r) { return WrappingAdd(r.X, r.Width); }),
         ReadOnly<Rectangle>(u"Bottom", K::Int32, [](const Rectangle& r) { return WrappingAdd(r.Y, r.Height); }),
         ReadOnly<Rectangle>(u"Location", K::Object, [](const Rectangle& r) { return Boxed(Point{r.X, r.Y}); }),
         ReadOnly<Rectangle>(u"Size", K::Object, [](const Rectangle& r) { return Boxed(Size{r.Width, r.Height}); }),
         ReadOnly<Rectangle>(u"IsEmpty", K::Bool, [](const Rectangle& r) {
             // All four fields must be zero, so a rectangle of no size placed at 5, 5 is not
             // empty.
             return r.X == 0 && r.Y == 0 && r.Width == 0 && r.Height == 0;
         })});
    registry.Add(typeid(ValueBox<RectangleF>), nullptr,
                 {Field(u"X", K::Single, &RectangleF::X), Field(u"Y", K::Single, &RectangleF::Y),
                  Field(u"Width", K::Single, &RectangleF::Width), Field(u"Height", K::Single, &RectangleF::Height)});
    registry.Add(
        typeid(ValueBox<Color>), nullptr,
        {Method<ValueBox<Color>>(u"ToArgb", K::Int32, {},
                                 [](ValueBox<Color>& box, const std::vector<MemberValue>&) -> MemberValue {
                                     return box.value.ToArgb();
                                 }),
         ReadOnly<Color>(u"A", K::Byte, [](const Color& c) { return c.A(); }),
         ReadOnly<Color>(u"R", K::Byte, [](const Color& c) { return c.R(); }),
         ReadOnly<Color>(u"G", K::Byte, [](const Color& c) { return c.G(); }),
         ReadOnly<Color>(u"B", K::Byte, [](const Color& c) { return c.B(); }),
         ReadOnly<Color>(u"Name", K::Text, [](const Color& c) { return c.GetName(); }),
         ReadOnly<Color>(u"IsEmpty", K::Bool, [](const Color& c) { return c.IsEmpty(); }),
         ReadOnly<Color>(u"IsKnownColor", K::Bool, [](const Color& c) { return c.IsKnownColor(); }),
         ReadOnly<Color>(u"IsNamedColor", K::Bool, [](const Color& c) { return c.IsNamedColor(); })});
    // Year, Month and Day each convert the whole day number again, since nothing is cached. The
    // time parts pass their unit in ticks, from 36,000,000,000 for an hour down to 10,000 for a
    // millisecond.
    registry.Add(
        typeid(ValueBox<DateTime>), nullptr,
        {ReadOnly<DateTime>(u"Ticks", K::Int64, [](const DateTime& d) { return d.Ticks; }),
         ReadOnly<DateTime>(u"Year", K::Int32, [](const DateTime& d) { return CivilFromDays(d.Ticks / kTicksPerDay).year; }),
         ReadOnly<DateTime>(u"Month", K::Int32,
                            [](const DateTime& d) { return CivilFromDays(d.Ticks / kTicksPerDay).month; }),
         ReadOnly<DateTime>(u"Day", K::Int32, [](const DateTime& d) { return CivilFromDays(d.Ticks / kTicksPerDay).day; }),
         ReadOnly<DateTime>(u"Hour", K::Int32, [](const DateTime& d) { return TimePart(d, 36'000'000'000, 24); }),
         ReadOnly<DateTime>(u"Minute", K::Int32, [](const DateTime& d) { return TimePart(d, 600'000'000, 60); }),
         ReadOnly<DateTime>(u"Second", K::Int32, [](const DateTime& d) { return TimePart(d, 10'000'000, 60); }),
         ReadOnly<DateTime>(u"Millisecond", K::Int32, [](const DateTime& d) { return TimePart(d, 10'000, 1000); }),
         ReadOnly<DateTime>(u"Date", K::DateTime,
                            [](const DateTime& d) {
                                // Removing the remainder of the day leaves midnight; Kind is
                                // carried over so that the result keeps it.
                                return DateTime{d.Ticks - d.Ticks % kTicksPerDay, d.Kind};
                            }),
         ReadOnly<DateTime>(u"Kind", K::Enum, [](const DateTime& d) { return static_cast<int32_t>(d.Kind); })});
    // Integer division rounds towards zero, so the parts of a negative span are negative too:
    // minus 90 minutes has Hours -1 and Minutes -30. Days is the full count, with no modulo.
    registry.Add(typeid(ValueBox<TimeSpan>), nullptr,
                 {ReadOnly<TimeSpan>(u"Ticks", K::Int64, [](const TimeSpan& t) { return t.Ticks; }),
                  ReadOnly<TimeSpan>(u"Days", K::Int32,
                                     [](const TimeSpan& t) { return static_cast<int32_t>(t.Ticks / kTicksPerDay); }),
                  ReadOnly<TimeSpan>(u"Hours", K::Int32,
                                     [](const TimeSpan& t) { return static_cast<int32_t>(t.Ticks / 36'000'000'000 % 24); }),
                  ReadOnly<TimeSpan>(u"Minutes", K::Int32,
                                     [](const TimeSpan& t) { return static_cast<int32_t>(t.Ticks / 600'000'000 % 60); }),
                  ReadOnly<TimeSpan>(u"Seconds", K::Int32,
                                     [](const TimeSpan& t) { return static_cast<int32_t>(t.Ticks / 10'000'000 % 60); }),
                  ReadOnly<TimeSpan>(u"TotalDays", K::Double, [](const TimeSpan& t) {
                      // Both sides become double before the division, which keeps the fraction:
                      // twelve hours give 0.5.
                      return static_cast<double>(t.Ticks) / static_cast<double>(kTicksPerDay);
                  })});
}

}  // namespace zelkar::interop
