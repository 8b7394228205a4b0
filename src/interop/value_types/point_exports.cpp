// The Point_ and PointF_ exports: making, reading, comparing, converting and
// combining points through handles. Every point result is a new handle.

#include "interop/value_types/geometry_args.hpp"

using namespace zelkar;
using namespace zelkar::interop;

extern "C" {

// ---- Point ---------------------------------------------------------------------

ZELKAR_API ZelkarHandle Point_Create(char** error) {
    // __func__ is passed from outside the lambda, where it names the export; inside the lambda it
    // would name the lambda's own call operator, so keep it in the argument list.
    return Export(__func__, error, [&] { return Point{}; });
}

ZELKAR_API ZelkarHandle Point_Empty(char** error) {
    // Uses the same expression as Point_Create, so both give equal points; a change to one default
    // has to be made in the other as well to keep that.
    return Export(__func__, error, [&] { return Point{}; });
}

ZELKAR_API ZelkarHandle Point_CreateXY(int32_t x, int32_t y, char** error) {
    // The lambda's return type decides what Export hands back: a Point leaves as a handle, while
    // the coordinate getters below return a plain number.
    return Export(__func__, error, [&] { return Point{x, y}; });
}

ZELKAR_API int32_t Point_get_X(ZelkarHandle point, char** error) {
    // The handle is looked up inside the lambda, not before it, so a lookup that fails does so
    // under Export, which was given the error pointer.
    return Export(__func__, error, [&] { return ValueArg<Point>(point).X; });
}

ZELKAR_API int32_t Point_get_Y(ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Point>(point).Y; });
}

ZELKAR_API ZelkarBool Point_get_IsEmpty(ZelkarHandle point, char** error) {
    // IsEmpty is asked of the Point itself, so the export holds no rule of its own for what counts
    // as empty.
    return Export(__func__, error, [&] { return ValueArg<Point>(point).IsEmpty(); });
}

// The point setters add the value to the coordinate.
ZELKAR_API ZelkarHandle Point_set_X(ZelkarHandle point, int32_t value, char** error) {
    // The value travels as the width of a Size whose height is 0, so Y keeps its value. For
    // example, the point 3, 4 with value 5 gives 8, 4.
    return Export(__func__, error, [&] { return Point::Add(ValueArg<Point>(point), Size{value, 0}); });
}

ZELKAR_API ZelkarHandle Point_set_Y(ZelkarHandle point, int32_t value, char** error) {
    // Mirror of Point_set_X: the value is the height and the width is 0, so the point 3, 4 with
    // value 5 gives 3, 9.
    return Export(__func__, error, [&] { return Point::Add(ValueArg<Point>(point), Size{0, value}); });
}

ZELKAR_API ZelkarBool Point_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error) {
    // Both handles are read as Point; a PointF has its own pair of operators further down.
    return Export(__func__, error, [&] { return EqualValues<Point>(left, right); });
}

ZELKAR_API ZelkarBool Point_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error) {
    // Negates the same comparison that Point_op_Equality uses, so the two give opposite answers
    // for the same pair of points.
    return Export(__func__, error, [&] { return !EqualValues<Point>(left, right); });
}

ZELKAR_API ZelkarBool Point_Equals(ZelkarHandle point, ZelkarHandle other, char** error) {
    // Goes through EqualsAny and not the EqualValues of the operators, so a change to one way of
    // comparing does not reach the other.
    return Export(__func__, error, [&] { return EqualsAny<Point>(point, other); });
}

ZELKAR_API int32_t Point_GetHashCode(ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Point>(point).GetHashCode(); });
}

ZELKAR_API char* Point_ToString(ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Point>(point).ToString(); });
}

ZELKAR_API ZelkarHandle Point_op_Addition(ZelkarHandle point, ZelkarHandle size, char** error) {
    // The template arguments fix what each handle must hold: a Point first, then a Size. Binary
    // passes the two values to Point::Add in that order.
    return Export(__func__, error, [&] { return Binary<Point, Size>(point, size, Point::Add); });
}

ZELKAR_API ZelkarHandle Point_Add(ZelkarHandle point, ZelkarHandle size, char** error) {
    // Does the same as Point_op_Addition; the two names share one calculation and should change
    // together.
    return Export(__func__, error, [&] { return Binary<Point, Size>(point, size, Point::Add); });
}

ZELKAR_API ZelkarHandle Point_op_Subtraction(ZelkarHandle point, ZelkarHandle size, char** error) {
    // The order of the operands matters here: the size is taken from the point, so 5, 5 less a
    // size of 2, 1 gives 3, 4.
    return Export(__func__, error, [&] { return Binary<Point, Size>(point, size, Point::Subtract); });
}

ZELKAR_API ZelkarHandle Point_Subtract(ZelkarHandle point, ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return Binary<Point, Size>(point, size, Point::Subtract); });
}

ZELKAR_API ZelkarHandle Point_op_Implicit(ZelkarHandle point, char** error) {
    // The result handle holds a PointF, so it must go to the PointF_ exports afterwards and not
    // back to the Point_ ones.
    return Export(__func__, error, [&] { return ValueArg<Point>(point).ToPointF(); });
}

ZELKAR_API ZelkarHandle Point_op_Explicit(ZelkarHandle point, char** error) {
    // The result handle holds a Size, which makes it usable as the second argument of Point_Add
    // and Point_Subtract.
    return Export(__func__, error, [&] { return ValueArg<Point>(point).ToSize(); });
}

ZELKAR_API ZelkarHandle Point_Truncate(ZelkarHandle value, char** error) {
    // The input handle must hold a PointF although the export carries the Point_ prefix; only the
    // result is a Point. Ceiling and Round below follow the same rule.
    return Export(__func__, error, [&] { return Point::Truncate(ValueArg<PointF>(value)); });
}

ZELKAR_API ZelkarHandle Point_Ceiling(ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return Point::Ceiling(ValueArg<PointF>(value)); });
}

ZELKAR_API ZelkarHandle Point_Round(ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return Point::Round(ValueArg<PointF>(value)); });
}

// The values behind handles never change: the offsets only read their handles.
ZELKAR_API void Point_Offset(ZelkarHandle point, int32_t, int32_t, char** error) {
    // The two numbers are unnamed because nothing uses them; the outcome of the call depends on
    // the point handle alone.
    Export(__func__, error, [&] { ValueArg<Point>(point); });
}

ZELKAR_API void Point_OffsetP(ZelkarHandle point, ZelkarHandle offset, char** error) {
    // The offset handle comes first in the read, ahead of the point, although the point is the
    // first parameter. Both must hold a Point.
    Export(__func__, error, [&] { ReadInOrder<Point, Point>(offset, point); });
}

// ---- PointF --------------------------------------------------------------------

ZELKAR_API ZelkarHandle PointF_Create(char** error) {
    return Export(__func__, error, [&] { return PointF{}; });
}

ZELKAR_API ZelkarHandle PointF_Empty(char** error) {
    return Export(__func__, error, [&] { return PointF{}; });
}

ZELKAR_API ZelkarHandle PointF_CreateXY(float x, float y, char** error) {
    return Export(__func__, error, [&] { return PointF{x, y}; });
}

ZELKAR_API float PointF_get_X(ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] { return ValueArg<PointF>(point).X; });
}

ZELKAR_API float PointF_get_Y(ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] { return ValueArg<PointF>(point).Y; });
}

ZELKAR_API ZelkarBool PointF_get_IsEmpty(ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] { return ValueArg<PointF>(point).IsEmpty(); });
}

ZELKAR_API ZelkarHandle PointF_set_X(ZelkarHandle point, float value, char** error) {
    // Works by addition like Point_set_X, with the float value as the width. For example, 1.5, 2
    // with value 0.5 gives 2, 2.
    return Export(__func__, error, [&] { return PointF::Add(ValueArg<PointF>(point), SizeF{value, 0}); });
}

ZELKAR_API ZelkarHandle PointF_set_Y(ZelkarHandle point, float value, char** error) {
    // The zero width leaves X as it was, and only Y grows by the value.
    return Export(__func__, error, [&] { return PointF::Add(ValueArg<PointF>(point), SizeF{0, value}); });
}

ZELKAR_API ZelkarBool PointF_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return EqualValues<PointF>(left, right); });
}

ZELKAR_API ZelkarBool PointF_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return !EqualValues<PointF>(left, right); });
}

ZELKAR_API ZelkarBool PointF_Equals(ZelkarHandle point, ZelkarHandle other, char** error) {
    // As with Point_Equals, this takes the EqualsAny path, apart from the two operators above.
    return Export(__func__, error, [&] { return EqualsAny<PointF>(point, other); });
}

ZELKAR_API int32_t PointF_GetHashCode(ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] { return ValueArg<PointF>(point).GetHashCode(); });
}

ZELKAR_API char* PointF_ToString(ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] { return ValueArg<PointF>(point).ToString(); });
}

ZELKAR_API ZelkarHandle PointF_op_Addition(ZelkarHandle point, ZelkarHandle size, char** error) {
    // The size handle must hold an integer Size here. A SizeF belongs to PointF_op_AdditionPS,
    // which differs in the second template argument and in the function it passes.
    return Export(__func__, error, [&] { return Binary<PointF, Size>(point, size, PointFPlusSize); });
}

ZELKAR_API ZelkarHandle PointF_Add(ZelkarHandle point, ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return Binary<PointF, Size>(point, size, PointFPlusSize); });
}

ZELKAR_API ZelkarHandle PointF_op_Subtraction(ZelkarHandle point, ZelkarHandle size, char** error) {
    // Pairs with PointF_op_Addition: again an integer Size, with the point as the first operand.
    return Export(__func__, error, [&] { return Binary<PointF, Size>(point, size, PointFMinusSize); });
}

ZELKAR_API ZelkarHandle PointF_Subtract(ZelkarHandle point, ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return Binary<PointF, Size>(point, size, PointFMinusSize); });
}

ZELKAR_API ZelkarHandle PointF_op_AdditionPS(ZelkarHandle point, ZelkarHandle size, char** error) {
    // The PS exports take a SizeF handle. The template argument and the function must be changed
    // together, since the function receives the type that was read.
    return Export(__func__, error, [&] { return Binary<PointF, SizeF>(point, size, PointFPlusSizeF); });
}

ZELKAR_API ZelkarHandle PointF_AddPS(ZelkarHandle point, ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return Binary<PointF, SizeF>(point, size, PointFPlusSizeF); });
}

ZELKAR_API ZelkarHandle PointF_op_SubtractionPS(ZelkarHandle point, ZelkarHandle size, char** error) {
    // Float counterpart of PointF_op_Subtraction; the point stays the first operand and the SizeF
    // is what gets taken away.
    return Export(__func__, error, [&] { return Binary<PointF, SizeF>(point, size, PointFMinusSizeF); });
}

ZELKAR_API ZelkarHandle PointF_SubtractPS(ZelkarHandle point, ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return Binary<PointF, SizeF>(point, size, PointFMinusSizeF); });
}

}  // extern "C"
