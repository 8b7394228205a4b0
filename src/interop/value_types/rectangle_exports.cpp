// The Rectangle_ exports: making, reading, comparing, converting and
// combining integer rectangles through handles. Every rectangle result is a
// new handle; the exports that return nothing only read their handles, since
// the values behind handles never change.

#include "interop/value_types/geometry_args.hpp"
#include "interop/value_types/rectangle_args.hpp"

using namespace zelkar;
using namespace zelkar::interop;
using detail::WithSize;

extern "C" {

// ---- Rectangle -----------------------------------------------------------------

ZELKAR_API ZelkarHandle Rectangle_Create(char** error) {
    // With no arguments to read, the lambda builds a value-initialised Rectangle; Rectangle_Empty
    // repeats the expression, so both results are equal.
    return Export(__func__, error, [&] { return Rectangle{}; });
}

ZELKAR_API ZelkarHandle Rectangle_Empty(char** error) {
    return Export(__func__, error, [&] { return Rectangle{}; });
}

ZELKAR_API ZelkarHandle Rectangle_CreateXYWH(int32_t x, int32_t y, int32_t width, int32_t height, char** error) {
    // The last two numbers are extents, not edges. No check is made here, so a negative width or
    // height is passed on as given.
    return Export(__func__, error, [&] { return Rectangle{x, y, width, height}; });
}

ZELKAR_API ZelkarHandle Rectangle_CreateLS(ZelkarHandle location, ZelkarHandle size, char** error) {
    // Location must be a Point handle and size a Size handle; Binary hands both to
    // FromLocationSize in that order.
    return Export(__func__, error, [&] { return Binary<Point, Size>(location, size, Rectangle::FromLocationSize); });
}

ZELKAR_API ZelkarHandle Rectangle_FromLTRB(int32_t left, int32_t top, int32_t right, int32_t bottom, char** error) {
    // Unlike Rectangle_CreateXYWH, the last two arguments are the right and bottom edges. For
    // example, edges 10, 20, 40, 60 describe a rectangle 30 wide and 40 high.
    return Export(__func__, error, [&] { return Rectangle::FromLTRB(left, top, right, bottom); });
}

ZELKAR_API int32_t Rectangle_get_X(ZelkarHandle rect, char** error) {
    // X, Y, Width and Height are read straight from fields, while the edge exports below call
    // methods of the rectangle.
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).X; });
}

ZELKAR_API int32_t Rectangle_get_Y(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).Y; });
}

ZELKAR_API int32_t Rectangle_get_Width(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).Width; });
}

ZELKAR_API int32_t Rectangle_get_Height(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).Height; });
}

ZELKAR_API int32_t Rectangle_get_Left(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).Left(); });
}

ZELKAR_API int32_t Rectangle_get_Top(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).Top(); });
}

ZELKAR_API int32_t Rectangle_get_Right(ZelkarHandle rect, char** error) {
    // The edge comes from a method and has no setter among these exports; to move it, set X or
    // Width.
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).Right(); });
}

ZELKAR_API int32_t Rectangle_get_Bottom(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).Bottom(); });
}

ZELKAR_API ZelkarHandle Rectangle_set_X(ZelkarHandle rect, int32_t value, char** error) {
    return Export(__func__, error, [&] {
        // The lookup result is copied into a local, and only the copy is changed, so other holders
        // of the handle still see the old X.
        Rectangle r = ValueArg<Rectangle>(rect);
        // Replaces the coordinate, where Point_set_X adds to it. Width is left alone, so the
        // rectangle moves and does not stretch: 1, 2, 3, 4 with value 9 becomes 9, 2, 3, 4.
        r.X = value;
        return r;
    });
}

ZELKAR_API ZelkarHandle Rectangle_set_Y(ZelkarHandle rect, int32_t value, char** error) {
    return Export(__func__, error, [&] {
        Rectangle r = ValueArg<Rectangle>(rect);
        r.Y = value;
        return r;
    });
}

ZELKAR_API ZelkarHandle Rectangle_set_Width(ZelkarHandle rect, int32_t value, char** error) {
    return Export(__func__, error, [&] {
        Rectangle r = ValueArg<Rectangle>(rect);
        // Only the extent changes and X stays, so the rectangle grows or shrinks at its right
        // side. The value is stored without a range check.
        r.Width = value;
        return r;
    });
}

ZELKAR_API ZelkarHandle Rectangle_set_Height(ZelkarHandle rect, int32_t value, char** error) {
    return Export(__func__, error, [&] {
        Rectangle r = ValueArg<Rectangle>(rect);
        r.Height = value;
        return r;
    });
}

ZELKAR_API ZelkarHandle Rectangle_get_Location(ZelkarHandle rect, char** error) {
    // The result is a Point handle, which fits Rectangle_CreateLS as its location; the size from
    // Rectangle_get_Size fits as the other argument.
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).GetLocation(); });
}

ZELKAR_API ZelkarHandle Rectangle_get_Size(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).GetSize(); });
}

ZELKAR_API ZelkarHandle Rectangle_set_Size(ZelkarHandle rect, ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] {
        // The names on the left must follow the order of the template arguments: the size is read
        // first and the rectangle second.
        const auto [s, r] = ReadInOrder<Size, Rectangle>(size, rect);
        // WithSize takes the rectangle by value, so it changes a copy and keeps X and Y. With 1,
        // 2, 3, 4 and a size of 30, 40 the result is 1, 2, 30, 40.
        return WithSize(r, s);
    });
}

ZELKAR_API void Rectangle_set_Location(ZelkarHandle rect, ZelkarHandle location, char** error) {
    // Both handles are read and the results dropped, so the caller gets no moved rectangle from
    // this call. Rectangle_set_X and Rectangle_set_Y are the ones that return one.
    Export(__func__, error, [&] { ReadInOrder<Point, Rectangle>(location, rect); });
}

ZELKAR_API ZelkarBool Rectangle_get_IsEmpty(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).IsEmpty(); });
}

ZELKAR_API ZelkarBool Rectangle_Equals(ZelkarHandle rect, ZelkarHandle other, char** error) {
    // Compares through EqualsAny with just two handles; the operator exports below take an extra
    // first handle, so the argument lists are not interchangeable.
    return Export(__func__, error, [&] { return EqualsAny<Rectangle>(rect, other); });
}

// The first argument is looked up as a rectangle, after left and right, and not used.
ZELKAR_API ZelkarBool Rectangle_op_Equality(ZelkarHandle ignored, ZelkarHandle left, ZelkarHandle right,
                                            char** error) {
    return Export(__func__, error, [&] {
        // The answer is kept in a local so that the extra lookup can come after it. If that lookup
        // throws, the answer is lost and the call ends as a failure.
        const bool equal = EqualValues<Rectangle>(left, right);
        ValueArg<Rectangle>(ignored);
        return equal;
    });
}

// The first argument is never read.
ZELKAR_API ZelkarBool Rectangle_op_Inequality(ZelkarHandle, ZelkarHandle left, ZelkarHandle right, char** error) {
    // Since the first handle is not looked up, a bad one cannot make this export fail, while in
    // Rectangle_op_Equality it is read.
    return Export(__func__, error, [&] { return !EqualValues<Rectangle>(left, right); });
}

ZELKAR_API int32_t Rectangle_GetHashCode(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).GetHashCode(); });
}

ZELKAR_API char* Rectangle_ToString(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).ToString(); });
}

ZELKAR_API ZelkarBool Rectangle_Contains(ZelkarHandle rect, int32_t x, int32_t y, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).Contains(x, y); });
}

ZELKAR_API ZelkarBool Rectangle_ContainsP(ZelkarHandle rect, ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] {
        // The point is read before the rectangle, the reverse of the parameter order, and the
        // bound names follow the read.
        const auto [p, r] = ReadInOrder<Point, Rectangle>(point, rect);
        return r.Contains(p);
    });
}

ZELKAR_API ZelkarBool Rectangle_ContainsR(ZelkarHandle rect, ZelkarHandle other, char** error) {
    return Export(__func__, error, [&] {
        // Both types are Rectangle, so the compiler would not notice swapped names. Swapping them
        // would ask whether other contains rect, which is a different question.
        const auto [o, r] = ReadInOrder<Rectangle, Rectangle>(other, rect);
        return r.Contains(o);
    });
}

ZELKAR_API ZelkarBool Rectangle_IntersectsWith(ZelkarHandle rect, ZelkarHandle other, char** error) {
    return Export(__func__, error, [&] {
        const auto [o, r] = ReadInOrder<Rectangle, Rectangle>(other, rect);
        return r.IntersectsWith(o);
    });
}

ZELKAR_API ZelkarHandle Rectangle_IntersectAB(ZelkarHandle a, ZelkarHandle b, char** error) {
    // This is the intersection that returns a result; Rectangle_Intersect below returns nothing.
    return Export(__func__, error, [&] { return Binary<Rectangle, Rectangle>(a, b, Rectangle::Intersect); });
}

ZELKAR_API ZelkarHandle Rectangle_Union(ZelkarHandle a, ZelkarHandle b, char** error) {
    return Export(__func__, error, [&] { return Binary<Rectangle, Rectangle>(a, b, Rectangle::Union); });
}

ZELKAR_API ZelkarHandle Rectangle_InflateRXY(ZelkarHandle rect, int32_t x, int32_t y, char** error) {
    // Calls the static Inflate, which returns a rectangle for the new handle. Rectangle_Inflate
    // below takes the same arguments but yields none.
    return Export(__func__, error, [&] { return Rectangle::Inflate(ValueArg<Rectangle>(rect), x, y); });
}

ZELKAR_API void Rectangle_Inflate(ZelkarHandle rect, int32_t, int32_t, char** error) {
    Export(__func__, error, [&] { ValueArg<Rectangle>(rect); });
}

ZELKAR_API void Rectangle_InflateS(ZelkarHandle rect, ZelkarHandle size, char** error) {
    // The size is read first and must be a Size handle, even though its value has no effect on any
    // rectangle.
    Export(__func__, error, [&] { ReadInOrder<Size, Rectangle>(size, rect); });
}

ZELKAR_API void Rectangle_Intersect(ZelkarHandle rect, ZelkarHandle other, char** error) {
    Export(__func__, error, [&] { ReadInOrder<Rectangle, Rectangle>(other, rect); });
}

ZELKAR_API void Rectangle_Offset(ZelkarHandle rect, ZelkarHandle offset, char** error) {
    // The offset must be a Point handle, not a Size, and is read before the rectangle.
    Export(__func__, error, [&] { ReadInOrder<Point, Rectangle>(offset, rect); });
}

ZELKAR_API void Rectangle_OffsetXY(ZelkarHandle rect, int32_t, int32_t, char** error) {
    Export(__func__, error, [&] { ValueArg<Rectangle>(rect); });
}

ZELKAR_API ZelkarHandle Rectangle_Truncate(ZelkarHandle value, char** error) {
    // The input must be a RectangleF handle and the result holds a Rectangle, so this and the two
    // below are the way from float to integer rectangles.
    return Export(__func__, error, [&] { return Rectangle::Truncate(ValueArg<RectangleF>(value)); });
}

ZELKAR_API ZelkarHandle Rectangle_Round(ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return Rectangle::Round(ValueArg<RectangleF>(value)); });
}

// The first argument is never read.
ZELKAR_API ZelkarHandle Rectangle_Ceiling(ZelkarHandle, ZelkarHandle value, char** error) {
    // The rectangle to convert is the second argument here, unlike in Truncate and Round, where it
    // is the first.
    return Export(__func__, error, [&] { return Rectangle::Ceiling(ValueArg<RectangleF>(value)); });
}

}  // extern "C"
