/* A plain-C host of the regular-expression exports: handles, text lists and the error slot. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_check.h"
#include "zelkar_barcode.h"

/* Compares a returned text list with the expected texts and frees it. */
static int texts_are(IntPtrArray list, const char* const* expected, int count) {
    /* A wrong count clears same at once, so the loop still frees each text but never reads
       expected past its end. */
    int same = list.count == count;
    char** block;
    int i;
    /* Takes the address of the pointer block out of the integer slot. A failed call leaves 0 there
       and a count of 0, so the loop is skipped and freeing the null block does nothing. */
    memcpy(&block, &list.data[0], sizeof block);
    for (i = 0; i < list.count; ++i) {
        if (same && strcmp(block[i], expected[i]) != 0) {
            fprintf(stderr, "  text %d: got \"%s\", expected \"%s\"\n", i, block[i], expected[i]);
            same = 0;
        }
        Zelkar_FreeHGlobal(block[i]);
    }
    /* Freed last, because the loop reads the text pointers from this block; freeing it does not
       free the texts. */
    Zelkar_FreeHGlobal(block);
    if (list.count != count) fprintf(stderr, "  got %d texts, expected %d\n", list.count, count);
    return same;
}

/* All calls share one slot that successful calls do not clear, so the checks of err == NULL cover
   every call before them. */
static void test_expression(void) {
    char* err = NULL;
    static const char* const names[] = {"0", "1", "year"};
    static const char* const pieces[] = {"a", "-", "b", "+", "c"};
    static const char* const zero[] = {"0"};
    ZelkarHandle r = Regex_CreateRegexP("(?<year>\\d{4})-(\\d\\d)", &err);
    /* Option 1 ignores case, which is why xABCx matches below. */
    ZelkarHandle plain = Regex_CreateRegexPO("abc", 1, &err);
    ZelkarHandle timeout, m, none, all;

    CHECK(r != 0 && plain != 0);
    CHECK(text_is(Regex_ToString(r, &err), "(?<year>\\d{4})-(\\d\\d)"));
    CHECK(texts_are(Regex_GetGroupNames(r, &err), names, 3));
    CHECK(texts_are(Regex_GetGroupNames(plain, &err), zero, 1));
    /* Unnamed groups are numbered before named ones: (\d\d) is 1 and year is 2, although year
       stands first in the pattern. */
    CHECK(Regex_GroupNumberFromName(r, "year", &err) == 2);
    CHECK(Regex_GroupNumberFromName(r, "month", &err) == -1);
    CHECK(text_is(Regex_GroupNameFromNumber(r, 2, &err), "year"));
    CHECK(text_is(Regex_GroupNameFromNumber(r, 3, &err), ""));
    CHECK(Regex_get_Options(plain, &err) == 1);
    CHECK(Regex_get_RightToLeft(plain, &err) == 0);
    CHECK(Regex_IsMatchI(plain, "xABCx", &err) == 1);
    /* Starting at index 1 leaves only "bc" to search, so there is no match. */
    CHECK(Regex_IsMatchIS(plain, "abc", 1, &err) == 0);

    /* The -1 ms span of the default timeout serves as a timeout argument. */
    timeout = Regex_get_MatchTimeout(r, &err);
    CHECK(timeout != 0);
    CHECK(Regex_IsMatch("2024-05", "\\d-\\d", 0, timeout, &err) == 1);
    CHECK(err == NULL);

    m = Regex_MatchI(r, "on 2024-05-06", &err);
    /* A search without a match still returns a handle of its own, not 0, and it has to be freed
       like the others. */
    none = Regex_Match("abc", "x", 0, &err);
    CHECK(m != 0 && none != 0 && m != none);
    /* Handle 0 is accepted here, where the pattern comes as an argument; Regex_IsMatchI with
       handle 0 fails in test_failures. */
    all = Regex_MatchesIPOM(0, "a1b2", "\\d", 0, timeout, &err);
    CHECK(all != 0);

    /* Texts in UTF-8 both ways; ${name} and $1 substitutions. */
    CHECK(text_is(Regex_ReplaceIR(r, "2024-05", "${year}/$1", &err), "2024/05"));
    /* The two bytes of each accented letter must count as one word character, or the words would
       be split. */
    CHECK(text_is(Regex_Replace("na\xC3\xAFve caf\xC3\xA9", "\\w+", "<$&>", &err), "<na\xC3\xAFve> <caf\xC3\xA9>"));
    /* The count of 2 stops after abc and ABC, leaving the last abc. */
    CHECK(text_is(Regex_ReplaceIRC(plain, "abcABCabc", "-", 2, &err), "--abc"));
    /* Captured separators become pieces too. The group that took no part in a match adds none, so
       there are five pieces and not seven. */
    CHECK(texts_are(Regex_Split("a-b+c", "(-)|(\\+)", &err), pieces, 5));
    CHECK(text_is(Regex_Escape("1+1=2?", &err), "1\\+1=2\\?"));
    CHECK(text_is(Regex_Unescape("\\x41\\n", &err), "A\n"));
    CHECK(text_is(Regex_Escape(NULL, &err), ""));
    CHECK(err == NULL);

    Zelkar_FreeHandle(r);
    Zelkar_FreeHandle(plain);
    Zelkar_FreeHandle(timeout);
    Zelkar_FreeHandle(m);
    Zelkar_FreeHandle(none);
    Zelkar_FreeHandle(all);
}

/* Each failing call is followed by failed_with, which frees the text and empties the slot for the
   next one. The empty prefix fits any text, so the last argument decides: a part of the message or
   the export's name. */
static void test_failures(void) {
    char* err = NULL;
    ZelkarHandle r = Regex_CreateRegexP("a", &err);
    ZelkarHandle timeout = Regex_get_MatchTimeout(r, &err);
    IntPtrArray list;
    int i, zero = 1;

    CHECK(Regex_CreateRegexP("(a", &err) == 0);
    CHECK(failed_with(&err, "", "Not enough )'s."));
    CHECK(Regex_CreateRegexPO("a", 256 + 64, &err) == 0);
    CHECK(failed_with(&err, "", "options"));
    CHECK(Regex_IsMatch("a", "a", 0, 0, &err) == 0);
    CHECK(failed_with(&err, "", "matchTimeout"));
    /* A handle of another kind, here a time span, fails as the regex. */
    CHECK(Regex_MatchIP(timeout, "a", "a", &err) == 0);
    CHECK(failed_with(&err, "", "Regex_MatchIP"));
    CHECK(Regex_IsMatchI(0, "a", &err) == 0);
    CHECK(failed_with(&err, "", "Regex_IsMatchI"));
    /* Index 4 lies beyond the three characters of "abc". */
    CHECK(Regex_MatchIS(r, "abc", 4, &err) == 0);
    CHECK(failed_with(&err, "", "startat"));
    CHECK(Regex_ReplaceIE(r, "a", 0, &err) == NULL);
    CHECK(failed_with(&err, "", "evaluator"));
    list = Regex_SplitIC(r, "a", -1, &err);
    /* A failed list call must return an all-zero record, so all ten slots are checked, not just
       the count. */
    for (i = 0; i < 10; ++i) zero = zero && list.data[i] == 0;
    CHECK(list.count == 0 && zero);
    CHECK(failed_with(&err, "", "count"));

    /* A successful call leaves an earlier error text in the slot. */
    Regex_set_CacheSize(-1, &err);
    CHECK(err != NULL);
    /* The rejected -1 leaves the size at 15, and reading it keeps the earlier error in the slot
       for the next check. */
    CHECK(Regex_get_CacheSize(&err) == 15);
    CHECK(failed_with(&err, "", "Regex_set_CacheSize"));
    Regex_set_CacheSize(0, &err);
    CHECK(Regex_get_CacheSize(&err) == 0);
    /* The size belongs to no handle, so it is put back to the 15 found above. */
    Regex_set_CacheSize(15, &err);
    CHECK(err == NULL);

    Zelkar_FreeHandle(r);
    Zelkar_FreeHandle(timeout);
}

int main(void) {
    test_expression();
    test_failures();
    Zelkar_FreeAllAllocated();
    return check_summary();
}
