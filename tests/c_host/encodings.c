/* A plain-C host of the encoding exports: shared handles, byte lists, bare
   byte blocks, texts and failures through the error slot. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_check.h"
#include "zelkar_barcode.h"

/* Checks encoding lookup by code page and name, conversion between texts and bytes, and the
   fallbacks of read-only and cloned encodings. Byte lists come back as a record with the length in
   count and the block's address in data[0], while the Convert exports return a bare pointer, so
   the host must work out that length itself. Expected failures go to failed_containing with a
   piece of the message and the export's name, and the next err == NULL check relies on the slot
   being empty again. */
static void test_lookup(void) {
    char* err = NULL;
    ZelkarHandle utf8 = Encoding_GetEncoding(65001, &err);
    ZelkarHandle shared = Encoding_get_UTF8(&err);
    ZelkarHandle byName = Encoding_GetEncodingN("UTF-8", &err);
    ZelkarHandle deflt = Encoding_GetEncoding(0, &err);
    CHECK(err == NULL);
    /* Two requests for UTF-8 give different handles, so comparing handle values says nothing about
       whether the encodings are equal. */
    CHECK(utf8 != 0 && shared != 0 && utf8 != shared);
    CHECK(Encoding_Equals(utf8, shared, &err) == 1);
    CHECK(Encoding_Equals(utf8, byName, &err) == 1);
    /* The encoding for code page 0 also reports 65001, yet it does not equal utf8: equality covers
       more than the code page. */
    CHECK(Encoding_Equals(deflt, utf8, &err) == 0);
    CHECK(Encoding_get_CodePage(deflt, &err) == 65001);
    CHECK(text_is(Encoding_get_WebName(utf8, &err), "utf-8"));
    CHECK(text_is(Encoding_get_EncodingName(utf8, &err), "Unicode (UTF-8)"));
    CHECK(err == NULL);

    CHECK(Encoding_GetEncoding(65000, &err) == 0);
    CHECK(failed_containing(&err, "UTF-7", "Encoding_GetEncoding"));
    CHECK(Encoding_GetEncoding(70000, &err) == 0);
    CHECK(failed_containing(&err, "65535", "Encoding_GetEncoding"));
    CHECK(Encoding_GetEncodingN("klingon", &err) == 0);
    CHECK(failed_containing(&err, "'klingon'", "Encoding_GetEncodingN"));
    /* 0 is also what a failed integer getter returns, so the slot has to be examined as well. */
    CHECK(Encoding_get_CodePage(0, &err) == 0);
    CHECK(failed_containing(&err, "Object reference", "Encoding_get_CodePage"));

    ZelkarHandle handles[] = {utf8, shared, byName, deflt};
    for (size_t i = 0; i < sizeof handles / sizeof handles[0]; ++i) Zelkar_FreeHandle(handles[i]);
}

static void test_bytes(void) {
    char* err = NULL;
    ZelkarHandle unicode = Encoding_get_Unicode(&err);
    ZelkarHandle w1252 = Encoding_GetEncoding(1252, &err);
    CHECK(err == NULL);

    /* "\xC3\xA9" is U+00E9 in the host's UTF-8. */
    IntPtrArray bytes = Encoding_GetBytesS(w1252, "caf\xC3\xA9 \xE2\x82\xAC", &err);
    /* The text takes 9 bytes in UTF-8 (3 + 2 + 1 + 3) but 6 in code page 1252, where the accented
       letter is E9 and the euro sign 80. */
    CHECK(err == NULL && bytes.count == 6);
    /* b points into the block owned by bytes, so that block is freed after the last call that
       reads b. */
    const uint8_t* b = (const uint8_t*)(intptr_t)bytes.data[0];
    CHECK(b != NULL && memcmp(b, "caf\xE9 \x80", 6) == 0);
    CHECK(Encoding_GetByteCountS(w1252, "caf\xC3\xA9 \xE2\x82\xAC", &err) == 6);
    CHECK(text_is(Encoding_GetString(w1252, b, bytes.count, &err), "caf\xC3\xA9 \xE2\x82\xAC"));

    /* Converted bytes come back as a bare block. */
    uint8_t* wide = Encoding_Convert(w1252, unicode, b, bytes.count, &err);
    /* Six characters at two bytes each make 12, low byte first: the euro sign U+20AC becomes AC
       20. The literal contains zero bytes, so memcmp gets the length explicitly. */
    CHECK(err == NULL && wide != NULL && memcmp(wide, "c\0a\0f\0\xE9\0 \0\xAC\x20", 12) == 0);
    Zelkar_FreeHGlobal(wide);
    /* Start 3 and count 1 pick the single byte E9, which widens to E9 00. */
    wide = Encoding_ConvertSDBIC(w1252, unicode, b, bytes.count, 3, 1, &err);
    CHECK(err == NULL && wide != NULL && wide[0] == 0xE9 && wide[1] == 0);
    Zelkar_FreeHGlobal(wide);
    /* No bytes to convert gives NULL without an error, but a NULL source fails below even with
       count 0. */
    CHECK(Encoding_Convert(w1252, unicode, b, 0, &err) == NULL && err == NULL);
    /* Start 5 plus count 2 reaches 7, past the 6 bytes given. */
    CHECK(Encoding_ConvertSDBIC(w1252, unicode, b, bytes.count, 5, 2, &err) == NULL);
    CHECK(failed_containing(&err, "'bytes'", "Encoding_ConvertSDBIC"));
    CHECK(Encoding_Convert(0, unicode, b, bytes.count, &err) == NULL);
    CHECK(failed_containing(&err, "'srcEncoding'", "Encoding_Convert"));
    CHECK(Encoding_Convert(w1252, unicode, NULL, 0, &err) == NULL);
    CHECK(failed_containing(&err, "'bytes'", "Encoding_Convert"));
    Zelkar_FreeHGlobal((void*)(intptr_t)bytes.data[0]);

    /* The empty text: count 0; a failed list is all zero. */
    IntPtrArray empty = Encoding_GetBytesS(unicode, NULL, &err);
    /* A NULL text counts as empty. Its list still has a block address, which is released like that
       of a filled list. */
    CHECK(err == NULL && empty.count == 0 && empty.data[0] != 0);
    Zelkar_FreeHGlobal((void*)(intptr_t)empty.data[0]);
    IntPtrArray none = Encoding_GetBytesS(0, "x", &err);
    CHECK(failed_containing(&err, "Object reference", "Encoding_GetBytesS"));
    int zero = none.count == 0;
    for (int i = 0; i < 10; ++i) zero = zero && none.data[i] == 0;
    CHECK(zero);

    /* The bound allows for one character more than asked: (10 + 1) * 2 = 22. */
    CHECK(Encoding_GetMaxByteCount(unicode, 10, &err) == 22);
    CHECK(Encoding_GetMaxCharCount(unicode, -1, &err) == 0);
    CHECK(failed_containing(&err, "byteCount", "Encoding_GetMaxCharCount"));

    Zelkar_FreeHandle(unicode);
    Zelkar_FreeHandle(w1252);
}

static void test_fallbacks(void) {
    char* err = NULL;
    ZelkarHandle utf8 = Encoding_get_UTF8(&err);
    ZelkarHandle fallback = Encoding_get_EncoderFallback(utf8, &err);
    CHECK(err == NULL && fallback != 0);

    /* The shared encoding refuses the write even though the fallback is the one it already has. */
    Encoding_set_EncoderFallback(utf8, fallback, &err);
    CHECK(failed_containing(&err, "read-only", "Encoding_set_EncoderFallback"));

    ZelkarHandle clone = Encoding_Clone(utf8, &err);
    CHECK(Encoding_get_IsReadOnly(clone, &err) == 0);
    CHECK(Encoding_get_IsReadOnly(utf8, &err) == 1);
    /* The clone accepts the write. Because it gets the original's own fallback back, and the null
       decoder fallback below is refused, it still equals utf8 afterwards. */
    Encoding_set_EncoderFallback(clone, fallback, &err);
    CHECK(err == NULL);
    Encoding_set_DecoderFallback(clone, 0, &err);
    CHECK(failed_containing(&err, "null", "Encoding_set_DecoderFallback"));
    CHECK(Encoding_Equals(clone, utf8, &err) == 1);
    /* Equal encodings must hash alike, or lookups keyed by them would miss. */
    CHECK(Encoding_GetHashCode(clone, &err) == Encoding_GetHashCode(utf8, &err));

    ZelkarHandle decoder = Encoding_GetDecoder(clone, &err);
    CHECK(err == NULL && decoder != 0);

    Zelkar_FreeHandle(decoder);
    Zelkar_FreeHandle(clone);
    Zelkar_FreeHandle(fallback);
    Zelkar_FreeHandle(utf8);
}

int main(void) {
    test_lookup();
    test_bytes();
    test_fallbacks();
    Zelkar_FreeAllAllocated();
    return check_summary();
}
