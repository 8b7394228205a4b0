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
 *   "message:   at Export" (free it with Zelkar_FreeHGlobal) and the export
 *   returns 0, a null pointer or an all-zero IntPtrArray. On success it is
 *   untouched. The message alone is the text before the last ":   at " (the
 *   message itself may hold colons); it names the caller's own values.
 * - Integer arguments that select a kind (symbology, unit, level, mode...)
 *   have named values below ("Named values"); lengths of the generation
 *   settings are in the settings' Unit, millimetres by default.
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

/* ---- Named values ----------------------------------------------------------
 * The integer values the exports take and return. Setters of the settings
 * store any number unchecked; what a number outside a group does is said
 * with the group.
 */

/* BarcodeSettings_set_Type and the scanners' type argument: the symbology.
   For generation, numbers outside 1..40 draw Codabar, and ZELKAR_TYPE_MICRO_QR
   has no encoder (generating it fails). For reading, ZELKAR_TYPE_EAN128 and
   ZELKAR_TYPE_SINGAPORE_POST_4STATE name no reader (scanning with them fails);
   ScanInfoFB takes 0 for every type. */
typedef enum ZelkarBarCodeType {
    ZELKAR_TYPE_CODABAR = 1,
    ZELKAR_TYPE_CODE11 = 2,
    ZELKAR_TYPE_CODE25 = 3,
    ZELKAR_TYPE_INTERLEAVED25 = 4,
    ZELKAR_TYPE_CODE39 = 5,
    ZELKAR_TYPE_CODE39_EXTENDED = 6,
    ZELKAR_TYPE_CODE93 = 7,
    ZELKAR_TYPE_CODE93_EXTENDED = 8,
    ZELKAR_TYPE_CODE128 = 9,
    ZELKAR_TYPE_EAN8 = 10,
    ZELKAR_TYPE_EAN13 = 11,
    ZELKAR_TYPE_EAN128 = 12,
    ZELKAR_TYPE_EAN14 = 13,
    ZELKAR_TYPE_SCC14 = 14,
    ZELKAR_TYPE_SSCC18 = 15,
    ZELKAR_TYPE_ITF14 = 16,
    ZELKAR_TYPE_ITF6 = 17,
    ZELKAR_TYPE_UPCA = 18,
    ZELKAR_TYPE_UPCE = 19,
    ZELKAR_TYPE_POSTNET = 20,
    ZELKAR_TYPE_PLANET = 21,
    ZELKAR_TYPE_MSI = 22,
    ZELKAR_TYPE_DATA_MATRIX = 23,
    ZELKAR_TYPE_QR_CODE = 24,
    ZELKAR_TYPE_PDF417 = 25,
    ZELKAR_TYPE_PDF417_MACRO = 26,
    ZELKAR_TYPE_RSS14 = 27,
    ZELKAR_TYPE_RSS14_TRUNCATED = 28,
    ZELKAR_TYPE_RSS_LIMITED = 29,
    ZELKAR_TYPE_RSS_EXPANDED = 30,
    ZELKAR_TYPE_USPS = 31,
    ZELKAR_TYPE_SWISS_POST_PARCEL = 32,
    ZELKAR_TYPE_PZN = 33,
    ZELKAR_TYPE_OPC = 34,
    ZELKAR_TYPE_DEUTSCHE_POST_IDENTCODE = 35,
    ZELKAR_TYPE_DEUTSCHE_POST_LEITCODE = 36,
    ZELKAR_TYPE_ROYAL_MAIL_4STATE = 37,
    ZELKAR_TYPE_SINGAPORE_POST_4STATE = 38,
    ZELKAR_TYPE_AZTEC = 39,
    ZELKAR_TYPE_MICRO_QR = 40
} ZelkarBarCodeType;

/* BarcodeInfo_get_BarCodeReadType: the symbology a result was read as, one
   bit each (64-bit). ZELKAR_READ_ALL_SUPPORTED is bits 0-52 (Micro QR apart). */
#define ZELKAR_READ_CODABAR ((int64_t)1 << 0)
#define ZELKAR_READ_CODE11 ((int64_t)1 << 1)
#define ZELKAR_READ_CODE39_STANDARD ((int64_t)1 << 2)
#define ZELKAR_READ_CODE39_EXTENDED ((int64_t)1 << 3)
#define ZELKAR_READ_CODE93_STANDARD ((int64_t)1 << 4)
#define ZELKAR_READ_CODE93_EXTENDED ((int64_t)1 << 5)
#define ZELKAR_READ_CODE128 ((int64_t)1 << 6)
#define ZELKAR_READ_GS1_CODE128 ((int64_t)1 << 7)
#define ZELKAR_READ_EAN8 ((int64_t)1 << 8)
#define ZELKAR_READ_EAN13 ((int64_t)1 << 9)
#define ZELKAR_READ_EAN14 ((int64_t)1 << 10)
#define ZELKAR_READ_SCC14 ((int64_t)1 << 11)
#define ZELKAR_READ_SSCC18 ((int64_t)1 << 12)
#define ZELKAR_READ_UPCA ((int64_t)1 << 13)
#define ZELKAR_READ_UPCE ((int64_t)1 << 14)
#define ZELKAR_READ_ISBN ((int64_t)1 << 15)
#define ZELKAR_READ_STANDARD_2OF5 ((int64_t)1 << 16)
#define ZELKAR_READ_INTERLEAVED_2OF5 ((int64_t)1 << 17)
#define ZELKAR_READ_MATRIX_2OF5 ((int64_t)1 << 18)
#define ZELKAR_READ_ITALIAN_POST_25 ((int64_t)1 << 19)
#define ZELKAR_READ_IATA_2OF5 ((int64_t)1 << 20)
#define ZELKAR_READ_ITF14 ((int64_t)1 << 21)
#define ZELKAR_READ_ITF6 ((int64_t)1 << 22)
#define ZELKAR_READ_MSI ((int64_t)1 << 23)
#define ZELKAR_READ_VIN ((int64_t)1 << 24)
#define ZELKAR_READ_DEUTSCHE_POST_IDENTCODE ((int64_t)1 << 25)
#define ZELKAR_READ_DEUTSCHE_POST_LEITCODE ((int64_t)1 << 26)
#define ZELKAR_READ_OPC ((int64_t)1 << 27)
#define ZELKAR_READ_PZN ((int64_t)1 << 28)
#define ZELKAR_READ_PHARMACODE ((int64_t)1 << 29)
#define ZELKAR_READ_DATA_MATRIX ((int64_t)1 << 30)
#define ZELKAR_READ_GS1_DATA_MATRIX ((int64_t)1 << 31)
#define ZELKAR_READ_QR ((int64_t)1 << 32)
#define ZELKAR_READ_AZTEC ((int64_t)1 << 33)
#define ZELKAR_READ_PDF417 ((int64_t)1 << 34)
#define ZELKAR_READ_MACRO_PDF417 ((int64_t)1 << 35)
#define ZELKAR_READ_MICRO_PDF417 ((int64_t)1 << 36)
#define ZELKAR_READ_AUSTRALIA_POST ((int64_t)1 << 37)
#define ZELKAR_READ_POSTNET ((int64_t)1 << 38)
#define ZELKAR_READ_PLANET ((int64_t)1 << 39)
#define ZELKAR_READ_ONE_CODE ((int64_t)1 << 40)
#define ZELKAR_READ_RM4SCC ((int64_t)1 << 41)
#define ZELKAR_READ_DATABAR_OMNIDIRECTIONAL ((int64_t)1 << 42)
#define ZELKAR_READ_DATABAR_TRUNCATED ((int64_t)1 << 43)
#define ZELKAR_READ_DATABAR_LIMITED ((int64_t)1 << 44)
#define ZELKAR_READ_DATABAR_EXPANDED ((int64_t)1 << 45)
#define ZELKAR_READ_PATCH_CODE ((int64_t)1 << 46)
#define ZELKAR_READ_ISSN ((int64_t)1 << 47)
#define ZELKAR_READ_ISMN ((int64_t)1 << 48)
#define ZELKAR_READ_SUPPLEMENT ((int64_t)1 << 49)
#define ZELKAR_READ_AUSTRALIAN_POSTE_PARCEL ((int64_t)1 << 50)
#define ZELKAR_READ_SWISS_POST_PARCEL ((int64_t)1 << 51)
#define ZELKAR_READ_CODE16K ((int64_t)1 << 52)
#define ZELKAR_READ_MICRO_QR ((int64_t)1 << 53)
#define ZELKAR_READ_ALL_SUPPORTED (((int64_t)1 << 53) - 1)

/* BarcodeSettings_set_Unit: the unit of every length of the settings (bar
   height, margins, X, Y, image size, border width, the size handle of
   GenerateImageBytesB), converted to pixels at DpiX/DpiY (96 by default).
   The default is millimetres. */
typedef enum ZelkarGraphicsUnit {
    ZELKAR_UNIT_WORLD = 0,       /* lengths taken as pixels (as any other number) */
    ZELKAR_UNIT_DISPLAY = 1,     /* 1/75 inch */
    ZELKAR_UNIT_PIXEL = 2,
    ZELKAR_UNIT_POINT = 3,       /* 1/72 inch */
    ZELKAR_UNIT_INCH = 4,
    ZELKAR_UNIT_DOCUMENT = 5,    /* 1/300 inch */
    ZELKAR_UNIT_MILLIMETER = 6   /* default */
} ZelkarGraphicsUnit;

/* BarcodeSettings_set_ResolutionType: stored with DpiX/DpiY; nothing drawn
   depends on it. Default ZELKAR_RESOLUTION_GRAPHICS. */
typedef enum ZelkarResolutionType {
    ZELKAR_RESOLUTION_GRAPHICS = 0,
    ZELKAR_RESOLUTION_USE_DPI = 1,
    ZELKAR_RESOLUTION_PRINTER = 2
} ZelkarResolutionType;

/* BarcodeSettings_set_TextAlignment (the human-readable data text, default
   centre; any other value centres) and BarcodeSettings_set_TopTextAligment /
   BottomTextAligment (the captions, default centre; any other value is
   right). */
typedef enum ZelkarTextAlignment {
    ZELKAR_ALIGN_LEFT = 0,
    ZELKAR_ALIGN_CENTER = 1,
    ZELKAR_ALIGN_RIGHT = 2
} ZelkarTextAlignment;

/* BarcodeSettings_set_UseChecksum: the check-character mode, default
   ZELKAR_CHECKSUM_DEFAULT. Each symbology applies it on its own terms:
   DEFAULT adds the check characters most symbologies carry, FORCE also adds
   the optional ones DEFAULT leaves out (Code 39, MSI, Standard and
   Interleaved 2 of 5), NONE and any other value add none (a check that is
   part of the symbol's pattern, as Code 128's, stays), and FAIL_IF_MANDATORY
   fails the generate call for the symbologies whose check characters are
   mandatory (EAN/UPC, Code 93...). */
typedef enum ZelkarCheckSumMode {
    ZELKAR_CHECKSUM_NONE = 0,
    ZELKAR_CHECKSUM_DEFAULT = 1,
    ZELKAR_CHECKSUM_FORCE = 2,
    ZELKAR_CHECKSUM_FAIL_IF_MANDATORY = 4
} ZelkarCheckSumMode;

/* BarcodeSettings_set_Code128SetMode: the start code set, default automatic
   (any value other than 0, 1, 2 is automatic). */
typedef enum ZelkarCode128SetMode {
    ZELKAR_CODE128_SET_A = 0,
    ZELKAR_CODE128_SET_B = 1,
    ZELKAR_CODE128_SET_C = 2,
    ZELKAR_CODE128_SET_AUTO = 3
} ZelkarCode128SetMode;

/* BarcodeSettings_set_ITF14BearerBars: default none (any other value is none). */
typedef enum ZelkarBearerBars {
    ZELKAR_BEARER_NONE = 0,
    ZELKAR_BEARER_RECTANGLE = 1, /* a frame around the bars */
    ZELKAR_BEARER_LINES = 2      /* a line above and one below */
} ZelkarBearerBars;

/* BarcodeSettings_set_Pdf417DataMode: the compaction mode, default automatic. */
typedef enum ZelkarPdf417DataMode {
    ZELKAR_PDF417_AUTO = 0,
    ZELKAR_PDF417_TEXT = 1,
    ZELKAR_PDF417_NUMERIC = 2,
    ZELKAR_PDF417_BYTE = 3
} ZelkarPdf417DataMode;

/* BarcodeSettings_set_Pdf417ECL: error-correction level 0..8 (2^(level+1)
   check codewords), default 0. */
typedef enum ZelkarPdf417ECL {
    ZELKAR_PDF417_LEVEL0 = 0,
    ZELKAR_PDF417_LEVEL1 = 1,
    ZELKAR_PDF417_LEVEL2 = 2,
    ZELKAR_PDF417_LEVEL3 = 3,
    ZELKAR_PDF417_LEVEL4 = 4,
    ZELKAR_PDF417_LEVEL5 = 5,
    ZELKAR_PDF417_LEVEL6 = 6,
    ZELKAR_PDF417_LEVEL7 = 7,
    ZELKAR_PDF417_LEVEL8 = 8
} ZelkarPdf417ECL;

/* BarcodeSettings_set_QRCodeDataMode: the QR Code encoding mode, default automatic. */
typedef enum ZelkarQRCodeDataMode {
    ZELKAR_QR_MODE_AUTO = 0,
    ZELKAR_QR_MODE_NUMERIC = 1,
    ZELKAR_QR_MODE_ALPHANUMERIC = 2,
    ZELKAR_QR_MODE_BYTE = 4
} ZelkarQRCodeDataMode;

/* BarcodeSettings_set_QRCodeECL: the QR Code error-correction level, default L. */
typedef enum ZelkarQRCodeECL {
    ZELKAR_QR_ECL_L = 0,
    ZELKAR_QR_ECL_M = 1,
    ZELKAR_QR_ECL_Q = 2,
    ZELKAR_QR_ECL_H = 3
} ZelkarQRCodeECL;

/* BarcodeSettings_set_DataMatrixSymbolShape: stored, with no effect on the
   symbol: a rectangular Data Matrix comes from RowCount and ColumnCount
   naming a rectangular size; the automatic size is always square. */
typedef enum ZelkarDataMatrixShape {
    ZELKAR_DATAMATRIX_SHAPE_AUTO = 0,
    ZELKAR_DATAMATRIX_SHAPE_SQUARE = 1,
    ZELKAR_DATAMATRIX_SHAPE_RECTANGLE = 2
} ZelkarDataMatrixShape;

/* BarcodeSettings_set_AztecLayers: 0 automatic (default), -1..-4 a compact
   symbol of 1..4 layers, 1..32 a full-range symbol of that many layers;
   other values are ignored. BarcodeSettings_set_AztecErrorCorrection: the
   percentage of check codewords, default 23, clamped to 5..95. */
#define ZELKAR_AZTEC_LAYERS_AUTO 0
#define ZELKAR_AZTEC_ERROR_CORRECTION_DEFAULT 23

/* BarcodeSettings_set_CodabarStartChar / StopChar: the Codabar start and
   stop characters, default 'A' (any character can be stored). */
typedef enum ZelkarCodabarChar {
    ZELKAR_CODABAR_A = 65,
    ZELKAR_CODABAR_B = 66,
    ZELKAR_CODABAR_C = 67,
    ZELKAR_CODABAR_D = 68
} ZelkarCodabarChar;

/* BarcodeSettings_set_BorderDashStyle: the border line, default solid; any
   other value fails the generate call when a border is drawn. */
typedef enum ZelkarDashStyle {
    ZELKAR_DASH_SOLID = 0,
    ZELKAR_DASH_DASH = 1,
    ZELKAR_DASH_DOT = 2,
    ZELKAR_DASH_DASH_DOT = 3,
    ZELKAR_DASH_DASH_DOT_DOT = 4,
    ZELKAR_DASH_CUSTOM = 5
} ZelkarDashStyle;

/* The style of BarcodeSettings_SetTextFont and its siblings: bits, 0 regular. */
typedef enum ZelkarFontStyle {
    ZELKAR_FONT_REGULAR = 0,
    ZELKAR_FONT_BOLD = 1,
    ZELKAR_FONT_ITALIC = 2,
    ZELKAR_FONT_UNDERLINE = 4,
    ZELKAR_FONT_STRIKEOUT = 8
} ZelkarFontStyle;

/* Stream_Seek's origin. */
typedef enum ZelkarSeekOrigin {
    ZELKAR_SEEK_BEGIN = 0,
    ZELKAR_SEEK_CURRENT = 1,
    ZELKAR_SEEK_END = 2
} ZelkarSeekOrigin;

/* Encoding_IsAlwaysNormalizedF's Unicode normalization form. */
typedef enum ZelkarNormalizationForm {
    ZELKAR_NORMALIZATION_C = 1,
    ZELKAR_NORMALIZATION_D = 2,
    ZELKAR_NORMALIZATION_KC = 5,
    ZELKAR_NORMALIZATION_KD = 6
} ZelkarNormalizationForm;

/* DateTime_get_Kind. */
typedef enum ZelkarDateTimeKind {
    ZELKAR_DATETIME_UNSPECIFIED = 0,
    ZELKAR_DATETIME_UTC = 1,
    ZELKAR_DATETIME_LOCAL = 2
} ZelkarDateTimeKind;

/* DateTime_get_DayOfWeek. DateTime_GetTypeCode returns ZELKAR_TYPE_CODE_DATETIME. */
typedef enum ZelkarDayOfWeek {
    ZELKAR_SUNDAY = 0,
    ZELKAR_MONDAY = 1,
    ZELKAR_TUESDAY = 2,
    ZELKAR_WEDNESDAY = 3,
    ZELKAR_THURSDAY = 4,
    ZELKAR_FRIDAY = 5,
    ZELKAR_SATURDAY = 6
} ZelkarDayOfWeek;
#define ZELKAR_TYPE_CODE_DATETIME 16

/* CultureInfo_GetCultures' kind flags (1..127; 7 asks for all) and
   CultureInfo_get_CultureTypes (neutral or specific, plus user-defined for
   cultures without an identifier of their own). */
typedef enum ZelkarCultureTypes {
    ZELKAR_CULTURES_NEUTRAL = 1,
    ZELKAR_CULTURES_SPECIFIC = 2,
    ZELKAR_CULTURES_INSTALLED_WIN32 = 4,
    ZELKAR_CULTURES_ALL = 7,
    ZELKAR_CULTURES_USER_CUSTOM = 8,
    ZELKAR_CULTURES_REPLACEMENT = 16,
    ZELKAR_CULTURES_WINDOWS_ONLY = 32,
    ZELKAR_CULTURES_FRAMEWORK = 64
} ZelkarCultureTypes;

/* The options of the Regex_ exports: bits, 0 none. */
typedef enum ZelkarRegexOptions {
    ZELKAR_REGEX_NONE = 0,
    ZELKAR_REGEX_IGNORE_CASE = 1,
    ZELKAR_REGEX_MULTILINE = 2,
    ZELKAR_REGEX_EXPLICIT_CAPTURE = 4,
    ZELKAR_REGEX_COMPILED = 8,
    ZELKAR_REGEX_SINGLELINE = 16,
    ZELKAR_REGEX_IGNORE_PATTERN_WHITESPACE = 32,
    ZELKAR_REGEX_RIGHT_TO_LEFT = 64,
    ZELKAR_REGEX_ECMASCRIPT = 256,
    ZELKAR_REGEX_CULTURE_INVARIANT = 512,
    ZELKAR_REGEX_NON_BACKTRACKING = 1024
} ZelkarRegexOptions;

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

/* ---- Members by name ---------------------------------------------------
   Read and write a public member (field, property or method) of the object
   behind a handle by its name; a name ending in '*' takes every member whose
   name begins with the text before it. Methods are called with the arguments
   of an argument text: items joined by ", ", each "type : value" (type int,
   long, double, bool, string, datetime or intptr) or a bare value (a whole
   number or a text); "${items:pair}" first changes both separators. These
   exports have no error slot: any failure gives 0, false, 0.0, a null text or
   a handle of the zero date, and a write that fails does nothing. */
ZELKAR_API ZelkarHandle Zelkar_GetIntPtr(ZelkarHandle handle, const char* name, const char* arguments);
ZELKAR_API int32_t Zelkar_GetIntValue(ZelkarHandle handle, const char* name, const char* arguments);
ZELKAR_API ZelkarBool Zelkar_GetBoolValue(ZelkarHandle handle, const char* name, const char* arguments);
ZELKAR_API double Zelkar_GetDoubleValue(ZelkarHandle handle, const char* name, const char* arguments);
ZELKAR_API char* Zelkar_GetStringValue(ZelkarHandle handle, const char* name, const char* arguments);
ZELKAR_API ZelkarHandle Zelkar_GetDateTimeValue(ZelkarHandle handle, const char* name, const char* arguments);
ZELKAR_API void Zelkar_SetIntValue(ZelkarHandle handle, const char* name, const char* arguments, int32_t value);
ZELKAR_API void Zelkar_SetDoubleValue(ZelkarHandle handle, const char* name, const char* arguments, double value);
ZELKAR_API void Zelkar_SetBoolValue(ZelkarHandle handle, const char* name, const char* arguments, ZelkarBool value);
ZELKAR_API void Zelkar_SetStringValue(ZelkarHandle handle, const char* name, const char* arguments,
                                      const char* value);
ZELKAR_API void Zelkar_SetDateTimeValue(ZelkarHandle handle, const char* name, const char* arguments,
                                        ZelkarHandle value);
/* Writes the object behind value (0 or unknown: none) into the member. */
ZELKAR_API void Zelkar_SetIntPtr(ZelkarHandle handle, const char* name, ZelkarHandle value);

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
/* The raw pixels of the symbol fitted into a size handle's width x height,
   in the settings' Unit (millimetres by default) converted to whole pixels
   at DpiX/DpiY (96 by default), truncated. The buffer is exactly that many
   pixels: count = pixel width * pixel height * 4 bytes, R, G, B, A
   premultiplied, top row first, no header. To ask for pixels, set the Unit
   to ZELKAR_UNIT_PIXEL first: the buffer is then size.Width x size.Height
   (row length size.Width * 4 bytes). In another unit the pixel width is
   trunc(Width * DpiX / 25.4) for millimetres (ZELKAR_UNIT_INCH: Width * DpiX,
   ZELKAR_UNIT_POINT: Width * DpiX / 72, ZELKAR_UNIT_DISPLAY: / 75,
   ZELKAR_UNIT_DOCUMENT: / 300), the height likewise with DpiY. A size the
   symbol cannot fit into fails, naming the size as given. */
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

/* ---- Reading -------------------------------------------------------------
   Scans of a picture file (UTF-8 path) or a stream handle. A symbology is a
   BarCodeType number (1..40; 12 and 38 cannot be read); ScanInfoFB takes 0 for
   all, the other calls fail for 0. With the include flag each text is followed
   by its check characters. Text lists: count texts, data[0] = a block of
   count UTF-8 text pointers. Record lists: count BarcodeInfo handles. */
ZELKAR_API IntPtrArray BarcodeScanner_ScanInfo(const char* path, char** error);
ZELKAR_API IntPtrArray BarcodeScanner_ScanInfoFB(const char* path, int32_t type, char** error);
ZELKAR_API IntPtrArray BarcodeScanner_Scan(const char* path, int32_t type, char** error);
ZELKAR_API IntPtrArray BarcodeScanner_ScanF(const char* path, char** error);
ZELKAR_API IntPtrArray BarcodeScanner_ScanFI(const char* path, ZelkarBool include, char** error);
ZELKAR_API IntPtrArray BarcodeScanner_ScanFBI(const char* path, int32_t type, ZelkarBool include, char** error);
ZELKAR_API char* BarcodeScanner_ScanOne(const char* path, char** error);
ZELKAR_API char* BarcodeScanner_ScanOneFI(const char* path, ZelkarBool include, char** error);
ZELKAR_API char* BarcodeScanner_ScanOneFBI(const char* path, int32_t type, ZelkarBool include, char** error);
ZELKAR_API IntPtrArray BarcodeScanner_ScanS(ZelkarHandle stream, char** error);
ZELKAR_API IntPtrArray BarcodeScanner_ScanSI(ZelkarHandle stream, ZelkarBool include, char** error);
ZELKAR_API IntPtrArray BarcodeScanner_ScanSBI(ZelkarHandle stream, int32_t type, ZelkarBool include, char** error);
ZELKAR_API char* BarcodeScanner_ScanOneS(ZelkarHandle stream, char** error);
ZELKAR_API char* BarcodeScanner_ScanOneSI(ZelkarHandle stream, ZelkarBool include, char** error);
ZELKAR_API char* BarcodeScanner_ScanOneSBI(ZelkarHandle stream, int32_t type, ZelkarBool include, char** error);
/* A record's symbology flag (BarCodeReadType), corners, text and check text.
   Vertexes gives every corner the reader reported as Point handles (four),
   and an empty list for a record without corners. Corner orders by family
   ("own orientation": the symbol upright as printed, whatever its turn in the
   picture; "picture": as the picture stands):
   - QR Code, Micro QR: top-left, top-right, bottom-right, bottom-left in
     the symbol's own orientation.
   - PDF417, MicroPDF417: top-left, top-right, bottom-right, bottom-left in
     the symbol's own orientation (rows read left to right).
   - Data Matrix: top-right, top-left, bottom-right, bottom-left of the
     symbol turned so that its solid L runs along the left and bottom; read
     from a deskewed copy: top-right, top-left, bottom-left, bottom-right of
     its box in the picture; ECC 000-140: no corners.
   - Aztec: top-left, top-right, bottom-right, bottom-left of the sampled
     frame in the picture, whatever the symbol's turn.
   - Linear symbols: top-left, top-right, bottom-right, bottom-left in the
     picture of the located region (one pixel outside the outer bars), or a
     flat box (start, end, end, start) along the line a symbol was read on.
   The readers measure each symbol's angle (not handed out here) in radians,
   0 to 2 pi counter-clockwise on the screen, for QR Code and Micro QR, and
   in degrees for every other family.
   A QR Code text is the symbol's bytes read as UTF-8 when they form UTF-8
   (Kanji and ECI segments decoded). Micro QR is read only when asked for by
   its type. */
ZELKAR_API int64_t BarcodeInfo_get_BarCodeReadType(ZelkarHandle info, char** error);
ZELKAR_API void BarcodeInfo_set_BarCodeReadType(ZelkarHandle info, int64_t value, char** error);
ZELKAR_API IntPtrArray BarcodeInfo_get_Vertexes(ZelkarHandle info, char** error);
ZELKAR_API char* BarcodeInfo_get_DataString(ZelkarHandle info, char** error);
ZELKAR_API void BarcodeInfo_set_DataString(ZelkarHandle info, const char* value, char** error);
ZELKAR_API char* BarcodeInfo_ToString(ZelkarHandle info, char** error);
ZELKAR_API char* BarcodeInfo_checkSum(ZelkarHandle info, char** error);
/* ---- Time spans and bit arrays -------------------------------------------
 * A time span is a signed count of 100-nanosecond ticks, an immutable value
 * behind a handle; every export that yields one returns a new handle. A span
 * handle of 0 (or one already released) reads as the zero span; a handle of
 * another kind fails. Overflow of the tick range, a NaN amount, a bad format
 * or a text that does not parse fail through the error slot.
 * Bit arrays are live objects: BitArrayHelper_ToBitArray makes one bit per
 * character of a text of 0 and 1 (bit i for character i); PopFront and PopBack
 * take an element out of an array of bit arrays and leave the handle naming
 * the shortened array.
 */

/* Days, hours, minutes, seconds and milliseconds summed exactly (no part limited
   to its usual range); a total beyond the tick range fails. */
ZELKAR_API ZelkarHandle TimeSpan_CreateTimeSpan(int32_t days, int32_t hours, int32_t minutes, int32_t seconds,
                                                int32_t milliseconds, char** error);
/* The span of those ticks; never fails. */
ZELKAR_API ZelkarHandle TimeSpan_CreateTimeSpanT(int64_t ticks, char** error);
ZELKAR_API ZelkarHandle TimeSpan_FromTicks(int64_t ticks, char** error);
/* value x the unit's ticks, truncated toward zero; NaN or a product beyond the tick range fails. */
ZELKAR_API ZelkarHandle TimeSpan_FromDays(double value, char** error);
ZELKAR_API ZelkarHandle TimeSpan_FromHours(double value, char** error);
ZELKAR_API ZelkarHandle TimeSpan_FromMinutes(double value, char** error);
ZELKAR_API ZelkarHandle TimeSpan_FromSeconds(double value, char** error);
ZELKAR_API ZelkarHandle TimeSpan_FromMilliseconds(double value, char** error);
/* Ticks 0, 2^63 - 1 and -2^63, a new handle on every call. */
ZELKAR_API ZelkarHandle TimeSpan_Zero(char** error);
ZELKAR_API ZelkarHandle TimeSpan_MaxValue(char** error);
ZELKAR_API ZelkarHandle TimeSpan_MinValue(char** error);
/* 10000, 10000000, 600000000, 36000000000 and 864000000000. */
ZELKAR_API int64_t TimeSpan_TicksPerMillisecond(char** error);
ZELKAR_API int64_t TimeSpan_TicksPerSecond(char** error);
ZELKAR_API int64_t TimeSpan_TicksPerMinute(char** error);
ZELKAR_API int64_t TimeSpan_TicksPerHour(char** error);
ZELKAR_API int64_t TimeSpan_TicksPerDay(char** error);
ZELKAR_API int64_t TimeSpan_get_Ticks(ZelkarHandle span, char** error);
/* Parts, truncated toward zero (every part of a negative span is 0 or negative). */
ZELKAR_API int32_t TimeSpan_get_Days(ZelkarHandle span, char** error);
ZELKAR_API int32_t TimeSpan_get_Hours(ZelkarHandle span, char** error);
ZELKAR_API int32_t TimeSpan_get_Minutes(ZelkarHandle span, char** error);
ZELKAR_API int32_t TimeSpan_get_Seconds(ZelkarHandle span, char** error);
ZELKAR_API int32_t TimeSpan_get_Milliseconds(ZelkarHandle span, char** error);
/* Ticks divided by the unit's ticks; milliseconds held within +-922337203685477. */
ZELKAR_API double TimeSpan_get_TotalDays(ZelkarHandle span, char** error);
ZELKAR_API double TimeSpan_get_TotalHours(ZelkarHandle span, char** error);
ZELKAR_API double TimeSpan_get_TotalMinutes(ZelkarHandle span, char** error);
ZELKAR_API double TimeSpan_get_TotalSeconds(ZelkarHandle span, char** error);
ZELKAR_API double TimeSpan_get_TotalMilliseconds(ZelkarHandle span, char** error);
/* Sum and difference; a result beyond the tick range fails. */
ZELKAR_API ZelkarHandle TimeSpan_Add(ZelkarHandle span, ZelkarHandle other, char** error);
ZELKAR_API ZelkarHandle TimeSpan_op_Addition(ZelkarHandle t1, ZelkarHandle t2, char** error);
ZELKAR_API ZelkarHandle TimeSpan_Subtract(ZelkarHandle span, ZelkarHandle other, char** error);
ZELKAR_API ZelkarHandle TimeSpan_op_Subtraction(ZelkarHandle t1, ZelkarHandle t2, char** error);
/* Negation and absolute value; the smallest span fails. */
ZELKAR_API ZelkarHandle TimeSpan_Negate(ZelkarHandle span, char** error);
ZELKAR_API ZelkarHandle TimeSpan_op_UnaryNegation(ZelkarHandle t, char** error);
ZELKAR_API ZelkarHandle TimeSpan_Duration(ZelkarHandle span, char** error);
/* -1, 0 or 1. */
ZELKAR_API int32_t TimeSpan_Compare(ZelkarHandle t1, ZelkarHandle t2, char** error);
ZELKAR_API int32_t TimeSpan_CompareToV(ZelkarHandle span, ZelkarHandle value, char** error);
/* value: a handle of any kind; none gives 1, a handle of another kind fails. */
ZELKAR_API int32_t TimeSpan_CompareTo(ZelkarHandle span, ZelkarHandle value, char** error);
/* value: a handle of any kind; true only for a time span of the same ticks. */
ZELKAR_API ZelkarBool TimeSpan_Equals(ZelkarHandle span, ZelkarHandle value, char** error);
ZELKAR_API ZelkarBool TimeSpan_EqualsO(ZelkarHandle span, ZelkarHandle obj, char** error);
ZELKAR_API ZelkarBool TimeSpan_EqualsTT(ZelkarHandle t1, ZelkarHandle t2, char** error);
ZELKAR_API ZelkarBool TimeSpan_op_Equality(ZelkarHandle t1, ZelkarHandle t2, char** error);
ZELKAR_API ZelkarBool TimeSpan_op_Inequality(ZelkarHandle t1, ZelkarHandle t2, char** error);
ZELKAR_API ZelkarBool TimeSpan_op_LessThan(ZelkarHandle t1, ZelkarHandle t2, char** error);
ZELKAR_API ZelkarBool TimeSpan_op_LessThanOrEqual(ZelkarHandle t1, ZelkarHandle t2, char** error);
ZELKAR_API ZelkarBool TimeSpan_op_GreaterThan(ZelkarHandle t1, ZelkarHandle t2, char** error);
ZELKAR_API ZelkarBool TimeSpan_op_GreaterThanOrEqual(ZelkarHandle t1, ZelkarHandle t2, char** error);
/* Low 32 bits of the ticks XOR the high 32 bits. */
ZELKAR_API int32_t TimeSpan_GetHashCode(ZelkarHandle span, char** error);
/* "[-][d.]hh:mm:ss[.fffffff]" in every culture. */
ZELKAR_API char* TimeSpan_ToString(ZelkarHandle span, char** error);
/* Standard formats "c" (also "t", "T"; null or empty too), "g" and "G" (the current culture's
   decimal separator), or a custom format of d, h, m, s, f, F, quoted literals and \x escapes. */
ZELKAR_API char* TimeSpan_ToStringF(ZelkarHandle span, const char* format, char** error);
/* "[-]d", "[-][d.]hh:mm[:ss[.fffffff]]" or the current culture's "[-]d:hh:mm:ss<decimal separator>f"
   forms, white space around; a part or total out of range fails. */
ZELKAR_API ZelkarHandle TimeSpan_Parse(const char* s, char** error);

/* A new bit array of the text ('0' clear, '1' set); any other character fails. */
ZELKAR_API ZelkarHandle BitArrayHelper_ToBitArray(const char* text, char** error);
/* One new bit-array handle per row, in order (up to ten in the slots, more in a block in
   slot 0); a bad row fails the whole call and no handle is made. */
ZELKAR_API IntPtrArray BitArrayHelper_ToBitMatrix(const char* const* rows, int32_t count, char** error);
/* The first (last) bit array itself of the array of bit arrays; the handle then names the
   array of the others. An empty array fails (index out of range); 0 fails. */
ZELKAR_API ZelkarHandle BitArrayHelper_PopFront(ZelkarHandle array, char** error);
ZELKAR_API ZelkarHandle BitArrayHelper_PopBack(ZelkarHandle array, char** error);
/* ---- Streams ------------------------------------------------------------
 * A stream is a live object shared by every handle that names it: a growable
 * memory stream (Stream_Create), a fixed-length memory stream over a copy of
 * bytes (Stream_CreateByBytes, Zelkar_CreateStream), a file opened for
 * reading and writing (Stream_CreateByFile) or the one null stream
 * (Stream_Null). Positions and lengths are 64-bit byte counts; seek origins
 * are 0 start, 1 position, 2 end. Closing a stream does not release its
 * handle. Byte results are IntPtrArray records with the block in data[0].
 * The asynchronous exports run to their end before they return; their
 * operation handles are only to be released. Cancellation handles may be 0.
 */
ZELKAR_API ZelkarHandle Stream_Create(char** error);
/* Opens the file at the UTF-8 path (created when missing, content kept). */
ZELKAR_API ZelkarHandle Stream_CreateByFile(const char* path, char** error);
/* A fixed-length stream over a copy of count bytes; null data or a negative count fails. */
ZELKAR_API ZelkarHandle Stream_CreateByBytes(const uint8_t* data, int32_t count, char** error);
/* All bytes from position 0, leaving the position at the end; 0 or an empty
   stream gives the all-zero record without failure. */
ZELKAR_API IntPtrArray Stream_Save(ZelkarHandle stream, char** error);
/* All bytes from position 0, rewound afterwards; an empty stream gives count 0 and a block. */
ZELKAR_API IntPtrArray Stream_ToArray(ZelkarHandle stream, char** error);
/* Writes the whole stream into the file at the UTF-8 path (replacing its content). */
ZELKAR_API void Stream_SaveToFile(ZelkarHandle stream, const char* path, char** error);
ZELKAR_API ZelkarBool Stream_get_CanRead(ZelkarHandle stream, char** error);
ZELKAR_API ZelkarBool Stream_get_CanWrite(ZelkarHandle stream, char** error);
ZELKAR_API ZelkarBool Stream_get_CanSeek(ZelkarHandle stream, char** error);
ZELKAR_API ZelkarBool Stream_get_CanTimeout(ZelkarHandle stream, char** error);
ZELKAR_API int64_t Stream_get_Length(ZelkarHandle stream, char** error);
ZELKAR_API int64_t Stream_get_Position(ZelkarHandle stream, char** error);
ZELKAR_API void Stream_set_Position(ZelkarHandle stream, int64_t position, char** error);
/* The new position; a target before 0 or an unknown origin fails. */
ZELKAR_API int64_t Stream_Seek(ZelkarHandle stream, int64_t offset, int32_t origin, char** error);
ZELKAR_API void Stream_SetLength(ZelkarHandle stream, int64_t length, char** error);
/* The next byte (0-255), or -1 at the end. */
ZELKAR_API int32_t Stream_ReadByte(ZelkarHandle stream, char** error);
/* Writes the low 8 bits of value. */
ZELKAR_API void Stream_WriteByte(ZelkarHandle stream, int32_t value, char** error);
ZELKAR_API void Stream_Flush(ZelkarHandle stream, char** error);
ZELKAR_API void Stream_Close(ZelkarHandle stream, char** error);
ZELKAR_API void Stream_Dispose(ZelkarHandle stream, char** error);
/* Copies from the source's position to its end into the destination at its position. */
ZELKAR_API void Stream_CopyTo(ZelkarHandle source, ZelkarHandle destination, char** error);
ZELKAR_API void Stream_CopyToDB(ZelkarHandle source, ZelkarHandle destination, int32_t bufferSize, char** error);
ZELKAR_API ZelkarHandle Stream_CopyToAsyncD(ZelkarHandle source, ZelkarHandle destination, char** error);
ZELKAR_API ZelkarHandle Stream_CopyToAsyncDB(ZelkarHandle source, ZelkarHandle destination, int32_t bufferSize,
                                             char** error);
ZELKAR_API ZelkarHandle Stream_CopyToAsync(ZelkarHandle source, ZelkarHandle destination, int32_t bufferSize,
                                           ZelkarHandle cancellation, char** error);
ZELKAR_API ZelkarHandle Stream_FlushAsync(ZelkarHandle stream, char** error);
ZELKAR_API ZelkarHandle Stream_FlushAsyncC(ZelkarHandle stream, ZelkarHandle cancellation, char** error);
/* No export starts an asynchronous read, so every operation handle is refused. */
ZELKAR_API int32_t Stream_EndRead(ZelkarHandle stream, ZelkarHandle operation, char** error);
/* No stream has timeouts: these four always fail. */
ZELKAR_API int32_t Stream_get_ReadTimeout(ZelkarHandle stream, char** error);
ZELKAR_API int32_t Stream_get_WriteTimeout(ZelkarHandle stream, char** error);
ZELKAR_API void Stream_set_ReadTimeout(ZelkarHandle stream, int32_t milliseconds, char** error);
ZELKAR_API void Stream_set_WriteTimeout(ZelkarHandle stream, int32_t milliseconds, char** error);
/* A new handle to the null stream; the stream argument is only looked up (pass 0). */
ZELKAR_API ZelkarHandle Stream_Null(ZelkarHandle stream, char** error);
/* ---- Text encodings ----------------------------------------------------
 * Encodings are shared objects behind handles. The standard ones and those of
 * Encoding_GetEncoding/Encoding_GetEncodingN are read-only; Encoding_Clone
 * gives a writable copy. Encoding_Convert returns a bare block of the
 * converted bytes (null when empty) without its length.
 */
ZELKAR_API ZelkarHandle Encoding_GetEncoding(int32_t codepage, char** error);
ZELKAR_API ZelkarHandle Encoding_GetEncodingN(const char* name, char** error);
ZELKAR_API ZelkarHandle Encoding_get_Default(char** error);
ZELKAR_API ZelkarHandle Encoding_get_ASCII(char** error);
ZELKAR_API ZelkarHandle Encoding_get_UTF8(char** error);
ZELKAR_API ZelkarHandle Encoding_get_Unicode(char** error);
ZELKAR_API ZelkarHandle Encoding_get_BigEndianUnicode(char** error);
ZELKAR_API ZelkarHandle Encoding_get_UTF32(char** error);
ZELKAR_API ZelkarHandle Encoding_get_UTF7(char** error);
ZELKAR_API ZelkarHandle Encoding_Clone(ZelkarHandle encoding, char** error);
ZELKAR_API int32_t Encoding_get_CodePage(ZelkarHandle encoding, char** error);
ZELKAR_API int32_t Encoding_get_WindowsCodePage(ZelkarHandle encoding, char** error);
ZELKAR_API char* Encoding_get_BodyName(ZelkarHandle encoding, char** error);
ZELKAR_API char* Encoding_get_HeaderName(ZelkarHandle encoding, char** error);
ZELKAR_API char* Encoding_get_WebName(ZelkarHandle encoding, char** error);
ZELKAR_API char* Encoding_get_EncodingName(ZelkarHandle encoding, char** error);
ZELKAR_API ZelkarBool Encoding_get_IsBrowserDisplay(ZelkarHandle encoding, char** error);
ZELKAR_API ZelkarBool Encoding_get_IsBrowserSave(ZelkarHandle encoding, char** error);
ZELKAR_API ZelkarBool Encoding_get_IsMailNewsDisplay(ZelkarHandle encoding, char** error);
ZELKAR_API ZelkarBool Encoding_get_IsMailNewsSave(ZelkarHandle encoding, char** error);
ZELKAR_API ZelkarBool Encoding_get_IsSingleByte(ZelkarHandle encoding, char** error);
ZELKAR_API ZelkarBool Encoding_get_IsReadOnly(ZelkarHandle encoding, char** error);
ZELKAR_API ZelkarBool Encoding_IsAlwaysNormalized(ZelkarHandle encoding, char** error);
/* form: 1 C, 2 D, 5 KC, 6 KD. */
ZELKAR_API ZelkarBool Encoding_IsAlwaysNormalizedF(ZelkarHandle encoding, int32_t form, char** error);
/* value may be any handle: a non-encoding gives 0. */
ZELKAR_API ZelkarBool Encoding_Equals(ZelkarHandle encoding, ZelkarHandle value, char** error);
ZELKAR_API int32_t Encoding_GetHashCode(ZelkarHandle encoding, char** error);
ZELKAR_API int32_t Encoding_GetByteCountS(ZelkarHandle encoding, const char* s, char** error);
ZELKAR_API IntPtrArray Encoding_GetBytesS(ZelkarHandle encoding, const char* s, char** error);
ZELKAR_API char* Encoding_GetString(ZelkarHandle encoding, const uint8_t* bytes, int32_t length, char** error);
ZELKAR_API int32_t Encoding_GetMaxByteCount(ZelkarHandle encoding, int32_t charCount, char** error);
ZELKAR_API int32_t Encoding_GetMaxCharCount(ZelkarHandle encoding, int32_t byteCount, char** error);
ZELKAR_API uint8_t* Encoding_Convert(ZelkarHandle srcEncoding, ZelkarHandle dstEncoding, const uint8_t* bytes,
                                     int32_t length, char** error);
ZELKAR_API uint8_t* Encoding_ConvertSDBIC(ZelkarHandle srcEncoding, ZelkarHandle dstEncoding, const uint8_t* bytes,
                                          int32_t length, int32_t index, int32_t count, char** error);
ZELKAR_API ZelkarHandle Encoding_get_EncoderFallback(ZelkarHandle encoding, char** error);
ZELKAR_API void Encoding_set_EncoderFallback(ZelkarHandle encoding, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle Encoding_get_DecoderFallback(ZelkarHandle encoding, char** error);
ZELKAR_API void Encoding_set_DecoderFallback(ZelkarHandle encoding, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle Encoding_GetDecoder(ZelkarHandle encoding, char** error);
/* ---- Points, sizes and rectangles --------------------------------------
 * Point, Size and Rectangle hold 32-bit integers, PointF, SizeF and
 * RectangleF 32-bit floats. Each is an immutable value behind a handle:
 * every export that yields one returns a new handle to a new copy, and the
 * setters leave the handle they were given as it was. A handle of 0 (or one
 * already released) reads as the zero value; a handle of another kind (also
 * a size where a point is expected) fails. Integer arithmetic wraps, float to
 * integer conversions saturate (NaN gives 0); nothing else fails. The
 * "Equals" exports take a handle of any kind (or 0) as their second argument
 * and give 0 for anything but an equal value of the same kind. Texts use the
 * calling thread's current culture and are freed with Zelkar_FreeHGlobal.
 * The exports that return nothing (the Offset, Inflate and Intersect forms
 * without result, Rectangle_set_Location) only check their handles and change
 * nothing: use the forms that return a new handle.
 */

/* Point: "{X=1,Y=-2}". The setters add the value to the coordinate. */
ZELKAR_API ZelkarHandle Point_Create(char** error);
ZELKAR_API ZelkarHandle Point_Empty(char** error);
ZELKAR_API ZelkarHandle Point_CreateXY(int32_t x, int32_t y, char** error);
ZELKAR_API int32_t Point_get_X(ZelkarHandle point, char** error);
ZELKAR_API int32_t Point_get_Y(ZelkarHandle point, char** error);
ZELKAR_API ZelkarBool Point_get_IsEmpty(ZelkarHandle point, char** error);
ZELKAR_API ZelkarHandle Point_set_X(ZelkarHandle point, int32_t value, char** error);
ZELKAR_API ZelkarHandle Point_set_Y(ZelkarHandle point, int32_t value, char** error);
ZELKAR_API ZelkarBool Point_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarBool Point_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarBool Point_Equals(ZelkarHandle point, ZelkarHandle other, char** error);
ZELKAR_API int32_t Point_GetHashCode(ZelkarHandle point, char** error);
ZELKAR_API char* Point_ToString(ZelkarHandle point, char** error);
/* Point plus or minus a Size. */
ZELKAR_API ZelkarHandle Point_op_Addition(ZelkarHandle point, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle Point_Add(ZelkarHandle point, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle Point_op_Subtraction(ZelkarHandle point, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle Point_Subtract(ZelkarHandle point, ZelkarHandle size, char** error);
/* A PointF of the same coordinates. */
ZELKAR_API ZelkarHandle Point_op_Implicit(ZelkarHandle point, char** error);
/* The Size (X, Y). */
ZELKAR_API ZelkarHandle Point_op_Explicit(ZelkarHandle point, char** error);
/* A Point from a PointF: toward zero, toward +infinity, nearest with ties to even. */
ZELKAR_API ZelkarHandle Point_Truncate(ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle Point_Ceiling(ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle Point_Round(ZelkarHandle value, char** error);
/* No effect beyond checking the handles. */
ZELKAR_API void Point_Offset(ZelkarHandle point, int32_t dx, int32_t dy, char** error);
ZELKAR_API void Point_OffsetP(ZelkarHandle point, ZelkarHandle offset, char** error);

/* PointF: "{X=1.5, Y=-2}". The setters add the value to the coordinate. */
ZELKAR_API ZelkarHandle PointF_Create(char** error);
ZELKAR_API ZelkarHandle PointF_Empty(char** error);
ZELKAR_API ZelkarHandle PointF_CreateXY(float x, float y, char** error);
ZELKAR_API float PointF_get_X(ZelkarHandle point, char** error);
ZELKAR_API float PointF_get_Y(ZelkarHandle point, char** error);
ZELKAR_API ZelkarBool PointF_get_IsEmpty(ZelkarHandle point, char** error);
ZELKAR_API ZelkarHandle PointF_set_X(ZelkarHandle point, float value, char** error);
ZELKAR_API ZelkarHandle PointF_set_Y(ZelkarHandle point, float value, char** error);
/* NaN equals nothing; -0 equals +0. */
ZELKAR_API ZelkarBool PointF_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarBool PointF_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarBool PointF_Equals(ZelkarHandle point, ZelkarHandle other, char** error);
ZELKAR_API int32_t PointF_GetHashCode(ZelkarHandle point, char** error);
ZELKAR_API char* PointF_ToString(ZelkarHandle point, char** error);
/* PointF plus or minus an integer Size. */
ZELKAR_API ZelkarHandle PointF_op_Addition(ZelkarHandle point, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle PointF_Add(ZelkarHandle point, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle PointF_op_Subtraction(ZelkarHandle point, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle PointF_Subtract(ZelkarHandle point, ZelkarHandle size, char** error);
/* PointF plus or minus a SizeF. */
ZELKAR_API ZelkarHandle PointF_op_AdditionPS(ZelkarHandle point, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle PointF_AddPS(ZelkarHandle point, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle PointF_op_SubtractionPS(ZelkarHandle point, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle PointF_SubtractPS(ZelkarHandle point, ZelkarHandle size, char** error);

/* Size: "{Width=3, Height=-4}". A Size handle is also the picture size of
   BarCodeGenerator_GenerateImageBytesB. */
ZELKAR_API ZelkarHandle Size_Create(char** error);
ZELKAR_API ZelkarHandle Size_Empty(char** error);
ZELKAR_API ZelkarHandle Size_CreateWH(int32_t width, int32_t height, char** error);
ZELKAR_API ZelkarHandle Size_CreateS(ZelkarHandle size, char** error);
/* The Size (X, Y) of a Point. */
ZELKAR_API ZelkarHandle Size_CreateP(ZelkarHandle point, char** error);
ZELKAR_API int32_t Size_get_Width(ZelkarHandle size, char** error);
ZELKAR_API int32_t Size_get_Height(ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle Size_set_Width(ZelkarHandle size, int32_t value, char** error);
ZELKAR_API ZelkarHandle Size_set_Height(ZelkarHandle size, int32_t value, char** error);
ZELKAR_API ZelkarBool Size_get_IsEmpty(ZelkarHandle size, char** error);
ZELKAR_API ZelkarBool Size_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error);
/* The first argument must be 0 or a Size handle; its value is not used. */
ZELKAR_API ZelkarBool Size_op_Inequality(ZelkarHandle ignored, ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarBool Size_Equals(ZelkarHandle size, ZelkarHandle other, char** error);
ZELKAR_API int32_t Size_GetHashCode(ZelkarHandle size, char** error);
ZELKAR_API char* Size_ToString(ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle Size_op_Addition(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarHandle Size_Add(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarHandle Size_op_Subtraction(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarHandle Size_Subtract(ZelkarHandle left, ZelkarHandle right, char** error);
/* A SizeF of the same sides. */
ZELKAR_API ZelkarHandle Size_op_Implicit(ZelkarHandle size, char** error);
/* The Point (Width, Height). */
ZELKAR_API ZelkarHandle Size_op_Explicit(ZelkarHandle size, char** error);
/* A Size from a SizeF: toward zero, toward +infinity. */
ZELKAR_API ZelkarHandle Size_Truncate(ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle Size_Ceiling(ZelkarHandle value, char** error);
/* A Size from the SizeF value, nearest with ties to even; the first argument
   must be 0 or a Size handle and is not used. */
ZELKAR_API ZelkarHandle Size_Round(ZelkarHandle ignored, ZelkarHandle value, char** error);

/* SizeF: "{Width=1.5, Height=-1}". */
ZELKAR_API ZelkarHandle SizeF_Create(char** error);
ZELKAR_API ZelkarHandle SizeF_Empty(char** error);
ZELKAR_API ZelkarHandle SizeF_CreateWH(float width, float height, char** error);
ZELKAR_API ZelkarHandle SizeF_CreateS(ZelkarHandle size, char** error);
/* The SizeF (X, Y) of a PointF. */
ZELKAR_API ZelkarHandle SizeF_CreateP(ZelkarHandle point, char** error);
ZELKAR_API float SizeF_get_Width(ZelkarHandle size, char** error);
ZELKAR_API float SizeF_get_Height(ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle SizeF_set_Width(ZelkarHandle size, float value, char** error);
ZELKAR_API ZelkarHandle SizeF_set_Height(ZelkarHandle size, float value, char** error);
ZELKAR_API ZelkarBool SizeF_get_IsEmpty(ZelkarHandle size, char** error);
ZELKAR_API ZelkarBool SizeF_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarBool SizeF_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarBool SizeF_Equals(ZelkarHandle size, ZelkarHandle other, char** error);
ZELKAR_API int32_t SizeF_GetHashCode(ZelkarHandle size, char** error);
ZELKAR_API char* SizeF_ToString(ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle SizeF_op_Addition(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarHandle SizeF_Add(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarHandle SizeF_op_Subtraction(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarHandle SizeF_Subtract(ZelkarHandle left, ZelkarHandle right, char** error);
/* The PointF (Width, Height). */
ZELKAR_API ZelkarHandle SizeF_op_Explicit(ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle SizeF_ToPointF(ZelkarHandle size, char** error);
/* A Size, toward zero. */
ZELKAR_API ZelkarHandle SizeF_ToSize(ZelkarHandle size, char** error);

/* Rectangle (X, Y, Width, Height): "{X=1,Y=2,Width=3,Height=4}". Right and
   Bottom are X + Width and Y + Height. Only (0, 0, 0, 0) is empty.
   Containment of a point leaves the right and bottom edges outside;
   containment of a rectangle counts shared edges inside; rectangles that only
   touch do not intersect, but their intersection is the shared edge (width or
   height 0); disjoint ones intersect in (0, 0, 0, 0). Location and size
   handles are Point and Size handles. */
ZELKAR_API ZelkarHandle Rectangle_Create(char** error);
ZELKAR_API ZelkarHandle Rectangle_Empty(char** error);
ZELKAR_API ZelkarHandle Rectangle_CreateXYWH(int32_t x, int32_t y, int32_t width, int32_t height, char** error);
ZELKAR_API ZelkarHandle Rectangle_CreateLS(ZelkarHandle location, ZelkarHandle size, char** error);
/* (left, top, right - left, bottom - top). */
ZELKAR_API ZelkarHandle Rectangle_FromLTRB(int32_t left, int32_t top, int32_t right, int32_t bottom, char** error);
ZELKAR_API int32_t Rectangle_get_X(ZelkarHandle rect, char** error);
ZELKAR_API int32_t Rectangle_get_Y(ZelkarHandle rect, char** error);
ZELKAR_API int32_t Rectangle_get_Width(ZelkarHandle rect, char** error);
ZELKAR_API int32_t Rectangle_get_Height(ZelkarHandle rect, char** error);
ZELKAR_API int32_t Rectangle_get_Left(ZelkarHandle rect, char** error);
ZELKAR_API int32_t Rectangle_get_Top(ZelkarHandle rect, char** error);
ZELKAR_API int32_t Rectangle_get_Right(ZelkarHandle rect, char** error);
ZELKAR_API int32_t Rectangle_get_Bottom(ZelkarHandle rect, char** error);
ZELKAR_API ZelkarHandle Rectangle_set_X(ZelkarHandle rect, int32_t value, char** error);
ZELKAR_API ZelkarHandle Rectangle_set_Y(ZelkarHandle rect, int32_t value, char** error);
ZELKAR_API ZelkarHandle Rectangle_set_Width(ZelkarHandle rect, int32_t value, char** error);
ZELKAR_API ZelkarHandle Rectangle_set_Height(ZelkarHandle rect, int32_t value, char** error);
ZELKAR_API ZelkarHandle Rectangle_get_Location(ZelkarHandle rect, char** error);
ZELKAR_API ZelkarHandle Rectangle_get_Size(ZelkarHandle rect, char** error);
ZELKAR_API ZelkarHandle Rectangle_set_Size(ZelkarHandle rect, ZelkarHandle size, char** error);
/* No effect beyond checking the handles. */
ZELKAR_API void Rectangle_set_Location(ZelkarHandle rect, ZelkarHandle location, char** error);
ZELKAR_API ZelkarBool Rectangle_get_IsEmpty(ZelkarHandle rect, char** error);
ZELKAR_API ZelkarBool Rectangle_Equals(ZelkarHandle rect, ZelkarHandle other, char** error);
/* The first argument must be 0 or a Rectangle handle; its value is not used. */
ZELKAR_API ZelkarBool Rectangle_op_Equality(ZelkarHandle ignored, ZelkarHandle left, ZelkarHandle right,
                                            char** error);
/* The first argument is never read. */
ZELKAR_API ZelkarBool Rectangle_op_Inequality(ZelkarHandle ignored, ZelkarHandle left, ZelkarHandle right,
                                              char** error);
ZELKAR_API int32_t Rectangle_GetHashCode(ZelkarHandle rect, char** error);
ZELKAR_API char* Rectangle_ToString(ZelkarHandle rect, char** error);
ZELKAR_API ZelkarBool Rectangle_Contains(ZelkarHandle rect, int32_t x, int32_t y, char** error);
ZELKAR_API ZelkarBool Rectangle_ContainsP(ZelkarHandle rect, ZelkarHandle point, char** error);
ZELKAR_API ZelkarBool Rectangle_ContainsR(ZelkarHandle rect, ZelkarHandle other, char** error);
ZELKAR_API ZelkarBool Rectangle_IntersectsWith(ZelkarHandle rect, ZelkarHandle other, char** error);
ZELKAR_API ZelkarHandle Rectangle_IntersectAB(ZelkarHandle a, ZelkarHandle b, char** error);
/* The smallest rectangle holding both (an empty one takes in its origin). */
ZELKAR_API ZelkarHandle Rectangle_Union(ZelkarHandle a, ZelkarHandle b, char** error);
/* (X - x, Y - y, Width + 2x, Height + 2y); negative amounts shrink it. */
ZELKAR_API ZelkarHandle Rectangle_InflateRXY(ZelkarHandle rect, int32_t x, int32_t y, char** error);
/* No effect beyond checking the handles. */
ZELKAR_API void Rectangle_Inflate(ZelkarHandle rect, int32_t dx, int32_t dy, char** error);
ZELKAR_API void Rectangle_InflateS(ZelkarHandle rect, ZelkarHandle size, char** error);
ZELKAR_API void Rectangle_Intersect(ZelkarHandle rect, ZelkarHandle other, char** error);
ZELKAR_API void Rectangle_Offset(ZelkarHandle rect, ZelkarHandle offset, char** error);
ZELKAR_API void Rectangle_OffsetXY(ZelkarHandle rect, int32_t dx, int32_t dy, char** error);
/* A Rectangle from a RectangleF, each field on its own: toward zero, nearest
   with ties to even, toward +infinity (Ceiling never reads its first argument). */
ZELKAR_API ZelkarHandle Rectangle_Truncate(ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle Rectangle_Round(ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle Rectangle_Ceiling(ZelkarHandle ignored, ZelkarHandle value, char** error);

/* RectangleF: "{X=0.5,Y=1,Width=2,Height=3}"; the rules of Rectangle, but
   empty when Width <= 0 or Height <= 0, and a NaN field contains and
   intersects nothing. Location and size handles are PointF and SizeF handles. */
ZELKAR_API ZelkarHandle RectangleF_Create(char** error);
ZELKAR_API ZelkarHandle RectangleF_Empty(char** error);
ZELKAR_API ZelkarHandle RectangleF_CreateXYWH(float x, float y, float width, float height, char** error);
ZELKAR_API ZelkarHandle RectangleF_CreateLS(ZelkarHandle location, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle RectangleF_FromLTRB(float left, float top, float right, float bottom, char** error);
ZELKAR_API float RectangleF_get_X(ZelkarHandle rect, char** error);
ZELKAR_API float RectangleF_get_Y(ZelkarHandle rect, char** error);
ZELKAR_API float RectangleF_get_Width(ZelkarHandle rect, char** error);
ZELKAR_API float RectangleF_get_Height(ZelkarHandle rect, char** error);
ZELKAR_API float RectangleF_get_Left(ZelkarHandle rect, char** error);
ZELKAR_API float RectangleF_get_Top(ZelkarHandle rect, char** error);
ZELKAR_API float RectangleF_get_Right(ZelkarHandle rect, char** error);
ZELKAR_API float RectangleF_get_Bottom(ZelkarHandle rect, char** error);
ZELKAR_API ZelkarHandle RectangleF_set_X(ZelkarHandle rect, float value, char** error);
ZELKAR_API ZelkarHandle RectangleF_set_Y(ZelkarHandle rect, float value, char** error);
ZELKAR_API ZelkarHandle RectangleF_set_Width(ZelkarHandle rect, float value, char** error);
ZELKAR_API ZelkarHandle RectangleF_set_Height(ZelkarHandle rect, float value, char** error);
ZELKAR_API ZelkarHandle RectangleF_get_Location(ZelkarHandle rect, char** error);
ZELKAR_API ZelkarHandle RectangleF_get_Size(ZelkarHandle rect, char** error);
ZELKAR_API ZelkarHandle RectangleF_set_Size(ZelkarHandle rect, ZelkarHandle size, char** error);
ZELKAR_API ZelkarHandle RectangleF_set_Location(ZelkarHandle rect, ZelkarHandle location, char** error);
ZELKAR_API ZelkarBool RectangleF_get_IsEmpty(ZelkarHandle rect, char** error);
ZELKAR_API ZelkarBool RectangleF_Equals(ZelkarHandle rect, ZelkarHandle other, char** error);
ZELKAR_API ZelkarBool RectangleF_op_Equality(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API ZelkarBool RectangleF_op_Inequality(ZelkarHandle left, ZelkarHandle right, char** error);
ZELKAR_API int32_t RectangleF_GetHashCode(ZelkarHandle rect, char** error);
ZELKAR_API char* RectangleF_ToString(ZelkarHandle rect, char** error);
ZELKAR_API ZelkarBool RectangleF_Contains(ZelkarHandle rect, float x, float y, char** error);
ZELKAR_API ZelkarBool RectangleF_ContainsP(ZelkarHandle rect, ZelkarHandle point, char** error);
ZELKAR_API ZelkarBool RectangleF_ContainsR(ZelkarHandle rect, ZelkarHandle other, char** error);
ZELKAR_API ZelkarBool RectangleF_IntersectsWith(ZelkarHandle rect, ZelkarHandle other, char** error);
ZELKAR_API ZelkarHandle RectangleF_IntersectAB(ZelkarHandle a, ZelkarHandle b, char** error);
/* The first argument must be 0 or a RectangleF handle; its value is not used. */
ZELKAR_API ZelkarHandle RectangleF_Union(ZelkarHandle ignored, ZelkarHandle a, ZelkarHandle b, char** error);
ZELKAR_API ZelkarHandle RectangleF_InflateRXY(ZelkarHandle rect, float x, float y, char** error);
/* No effect beyond checking the handles. */
ZELKAR_API void RectangleF_Inflate(ZelkarHandle rect, float dx, float dy, char** error);
ZELKAR_API void RectangleF_InflateS(ZelkarHandle rect, ZelkarHandle size, char** error);
ZELKAR_API void RectangleF_Intersect(ZelkarHandle rect, ZelkarHandle other, char** error);
ZELKAR_API void RectangleF_Offset(ZelkarHandle rect, ZelkarHandle offset, char** error);
ZELKAR_API void RectangleF_OffsetXY(ZelkarHandle rect, float dx, float dy, char** error);
/* A RectangleF of the Rectangle's fields. */
ZELKAR_API ZelkarHandle RectangleF_op_Implicit(ZelkarHandle rect, char** error);
/* ---- Dates, cultures and time zones ---------------------------------------
 * Dates (DateTime_) are values: every date or time-span result is a new
 * handle to a copy, and handle 0 reads as 0001-01-01 00:00, unspecified kind.
 * Kinds: 0 unspecified, 1 UTC, 2 local. Cultures (CultureInfo_) and the
 * current time zone (TimeZone_) are shared objects; a culture handle names
 * the live culture. Texts follow the calling thread's current culture; local
 * time follows the process's zone (the TZ variable), read again by
 * CultureInfo_ClearCachedData.
 */

ZELKAR_API ZelkarHandle DateTime_CreateDateTime(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second, int32_t millisecond, char** error);
ZELKAR_API ZelkarHandle DateTime_MinValue(char** error);
ZELKAR_API ZelkarHandle DateTime_MaxValue(char** error);
ZELKAR_API ZelkarHandle DateTime_get_Now(char** error);
ZELKAR_API ZelkarHandle DateTime_get_UtcNow(char** error);
ZELKAR_API ZelkarHandle DateTime_get_Today(char** error);
ZELKAR_API int32_t DateTime_get_Year(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_get_Month(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_get_Day(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_get_Hour(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_get_Minute(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_get_Second(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_get_Millisecond(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_get_DayOfWeek(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_get_DayOfYear(ZelkarHandle date, char** error);
ZELKAR_API int64_t DateTime_get_Ticks(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_get_Kind(ZelkarHandle date, char** error);
ZELKAR_API ZelkarHandle DateTime_get_Date(ZelkarHandle date, char** error);
ZELKAR_API ZelkarHandle DateTime_get_TimeOfDay(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_GetHashCode(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_GetTypeCode(ZelkarHandle date, char** error);
ZELKAR_API ZelkarBool DateTime_IsDaylightSavingTime(ZelkarHandle date, char** error);
ZELKAR_API int32_t DateTime_DaysInMonth(int32_t year, int32_t month, char** error);
ZELKAR_API ZelkarBool DateTime_IsLeapYear(int32_t year, char** error);
ZELKAR_API ZelkarHandle DateTime_Add(ZelkarHandle date, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle DateTime_op_Addition(ZelkarHandle date, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle DateTime_SubtractV(ZelkarHandle date, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle DateTime_op_Subtraction(ZelkarHandle date, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle DateTime_AddTicks(ZelkarHandle date, int64_t value, char** error);
ZELKAR_API ZelkarHandle DateTime_AddDays(ZelkarHandle date, double value, char** error);
ZELKAR_API ZelkarHandle DateTime_AddHours(ZelkarHandle date, double value, char** error);
ZELKAR_API ZelkarHandle DateTime_AddMinutes(ZelkarHandle date, double value, char** error);
ZELKAR_API ZelkarHandle DateTime_AddSeconds(ZelkarHandle date, double value, char** error);
ZELKAR_API ZelkarHandle DateTime_AddMilliseconds(ZelkarHandle date, double value, char** error);
ZELKAR_API ZelkarHandle DateTime_AddMonths(ZelkarHandle date, int32_t months, char** error);
ZELKAR_API ZelkarHandle DateTime_AddYears(ZelkarHandle date, int32_t value, char** error);
ZELKAR_API ZelkarHandle DateTime_Subtract(ZelkarHandle date, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle DateTime_op_SubtractionDD(ZelkarHandle d1, ZelkarHandle d2, char** error);
ZELKAR_API int32_t DateTime_Compare(ZelkarHandle t1, ZelkarHandle t2, char** error);
ZELKAR_API int32_t DateTime_CompareToV(ZelkarHandle date, ZelkarHandle value, char** error);
ZELKAR_API int32_t DateTime_CompareTo(ZelkarHandle date, ZelkarHandle value, char** error);
ZELKAR_API ZelkarBool DateTime_Equals(ZelkarHandle date, ZelkarHandle value, char** error);
ZELKAR_API ZelkarBool DateTime_EqualsV(ZelkarHandle date, ZelkarHandle value, char** error);
ZELKAR_API ZelkarBool DateTime_EqualsTT(ZelkarHandle t1, ZelkarHandle t2, char** error);
ZELKAR_API ZelkarBool DateTime_op_Equality(ZelkarHandle d1, ZelkarHandle d2, char** error);
ZELKAR_API ZelkarBool DateTime_op_Inequality(ZelkarHandle d1, ZelkarHandle d2, char** error);
ZELKAR_API ZelkarBool DateTime_op_LessThan(ZelkarHandle d1, ZelkarHandle d2, char** error);
ZELKAR_API ZelkarBool DateTime_op_LessThanOrEqual(ZelkarHandle d1, ZelkarHandle d2, char** error);
ZELKAR_API ZelkarBool DateTime_op_GreaterThan(ZelkarHandle d1, ZelkarHandle d2, char** error);
ZELKAR_API ZelkarBool DateTime_op_GreaterThanOrEqual(ZelkarHandle d1, ZelkarHandle d2, char** error);
ZELKAR_API ZelkarHandle DateTime_ToLocalTime(ZelkarHandle date, char** error);
ZELKAR_API ZelkarHandle DateTime_ToUniversalTime(ZelkarHandle date, char** error);
ZELKAR_API int64_t DateTime_ToBinary(ZelkarHandle date, char** error);
ZELKAR_API ZelkarHandle DateTime_FromBinary(ZelkarHandle unused, int64_t dateData, char** error);
ZELKAR_API int64_t DateTime_ToFileTimeUtc(ZelkarHandle date, char** error);
ZELKAR_API int64_t DateTime_ToFileTime(ZelkarHandle date, char** error);
ZELKAR_API ZelkarHandle DateTime_FromFileTimeUtc(int64_t fileTime, char** error);
ZELKAR_API ZelkarHandle DateTime_FromFileTime(int64_t fileTime, char** error);
ZELKAR_API double DateTime_ToOADate(ZelkarHandle date, char** error);
ZELKAR_API ZelkarHandle DateTime_FromOADate(double d, char** error);
ZELKAR_API char* DateTime_ToString(ZelkarHandle date, char** error);
ZELKAR_API char* DateTime_ToStringF(ZelkarHandle date, const char* format, char** error);
ZELKAR_API char* DateTime_ToLongDateString(ZelkarHandle date, char** error);
ZELKAR_API char* DateTime_ToLongTimeString(ZelkarHandle date, char** error);
ZELKAR_API char* DateTime_ToShortDateString(ZelkarHandle date, char** error);
ZELKAR_API char* DateTime_ToShortTimeString(ZelkarHandle date, char** error);
ZELKAR_API IntPtrArray DateTime_GetDateTimeFormats(ZelkarHandle date, char** error);
ZELKAR_API ZelkarHandle DateTime_Parse(const char* s, char** error);
ZELKAR_API ZelkarHandle DateTime_ParseExactSF(const char* s, const char* format, char** error);

/* Cultures: lookups give the stored read-only culture; the DefaultThread setters take 0 to remove the default. */
ZELKAR_API ZelkarHandle CultureInfo_GetCultureInfo(int32_t culture, char** error);
ZELKAR_API ZelkarHandle CultureInfo_GetCultureInfoN(const char* name, char** error);
ZELKAR_API ZelkarHandle CultureInfo_GetCultureInfoNA(const char* name, const char* altName, char** error);
ZELKAR_API ZelkarHandle CultureInfo_GetCultureInfoByIetfLanguageTag(const char* name, char** error);
ZELKAR_API ZelkarHandle CultureInfo_CreateSpecificCulture(const char* name, char** error);
ZELKAR_API IntPtrArray CultureInfo_GetCultures(int32_t types, char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_InvariantCulture(char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_InstalledUICulture(char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_CurrentCulture(char** error);
ZELKAR_API void CultureInfo_set_CurrentCulture(ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_CurrentUICulture(char** error);
ZELKAR_API void CultureInfo_set_CurrentUICulture(ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_DefaultThreadCurrentCulture(char** error);
ZELKAR_API void CultureInfo_set_DefaultThreadCurrentCulture(ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_DefaultThreadCurrentUICulture(char** error);
ZELKAR_API void CultureInfo_set_DefaultThreadCurrentUICulture(ZelkarHandle value, char** error);
ZELKAR_API char* CultureInfo_get_Name(ZelkarHandle culture, char** error);
ZELKAR_API char* CultureInfo_ToString(ZelkarHandle culture, char** error);
ZELKAR_API char* CultureInfo_get_DisplayName(ZelkarHandle culture, char** error);
ZELKAR_API char* CultureInfo_get_NativeName(ZelkarHandle culture, char** error);
ZELKAR_API char* CultureInfo_get_EnglishName(ZelkarHandle culture, char** error);
ZELKAR_API char* CultureInfo_get_TwoLetterISOLanguageName(ZelkarHandle culture, char** error);
ZELKAR_API char* CultureInfo_get_ThreeLetterISOLanguageName(ZelkarHandle culture, char** error);
ZELKAR_API char* CultureInfo_get_ThreeLetterWindowsLanguageName(ZelkarHandle culture, char** error);
ZELKAR_API char* CultureInfo_get_IetfLanguageTag(ZelkarHandle culture, char** error);
ZELKAR_API int32_t CultureInfo_get_LCID(ZelkarHandle culture, char** error);
ZELKAR_API int32_t CultureInfo_get_KeyboardLayoutId(ZelkarHandle culture, char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_Parent(ZelkarHandle culture, char** error);
ZELKAR_API ZelkarBool CultureInfo_get_IsNeutralCulture(ZelkarHandle culture, char** error);
ZELKAR_API int32_t CultureInfo_get_CultureTypes(ZelkarHandle culture, char** error);
ZELKAR_API ZelkarBool CultureInfo_get_UseUserOverride(ZelkarHandle culture, char** error);
ZELKAR_API ZelkarBool CultureInfo_get_IsReadOnly(ZelkarHandle culture, char** error);
ZELKAR_API ZelkarBool CultureInfo_Equals(ZelkarHandle culture, ZelkarHandle value, char** error);
ZELKAR_API int32_t CultureInfo_GetHashCode(ZelkarHandle culture, char** error);
ZELKAR_API ZelkarHandle CultureInfo_GetConsoleFallbackUICulture(ZelkarHandle culture, char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_NumberFormat(ZelkarHandle culture, char** error);
ZELKAR_API void CultureInfo_set_NumberFormat(ZelkarHandle culture, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_DateTimeFormat(ZelkarHandle culture, char** error);
ZELKAR_API void CultureInfo_set_DateTimeFormat(ZelkarHandle culture, ZelkarHandle value, char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_CompareInfo(ZelkarHandle culture, char** error);
ZELKAR_API ZelkarHandle CultureInfo_get_TextInfo(ZelkarHandle culture, char** error);
ZELKAR_API ZelkarHandle CultureInfo_GetFormat(ZelkarHandle culture, ZelkarHandle formatType, char** error);
ZELKAR_API ZelkarHandle CultureInfo_Clone(ZelkarHandle culture, char** error);
ZELKAR_API ZelkarHandle CultureInfo_ReadOnly(ZelkarHandle ci, char** error);
ZELKAR_API void CultureInfo_ClearCachedData(ZelkarHandle culture, char** error);

/* The current time zone and its yearly daylight-saving records. */
ZELKAR_API ZelkarHandle TimeZone_get_CurrentTimeZone(char** error);
ZELKAR_API char* TimeZone_get_StandardName(ZelkarHandle zone, char** error);
ZELKAR_API char* TimeZone_get_DaylightName(ZelkarHandle zone, char** error);
ZELKAR_API ZelkarHandle TimeZone_GetUtcOffset(ZelkarHandle zone, ZelkarHandle time, char** error);
ZELKAR_API ZelkarHandle TimeZone_ToUniversalTime(ZelkarHandle zone, ZelkarHandle time, char** error);
ZELKAR_API ZelkarHandle TimeZone_ToLocalTime(ZelkarHandle zone, ZelkarHandle time, char** error);
ZELKAR_API ZelkarBool TimeZone_IsDaylightSavingTime(ZelkarHandle zone, ZelkarHandle time, char** error);
ZELKAR_API ZelkarBool TimeZone_IsDaylightSavingTimeTD(ZelkarHandle time, ZelkarHandle daylightTimes, char** error);
ZELKAR_API ZelkarHandle TimeZone_GetDaylightChanges(ZelkarHandle zone, int32_t year, char** error);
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
