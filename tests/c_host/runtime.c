/* A plain-C host of the runtime: handles, texts, arrays, the error slot, release. */
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_check.h"
#include "zelkar_barcode.h"
#include "zelkar_test_exports.h"

static int starts_with(const char* s, const char* prefix) {
    return s && strncmp(s, prefix, strlen(prefix)) == 0;
}

static void test_handles(void) {
    /* Release of 0, of unknown handles and twice does nothing. */
    Zelkar_FreeHandle(0);
    Zelkar_FreeHandle(987654321);

    ZelkarHandle black = Zelkar_CreateColor(255, 0, 0, 0);
    CHECK(black != 0);
    char* err = NULL;
    CHECK(ZelkarTest_ColorArgb(black, &err) == 0xFF000000u);
    CHECK(err == NULL);
    CHECK(Zelkar_CreateColor(256, 0, 0, 0) == 0);
    CHECK(Zelkar_CreateColor(0, -1, 0, 0) == 0);
    CHECK(Zelkar_CreateColor(0, 0, 0, 300) == 0);

    /* Two registrations of values are independent handles. */
    ZelkarHandle p1 = ZelkarTest_CreatePoint(5, 6, &err);
    ZelkarHandle p2 = ZelkarTest_CreatePoint(5, 6, &err);
    CHECK(p1 != 0 && p2 != 0 && p1 != p2);
    CHECK(ZelkarTest_PointX(p1, &err) == 5);
    Zelkar_FreeHandle(p1);
    CHECK(ZelkarTest_PointX(p1, &err) == 0); /* unknown handle: zero value */
    CHECK(ZelkarTest_PointX(p2, &err) == 5);
    Zelkar_FreeHandle(p1);
    CHECK(err == NULL);

    /* Lookup of 0 as a Point gives (0, 0) without failure. */
    CHECK(ZelkarTest_PointX(0, &err) == 0);
    CHECK(err == NULL);

    /* A Color looked up as a Point is an invalid cast through the slot. */
    CHECK(ZelkarTest_PointX(black, &err) == 0);
    CHECK(err != NULL);
    CHECK(strstr(err, "cast") != NULL);
    CHECK(strstr(err, "ZelkarTest_PointX") != NULL);
    Zelkar_FreeHGlobal(err);
    Zelkar_FreeHGlobal(err); /* second free does nothing */
    err = NULL;

    /* A stream handle looked up as a Point is an invalid cast too. */
    const uint8_t bytes[3] = {1, 2, 3};
    ZelkarHandle stream = Zelkar_CreateStream(bytes, 3);
    CHECK(stream != 0);
    CHECK(ZelkarTest_PointX(stream, NULL) == 0); /* null slot accepted */

    Zelkar_FreeHandle(black);
    Zelkar_FreeHandle(p2);
    Zelkar_FreeHandle(stream);
    Zelkar_LogDebug(1);
    Zelkar_LogDebug(0);
}

static void test_texts(void) {
    char* err = NULL;
    /* A null text arrives as the empty text; the empty text leaves as one 0 byte. */
    char* empty = ZelkarTest_EchoText(NULL, &err);
    CHECK(empty != NULL && empty[0] == '\0');
    Zelkar_FreeHGlobal(empty);

    const char* greek = "\xCE\xB1\xCE\xB2\xCE\xB3 caf\xC3\xA9 \xF0\x9F\x98\x80";
    char* echo = ZelkarTest_EchoText(greek, &err);
    CHECK(echo != NULL && strcmp(echo, greek) == 0);
    Zelkar_FreeHGlobal(echo);

    /* Malformed UTF-8: one U+FFFD per maximal invalid subpart. */
    struct { const char* in; const char* units; } cases[] = {
        {"a\x80" "b", "0061 FFFD 0062"},
        {"\xE2\x82", "FFFD"},                      /* truncated 3-byte sequence */
        {"\xE2\x82" "A", "FFFD 0041"},
        {"\xC0\xAF", "FFFD FFFD"},                 /* overlong */
        {"\xED\xA0\x80", "FFFD FFFD FFFD"},        /* encoded surrogate */
        {"\xF4\x90\x80\x80", "FFFD FFFD FFFD FFFD"}, /* above U+10FFFF */
        {"\xF0\x9F\x98", "FFFD"},
        {"\xF0\x9F\x98\x80", "D83D DE00"},
        {"\xFF", "FFFD"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        char* d = ZelkarTest_DescribeText(cases[i].in, &err);
        CHECK(d != NULL && strcmp(d, cases[i].units) == 0);
        if (d && strcmp(d, cases[i].units) != 0) fprintf(stderr, "  case %zu: got %s\n", i, d);
        Zelkar_FreeHGlobal(d);
    }

    /* Text lists: null elements are empty texts; a negative count fails. */
    const char* list[4] = {"one", NULL, "\xC3\xA9", "four"};
    char* joined = ZelkarTest_JoinTexts(list, 4, &err);
    CHECK(joined != NULL && strcmp(joined, "one||\xC3\xA9|four") == 0);
    Zelkar_FreeHGlobal(joined);
    char* none = ZelkarTest_JoinTexts(NULL, 0, &err);
    CHECK(none != NULL && none[0] == '\0');
    Zelkar_FreeHGlobal(none);
    CHECK(err == NULL);
    CHECK(ZelkarTest_JoinTexts(list, -1, &err) == NULL);
    CHECK(err != NULL);
    Zelkar_FreeHGlobal(err);
    err = NULL;

    /* An absent text cannot leave the library. */
    CHECK(ZelkarTest_AbsentText(&err) == NULL);
    CHECK(err != NULL && strstr(err, "null") != NULL);
    Zelkar_FreeHGlobal(err);
    err = NULL;
}

static int64_t slot(const IntPtrArray* r, int i) { return r->data[i]; }

static void test_arrays(void) {
    char* err = NULL;
    /* Exactly ten objects stand inline; no block. */
    int64_t blocks_before = ZelkarTest_BlockCount();
    IntPtrArray ten = ZelkarTest_Points(10, 0, &err);
    CHECK(ten.count == 10);
    CHECK(ZelkarTest_BlockCount() == blocks_before);
    for (int i = 0; i < 10; ++i) {
        CHECK(slot(&ten, i) != 0);
        CHECK(ZelkarTest_PointX(slot(&ten, i), &err) == i);
        Zelkar_FreeHandle(slot(&ten, i));
    }
    CHECK(ten.padding == 0);

    /* Eleven objects: a block of eleven handles in slot 0, other slots 0. */
    IntPtrArray eleven = ZelkarTest_Points(11, 0, &err);
    CHECK(eleven.count == 11);
    CHECK(ZelkarTest_BlockCount() == blocks_before + 1);
    const int64_t* handles = (const int64_t*)(intptr_t)slot(&eleven, 0);
    CHECK(handles != NULL);
    for (int i = 1; i < 10; ++i) CHECK(slot(&eleven, i) == 0);
    for (int i = 0; i < 11; ++i) {
        CHECK(ZelkarTest_PointX(handles[i], &err) == i);
        Zelkar_FreeHandle(handles[i]);
    }
    Zelkar_FreeHGlobal((void*)handles);
    CHECK(ZelkarTest_BlockCount() == blocks_before);

    /* Absent elements give handle 0. */
    IntPtrArray gaps = ZelkarTest_Points(8, 1, &err);
    CHECK(gaps.count == 8 && slot(&gaps, 6) == 0 && slot(&gaps, 7) != 0);
    for (int i = 0; i < 8; ++i) Zelkar_FreeHandle(slot(&gaps, i));

    /* An empty object array: count 0 and no block. */
    IntPtrArray zero = ZelkarTest_Points(0, 0, &err);
    CHECK(zero.count == 0 && slot(&zero, 0) == 0);
    CHECK(ZelkarTest_BlockCount() == blocks_before);

    /* Bytes: a block of exactly n bytes; an empty array still gives a block. */
    const uint8_t raw[5] = {0, 1, 2, 254, 255};
    IntPtrArray b = ZelkarTest_Bytes(raw, 5, &err);
    CHECK(b.count == 5 && memcmp((const void*)(intptr_t)slot(&b, 0), raw, 5) == 0);
    Zelkar_FreeHGlobal((void*)(intptr_t)slot(&b, 0));
    IntPtrArray eb = ZelkarTest_Bytes(NULL, 0, &err);
    CHECK(eb.count == 0 && slot(&eb, 0) != 0);
    Zelkar_FreeHGlobal((void*)(intptr_t)slot(&eb, 0));
    IntPtrArray bad = ZelkarTest_Bytes(raw, -2, &err);
    CHECK(bad.count == 0 && slot(&bad, 0) == 0 && err != NULL);
    Zelkar_FreeHGlobal(err);
    err = NULL;

    /* Texts: a block of n pointers, each to its own text block. */
    IntPtrArray t = ZelkarTest_Texts(12, &err);
    CHECK(t.count == 12);
    char** texts = (char**)(intptr_t)slot(&t, 0);
    CHECK(texts != NULL && strcmp(texts[0], "t0") == 0 && strcmp(texts[11], "t11") == 0);
    CHECK(ZelkarTest_BlockCount() == blocks_before + 13);
    Zelkar_FreeHGlobal(texts); /* the texts stay valid */
    CHECK(ZelkarTest_BlockCount() == blocks_before + 12);
    Zelkar_FreeAllAllocated();
    CHECK(ZelkarTest_BlockCount() == 0);
    CHECK(ZelkarTest_HandleCount() == 0);
    blocks_before = 0;

    /* Stream contents; an empty stream gives the empty record. */
    const uint8_t data[4] = {9, 8, 7, 6};
    ZelkarHandle s = Zelkar_CreateStream(data, 4);
    IntPtrArray sc = ZelkarTest_StreamContents(s, &err);
    CHECK(sc.count == 4 && memcmp((const void*)(intptr_t)slot(&sc, 0), data, 4) == 0);
    ZelkarHandle es = Zelkar_CreateStream(NULL, 0);
    CHECK(es != 0);
    IntPtrArray esc = ZelkarTest_StreamContents(es, &err);
    CHECK(esc.count == 0 && slot(&esc, 0) == 0);
    IntPtrArray absent = ZelkarTest_StreamContents(0, &err);
    CHECK(absent.count == 0 && slot(&absent, 0) == 0);
    CHECK(err == NULL);
    CHECK(Zelkar_CreateStream(NULL, 4) == 0);
    CHECK(Zelkar_CreateStream(data, -1) == 0);
    Zelkar_FreeAllAllocated();
}

static void test_error_slot(void) {
    char* err = NULL;
    CHECK(ZelkarTest_Fail("it broke", &err) == 0);
    CHECK(starts_with(err, "it broke:"));
    CHECK(strstr(err, "ZelkarTest_Fail") != NULL);
    /* A successful call afterwards does not clear the slot. */
    char* ok = ZelkarTest_EchoText("x", &err);
    CHECK(ok != NULL && err != NULL && starts_with(err, "it broke:"));
    Zelkar_FreeHGlobal(ok);
    Zelkar_FreeHGlobal(err);
    /* A null slot: the zero result only. */
    CHECK(ZelkarTest_Fail("quiet", NULL) == 0);
    CHECK(ZelkarTest_BlockCount() == 0);
    /* Freeing what was never handed out does nothing. */
    int local = 0;
    Zelkar_FreeHGlobal(&local);
    Zelkar_FreeHGlobal(NULL);
}

static void test_free_all(void) {
    ZelkarHandle c = Zelkar_CreateColor(1, 2, 3, 4);
    char* text = ZelkarTest_EchoText("kept", NULL);
    (void)text;
    CHECK(ZelkarTest_HandleCount() == 1 && ZelkarTest_BlockCount() == 1);
    Zelkar_FreeAllAllocated();
    CHECK(ZelkarTest_ColorArgb(c, NULL) == 0); /* unknown now */
    CHECK(ZelkarTest_HandleCount() == 0 && ZelkarTest_BlockCount() == 0);
    /* Registrations work as before. */
    ZelkarHandle d = Zelkar_CreateColor(255, 1, 2, 3);
    CHECK(d != 0 && ZelkarTest_ColorArgb(d, NULL) == 0xFF010203u);
    Zelkar_FreeHandle(d);
}

/* Eight threads register, look up and free while another frees everything. */
static volatile int stop_flag = 0;

static void* worker(void* arg) {
    int id = (int)(intptr_t)arg;
    for (int round = 0; round < 2000; ++round) {
        char* err = NULL;
        ZelkarHandle p = ZelkarTest_CreatePoint(id, round, &err);
        int32_t x = ZelkarTest_PointX(p, &err);
        if (x != 0 && x != id) __atomic_fetch_add(&failures, 1, __ATOMIC_SEQ_CST);
        char* t = ZelkarTest_EchoText("abc", &err);
        if (round % 3 == 0) Zelkar_FreeHGlobal(t);
        Zelkar_FreeHandle(p);
        Zelkar_FreeHandle(p);
        if (err) Zelkar_FreeHGlobal(err);
    }
    return NULL;
}

static void* reaper(void* arg) {
    (void)arg;
    while (!__atomic_load_n(&stop_flag, __ATOMIC_SEQ_CST)) Zelkar_FreeAllAllocated();
    return NULL;
}

static void test_concurrency(void) {
    pthread_t threads[8];
    pthread_t r;
    pthread_create(&r, NULL, reaper, NULL);
    for (int i = 0; i < 8; ++i) pthread_create(&threads[i], NULL, worker, (void*)(intptr_t)(i + 1));
    for (int i = 0; i < 8; ++i) pthread_join(threads[i], NULL);
    __atomic_store_n(&stop_flag, 1, __ATOMIC_SEQ_CST);
    pthread_join(r, NULL);
    Zelkar_FreeAllAllocated();
    CHECK(ZelkarTest_HandleCount() == 0 && ZelkarTest_BlockCount() == 0);
}

int main(void) {
    test_handles();
    test_texts();
    test_arrays();
    test_error_slot();
    test_free_all();
    test_concurrency();
    Zelkar_FreeAllAllocated();
    return check_summary();
}
