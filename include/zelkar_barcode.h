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
/* Copies a fixed subset of the settings from source to destination; the first argument is ignored. */
ZELKAR_API void BarCodeGenerator_CopySettings(ZelkarHandle generator, ZelkarHandle destination, ZelkarHandle source,
                                              char** error);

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

#ifdef __cplusplus
}
#endif

#endif /* ZELKAR_BARCODE_H */
