/* A plain-C host of the time-span and bit-array exports: handles, texts,
   the error slot and the object record of a bit matrix. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_check.h"
#include "zelkar_barcode.h"

/* Drives the time-span and bit-array exports through opaque handles, with one error slot passed to
   each call. A success is checked by its result and a slot still NULL, a failure by a zero result
   and then failed_with on the slot. The later checks for an empty slot hold only if failed_with
   leaves it NULL, so each expected failure has to be consumed before the next check. Both tests
   run from main, whose exit status is the summary of the checks. */
static void test_spans(void) {
    char* err = NULL;
    ZelkarHandle half_hour = TimeSpan_FromMinutes(30.0, &err);
    ZelkarHandle day_and_half_second = TimeSpan_CreateTimeSpan(1, 0, 0, 0, 500, &err);
    ZelkarHandle min = TimeSpan_MinValue(&err);
    ZelkarHandle max = TimeSpan_MaxValue(&err);
    CHECK(err == NULL);

    CHECK(text_is(TimeSpan_ToString(half_hour, &err), "00:30:00"));
    CHECK(text_is(TimeSpan_ToString(day_and_half_second, &err), "1.00:00:00.5000000"));
    CHECK(text_is(TimeSpan_ToString(min, &err), "-10675199.02:48:05.4775808"));
    /* Backslashes and single quotes mark literal text, so only d and fff are replaced, by 1 and
       500. */
    CHECK(text_is(TimeSpan_ToStringF(day_and_half_second, "d\\ \\d\\a\\y\\,\\ fff' ms'", &err), "1 day, 500 ms"));
    CHECK(text_is(TimeSpan_ToStringF(half_hour, NULL, &err), "00:30:00"));
    /* The maximum is 9223372036854775807 ticks, or 922337203685477.5807 ms at 10000 ticks each;
       the export is expected to give the whole number. */
    CHECK(TimeSpan_get_TotalMilliseconds(max, &err) == 922337203685477.0);
    /* One day is 864000000000 ticks and 500 ms adds 5000000. */
    CHECK(TimeSpan_get_Ticks(day_and_half_second, &err) == 864005000000LL);
    CHECK(TimeSpan_GetHashCode(min, &err) == (int32_t)0x80000000u);
    CHECK(TimeSpan_op_LessThan(min, max, &err) == 1);
    CHECK(TimeSpan_CompareTo(half_hour, 0, &err) == 1);
    CHECK(err == NULL);

    /* A value handle of 0 is the zero span. */
    CHECK(TimeSpan_get_Ticks(0, &err) == 0);
    CHECK(TimeSpan_op_Equality(0, TimeSpan_Zero(&err), &err) == 1);

    /* Outer blanks are accepted, and the leading minus applies to every component: -1 day, -2
       hours and, from ".5", -500 ms. */
    ZelkarHandle parsed = TimeSpan_Parse("  -1.02:03:04.5  ", &err);
    CHECK(err == NULL && parsed != 0);
    CHECK(TimeSpan_get_Days(parsed, &err) == -1 && TimeSpan_get_Hours(parsed, &err) == -2);
    CHECK(TimeSpan_get_Milliseconds(parsed, &err) == -500);
    CHECK(TimeSpan_get_Ticks(TimeSpan_Parse("-00:00", &err), &err) == 0);
    CHECK(err == NULL);

    /* Failures: a zero result and a text in the slot. */
    CHECK(TimeSpan_Negate(min, &err) == 0);
    /* The minimum is -2^63 ticks, while the largest positive count is 2^63 - 1, so it has no
       counterpart. */
    CHECK(failed_with(&err, "Negating the minimum value", "TimeSpan_Negate"));
    CHECK(TimeSpan_Add(max, TimeSpan_FromTicks(1, &err), &err) == 0);
    CHECK(failed_with(&err, "TimeSpan overflowed", "TimeSpan_Add"));
    CHECK(TimeSpan_CreateTimeSpan(2147483647, 0, 0, 0, 0, &err) == 0);
    CHECK(failed_with(&err, "TimeSpan overflowed", "TimeSpan_CreateTimeSpan"));
    CHECK(TimeSpan_FromDays(NAN, &err) == 0);
    CHECK(failed_with(&err, "TimeSpan does not accept", "TimeSpan_FromDays"));
    /* An unescaped colon is not a valid custom format character, so the result is NULL and not a
       partial text. */
    CHECK(TimeSpan_ToStringF(half_hour, "hh:mm", &err) == NULL);
    CHECK(failed_with(&err, "Input string", "TimeSpan_ToStringF"));
    CHECK(TimeSpan_Parse("12:3x", &err) == 0);
    CHECK(failed_with(&err, "String '12:3x'", "TimeSpan_Parse"));
    /* A handle of another kind makes CompareTo fail, whereas Equals just answers 0 and leaves the
       slot empty. */
    CHECK(TimeSpan_CompareTo(half_hour, Color_Empty(&err), &err) == 0);
    CHECK(failed_with(&err, "Object must be of type TimeSpan.", "TimeSpan_CompareTo"));
    CHECK(TimeSpan_Equals(half_hour, Color_Empty(&err), &err) == 0);
    CHECK(err == NULL);

    /* No handle above is freed by itself, and some, like the TimeSpan_Zero result, are kept in no
       variable; cleanup is left to this call. */
    Zelkar_FreeAllAllocated();
}

static void test_bit_arrays(void) {
    char* err = NULL;
    const char* rows[11];
    char texts[11][16];
    IntPtrArray none, matrix, failed;
    const int64_t* block;
    int i;

    CHECK(BitArrayHelper_ToBitArray("0101", &err) != 0);
    /* NULL still yields a real handle, unlike a text with a character other than 0 and 1. */
    CHECK(BitArrayHelper_ToBitArray(NULL, &err) != 0);
    CHECK(err == NULL);
    CHECK(BitArrayHelper_ToBitArray("01a", &err) == 0);
    CHECK(failed_with(&err, "", "BitArrayHelper_ToBitArray"));

    none = BitArrayHelper_ToBitMatrix(NULL, 0, &err);
    CHECK(none.count == 0 && none.data[0] == 0);

    for (i = 0; i < 11; ++i) {
        /* Pads the number 1 with zeros to width i + 1: "1", "01", up to 11 characters, which fit
           the 16-byte buffer with their terminator. */
        snprintf(texts[i], sizeof texts[i], "%0*d", i + 1, 1);
        rows[i] = texts[i];
    }
    rows[3] = NULL; /* reads as the empty text */
    matrix = BitArrayHelper_ToBitMatrix(rows, 11, &err);
    CHECK(err == NULL && matrix.count == 11 && matrix.data[0] != 0);
    block = (const int64_t*)(intptr_t)matrix.data[0];
    for (i = 0; i < 11; ++i) CHECK(block[i] != 0);
    for (i = 1; i < 11; ++i) CHECK(block[i] != block[i - 1]);
    /* The record's block holds one handle per row. The handles are read out of it, so they must be
       freed before the block is. */
    for (i = 0; i < 11; ++i) Zelkar_FreeHandle(block[i]);
    Zelkar_FreeHGlobal((void*)(intptr_t)matrix.data[0]);

    rows[5] = "10 1";
    failed = BitArrayHelper_ToBitMatrix(rows, 11, &err);
    /* One bad row among eleven fails the whole call, and the record comes back zeroed with no
       handles to free. */
    CHECK(failed.count == 0 && failed.data[0] == 0 && failed.data[9] == 0);
    CHECK(failed_with(&err, "", "BitArrayHelper_ToBitMatrix"));
    (void)BitArrayHelper_ToBitMatrix(rows, -1, &err);
    CHECK(failed_with(&err, "", "BitArrayHelper_ToBitMatrix"));

    /* No export hands out an array of bit arrays: 0 and other handles fail. */
    CHECK(BitArrayHelper_PopFront(0, &err) == 0);
    CHECK(failed_with(&err, "", "BitArrayHelper_PopFront"));
    /* A single bit array is a valid handle of the wrong kind, so this fails on the cast and not
       for being absent. */
    CHECK(BitArrayHelper_PopBack(BitArrayHelper_ToBitArray("1", &err), &err) == 0);
    CHECK(failed_with(&err, "Unable to cast", "BitArrayHelper_PopBack"));

    Zelkar_FreeAllAllocated();
}

int main(void) {
    test_spans();
    test_bit_arrays();
    return check_summary();
}
