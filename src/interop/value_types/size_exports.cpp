// The Size_ and SizeF_ exports: making, reading, comparing, converting and
// combining sizes through handles. The setters return a new handle.

#include "interop/value_types/geometry_args.hpp"

using namespace zelkar;
using namespace zelkar::interop;

extern "C" {

// ---- Size ----------------------------------------------------------------------

ZELKAR_API ZelkarHandle Size_Create(char** error) {
    // Each export does its work in a lambda handed to Export, together with its own name from
    // __func__ and the caller's error pointer. The lambda returns an ordinary value, and Export
    // delivers it as the declared result, here a handle.
    return Export(__func__, error, [&] { return Size{}; });
}

ZELKAR_API ZelkarHandle Size_Empty(char** error) {
    // Returns the same default value as Size_Create, made anew on each call.
    return Export(__func__, error, [&] { return Size{}; });
}

ZELKAR_API ZelkarHandle Size_CreateWH(int32_t width, int32_t height, char** error) {
    // Width comes first. Both arguments are int32_t, so swapping them would still compile.
    return Export(__func__, error, [&] { return Size{width, height}; });
}

ZELKAR_API ZelkarHandle Size_CreateS(ZelkarHandle size, char** error) {
    // Reads the value behind the handle and returns it through Export like a newly made Size.
    return Export(__func__, error, [&] { return ValueArg<Size>(size); });
}

ZELKAR_API ZelkarHandle Size_CreateP(ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Point>(point).ToSize(); });
}

ZELKAR_API int32_t Size_get_Width(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Size>(size).Width; });
}

ZELKAR_API int32_t Size_get_Height(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Size>(size).Height; });
}

ZELKAR_API ZelkarHandle Size_set_Width(ZelkarHandle size, int32_t value, char** error) {
    // Builds a new Size from the given width and the old height. The size behind the handle is not
    // changed, so the caller must go on with the returned handle.
    return Export(__func__, error, [&] { return Size{value, ValueArg<Size>(size).Height}; });
}

ZELKAR_API ZelkarHandle Size_set_Height(ZelkarHandle size, int32_t value, char** error) {
    // Keeps the width and replaces the height, again in a new value.
    return Export(__func__, error, [&] { return Size{ValueArg<Size>(size).Width, value}; });
}

ZELKAR_API ZelkarBool Size_get_IsEmpty(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Size>(size).IsEmpty(); });
}

ZELKAR_API ZelkarBool Size_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error) {
    // Both handles are read as Size; a SizeF has its own export for this.
    return Export(__func__, error, [&] { return EqualValues<Size>(left, right); });
}

// The first argument is looked up as a size, after left and right, and not used.
ZELKAR_API ZelkarBool Size_op_Inequality(ZelkarHandle ignored, ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] {
        // The comparison is held in a local so that ignored can be looked up after left and right.
        // Returning it directly would skip that lookup, whose result is dropped here.
        const bool unequal = !EqualValues<Size>(left, right);
        ValueArg<Size>(ignored);
        return unequal;
    });
}

ZELKAR_API ZelkarBool Size_Equals(ZelkarHandle size, ZelkarHandle other, char** error) {
    // Goes through EqualsAny, not the EqualValues helper behind Size_op_Equality, so a change to
    // one helper does not reach the other export.
    return Export(__func__, error, [&] { return EqualsAny<Size>(size, other); });
}

ZELKAR_API int32_t Size_GetHashCode(ZelkarHandle size, char** error) {
    // The hash is computed from the Size value and not from the handle, so two handles to equal
    // sizes agree.
    return Export(__func__, error, [&] { return ValueArg<Size>(size).GetHashCode(); });
}

ZELKAR_API char* Size_ToString(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Size>(size).ToString(); });
}

ZELKAR_API ZelkarHandle Size_op_Addition(ZelkarHandle left, ZelkarHandle right, char** error) {
    // The operator and Size_Add both pass Size::Add, so a change to the sum belongs there, where
    // it reaches both.
    return Export(__func__, error, [&] { return Binary<Size, Size>(left, right, Size::Add); });
}

ZELKAR_API ZelkarHandle Size_Add(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return Binary<Size, Size>(left, right, Size::Add); });
}

ZELKAR_API ZelkarHandle Size_op_Subtraction(ZelkarHandle left, ZelkarHandle right, char** error) {
    // Unlike addition, the order counts here: left is the size that right is taken from.
    // Size_Subtract shares the same function.
    return Export(__func__, error, [&] { return Binary<Size, Size>(left, right, Size::Subtract); });
}

ZELKAR_API ZelkarHandle Size_Subtract(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return Binary<Size, Size>(left, right, Size::Subtract); });
}

ZELKAR_API ZelkarHandle Size_op_Implicit(ZelkarHandle size, char** error) {
    // The result has float fields, which cannot hold every int32_t exactly: 16777217 becomes
    // 16777216.
    return Export(__func__, error, [&] { return ValueArg<Size>(size).ToSizeF(); });
}

ZELKAR_API ZelkarHandle Size_op_Explicit(ZelkarHandle size, char** error) {
    // The explicit conversion leads to a Point, while the implicit one above leads to a SizeF.
    return Export(__func__, error, [&] { return ValueArg<Size>(size).ToPoint(); });
}

ZELKAR_API ZelkarHandle Size_Truncate(ZelkarHandle value, char** error) {
    // Despite the Size_ prefix the handle must refer to a SizeF; only the result is a Size. The
    // same goes for Size_Ceiling.
    return Export(__func__, error, [&] { return Size::Truncate(ValueArg<SizeF>(value)); });
}

ZELKAR_API ZelkarHandle Size_Ceiling(ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return Size::Ceiling(ValueArg<SizeF>(value)); });
}

// The first argument is looked up as a size, after the float size, and not used.
ZELKAR_API ZelkarHandle Size_Round(ZelkarHandle ignored, ZelkarHandle value, char** error) {
    // The type arguments follow the order of reading, not that of the parameters: value is read as
    // SizeF, then ignored as Size. Only the first of the pair is rounded.
    return Export(__func__, error, [&] { return Size::Round(ReadInOrder<SizeF, Size>(value, ignored).first); });
}

// ---- SizeF ---------------------------------------------------------------------

ZELKAR_API ZelkarHandle SizeF_Create(char** error) {
    // From here on the size handles are read as SizeF. Crossing between the two types takes a
    // conversion export such as SizeF_ToSize or Size_op_Implicit.
    return Export(__func__, error, [&] { return SizeF{}; });
}

ZELKAR_API ZelkarHandle SizeF_Empty(char** error) {
    return Export(__func__, error, [&] { return SizeF{}; });
}

ZELKAR_API ZelkarHandle SizeF_CreateWH(float width, float height, char** error) {
    return Export(__func__, error, [&] { return SizeF{width, height}; });
}

ZELKAR_API ZelkarHandle SizeF_CreateS(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<SizeF>(size); });
}

ZELKAR_API ZelkarHandle SizeF_CreateP(ZelkarHandle point, char** error) {
    return Export(__func__, error, [&] {
        // The point is read once into a local because both coordinates are needed. X becomes the
        // width and Y the height, so (3.5, 2) gives a size 3.5 wide and 2 high.
        const PointF p = ValueArg<PointF>(point);
        return SizeF{p.X, p.Y};
    });
}

ZELKAR_API float SizeF_get_Width(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<SizeF>(size).Width; });
}

ZELKAR_API float SizeF_get_Height(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<SizeF>(size).Height; });
}

ZELKAR_API ZelkarHandle SizeF_set_Width(ZelkarHandle size, float value, char** error) {
    // As with Size, the setter returns a new value and leaves the one behind the handle alone.
    return Export(__func__, error, [&] { return SizeF{value, ValueArg<SizeF>(size).Height}; });
}

ZELKAR_API ZelkarHandle SizeF_set_Height(ZelkarHandle size, float value, char** error) {
    return Export(__func__, error, [&] { return SizeF{ValueArg<SizeF>(size).Width, value}; });
}

ZELKAR_API ZelkarBool SizeF_get_IsEmpty(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<SizeF>(size).IsEmpty(); });
}

ZELKAR_API ZelkarBool SizeF_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return EqualValues<SizeF>(left, right); });
}

ZELKAR_API ZelkarBool SizeF_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error) {
    // Takes just the two operands. Size_op_Inequality has an extra handle in front, so callers
    // cannot use one signature for both.
    return Export(__func__, error, [&] { return !EqualValues<SizeF>(left, right); });
}

ZELKAR_API ZelkarBool SizeF_Equals(ZelkarHandle size, ZelkarHandle other, char** error) {
    return Export(__func__, error, [&] { return EqualsAny<SizeF>(size, other); });
}

ZELKAR_API int32_t SizeF_GetHashCode(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<SizeF>(size).GetHashCode(); });
}

ZELKAR_API char* SizeF_ToString(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<SizeF>(size).ToString(); });
}

ZELKAR_API ZelkarHandle SizeF_op_Addition(ZelkarHandle left, ZelkarHandle right, char** error) {
    // Shares SizeF::Add with the named SizeF_Add, so both give the same sum.
    return Export(__func__, error, [&] { return Binary<SizeF, SizeF>(left, right, SizeF::Add); });
}

ZELKAR_API ZelkarHandle SizeF_Add(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return Binary<SizeF, SizeF>(left, right, SizeF::Add); });
}

ZELKAR_API ZelkarHandle SizeF_op_Subtraction(ZelkarHandle left, ZelkarHandle right, char** error) {
    // Left and right must keep this order on the way to SizeF::Subtract, which SizeF_Subtract uses
    // too.
    return Export(__func__, error, [&] { return Binary<SizeF, SizeF>(left, right, SizeF::Subtract); });
}

ZELKAR_API ZelkarHandle SizeF_Subtract(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return Binary<SizeF, SizeF>(left, right, SizeF::Subtract); });
}

ZELKAR_API ZelkarHandle SizeF_op_Explicit(ZelkarHandle size, char** error) {
    // Calls the same method as SizeF_ToPointF, so the operator and the named conversion cannot
    // drift apart.
    return Export(__func__, error, [&] { return ValueArg<SizeF>(size).ToPointF(); });
}

ZELKAR_API ZelkarHandle SizeF_ToPointF(ZelkarHandle size, char** error) {
    return Export(__func__, error, [&] { return ValueArg<SizeF>(size).ToPointF(); });
}

ZELKAR_API ZelkarHandle SizeF_ToSize(ZelkarHandle size, char** error) {
    // The result has int32_t fields, so a fraction cannot survive; SizeF::ToSize decides how it is
    // dropped.
    return Export(__func__, error, [&] { return ValueArg<SizeF>(size).ToSize(); });
}

}  // extern "C"
