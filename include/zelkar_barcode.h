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

#ifdef __cplusplus
}
#endif

#endif /* ZELKAR_BARCODE_H */
