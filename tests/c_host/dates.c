/* A plain-C host of the date, culture and time-zone exports: handles, texts,
 * lists and the error slot. The zone and culture are set here, not taken
 * from the machine. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_check.h"
#include "zelkar_barcode.h"

/* Exercises the date, culture and time-zone exports through opaque handles and compares the
   results with fixed values. main sets TZ before the first test, and test_dates makes en-US the
   current culture, on which its unformatted date texts depend. The tests pass the address of an
   error slot that starts as NULL; after an expected failure the slot goes to failed_with, and
   later err == NULL checks need it empty again. Handles and list blocks go back through the Zelkar
   free functions. */
static void test_dates(void) {
    char* err = NULL;
    ZelkarHandle en = CultureInfo_GetCultureInfoN("en-US", &err);
    CultureInfo_set_CurrentCulture(en, &err);
    ZelkarHandle d = DateTime_CreateDateTime(2024, 2, 29, 18, 30, 0, 0, &err);
    CHECK(err == NULL);
    /* 31 days of January plus 29 of February make 60. */
    CHECK(DateTime_get_DayOfYear(d, &err) == 60);
    CHECK(text_is(DateTime_ToString(d, &err), "2/29/2024 6:30:00 PM"));
    CHECK(text_is(DateTime_ToStringF(d, "yyyy-MM-dd'T'HH:mm", &err), "2024-02-29T18:30"));
    CHECK(text_is(DateTime_ToStringF(d, NULL, &err), "2/29/2024 6:30:00 PM")); /* null: the general form */

    /* Adding a year gives a new date and leaves d alone. 2025 has no 29 February, so the day drops
       to 28 while d still reads 29. */
    ZelkarHandle next = DateTime_AddYears(d, 1, &err);
    CHECK(next != d && DateTime_get_Day(next, &err) == 28 && DateTime_get_Day(d, &err) == 29);
    ZelkarHandle span = DateTime_Subtract(next, d, &err);
    CHECK(err == NULL && span != 0);

    /* Every standard format, as a list of texts. */
    IntPtrArray all = DateTime_GetDateTimeFormats(d, &err);
    CHECK(err == NULL && all.count == 19);
    /* data[0] carries the address of an array of text pointers as an integer, hence the cast
       through intptr_t. */
    char** texts = (char**)(intptr_t)all.data[0];
    CHECK(texts != NULL && strcmp(texts[0], "2/29/2024") == 0);
    /* The texts are separate blocks whose addresses live in the array, so they must go before the
       array does. */
    for (int i = 0; i < all.count; ++i) Zelkar_FreeHGlobal(texts[i]);
    Zelkar_FreeHGlobal(texts);

    /* Failures come back in the slot with a zero result. */
    CHECK(DateTime_CreateDateTime(2023, 2, 29, 0, 0, 0, 0, &err) == 0);
    CHECK(failed_with(&err, "", "DateTime_CreateDateTime"));
    /* A lone percent sign has no format character after it. The failing text export returns NULL
       where the handle exports return 0. */
    CHECK(DateTime_ToStringF(d, "%", &err) == NULL);
    CHECK(failed_with(&err, "", "DateTime_ToStringF"));
    /* 31 cannot be a month, whichever of the two numbers is read as one. */
    CHECK(DateTime_Parse("31/31/2024", &err) == 0);
    CHECK(failed_with(&err, "", "DateTime_Parse"));
    CHECK(DateTime_get_Year(en, &err) == 0); /* a culture is not a date */
    CHECK(failed_with(&err, "", "DateTime_get_Year"));

    /* The pattern fixes day before month whatever the culture. It names no seconds, so they become
       0 and match d, which was created with 0 seconds. */
    ZelkarHandle parsed = DateTime_ParseExactSF("29.02.2024 18:30", "dd.MM.yyyy HH:mm", &err);
    CHECK(err == NULL && DateTime_op_Equality(parsed, d, &err) == 1);
    Zelkar_FreeHandle(parsed);
    Zelkar_FreeHandle(span);
    Zelkar_FreeHandle(next);
    Zelkar_FreeHandle(d);
    Zelkar_FreeHandle(en);
}

static void test_cultures(void) {
    char* err = NULL;
    ZelkarHandle a = CultureInfo_GetCultureInfoN("de-de", &err);
    ZelkarHandle b = CultureInfo_GetCultureInfoN("DE-DE", &err);
    /* The two spellings give separate handles, so equality has to be asked of the export and not
       of the handle values. */
    CHECK(a != b && CultureInfo_Equals(a, b, &err) == 1);
    CHECK(text_is(CultureInfo_get_Name(a, &err), "de-DE"));
    CHECK(text_is(CultureInfo_get_EnglishName(a, &err), "German (Germany)"));
    ZelkarHandle parent = CultureInfo_get_Parent(a, &err);
    CHECK(text_is(CultureInfo_get_Name(parent, &err), "de"));
    CHECK(CultureInfo_get_IsNeutralCulture(parent, &err) == 1);

    IntPtrArray few = CultureInfo_GetCultures(1, &err);
    CHECK(err == NULL && few.count > 10 && few.data[0] != 0);
    ZelkarHandle* handles = (ZelkarHandle*)(intptr_t)few.data[0];
    CHECK(text_is(CultureInfo_get_Name(handles[0], &err), "")); /* the invariant culture first */
    /* The list block holds live handles, so they are released before the block that stores them. */
    for (int i = 0; i < few.count; ++i) Zelkar_FreeHandle(handles[i]);
    Zelkar_FreeHGlobal(handles);

    IntPtrArray none = CultureInfo_GetCultures(0, &err);
    CHECK(failed_with(&err, "", "CultureInfo_GetCultures"));
    /* A failed list is an all-zero record; the first and last slots are sampled here. */
    CHECK(none.count == 0 && none.data[0] == 0 && none.data[9] == 0);

    CultureInfo_set_NumberFormat(a, CultureInfo_get_NumberFormat(b, &err), &err);
    CHECK(failed_with(&err, "", "CultureInfo_set_NumberFormat")); /* read-only */
    /* zh-CHT is an old culture name and not an IETF language tag, so the lookup by tag refuses it. */
    CHECK(CultureInfo_GetCultureInfoByIetfLanguageTag("zh-CHT", &err) == 0);
    CHECK(failed_with(&err, "", "CultureInfo_GetCultureInfoByIetfLanguageTag"));
    /* A zero handle is a valid answer here: no default was set. The empty slot is what tells it
       from a failure. */
    CHECK(CultureInfo_get_DefaultThreadCurrentCulture(&err) == 0 && err == NULL);
    Zelkar_FreeHandle(parent);
    Zelkar_FreeHandle(a);
    Zelkar_FreeHandle(b);
}

static void test_time_zone(void) {
    char* err = NULL;
    ZelkarHandle zone = TimeZone_get_CurrentTimeZone(&err);
    CHECK(text_is(TimeZone_get_StandardName(zone, &err), "Central European Standard Time"));
    ZelkarHandle summer = DateTime_CreateDateTime(2024, 7, 1, 12, 0, 0, 0, &err);
    ZelkarHandle offset = TimeZone_GetUtcOffset(zone, summer, &err);
    ZelkarHandle shifted = DateTime_Add(summer, offset, &err); /* plus two hours */
    /* Berlin is two hours ahead of UTC in July, so 12 plus 2 gives 14; the conversion to UTC below
       goes the other way, 12 minus 2, and gives 10. */
    CHECK(DateTime_get_Hour(shifted, &err) == 14);
    Zelkar_FreeHandle(shifted);
    ZelkarHandle utc = TimeZone_ToUniversalTime(zone, summer, &err);
    CHECK(DateTime_get_Hour(utc, &err) == 10 && DateTime_get_Kind(utc, &err) == 1);
    ZelkarHandle changes = TimeZone_GetDaylightChanges(zone, 2024, &err);
    CHECK(TimeZone_IsDaylightSavingTimeTD(summer, changes, &err) == 1);
    /* Without a daylight period the answer is a plain 0 and no error, whereas a zero zone handle
       further down does fail. */
    CHECK(TimeZone_IsDaylightSavingTimeTD(summer, 0, &err) == 0 && err == NULL);
    CHECK(TimeZone_GetDaylightChanges(zone, 0, &err) == 0);
    CHECK(failed_with(&err, "", "TimeZone_GetDaylightChanges"));
    CHECK(TimeZone_get_DaylightName(0, &err) == NULL);
    CHECK(failed_with(&err, "", "TimeZone_get_DaylightName"));
    Zelkar_FreeHandle(changes);
    Zelkar_FreeHandle(utc);
    Zelkar_FreeHandle(offset);
    Zelkar_FreeHandle(summer);
    Zelkar_FreeHandle(zone);
}

int main(void) {
    /* Must run before test_time_zone asks for the current zone. The last argument, 1, replaces a
       TZ value already in the environment. */
    setenv("TZ", "Europe/Berlin", 1);
    test_dates();
    test_cultures();
    test_time_zone();
    Zelkar_FreeAllAllocated();
    return check_summary();
}
