// The Color_ exports: making, reading and comparing colours through handles.

#include "interop/value_types/known_colors.hpp"
#include "interop/value_types/value_export.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

extern "C" {

// Lets C callers make, read and compare colours that they hold only as handles. The work of an
// export runs in a lambda inside Export, which is given the export's own name through __func__ and
// the caller's error slot. Handles and text are decoded by ValueArg, TextArg or AnyArg within that
// lambda, so a bad argument fails in the same place as the colour operation itself. The block of
// named-colour getters at the end is generated from a list by a macro. No state is kept here
// between calls.
ZELKAR_API ZelkarHandle Color_Empty(char** error) {
    return Export(__func__, error, [&] { return Color::Empty(); });
}

ZELKAR_API ZelkarHandle Color_FromArgb(int32_t argb, char** error) {
    return Export(__func__, error, [&] { return Color::FromArgb(argb); });
}

// The channels come in as int32_t and not as bytes, so a value such as 256 reaches Color::FromArgb
// as 256 and is not cut to 0 on the way.
ZELKAR_API ZelkarHandle Color_FromArgbRGB(int32_t red, int32_t green, int32_t blue, char** error) {
    return Export(__func__, error, [&] { return Color::FromArgb(red, green, blue); });
}

ZELKAR_API ZelkarHandle Color_FromArgbARGB(int32_t alpha, int32_t red, int32_t green, int32_t blue, char** error) {
    return Export(__func__, error, [&] { return Color::FromArgb(alpha, red, green, blue); });
}

ZELKAR_API ZelkarHandle Color_FromArgbAB(int32_t alpha, ZelkarHandle baseColor, char** error) {
    return Export(__func__, error, [&] {
        // The order decides which failure the caller sees when both arguments are bad: the
        // handle's comes before alpha's.
        const Color base = ValueArg<Color>(baseColor);  // read before alpha is checked
        return Color::FromArgb(alpha, base);
    });
}

ZELKAR_API ZelkarHandle Color_FromName(const char* name, char** error) {
    return Export(__func__, error, [&] { return Color::FromName(TextArg(name)); });
}

// Any uint8_t is a possible channel value, so the return value alone cannot tell a failure from a
// real 0; the error slot has to do that.
ZELKAR_API uint8_t Color_get_A(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).A(); });
}

ZELKAR_API uint8_t Color_get_R(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).R(); });
}

ZELKAR_API uint8_t Color_get_G(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).G(); });
}

ZELKAR_API uint8_t Color_get_B(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).B(); });
}

ZELKAR_API ZelkarBool Color_get_IsEmpty(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).IsEmpty(); });
}

ZELKAR_API ZelkarBool Color_get_IsKnownColor(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).IsKnownColor(); });
}

ZELKAR_API ZelkarBool Color_get_IsNamedColor(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).IsNamedColor(); });
}

ZELKAR_API ZelkarBool Color_get_IsSystemColor(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).IsSystemColor(); });
}

// The Color read here is gone once the lambda returns, so the text handed to Export must not point
// into it.
ZELKAR_API char* Color_get_Name(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).GetName(); });
}

ZELKAR_API int32_t Color_ToArgb(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).ToArgb(); });
}

ZELKAR_API float Color_GetBrightness(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).GetBrightness(); });
}

ZELKAR_API float Color_GetHue(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).GetHue(); });
}

ZELKAR_API float Color_GetSaturation(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).GetSaturation(); });
}

// C++ leaves open which operand of == is read first, so with two bad handles either one may be the
// failure reported.
ZELKAR_API ZelkarBool Color_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(left) == ValueArg<Color>(right); });
}

ZELKAR_API ZelkarBool Color_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(left) != ValueArg<Color>(right); });
}

ZELKAR_API ZelkarBool Color_Equals(ZelkarHandle color, ZelkarHandle other, char** error) {
    return Export(__func__, error, [&] {
        // Read first and through ValueArg, so a bad first handle is a failure even when the second
        // would just compare as unequal.
        const Color self = ValueArg<Color>(color);
        // The second operand may be another kind of object: AsValue then gives an empty result,
        // which ends as false and not as an error.
        const auto that = AsValue<Color>(AnyArg(other));
        // The has_value test must stay on the left, since it keeps an empty result from being
        // dereferenced.
        return that.has_value() && self.Equals(*that);
    });
}

ZELKAR_API int32_t Color_GetHashCode(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).GetHashCode(); });
}

ZELKAR_API char* Color_ToString(ZelkarHandle color, char** error) {
    return Export(__func__, error, [&] { return ValueArg<Color>(color).ToString(); });
}

// One getter per known colour 27-167, each a new known colour (not its ARGB).
#define ZELKAR_KNOWN_COLOR_GETTER(name, argb)                                        \
    ZELKAR_API ZelkarHandle Color_get_##name(char** error) {                         \
        return Export(__func__, error, [&] { return Color::FromKnownColor(KnownColor::name); }); \
    }
// A row named Red would define Color_get_Red, returning FromKnownColor(KnownColor::Red). Each name
// in the list must therefore also be a member of KnownColor. The expansion is a real function, so
// __func__ gives each getter its own name.
ZELKAR_WEB_COLORS(ZELKAR_KNOWN_COLOR_GETTER)
#undef ZELKAR_KNOWN_COLOR_GETTER

}  // extern "C"
