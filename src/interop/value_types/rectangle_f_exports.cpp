// The RectangleF_ exports: making, reading, comparing, converting and
// combining float rectangles through handles. Every rectangle result is a
// new handle; the exports that return nothing only read their handles, since
// the values behind handles never change.

#include "interop/value_types/geometry_args.hpp"
#include "interop/value_types/rectangle_args.hpp"

using namespace zelkar;
using namespace zelkar::interop;
using detail::WithSize;

namespace {

// The types of x and y come from the fields of R and take no part in deduction, so R is settled by
// the rectangle alone. For RectangleF both become the declared types of X and Y.
template <class R>
R WithLocation(R r, decltype(R{}.X) x, decltype(R{}.Y) y) {
    // r is a by-value parameter, so these writes touch a copy. Width and Height are not written,
    // so the rectangle keeps its extents.
    r.X = x;
    r.Y = y;
    return r;
}

}  // namespace

extern "C" {

// ---- RectangleF ----------------------------------------------------------------

ZELKAR_API ZelkarHandle RectangleF_Create(char** error) {
    // Gives the same value-initialised rectangle as RectangleF_Empty, through a separate handle
    // for each call.
    return Export(__func__, error, [&] { return RectangleF{}; });
}

ZELKAR_API ZelkarHandle RectangleF_Empty(char** error) {
    return Export(__func__, error, [&] { return RectangleF{}; });
}

ZELKAR_API ZelkarHandle RectangleF_CreateXYWH(float x, float y, float width, float height, char** error) {
    // The numbers go in as position first, then extents, with no check here for negative values or
    // NaN.
    return Export(__func__, error, [&] { return RectangleF{x, y, width, height}; });
}

ZELKAR_API ZelkarHandle RectangleF_CreateLS(ZelkarHandle location, ZelkarHandle size, char** error) {
    // Both parts must be the float types: a PointF location and a SizeF size. Handles from the
    // integer Rectangle_get_Location and Rectangle_get_Size hold other types.
    return Export(__func__, error,
                  [&] { return Binary<PointF, SizeF>(location, size, RectangleF::FromLocationSize); });
}

ZELKAR_API ZelkarHandle RectangleF_FromLTRB(float left, float top, float right, float bottom, char** error) {
    // Takes edges in the order left, top, right, bottom. For example, 1, 2, 4, 8 describes a
    // rectangle 3 wide and 6 high.
    return Export(__func__, error, [&] { return RectangleF::FromLTRB(left, top, right, bottom); });
}

ZELKAR_API float RectangleF_get_X(ZelkarHandle rect, char** error) {
    // The value comes back as a plain float; only results that are geometry values need a handle.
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
    // The right edge is asked of the rectangle through a method, as are the other three edges,
    // while X, Y, Width and Height are fields.
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).Right(); });
}

ZELKAR_API float RectangleF_get_Bottom(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).Bottom(); });
}

ZELKAR_API ZelkarHandle RectangleF_set_X(ZelkarHandle rect, float value, char** error) {
    return Export(__func__, error, [&] {
        // The type is written out so that r is a separate copy that can be changed; the value
        // behind the handle is left as it was.
        RectangleF r = ValueArg<RectangleF>(rect);
        // Replaces X outright, where PointF_set_X adds. Width is kept, so the rectangle moves: 1,
        // 2, 3, 4 with value 0.5 gives 0.5, 2, 3, 4.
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
        // X is untouched, so only the right side moves. Any float is stored as given.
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
    // Gives a PointF handle, the type that RectangleF_set_Location expects for its location.
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).GetLocation(); });
}

ZELKAR_API ZelkarHandle RectangleF_get_Size(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).GetSize(); });
}

ZELKAR_API ZelkarHandle RectangleF_set_Size(ZelkarHandle rect, ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] {
        // Here the size must be a SizeF handle. It is read before the rectangle, and the bound
        // names keep that order.
        const auto [s, r] = ReadInOrder<SizeF, RectangleF>(size, rect);
        // The helper works on its own copy of r, which also lets it accept the const binding.
        // Position stays, so 1, 2, 3, 4 with a size of 5, 6 gives 1, 2, 5, 6.
        return WithSize(r, s);
    });
}

ZELKAR_API ZelkarHandle RectangleF_set_Location(ZelkarHandle rect, ZelkarHandle location, char** error) {
    return Export(__func__, error, [&] {
        // The location is read first and must be a PointF handle.
        const auto [p, r] = ReadInOrder<PointF, RectangleF>(location, rect);
        // Returns the moved rectangle as a new handle, whereas Rectangle_set_Location returns
        // nothing. For example, 1, 2, 3, 4 moved to 7, 8 gives 7, 8, 3, 4.
        return WithLocation(r, p.X, p.Y);
    });
}

ZELKAR_API ZelkarBool RectangleF_get_IsEmpty(ZelkarHandle rect, char** error) {
    return Export(__func__, error, [&] { return ValueArg<RectangleF>(rect).IsEmpty(); });
}

ZELKAR_API ZelkarBool RectangleF_Equals(ZelkarHandle rect, ZelkarHandle other, char** error) {
    // Takes the EqualsAny path, so it is separate from the EqualValues comparison that both
    // operators share.
    return Export(__func__, error, [&] { return EqualsAny<RectangleF>(rect, other); });
}

ZELKAR_API ZelkarBool RectangleF_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error) {
    // Has just the two operands, without the extra first handle of Rectangle_op_Equality.
    return Export(__func__, error, [&] { return EqualValues<RectangleF>(left, right); });
}

ZELKAR_API ZelkarBool RectangleF_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error) {
    // Derived from the same comparison as equality, so exactly one of the two operators is true
    // for a given pair.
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
        // The first bound name is the argument and the second the container. As both are
        // RectangleF, a swap would still compile and would reverse the question.
        const auto [o, r] = ReadInOrder<RectangleF, RectangleF>(other, rect);
        return r.Contains(o);
    });
}

ZELKAR_API ZelkarBool RectangleF_IntersectsWith(ZelkarHandle rect, ZelkarHandle other, char** error) {
    return Export(__func__, error, [&] {
        // Reads other before rect, as the other two-handle queries do, then asks rect.
        const auto [o, r] = ReadInOrder<RectangleF, RectangleF>(other, rect);
        return r.IntersectsWith(o);
    });
}

ZELKAR_API ZelkarHandle RectangleF_IntersectAB(ZelkarHandle a, ZelkarHandle b, char** error) {
    // Returns the intersection as a handle; the void RectangleF_Intersect takes two handles as
    // well but only looks them up.
    return Export(__func__, error, [&] { return Binary<RectangleF, RectangleF>(a, b, RectangleF::Intersect); });
}

// The first argument is looked up as a float rectangle, after a and b, and not used.
ZELKAR_API ZelkarHandle RectangleF_Union(ZelkarHandle ignored, ZelkarHandle a, ZelkarHandle b, char** error) {
    return Export(__func__, error, [&] {
        // The union is finished before the unused handle is looked up. If that last lookup throws,
        // u is discarded and the caller gets a failure instead of the union.
        const RectangleF u = Binary<RectangleF, RectangleF>(a, b, RectangleF::Union);
        ValueArg<RectangleF>(ignored);
        return u;
    });
}

ZELKAR_API ZelkarHandle RectangleF_InflateRXY(ZelkarHandle rect, float x, float y, char** error) {
    // The static Inflate supplies the returned rectangle, so the caller must use the new handle to
    // see the change.
    return Export(__func__, error, [&] { return RectangleF::Inflate(ValueArg<RectangleF>(rect), x, y); });
}

ZELKAR_API void RectangleF_Inflate(ZelkarHandle rect, float, float, char** error) {
    // The float amounts are unnamed and unused; only the lookup of rect can affect the outcome.
    Export(__func__, error, [&] { ValueArg<RectangleF>(rect); });
}

ZELKAR_API void RectangleF_InflateS(ZelkarHandle rect, ZelkarHandle size, char** error) {
    // Expects a SizeF handle, read ahead of the rectangle; an integer Size is a different type.
    Export(__func__, error, [&] { ReadInOrder<SizeF, RectangleF>(size, rect); });
}

ZELKAR_API void RectangleF_Intersect(ZelkarHandle rect, ZelkarHandle other, char** error) {
    Export(__func__, error, [&] { ReadInOrder<RectangleF, RectangleF>(other, rect); });
}

ZELKAR_API void RectangleF_Offset(ZelkarHandle rect, ZelkarHandle offset, char** error) {
    // The offset is a PointF handle and is read first. To get a moved rectangle, use
    // RectangleF_set_Location.
    Export(__func__, error, [&] { ReadInOrder<PointF, RectangleF>(offset, rect); });
}

ZELKAR_API void RectangleF_OffsetXY(ZelkarHandle rect, float, float, char** error) {
    Export(__func__, error, [&] { ValueArg<RectangleF>(rect); });
}

ZELKAR_API ZelkarHandle RectangleF_op_Implicit(ZelkarHandle rect, char** error) {
    // The input is an integer Rectangle handle despite the RectangleF_ prefix; only the result is
    // a RectangleF.
    return Export(__func__, error, [&] { return ValueArg<Rectangle>(rect).ToRectangleF(); });
}

}  // extern "C"
