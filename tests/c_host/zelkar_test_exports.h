/* Exports present only in the test build of the library (ZELKAR_TEST_EXPORTS). */
#ifndef ZELKAR_TEST_EXPORTS_H
#define ZELKAR_TEST_EXPORTS_H

#include "zelkar_barcode.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Always fails with the message as an invalid-operation failure. */
ZELKAR_API int32_t ZelkarTest_Fail(const char* message, char** error);
/* The text decoded and encoded again. */
ZELKAR_API char* ZelkarTest_EchoText(const char* text, char** error);
/* The UTF-16 code units of the decoded text as space-separated hex. */
ZELKAR_API char* ZelkarTest_DescribeText(const char* text, char** error);
/* The texts of the list joined with '|'. */
ZELKAR_API char* ZelkarTest_JoinTexts(const char* const* texts, int32_t count, char** error);
/* Text out of an absent text: always fails. */
ZELKAR_API char* ZelkarTest_AbsentText(char** error);
/* n new Point handles, Point i = (i, -i); a null element where i % 7 == 6 when withAbsent. */
ZELKAR_API IntPtrArray ZelkarTest_Points(int32_t n, ZelkarBool withAbsent, char** error);
/* A copy of the bytes as a byte record. */
ZELKAR_API IntPtrArray ZelkarTest_Bytes(const uint8_t* bytes, int32_t length, char** error);
/* n texts "t0", "t1", ... as a text record. */
ZELKAR_API IntPtrArray ZelkarTest_Texts(int32_t n, char** error);
/* The contents of a stream handle as a byte record. */
ZELKAR_API IntPtrArray ZelkarTest_StreamContents(ZelkarHandle stream, char** error);
/* A new Point handle. */
ZELKAR_API ZelkarHandle ZelkarTest_CreatePoint(int32_t x, int32_t y, char** error);
/* X of the Point under the handle (invalid cast for another kind). */
ZELKAR_API int32_t ZelkarTest_PointX(ZelkarHandle point, char** error);
/* ARGB of the Color under the handle. */
ZELKAR_API uint32_t ZelkarTest_ColorArgb(ZelkarHandle color, char** error);
/* Live handles and live blocks, for leak checks. */
ZELKAR_API int64_t ZelkarTest_HandleCount(void);
ZELKAR_API int64_t ZelkarTest_BlockCount(void);

#ifdef __cplusplus
}
#endif

#endif
