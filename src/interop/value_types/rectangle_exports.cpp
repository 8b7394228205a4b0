// The Rectangle_ and RectangleF_ exports: making, reading, comparing,
// converting and combining rectangles through handles. Every rectangle
// result is a new handle; the exports that return nothing only read their
// handles, since the values behind handles never change.

#include "interop/value_types/geometry_args.hpp"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

template <class R>
R WithLocation(R r, decltype(R{}.X) x, decltype(R{}.Y) y) {
    r.X = x;
    r.Y = y;
    return r;
}

template <class R, class S>
R WithSize(R r, const S& size) {
    r.Width = size.Width;
    r.Height = size.Height;
    return r;
}

}  // namespace

extern "C" {

// ---- Rectangle -----------------------------------------------------------------

ZELKAR_API ZelkarHandle Rectangle_Create(char** error) {
    return Export(__func__, error, [&] { return Rectangle{}; });
}

ZELKAR_API ZelkarHandle Rectangle_Empty(char** error) {
    return Export(__func__, error, [&] { return Rectangle{}; });
}

ZELKAR_API ZelkarHandle Rectangle_CreateXYWH(int32_t x, int32_t y, int32_t width, int32_t height, char** error) {
    return Export(__func__, error, [&] { return Rectangle{x, y, width, height}; });
}

ZELKAR_API ZelkarHandle Rectangle_CreateLS(ZelkarHandle location, ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return Binary<Point, Size>(location, size, Rectangle::FromLocationSize); });
}

ZELKAR_API ZelkarHandle Rectangle_FromLTRB(int32_t left, int32_t top, int32_t right, int32_t bottom, char** error) {
    return Export(__func__, error, [&] { return Rectangle::FromLTRB(left, top, right, bottom); });
}

ZELKAR_API int32_t Rectangle_get_X(ZelkarHandle rect, char** error) {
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
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).Right(); });
}

ZELKAR_API int32_t Rectangle_get_Bottom(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).Bottom(); });
}

ZELKAR_API ZelkarHandle Rectangle_set_X(ZelkarHandle rect, int32_t value, char** error) {
    return Export(__func__, error, [&] {
        Rectangle r = ValueArg<Rectangle>(rect);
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
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).GetLocation(); });
}

ZELKAR_API ZelkarHandle Rectangle_get_Size(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).GetSize(); });
}

ZELKAR_API ZelkarHandle Rectangle_set_Size(ZelkarHandle rect, ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] {
        const auto [s, r] = ReadInOrder<Size, Rectangle>(size, rect);
        return WithSize(r, s);
    });
}

ZELKAR_API void Rectangle_set_Location(ZelkarHandle rect, ZelkarHandle location, char** error) {
    Export(__func__, error, [&] { ReadInOrder<Point, Rectangle>(location, rect); });
}

ZELKAR_API ZelkarBool Rectangle_get_IsEmpty(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).IsEmpty(); });
}

ZELKAR_API ZelkarBool Rectangle_Equals(ZelkarHandle rect, ZelkarHandle other, char** error) {
    return Export(__func__, error, [&] { return EqualsAny<Rectangle>(rect, other); });
}

// The first argument is looked up as a rectangle, after left and right, and not used.
ZELKAR_API ZelkarBool Rectangle_op_Equality(ZelkarHandle ignored, ZelkarHandle left, ZelkarHandle right,
                                            char** error) {
    return Export(__func__, error, [&] {
        const bool equal = EqualValues<Rectangle>(left, right);
        ValueArg<Rectangle>(ignored);
        return equal;
    });
}

// The first argument is never read.
ZELKAR_API ZelkarBool Rectangle_op_Inequality(ZelkarHandle, ZelkarHandle left, ZelkarHandle right, char** error) {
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
        const auto [p, r] = ReadInOrder<Point, Rectangle>(point, rect);
        return r.Contains(p);
    });
}

ZELKAR_API ZelkarBool Rectangle_ContainsR(ZelkarHandle rect, ZelkarHandle other, char** error) {
    return Export(__func__, error, [&] {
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
    return Export(__func__, error, [&] { return Binary<Rectangle, Rectangle>(a, b, Rectangle::Intersect); });
}

ZELKAR_API ZelkarHandle Rectangle_Union(ZelkarHandle a, ZelkarHandle b, char** error) {
    return Export(__func__, error, [&] { return Binary<Rectangle, Rectangle>(a, b, Rectangle::Union); });
}

ZELKAR_API ZelkarHandle Rectangle_InflateRXY(ZelkarHandle rect, int32_t x, int32_t y, char** error) {
    return Export(__func__, error, [&] { return Rectangle::Inflate(ValueArg<Rectangle>(rect), x, y); });
}

ZELKAR_API void Rectangle_Inflate(ZelkarHandle rect, int32_t, int32_t, char** error) {
    Export(__func__, error, [&] { ValueArg<Rectangle>(rect); });
}

ZELKAR_API void Rectangle_InflateS(ZelkarHandle rect, ZelkarHandle size, char** error) {
    Export(__func__, error, [&] { ReadInOrder<Size, Rectangle>(size, rect); });
}

ZELKAR_API void Rectangle_Intersect(ZelkarHandle rect, ZelkarHandle other, char** error) {
    Export(__func__, error, [&] { ReadInOrder<Rectangle, Rectangle>(other, rect); });
}

ZELKAR_API void Rectangle_Offset(ZelkarHandle rect, ZelkarHandle offset, char** error) {
    Export(__func__, error, [&] { ReadInOrder<Point, Rectangle>(offset, rect); });
}

ZELKAR_API void Rectangle_OffsetXY(ZelkarHandle rect, int32_t, int32_t, char** error) {
    Export(__func__, error, [&] { ValueArg<Rectangle>(rect); });
}

ZELKAR_API ZelkarHandle Rectangle_Truncate(ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return Rectangle::Truncate(ValueArg<RectangleF>(value)); });
}

ZELKAR_API ZelkarHandle Rectangle_Round(ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return Rectangle::Round(ValueArg<RectangleF>(value)); });
}

// The first argument is never read.
ZELKAR_API ZelkarHandle Rectangle_Ceiling(ZelkarHandle, ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return Rectangle::Ceiling(ValueArg<RectangleF>(value)); });
}

// ---- RectangleF ----------------------------------------------------------------

ZELKAR_API ZelkarHandle RectangleF_Create(char** error) {
    return Export(__func__, error, [&] { return RectangleF{}; });
}

ZELKAR_API ZelkarHandle RectangleF_Empty(char** error) {
    return Export(__func__, error, [&] { return RectangleF{}; });
}

ZELKAR_API ZelkarHandle RectangleF_CreateXYWH(float x, float y, float width, float height, char** error) {
    return Export(__func__, error, [&] { return RectangleF{x, y, width, height}; });
}

ZELKAR_API ZelkarHandle RectangleF_CreateLS(ZelkarHandle location, ZelkarHandle size, char** error) {
    return Export(__func__, error,
                  [&] { return Binary<PointF, SizeF>(location, size, RectangleF::FromLocationSize); });
}

ZELKAR_API ZelkarHandle RectangleF_FromLTRB(float left, float top, float right, float bottom, char** error) {
    return Export(__func__, error, [&] { return RectangleF::FromLTRB(left, top, right, bottom); });
}

ZELKAR_API float RectangleF_get_X(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).X; });
}

ZELKAR_API float RectangleF_get_Y(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).Y; });
}

ZELKAR_API float RectangleF_get_Width(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).Width; });
}

ZELKAR_API float RectangleF_get_Height(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).Height; });
}

ZELKAR_API float RectangleF_get_Left(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).Left(); });
}

ZELKAR_API float RectangleF_get_Top(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).Top(); });
}

ZELKAR_API float RectangleF_get_Right(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).Right(); });
}

ZELKAR_API float RectangleF_get_Bottom(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).Bottom(); });
}

ZELKAR_API ZelkarHandle RectangleF_set_X(ZelkarHandle rect, float value, char** error) {
    return Export(__func__, error, [&] {
        RectangleF r = ValueArg<RectangleF>(rect);
        r.X = value;
        return r;
    });
}

ZELKAR_API ZelkarHandle RectangleF_set_Y(ZelkarHandle rect, float value, char** error) {
    return Export(__func__, error, [&] {
        RectangleF r = ValueArg<RectangleF>(rect);
        r.Y = value;
        return r;
    });
}

ZELKAR_API ZelkarHandle RectangleF_set_Width(ZelkarHandle rect, float value, char** error) {
    return Export(__func__, error, [&] {
        RectangleF r = ValueArg<RectangleF>(rect);
        r.Width = value;
        return r;
    });
}

ZELKAR_API ZelkarHandle RectangleF_set_Height(ZelkarHandle rect, float value, char** error) {
    return Export(__func__, error, [&] {
        RectangleF r = ValueArg<RectangleF>(rect);
        r.Height = value;
        return r;
    });
}

ZELKAR_API ZelkarHandle RectangleF_get_Location(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).GetLocation(); });
}

ZELKAR_API ZelkarHandle RectangleF_get_Size(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).GetSize(); });
}

ZELKAR_API ZelkarHandle RectangleF_set_Size(ZelkarHandle rect, ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] {
        const auto [s, r] = ReadInOrder<SizeF, RectangleF>(size, rect);
        return WithSize(r, s);
    });
}

ZELKAR_API ZelkarHandle RectangleF_set_Location(ZelkarHandle rect, ZelkarHandle location, char** error) {
    return Export(__func__, error, [&] {
        const auto [p, r] = ReadInOrder<PointF, RectangleF>(location, rect);
        return WithLocation(r, p.X, p.Y);
    });
}

ZELKAR_API ZelkarBool RectangleF_get_IsEmpty(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).IsEmpty(); });
}

ZELKAR_API ZelkarBool RectangleF_Equals(ZelkarHandle rect, ZelkarHandle other, char** error) {
    return Export(__func__, error, [&] { return EqualsAny<RectangleF>(rect, other); });
}

ZELKAR_API ZelkarBool RectangleF_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return EqualValues<RectangleF>(left, right); });
}

ZELKAR_API ZelkarBool RectangleF_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return !EqualValues<RectangleF>(left, right); });
}

ZELKAR_API int32_t RectangleF_GetHashCode(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).GetHashCode(); });
}

ZELKAR_API char* RectangleF_ToString(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).ToString(); });
}

ZELKAR_API ZelkarBool RectangleF_Contains(ZelkarHandle rect, float x, float y, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).Contains(x, y); });
}

ZELKAR_API ZelkarBool RectangleF_ContainsP(ZelkarHandle rect, ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] {
        const auto [p, r] = ReadInOrder<PointF, RectangleF>(point, rect);
        return r.Contains(p);
    });
}

ZELKAR_API ZelkarBool RectangleF_ContainsR(ZelkarHandle rect, ZelkarHandle other, char** error) {
    return Export(__func__, error, [&] {
        const auto [o, r] = ReadInOrder<RectangleF, RectangleF>(other, rect);
        return r.Contains(o);
    });
}

ZELKAR_API ZelkarBool RectangleF_IntersectsWith(ZelkarHandle rect, ZelkarHandle other, char** error) {
    return Export(__func__, error, [&] {
        const auto [o, r] = ReadInOrder<RectangleF, RectangleF>(other, rect);
        return r.IntersectsWith(o);
    });
}

ZELKAR_API ZelkarHandle RectangleF_IntersectAB(ZelkarHandle a, ZelkarHandle b, char** error) {
    return Export(__func__, error, [&] { return Binary<RectangleF, RectangleF>(a, b, RectangleF::Intersect); });
}

// The first argument is looked up as a float rectangle, after a and b, and not used.
ZELKAR_API ZelkarHandle RectangleF_Union(ZelkarHandle ignored, ZelkarHandle a, ZelkarHandle b, char** error) {
    return Export(__func__, error, [&] {
        const RectangleF u = Binary<RectangleF, RectangleF>(a, b, RectangleF::Union);
        ValueArg<RectangleF>(ignored);
        return u;
    });
}

ZELKAR_API ZelkarHandle RectangleF_InflateRXY(ZelkarHandle rect, float x, float y, char** error) {
    return Export(__func__, error, [&] { return RectangleF::Inflate(ValueArg<RectangleF>(rect), x, y); });
}

ZELKAR_API void RectangleF_Inflate(ZelkarHandle rect, float, float, char** error) {
    Export(__func__, error, [&] { ValueArg<RectangleF>(rect); });
}

ZELKAR_API void RectangleF_InflateS(ZelkarHandle rect, ZelkarHandle size, char** error) {
    Export(__func__, error, [&] { ReadInOrder<SizeF, RectangleF>(size, rect); });
}

ZELKAR_API void RectangleF_Intersect(ZelkarHandle rect, ZelkarHandle other, char** error) {
    Export(__func__, error, [&] { ReadInOrder<RectangleF, RectangleF>(other, rect); });
}

ZELKAR_API void RectangleF_Offset(ZelkarHandle rect, ZelkarHandle offset, char** error) {
    Export(__func__, error, [&] { ReadInOrder<PointF, RectangleF>(offset, rect); });
}

ZELKAR_API void RectangleF_OffsetXY(ZelkarHandle rect, float, float, char** error) {
    Export(__func__, error, [&] { ValueArg<RectangleF>(rect); });
}

ZELKAR_API ZelkarHandle RectangleF_op_Implicit(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).ToRectangleF(); });
}

}  // extern "C"
