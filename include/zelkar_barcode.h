/*
 * zelkar_barcode.h - the C interface of the Zelkar barcode library.
 *
 * Conventions of every export:
 * - Objects cross the boundary as handles (ZelkarHandle); 0 means none.
 *   Every handle the library returns must be released with Zelkar_FreeHandle
 *   (or all at once with Zelkar_FreeAllAllocated).
 * - Texts are NUL-terminated UTF-8. A null text pointer reads as the empty
 *   text. Every text and block the library returns belongs to its allocation
 *   list until Zelkar_FreeHGlobal or Zelkar_FreeAllAllocated frees it.
 * - Booleans are one byte: 0 false, anything else true on input, 1 on output.
 * - Exports other than Zelkar_* take an error slot as their last argument
 *   (char** error, which may be null). On failure it receives a text
 *   "message:trace" (free it with Zelkar_FreeHGlobal) and the export returns
 *   0, a null pointer or an all-zero IntPtrArray. On success it is untouched.
 */
#ifndef ZELKAR_BARCODE_H
#define ZELKAR_BARCODE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(ZELKAR_BUILDING_LIBRARY) && defined(__GNUC__)
#define ZELKAR_API __attribute__((visibility("default")))
#else
#define ZELKAR_API
#endif

typedef int64_t ZelkarHandle;
typedef uint8_t ZelkarBool;

/*
 * The record by which arrays leave the library: 88 bytes, alignment 8.
 * count at byte 0; ten 64-bit slots from byte 4 (not 8-byte aligned); the
 * last four bytes are 0.
 * - Objects: up to ten handles stand in data[0..count-1]; more than ten stand
 *   in a block of count 64-bit handles whose address is data[0].
 * - Bytes: data[0] is the address of a block of count bytes.
 * - Texts: data[0] is the address of a block of count pointers to texts.
 * Each block (and each text) is freed separately with Zelkar_FreeHGlobal.
 */
#pragma pack(push, 4)
typedef struct __attribute__((aligned(8))) IntPtrArray {
    int32_t count;
    int64_t data[10];
    int32_t padding;
} IntPtrArray;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(IntPtrArray) == 88, "IntPtrArray is 88 bytes");
static_assert(alignof(IntPtrArray) == 8, "IntPtrArray is 8-aligned");
static_assert(offsetof(IntPtrArray, data) == 4, "slots start at byte 4");
static_assert(offsetof(IntPtrArray, padding) == 84, "padding at byte 84");
#else
_Static_assert(sizeof(IntPtrArray) == 88, "IntPtrArray is 88 bytes");
_Static_assert(_Alignof(IntPtrArray) == 8, "IntPtrArray is 8-aligned");
_Static_assert(offsetof(IntPtrArray, data) == 4, "slots start at byte 4");
_Static_assert(offsetof(IntPtrArray, padding) == 84, "padding at byte 84");
#endif

/* ---- Handles and memory ------------------------------------------------ */

/* Ends one registration; 0, unknown and already released handles are ignored. */
ZELKAR_API void Zelkar_FreeHandle(ZelkarHandle handle);
/* Releases every handle and frees every block the library handed out. */
ZELKAR_API void Zelkar_FreeAllAllocated(void);
/* Frees one block the library handed out; any other address is ignored. */
ZELKAR_API void Zelkar_FreeHGlobal(void* block);
/* Stores a debug flag; it has no visible effect. */
ZELKAR_API void Zelkar_LogDebug(ZelkarBool flag);
/* A new Color of the four 0-255 components; 0 if one is out of range. */
ZELKAR_API ZelkarHandle Zelkar_CreateColor(int32_t alpha, int32_t red, int32_t green, int32_t blue);
/* A new fixed-length, writable in-memory stream over a copy of the bytes;
   0 for a negative length or a null pointer with a positive length. */
ZELKAR_API ZelkarHandle Zelkar_CreateStream(const uint8_t* bytes, int32_t length);

/* ---- Colours ----------------------------------------------------------
 * A colour is an immutable value behind a handle: empty, an ARGB value, a
 * known colour by number, or a bare name. Every export that yields a colour
 * returns a new handle to a new copy. A colour handle of 0 (or one already
 * released) reads as the empty colour; a handle of another kind fails. Texts
 * returned are freed with Zelkar_FreeHGlobal. Zelkar_CreateColor makes the
 * same colours as Color_FromArgbARGB.
 */

/* The empty colour. */
ZELKAR_API ZelkarHandle Color_Empty(char** error);
/* The integer's 32 bits as ARGB (alpha in bits 24-31); never fails. */
ZELKAR_API ZelkarHandle Color_FromArgb(int32_t argb, char** error);
/* Opaque colour of 0-255 components; out of range fails naming the component. */
ZELKAR_API ZelkarHandle Color_FromArgbRGB(int32_t red, int32_t green, int32_t blue, char** error);
/* Colour of 0-255 components, checked alpha, red, green, blue. */
ZELKAR_API ZelkarHandle Color_FromArgbARGB(int32_t alpha, int32_t red, int32_t green, int32_t blue, char** error);
/* The base colour's red, green and blue under a new alpha (0-255); always an ARGB colour. */
ZELKAR_API ZelkarHandle Color_FromArgbAB(int32_t alpha, ZelkarHandle baseColor, char** error);
/* The known colour of that name (any case), else a colour holding just the name; never fails. */
ZELKAR_API ZelkarHandle Color_FromName(const char* name, char** error);
/* Components of the colour's ARGB, 0-255. */
ZELKAR_API uint8_t Color_get_A(ZelkarHandle color, char** error);
ZELKAR_API uint8_t Color_get_R(ZelkarHandle color, char** error);
ZELKAR_API uint8_t Color_get_G(ZelkarHandle color, char** error);
ZELKAR_API uint8_t Color_get_B(ZelkarHandle color, char** error);
ZELKAR_API ZelkarBool Color_get_IsEmpty(ZelkarHandle color, char** error);
ZELKAR_API ZelkarBool Color_get_IsKnownColor(ZelkarHandle color, char** error);
/* Known colours and colours made from a name. */
ZELKAR_API ZelkarBool Color_get_IsNamedColor(ZelkarHandle color, char** error);
ZELKAR_API ZelkarBool Color_get_IsSystemColor(ZelkarHandle color, char** error);
/* The name, or the ARGB in lower-case hex without leading zeros. */
ZELKAR_API char* Color_get_Name(ZelkarHandle color, char** error);
/* The ARGB as a signed integer (White gives -1; 0 for empty and name-only colours). */
ZELKAR_API int32_t Color_ToArgb(ZelkarHandle color, char** error);
ZELKAR_API float Color_GetBrightness(ZelkarHandle color, char** error);
/* Hue in degrees, 0 to below 360. */
ZELKAR_API float Color_GetHue(ZelkarHandle color, char** error);
ZELKAR_API float Color_GetSaturation(ZelkarHandle color, char** error);
/* Equal when value, form, known-colour number and name (with case) all agree. */
ZELKAR_API ZelkarBool Color_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarBool Color_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error);
/* Like Color_op_Equality, but other may be any handle: a non-colour gives 0 without failure. */
ZELKAR_API ZelkarBool Color_Equals(ZelkarHandle color, ZelkarHandle other, char** error);
ZELKAR_API int32_t Color_GetHashCode(ZelkarHandle color, char** error);
/* "Color [Name]", "Color [A=.., R=.., G=.., B=..]" or "Color [Empty]". */
ZELKAR_API char* Color_ToString(ZelkarHandle color, char** error);

/* The known colours Transparent and the web colours, each a new handle.
   Other known colours (system colours, RebeccaPurple) come from Color_FromName. */
ZELKAR_API ZelkarHandle Color_get_Transparent(char** error);
ZELKAR_API ZelkarHandle Color_get_AliceBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_AntiqueWhite(char** error);
ZELKAR_API ZelkarHandle Color_get_Aqua(char** error);
ZELKAR_API ZelkarHandle Color_get_Aquamarine(char** error);
ZELKAR_API ZelkarHandle Color_get_Azure(char** error);
ZELKAR_API ZelkarHandle Color_get_Beige(char** error);
ZELKAR_API ZelkarHandle Color_get_Bisque(char** error);
ZELKAR_API ZelkarHandle Color_get_Black(char** error);
ZELKAR_API ZelkarHandle Color_get_BlanchedAlmond(char** error);
ZELKAR_API ZelkarHandle Color_get_Blue(char** error);
ZELKAR_API ZelkarHandle Color_get_BlueViolet(char** error);
ZELKAR_API ZelkarHandle Color_get_Brown(char** error);
ZELKAR_API ZelkarHandle Color_get_BurlyWood(char** error);
ZELKAR_API ZelkarHandle Color_get_CadetBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_Chartreuse(char** error);
ZELKAR_API ZelkarHandle Color_get_Chocolate(char** error);
ZELKAR_API ZelkarHandle Color_get_Coral(char** error);
ZELKAR_API ZelkarHandle Color_get_CornflowerBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_Cornsilk(char** error);
ZELKAR_API ZelkarHandle Color_get_Crimson(char** error);
ZELKAR_API ZelkarHandle Color_get_Cyan(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkCyan(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkGoldenrod(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkGray(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkKhaki(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkMagenta(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkOliveGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkOrange(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkOrchid(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkRed(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkSalmon(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkSeaGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkSlateBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkSlateGray(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkTurquoise(char** error);
ZELKAR_API ZelkarHandle Color_get_DarkViolet(char** error);
ZELKAR_API ZelkarHandle Color_get_DeepPink(char** error);
ZELKAR_API ZelkarHandle Color_get_DeepSkyBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_DimGray(char** error);
ZELKAR_API ZelkarHandle Color_get_DodgerBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_Firebrick(char** error);
ZELKAR_API ZelkarHandle Color_get_FloralWhite(char** error);
ZELKAR_API ZelkarHandle Color_get_ForestGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_Fuchsia(char** error);
ZELKAR_API ZelkarHandle Color_get_Gainsboro(char** error);
ZELKAR_API ZelkarHandle Color_get_GhostWhite(char** error);
ZELKAR_API ZelkarHandle Color_get_Gold(char** error);
ZELKAR_API ZelkarHandle Color_get_Goldenrod(char** error);
ZELKAR_API ZelkarHandle Color_get_Gray(char** error);
ZELKAR_API ZelkarHandle Color_get_Green(char** error);
ZELKAR_API ZelkarHandle Color_get_GreenYellow(char** error);
ZELKAR_API ZelkarHandle Color_get_Honeydew(char** error);
ZELKAR_API ZelkarHandle Color_get_HotPink(char** error);
ZELKAR_API ZelkarHandle Color_get_IndianRed(char** error);
ZELKAR_API ZelkarHandle Color_get_Indigo(char** error);
ZELKAR_API ZelkarHandle Color_get_Ivory(char** error);
ZELKAR_API ZelkarHandle Color_get_Khaki(char** error);
ZELKAR_API ZelkarHandle Color_get_Lavender(char** error);
ZELKAR_API ZelkarHandle Color_get_LavenderBlush(char** error);
ZELKAR_API ZelkarHandle Color_get_LawnGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_LemonChiffon(char** error);
ZELKAR_API ZelkarHandle Color_get_LightBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_LightCoral(char** error);
ZELKAR_API ZelkarHandle Color_get_LightCyan(char** error);
ZELKAR_API ZelkarHandle Color_get_LightGoldenrodYellow(char** error);
ZELKAR_API ZelkarHandle Color_get_LightGray(char** error);
ZELKAR_API ZelkarHandle Color_get_LightGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_LightPink(char** error);
ZELKAR_API ZelkarHandle Color_get_LightSalmon(char** error);
ZELKAR_API ZelkarHandle Color_get_LightSeaGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_LightSkyBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_LightSlateGray(char** error);
ZELKAR_API ZelkarHandle Color_get_LightSteelBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_LightYellow(char** error);
ZELKAR_API ZelkarHandle Color_get_Lime(char** error);
ZELKAR_API ZelkarHandle Color_get_LimeGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_Linen(char** error);
ZELKAR_API ZelkarHandle Color_get_Magenta(char** error);
ZELKAR_API ZelkarHandle Color_get_Maroon(char** error);
ZELKAR_API ZelkarHandle Color_get_MediumAquamarine(char** error);
ZELKAR_API ZelkarHandle Color_get_MediumBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_MediumOrchid(char** error);
ZELKAR_API ZelkarHandle Color_get_MediumPurple(char** error);
ZELKAR_API ZelkarHandle Color_get_MediumSeaGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_MediumSlateBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_MediumSpringGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_MediumTurquoise(char** error);
ZELKAR_API ZelkarHandle Color_get_MediumVioletRed(char** error);
ZELKAR_API ZelkarHandle Color_get_MidnightBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_MintCream(char** error);
ZELKAR_API ZelkarHandle Color_get_MistyRose(char** error);
ZELKAR_API ZelkarHandle Color_get_Moccasin(char** error);
ZELKAR_API ZelkarHandle Color_get_NavajoWhite(char** error);
ZELKAR_API ZelkarHandle Color_get_Navy(char** error);
ZELKAR_API ZelkarHandle Color_get_OldLace(char** error);
ZELKAR_API ZelkarHandle Color_get_Olive(char** error);
ZELKAR_API ZelkarHandle Color_get_OliveDrab(char** error);
ZELKAR_API ZelkarHandle Color_get_Orange(char** error);
ZELKAR_API ZelkarHandle Color_get_OrangeRed(char** error);
ZELKAR_API ZelkarHandle Color_get_Orchid(char** error);
ZELKAR_API ZelkarHandle Color_get_PaleGoldenrod(char** error);
ZELKAR_API ZelkarHandle Color_get_PaleGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_PaleTurquoise(char** error);
ZELKAR_API ZelkarHandle Color_get_PaleVioletRed(char** error);
ZELKAR_API ZelkarHandle Color_get_PapayaWhip(char** error);
ZELKAR_API ZelkarHandle Color_get_PeachPuff(char** error);
ZELKAR_API ZelkarHandle Color_get_Peru(char** error);
ZELKAR_API ZelkarHandle Color_get_Pink(char** error);
ZELKAR_API ZelkarHandle Color_get_Plum(char** error);
ZELKAR_API ZelkarHandle Color_get_PowderBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_Purple(char** error);
ZELKAR_API ZelkarHandle Color_get_Red(char** error);
ZELKAR_API ZelkarHandle Color_get_RosyBrown(char** error);
ZELKAR_API ZelkarHandle Color_get_RoyalBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_SaddleBrown(char** error);
ZELKAR_API ZelkarHandle Color_get_Salmon(char** error);
ZELKAR_API ZelkarHandle Color_get_SandyBrown(char** error);
ZELKAR_API ZelkarHandle Color_get_SeaGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_SeaShell(char** error);
ZELKAR_API ZelkarHandle Color_get_Sienna(char** error);
ZELKAR_API ZelkarHandle Color_get_Silver(char** error);
ZELKAR_API ZelkarHandle Color_get_SkyBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_SlateBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_SlateGray(char** error);
ZELKAR_API ZelkarHandle Color_get_Snow(char** error);
ZELKAR_API ZelkarHandle Color_get_SpringGreen(char** error);
ZELKAR_API ZelkarHandle Color_get_SteelBlue(char** error);
ZELKAR_API ZelkarHandle Color_get_Tan(char** error);
ZELKAR_API ZelkarHandle Color_get_Teal(char** error);
ZELKAR_API ZelkarHandle Color_get_Thistle(char** error);
ZELKAR_API ZelkarHandle Color_get_Tomato(char** error);
ZELKAR_API ZelkarHandle Color_get_Turquoise(char** error);
ZELKAR_API ZelkarHandle Color_get_Violet(char** error);
ZELKAR_API ZelkarHandle Color_get_Wheat(char** error);
ZELKAR_API ZelkarHandle Color_get_White(char** error);
ZELKAR_API ZelkarHandle Color_get_WhiteSmoke(char** error);
ZELKAR_API ZelkarHandle Color_get_Yellow(char** error);
ZELKAR_API ZelkarHandle Color_get_YellowGreen(char** error);

/* ---- Generation: settings and generator ----------------------------------- */
/*
 * BarcodeSettings: a plain record of 62 properties; setters store any value
 * unchecked, and a bad value fails only at the next generate call. Colours
 * cross as colour handles (every getter returns a new handle); chars are
 * UTF-16 code units; Type is the BarCodeType number (1..40).
 */
ZELKAR_API ZelkarHandle BarcodeSettings_CreateBarcodeSettings(char** error);
/* A generator over the settings (kept alive by it); 0 settings fail. */
ZELKAR_API ZelkarHandle BarCodeGenerator_CreateBarCodeGeneratorS(ZelkarHandle settings, char** error);
/* A PNG file of the symbol: count = bytes, data[0] = the block (free it with Zelkar_FreeHGlobal). */
ZELKAR_API IntPtrArray BarCodeGenerator_GenerateImageBytes(ZelkarHandle generator, char** error);
/* The raw pixels of the symbol fitted into a size handle's width x height
   (settings unit): width * height * 4 bytes, R, G, B, A premultiplied, top
   row first, no header. */
ZELKAR_API IntPtrArray BarCodeGenerator_GenerateImageBytesB(ZelkarHandle generator, ZelkarHandle size, char** error);
/* Copies a fixed subset of the settings from source to destination; the first argument is ignored. */
ZELKAR_API void BarCodeGenerator_CopySettings(ZelkarHandle generator, ZelkarHandle destination, ZelkarHandle source,
                                              char** error);

/* Fonts: the face the calling thread's font registry finds for the family
   (UTF-8) and style (bold 1, italic 2, underline 4, strikeout 8), falling back
   to substitutes and the default family; size in points. Fails only when no
   face at all is available. */
ZELKAR_API void BarcodeSettings_SetTextFont(ZelkarHandle settings, const char* family, int32_t style, float size,
                                            char** error);
ZELKAR_API void BarcodeSettings_SetTopTextFont(ZelkarHandle settings, const char* family, int32_t style, float size,
                                               char** error);
ZELKAR_API void BarcodeSettings_SetBottomTextFont(ZelkarHandle settings, const char* family, int32_t style,
                                                  float size, char** error);
/* The picture drawn in the middle of the symbol, read from a file (UTF-8
   path) or from a stream handle, decoded by its content. */
ZELKAR_API void BarcodeSettings_SetQRCodeLogoImage(ZelkarHandle settings, const char* path, char** error);
ZELKAR_API void BarcodeSettings_SetQRCodeLogoImageI(ZelkarHandle settings, ZelkarHandle stream, char** error);

ZELKAR_API int32_t BarcodeSettings_get_Type(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_Type(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API float BarcodeSettings_get_BarHeight(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_BarHeight(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_TopMargin(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_TopMargin(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_LeftMargin(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_LeftMargin(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_TopTextMargin(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_TopTextMargin(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_Rotate(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_Rotate(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_BottomMargin(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_BottomMargin(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_TextMargin(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_TextMargin(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_RightMargin(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_RightMargin(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_ImageHeight(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ImageHeight(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_ImageWidth(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ImageWidth(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_DpiX(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_DpiX(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_DpiY(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_DpiY(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_SupSpace(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_SupSpace(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_WideNarrowRatio(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_WideNarrowRatio(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_BorderWidth(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_BorderWidth(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_X(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_X(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_Y(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_Y(ZelkarHandle settings, float value, char** error);
ZELKAR_API float BarcodeSettings_get_XYRatio(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_XYRatio(ZelkarHandle settings, float value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_UseChecksum(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_UseChecksum(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_ITF14BearerBars(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ITF14BearerBars(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_Unit(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_Unit(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_TextRenderingHint(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_TextRenderingHint(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_TextAlignment(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_TextAlignment(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_ColumnCount(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ColumnCount(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_RowCount(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_RowCount(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_ResolutionType(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ResolutionType(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_BorderDashStyle(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_BorderDashStyle(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_Code128SetMode(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_Code128SetMode(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_Pdf417DataMode(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_Pdf417DataMode(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_Pdf417ECL(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_Pdf417ECL(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_AztecLayers(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_AztecLayers(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_AztecErrorCorrection(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_AztecErrorCorrection(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_DataMatrixSymbolShape(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_DataMatrixSymbolShape(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_MacroFileIndex(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_MacroFileIndex(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_MacroSegmentIndex(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_MacroSegmentIndex(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_QRCodeDataMode(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_QRCodeDataMode(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_QRCodeECL(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_QRCodeECL(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_TopTextAligment(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_TopTextAligment(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API int32_t BarcodeSettings_get_BottomTextAligment(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_BottomTextAligment(ZelkarHandle settings, int32_t value, char** error);
ZELKAR_API ZelkarBool BarcodeSettings_get_AutoResize(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_AutoResize(ZelkarHandle settings, ZelkarBool value, char** error);
ZELKAR_API ZelkarBool BarcodeSettings_get_ShowTopText(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ShowTopText(ZelkarHandle settings, ZelkarBool value, char** error);
ZELKAR_API ZelkarBool BarcodeSettings_get_ShowText(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ShowText(ZelkarHandle settings, ZelkarBool value, char** error);
ZELKAR_API ZelkarBool BarcodeSettings_get_ShowTextOnBottom(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ShowTextOnBottom(ZelkarHandle settings, ZelkarBool value, char** error);
ZELKAR_API ZelkarBool BarcodeSettings_get_UseAntiAlias(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_UseAntiAlias(ZelkarHandle settings, ZelkarBool value, char** error);
ZELKAR_API ZelkarBool BarcodeSettings_get_ShowCheckSumChar(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ShowCheckSumChar(ZelkarHandle settings, ZelkarBool value, char** error);
ZELKAR_API ZelkarBool BarcodeSettings_get_ShowStartCharAndStopChar(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ShowStartCharAndStopChar(ZelkarHandle settings, ZelkarBool value, char** error);
ZELKAR_API ZelkarBool BarcodeSettings_get_HasBorder(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_HasBorder(ZelkarHandle settings, ZelkarBool value, char** error);
ZELKAR_API ZelkarBool BarcodeSettings_get_Pdf417Truncated(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_Pdf417Truncated(ZelkarHandle settings, ZelkarBool value, char** error);
ZELKAR_API ZelkarBool BarcodeSettings_get_ShowBottomText(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_ShowBottomText(ZelkarHandle settings, ZelkarBool value, char** error);
ZELKAR_API uint16_t BarcodeSettings_get_CodabarStartChar(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_CodabarStartChar(ZelkarHandle settings, uint16_t value, char** error);
ZELKAR_API uint16_t BarcodeSettings_get_CodabarStopChar(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_CodabarStopChar(ZelkarHandle settings, uint16_t value, char** error);
/* Data and Data2D each read as the other when empty. */
ZELKAR_API char* BarcodeSettings_get_Data(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_Data(ZelkarHandle settings, const char* value, char** error);
ZELKAR_API char* BarcodeSettings_get_Data2D(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_Data2D(ZelkarHandle settings, const char* value, char** error);
ZELKAR_API char* BarcodeSettings_get_TopText(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_TopText(ZelkarHandle settings, const char* value, char** error);
ZELKAR_API char* BarcodeSettings_get_SupData(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_SupData(ZelkarHandle settings, const char* value, char** error);
ZELKAR_API char* BarcodeSettings_get_BottomText(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_BottomText(ZelkarHandle settings, const char* value, char** error);
ZELKAR_API ZelkarHandle BarcodeSettings_get_BackColor(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_BackColor(ZelkarHandle settings, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle BarcodeSettings_get_FontColor(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_FontColor(ZelkarHandle settings, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle BarcodeSettings_get_TopTextColor(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_TopTextColor(ZelkarHandle settings, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle BarcodeSettings_get_BorderColor(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_BorderColor(ZelkarHandle settings, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle BarcodeSettings_get_BottomTextColor(ZelkarHandle settings, char** error);
ZELKAR_API void BarcodeSettings_set_BottomTextColor(ZelkarHandle settings, ZelkarHandle value, char** error);

/* ---- Regular expressions --------------------------------------------
 * .NET regular-expression syntax and semantics. Expressions, matches and
 * match collections are objects behind handles. Options: 1 ignore case,
 * 2 multi-line, 4 explicit capture, 8 compiled, 16 single-line, 32 ignore
 * pattern white space, 64 right to left, 256 ECMAScript, 512 culture-
 * invariant, 1024 non-backtracking. Timeouts are TimeSpan handles: a positive
 * span up to 2147483646 ms, or -1 ms for none. "Cached" exports build or
 * reuse an expression through the process-wide cache. Start positions lie
 * in 0..input length. An expression handle of 0 fails (null object).
 */
/* A new expression of the pattern, options 0, infinite timeout. */
ZELKAR_API ZelkarHandle Regex_CreateRegexP(const char* pattern, char** error);
/* A new expression of the pattern and options; refused options fail. */
ZELKAR_API ZelkarHandle Regex_CreateRegexPO(const char* pattern, int32_t options, char** error);
/* The pattern text. */
ZELKAR_API char* Regex_ToString(ZelkarHandle regex, char** error);
/* The options number. */
ZELKAR_API int32_t Regex_get_Options(ZelkarHandle regex, char** error);
/* A new TimeSpan of the match timeout (-10000 ticks: infinite). */
ZELKAR_API ZelkarHandle Regex_get_MatchTimeout(ZelkarHandle regex, char** error);
/* 1 when option 64 (right to left) is set. */
ZELKAR_API ZelkarBool Regex_get_RightToLeft(ZelkarHandle regex, char** error);
/* Text list of the group names in group-number order ("0" first). */
ZELKAR_API IntPtrArray Regex_GetGroupNames(ZelkarHandle regex, char** error);
/* The group's name; the empty text when no group has the number. */
ZELKAR_API char* Regex_GroupNameFromNumber(ZelkarHandle regex, int32_t number, char** error);
/* The group's number; -1 when no group has the name. */
ZELKAR_API int32_t Regex_GroupNumberFromName(ZelkarHandle regex, const char* name, char** error);
/* The text with the pattern's special characters escaped. */
ZELKAR_API char* Regex_Escape(const char* text, char** error);
/* The text with its escapes resolved; a malformed escape fails. */
ZELKAR_API char* Regex_Unescape(const char* text, char** error);
/* The capacity of the process-wide expression cache (15 at start). */
ZELKAR_API int32_t Regex_get_CacheSize(char** error);
/* Sets the cache capacity; a negative one fails, 0 empties the cache. */
ZELKAR_API void Regex_set_CacheSize(int32_t capacity, char** error);
/* Cached: whether the pattern matches; the timeout handle 0 (zero span) fails. */
ZELKAR_API ZelkarBool Regex_IsMatch(const char* input, const char* pattern, int32_t options, ZelkarHandle timeout, char** error);
/* Cached, options 0. */
ZELKAR_API ZelkarBool Regex_IsMatchIP(const char* input, const char* pattern, char** error);
/* Cached. */
ZELKAR_API ZelkarBool Regex_IsMatchIPO(const char* input, const char* pattern, int32_t options, char** error);
/* Whether the expression matches the input. */
ZELKAR_API ZelkarBool Regex_IsMatchI(ZelkarHandle regex, const char* input, char** error);
/* Whether it matches, the search starting at start (0..length). */
ZELKAR_API ZelkarBool Regex_IsMatchIS(ZelkarHandle regex, const char* input, int32_t start, char** error);
/* Cached: a new match handle (a failed match when nothing is found). */
ZELKAR_API ZelkarHandle Regex_Match(const char* input, const char* pattern, int32_t options, char** error);
/* Cached, options 0; regex is a spare handle (0, or an expression). */
ZELKAR_API ZelkarHandle Regex_MatchIP(ZelkarHandle regex, const char* input, const char* pattern, char** error);
/* Cached; regex is a spare handle. */
ZELKAR_API ZelkarHandle Regex_MatchIPOM(ZelkarHandle regex, const char* input, const char* pattern, int32_t options, ZelkarHandle timeout, char** error);
/* The first match in the input. */
ZELKAR_API ZelkarHandle Regex_MatchI(ZelkarHandle regex, const char* input, char** error);
/* The first match from start. */
ZELKAR_API ZelkarHandle Regex_MatchIS(ZelkarHandle regex, const char* input, int32_t start, char** error);
/* The first match inside input[beginning, beginning + length). */
ZELKAR_API ZelkarHandle Regex_MatchIBL(ZelkarHandle regex, const char* input, int32_t beginning, int32_t length, char** error);
/* Cached: a new match-collection handle; regex is a spare handle. */
ZELKAR_API ZelkarHandle Regex_Matches(ZelkarHandle regex, const char* input, const char* pattern, int32_t options, char** error);
/* Cached, options 0; regex is a spare handle. */
ZELKAR_API ZelkarHandle Regex_MatchesIP(ZelkarHandle regex, const char* input, const char* pattern, char** error);
/* Cached; regex is a spare handle. */
ZELKAR_API ZelkarHandle Regex_MatchesIPOM(ZelkarHandle regex, const char* input, const char* pattern, int32_t options, ZelkarHandle timeout, char** error);
/* Every match in the input (found when the collection is first read). */
ZELKAR_API ZelkarHandle Regex_MatchesI(ZelkarHandle regex, const char* input, char** error);
/* Every match from start. */
ZELKAR_API ZelkarHandle Regex_MatchesIS(ZelkarHandle regex, const char* input, int32_t start, char** error);
/* Cached, options 0: every match replaced ($1 ${name} $$ $& $` $' $+ $_). */
ZELKAR_API char* Regex_Replace(const char* input, const char* pattern, const char* replacement, char** error);
/* Cached. */
ZELKAR_API char* Regex_ReplaceIPRO(const char* input, const char* pattern, const char* replacement, int32_t options, char** error);
/* Cached. */
ZELKAR_API char* Regex_ReplaceIPROM(const char* input, const char* pattern, const char* replacement, int32_t options, ZelkarHandle timeout, char** error);
/* Every match replaced. */
ZELKAR_API char* Regex_ReplaceIR(ZelkarHandle regex, const char* input, const char* replacement, char** error);
/* At most count matches replaced (-1 every match, 0 none; below -1 fails). */
ZELKAR_API char* Regex_ReplaceIRC(ZelkarHandle regex, const char* input, const char* replacement, int32_t count, char** error);
/* At most count matches replaced, the search starting at start. */
ZELKAR_API char* Regex_ReplaceIRCS(ZelkarHandle regex, const char* input, const char* replacement, int32_t count, int32_t start, char** error);
/* Replacing by a match evaluator; evaluator 0 fails (argument null). No export makes an evaluator. */
ZELKAR_API char* Regex_ReplaceIPE(ZelkarHandle regex, const char* input, const char* pattern, ZelkarHandle evaluator, char** error);
ZELKAR_API char* Regex_ReplaceIPEO(ZelkarHandle regex, const char* input, const char* pattern, ZelkarHandle evaluator, int32_t options, char** error);
ZELKAR_API char* Regex_ReplaceIPEOM(ZelkarHandle regex, const char* input, const char* pattern, ZelkarHandle evaluator, int32_t options, ZelkarHandle timeout, char** error);
ZELKAR_API char* Regex_ReplaceIE(ZelkarHandle regex, const char* input, ZelkarHandle evaluator, char** error);
ZELKAR_API char* Regex_ReplaceIEC(ZelkarHandle regex, const char* input, ZelkarHandle evaluator, int32_t count, char** error);
ZELKAR_API char* Regex_ReplaceIECS(ZelkarHandle regex, const char* input, ZelkarHandle evaluator, int32_t count, int32_t start, char** error);
/* Cached, options 0: the pieces between matches, captured groups included. */
ZELKAR_API IntPtrArray Regex_Split(const char* input, const char* pattern, char** error);
/* Cached. */
ZELKAR_API IntPtrArray Regex_SplitIPO(const char* input, const char* pattern, int32_t options, char** error);
/* Cached. */
ZELKAR_API IntPtrArray Regex_SplitIPOM(const char* input, const char* pattern, int32_t options, ZelkarHandle timeout, char** error);
/* The pieces between matches. */
ZELKAR_API IntPtrArray Regex_SplitI(ZelkarHandle regex, const char* input, char** error);
/* At most count pieces (0 no limit, 1 the whole input; negative fails). */
ZELKAR_API IntPtrArray Regex_SplitIC(ZelkarHandle regex, const char* input, int32_t count, char** error);
/* At most count pieces, the search starting at start. */
ZELKAR_API IntPtrArray Regex_SplitICS(ZelkarHandle regex, const char* input, int32_t count, int32_t start, char** error);

#ifdef __cplusplus
}
#endif

#endif /* ZELKAR_BARCODE_H */
