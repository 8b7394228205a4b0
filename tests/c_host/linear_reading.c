/* A plain-C host of the reading API on linear symbols that zint draws:
   EAN-13 with every leading digit, EAN-8, UPC-A, UPC-E of both number
   systems, ISBN, ISSN, ISMN, 2- and 5-digit add-ons, Code 128 in its three
   code sets with shifts and control characters, and GS1-128, at 1 to 4
   pixels a module, upright and turned by 90, 180 and 270 degrees. Each
   picture is scanned for its own symbology and for every symbology. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "host_check.h"
#include "zelkar_barcode.h"

struct Case {
    int zint_type;       /* zint's -b */
    const char* data;    /* zint's -d (escapes with --esc) */
    int type;            /* BarCodeType to scan for, 0 when the symbology has none */
    const char* text;    /* the result text */
    const char* check;   /* the check text, NULL for one character of any value */
    int64_t read_type;   /* the result's read type */
    /* Where a scan of every symbology reports it otherwise: */
    const char* all_text;
    int64_t all_read_type;
};

#define EAN13 ZELKAR_READ_EAN13
static const struct Case cases[] = {
    /* A leading 0 makes an EAN-13 a UPC-A when every symbology is read. */
    {13, "012345678901", ZELKAR_TYPE_EAN13, "012345678901", "2", EAN13, "12345678901", ZELKAR_READ_UPCA},
    {13, "123456789012", ZELKAR_TYPE_EAN13, "123456789012", "8", EAN13, NULL, 0},
    {13, "234567890123", ZELKAR_TYPE_EAN13, "234567890123", "4", EAN13, NULL, 0},
    {13, "345678901234", ZELKAR_TYPE_EAN13, "345678901234", "0", EAN13, NULL, 0},
    {13, "400638133393", ZELKAR_TYPE_EAN13, "400638133393", "1", EAN13, NULL, 0},
    {13, "590123412345", ZELKAR_TYPE_EAN13, "590123412345", "7", EAN13, NULL, 0},
    {13, "629104150021", ZELKAR_TYPE_EAN13, "629104150021", "3", EAN13, NULL, 0},
    {13, "750103131130", ZELKAR_TYPE_EAN13, "750103131130", "9", EAN13, NULL, 0},
    {13, "841300006550", ZELKAR_TYPE_EAN13, "841300006550", "4", EAN13, NULL, 0},
    {13, "978020137962", ZELKAR_TYPE_EAN13, "978020137962", "4", EAN13, NULL, 0},
    {13, "9638507", ZELKAR_TYPE_EAN8, "9638507", "4", ZELKAR_READ_EAN8, NULL, 0},
    {34, "03600029145", ZELKAR_TYPE_UPCA, "03600029145", "2", ZELKAR_READ_UPCA, NULL, 0},
    {37, "0123456", ZELKAR_TYPE_UPCE, "0123456", "5", ZELKAR_READ_UPCE, NULL, 0},
    {37, "1234565", ZELKAR_TYPE_UPCE, "1234565", "6", ZELKAR_READ_UPCE, NULL, 0},
    {69, "9781234567897", 0, "978123456789", "7", ZELKAR_READ_ISBN, NULL, 0},
    {13, "977123456700", 0, "12345679", "3", ZELKAR_READ_ISSN, NULL, 0},
    {13, "979012345678", 0, "979012345678", "5", ZELKAR_READ_ISMN, NULL, 0},
    {13, "590123412345+12", 0, "12", "", ZELKAR_READ_SUPPLEMENT, NULL, 0},
    {13, "590123412345+52495", 0, "52495", "", ZELKAR_READ_SUPPLEMENT, NULL, 0},
    {20, "Hello World", ZELKAR_TYPE_CODE128, "Hello World", NULL, ZELKAR_READ_CODE128, NULL, 0},
    {20, "1234567890", ZELKAR_TYPE_CODE128, "1234567890", NULL, ZELKAR_READ_CODE128, NULL, 0},
    {20, "\\x01\\x02ABC\\x03", ZELKAR_TYPE_CODE128, "\x01\x02" "ABC\x03", NULL, ZELKAR_READ_CODE128, NULL, 0},
    {20, "abc\\x01def\\tgh", ZELKAR_TYPE_CODE128, "abc\x01" "def\tgh", NULL, ZELKAR_READ_CODE128, NULL, 0},
    {20, "fred off aardvark", ZELKAR_TYPE_CODE128, "fred off aardvark", NULL, ZELKAR_READ_CODE128, NULL, 0},
    {20, "12345678ab", ZELKAR_TYPE_CODE128, "12345678ab", NULL, ZELKAR_READ_CODE128, NULL, 0},
    /* A GTIN element string is SCC-14 when SCC-14 alone or every symbology is read. */
    {16, "[01]12345678901231", ZELKAR_TYPE_EAN14, "(01)12345678901231", NULL, ZELKAR_READ_EAN14, NULL,
     ZELKAR_READ_SCC14},
    {16, "[01]12345678901231", ZELKAR_TYPE_SCC14, "(01)12345678901231", NULL, ZELKAR_READ_SCC14, NULL, 0},
    {16, "[00]123456789012345675", ZELKAR_TYPE_SSCC18, "(00)123456789012345675", NULL, ZELKAR_READ_SSCC18, NULL, 0},
    {16, "[10]ABC123[21]XYZ[17]251231", 0, "(10)ABC123(21)XYZ(17)251231", NULL, ZELKAR_READ_GS1_CODE128, NULL, 0},
};

static char folder[256];

/* zint's picture of the case at px pixels a module, turned; 0 on success. */
static int Draw(const struct Case* c, int px, int turn, char* path, size_t size) {
    static int counter = 0;
    snprintf(path, size, "%s/%d.png", folder, counter++);
    char command[1024];
    /* zint's scale 0.5 is one pixel a module. */
    snprintf(command, sizeof command,
             "zint -b %d --esc --quietzones --scale=%.1f --rotate=%d -d '%s' -o '%s' >/dev/null 2>&1", c->zint_type,
             px * 0.5, turn, c->data, path);
    return system(command);
}

/* Whether the records hold the case's result; with only set, whether that is
   the only record. */
static int Holds(IntPtrArray infos, const struct Case* c, int only, const char* what) {
    const char* expected = !only && c->all_text != NULL ? c->all_text : c->text;
    const int64_t expected_type = !only && c->all_read_type != 0 ? c->all_read_type : c->read_type;
    int found = 0;
    for (int i = 0; i < infos.count; ++i) {
        const ZelkarHandle info = (ZelkarHandle)(intptr_t)infos.data[i];
        char* error = NULL;
        char* text = BarcodeInfo_get_DataString(info, &error);
        char* check = BarcodeInfo_checkSum(info, &error);
        const int64_t type = BarcodeInfo_get_BarCodeReadType(info, &error);
        if (type == expected_type && text != NULL && strcmp(text, expected) == 0 && check != NULL &&
            (c->check != NULL ? strcmp(check, c->check) == 0 : strlen(check) <= 1))
            found = 1;
        else if (only)
            fprintf(stderr, "  %s: also \"%s\" (type %lld)\n", what, text ? text : "(null)", (long long)type);
        Zelkar_FreeHGlobal(text);
        Zelkar_FreeHGlobal(check);
        CHECK(error == NULL);
    }
    if (!found) fprintf(stderr, "  %s: \"%s\" not read (%d records)\n", what, expected, infos.count);
    return found && (!only || infos.count == 1);
}

static void Scan(const struct Case* c, int px, int turn, int every) {
    char path[512], what[640];
    if (Draw(c, px, turn, path, sizeof path) != 0) {
        fprintf(stderr, "zint could not draw %s\n", c->data);
        CHECK(0);
        return;
    }
    snprintf(what, sizeof what, "%s at %d px, %d degrees", c->data, px, turn);
    char* error = NULL;
    if (c->type != 0) {
        IntPtrArray own = BarcodeScanner_ScanInfoFB(path, c->type, &error);
        CHECK_WHAT(error == NULL, what);
        CHECK_WHAT(Holds(own, c, 1, what), what);
    }
    if (every) {
        IntPtrArray all = BarcodeScanner_ScanInfo(path, &error);
        CHECK_WHAT(error == NULL, what);
        CHECK_WHAT(Holds(all, c, 0, what), what);
    }
    Zelkar_FreeAllAllocated();
    remove(path);
}

int main(void) {
    const char* tmp = getenv("TMPDIR");
    snprintf(folder, sizeof folder, "%s/zelkar_linear_XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (mkdtemp(folder) == NULL) return 2;
    const int n = (int)(sizeof cases / sizeof cases[0]);
    /* Every case once, the sizes and turns taken in turn. */
    for (int i = 0; i < n; ++i) Scan(&cases[i], 1 + i % 4, 90 * ((i / 4) % 4), 1);
    /* An EAN-13 and a Code 128 in every size and turn, read for their own type. */
    const int full[] = {5, 19};
    for (int k = 0; k < 2; ++k)
        for (int px = 1; px <= 4; ++px)
            for (int turn = 0; turn < 360; turn += 90) Scan(&cases[full[k]], px, turn, 0);
    /* The text exports: the text followed by its check characters. */
    char path[512];
    char* error = NULL;
    if (Draw(&cases[5], 2, 0, path, sizeof path) == 0) {
        CHECK(text_is(BarcodeScanner_ScanOneFBI(path, ZELKAR_TYPE_EAN13, 1, &error), "5901234123457"));
        CHECK(text_is(BarcodeScanner_ScanOneFBI(path, ZELKAR_TYPE_EAN13, 0, &error), "590123412345"));
        CHECK(text_is(BarcodeScanner_ScanOneFBI(path, ZELKAR_TYPE_CODE128, 0, &error), ""));
        CHECK(error == NULL);
        remove(path);
    }
    Zelkar_FreeAllAllocated();
    rmdir(folder);
    return check_summary();
}
