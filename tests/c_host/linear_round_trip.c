/* A plain-C host that draws every linear symbol the reading of EAN/UPC and
   Code 128 covers with the library's own generator (plain, turned, bordered,
   at 300 dpi, with captions) and reads each picture back through the
   reading exports to its data. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "host_check.h"
#include "host_png.h"
#include "zelkar_barcode.h"

/* Each entry of symbols is generated with settings taken from an entry of variants, written as a
   PNG and scanned for every symbology. main runs the loop: it builds the settings, has WritePng
   save the picture to one temporary path, and has ReadsBack look there for a record with the
   expected text and read type. Each stage is counted as a check of its own. The picture must be
   written before ReadsBack runs, and ReadsBack ends by releasing all the library's handles, the
   settings among them. */
struct Symbol {
    int type;
    const char* data;
    const char* sup; /* add-on data, or NULL */
    const char* text; /* the text read back */
    /* The type a scan of every symbology reports, which can differ from the type drawn: EAN14
       comes back as SCC14, and an EAN-13 with an add-on is checked by its SUPPLEMENT record. */
    int64_t read_type;
};

/* The text can differ from the data by what the symbology adds: EAN14 data 1234567890123 gains the
   prefix (01) and the check digit 1, while EAN-13 text leaves its check digit out. Entry 0 is
   drawn in all variants, so its place matters. */
static const struct Symbol symbols[] = {
    {ZELKAR_TYPE_EAN13, "590123412345", NULL, "590123412345", ZELKAR_READ_EAN13},
    {ZELKAR_TYPE_EAN13, "400638133393", "12", "12", ZELKAR_READ_SUPPLEMENT},
    {ZELKAR_TYPE_EAN13, "978020137962", "52495", "52495", ZELKAR_READ_SUPPLEMENT},
    {ZELKAR_TYPE_EAN8, "9638507", NULL, "9638507", ZELKAR_READ_EAN8},
    {ZELKAR_TYPE_UPCA, "03600029145", NULL, "03600029145", ZELKAR_READ_UPCA},
    {ZELKAR_TYPE_UPCE, "123456", NULL, "0123456", ZELKAR_READ_UPCE},
    {ZELKAR_TYPE_CODE128, "Hello123", NULL, "Hello123", ZELKAR_READ_CODE128},
    {ZELKAR_TYPE_CODE128, "fred off aardvark", NULL, "fred off aardvark", ZELKAR_READ_CODE128},
    {ZELKAR_TYPE_CODE128, "1234567890123456", NULL, "1234567890123456", ZELKAR_READ_CODE128},
    {ZELKAR_TYPE_EAN128, "(10)ABC123(21)XYZ", NULL, "(10)ABC123(21)XYZ", ZELKAR_READ_GS1_CODE128},
    {ZELKAR_TYPE_EAN14, "1234567890123", NULL, "(01)12345678901231", ZELKAR_READ_SCC14},
    {ZELKAR_TYPE_SSCC18, "12345678901234567", NULL, "(00)123456789012345675", ZELKAR_READ_SSCC18},
    {ZELKAR_TYPE_SWISS_POST_PARCEL, "12345678", NULL, "RR123456785CH", ZELKAR_READ_SWISS_POST_PARCEL},
};

struct Variant {
    const char* name;
    float rotate;
    int border;
    float dpi;
    int captions;
};

/* Entry 0 must stay the plain one, since main draws it for every symbol and picks the extra
   variant from the others. */
static const struct Variant variants[] = {
    {"plain", 0, 0, 96, 0},  {"rotate 90", 90, 0, 96, 0}, {"rotate 180", 180, 0, 96, 0}, {"rotate 270", 270, 0, 96, 0},
    {"border", 0, 1, 96, 0}, {"300 dpi", 0, 0, 300, 0},   {"captions", 0, 0, 96, 1},
    {"captions, border, turned, 300 dpi", 90, 1, 300, 1},
};

/* Returns 1 when at least one record has both the expected type and text; other records, such as
   the main symbol beside an add-on, do not count against it. */
static int ReadsBack(const char* path, const struct Symbol* s, const char* what) {
    char* error = NULL;
    IntPtrArray infos = BarcodeScanner_ScanInfo(path, &error);
    int found = 0;
    /* Reads handles straight from the inline slots, which hold them for up to ten records. The
       first error ends the loop. */
    for (int i = 0; i < infos.count && error == NULL; ++i) {
        const ZelkarHandle info = (ZelkarHandle)(intptr_t)infos.data[i];
        char* text = BarcodeInfo_get_DataString(info, &error);
        if (BarcodeInfo_get_BarCodeReadType(info, &error) == s->read_type && text != NULL && strcmp(text, s->text) == 0)
            found = 1;
        Zelkar_FreeHGlobal(text);
    }
    if (error != NULL) fprintf(stderr, "  %s: %s\n", what, error);
    else if (!found) fprintf(stderr, "  %s: \"%s\" not read back (%d results)\n", what, s->text, infos.count);
    Zelkar_FreeHGlobal(error);
    /* Releases the record handles, and also the caller's settings; main's later Zelkar_FreeHandle
       then meets an unknown handle and does nothing. */
    Zelkar_FreeAllAllocated();
    return found;
}

int main(void) {
    char path[256];
    /* The process id keeps hosts running at the same time from overwriting each other's picture. */
    snprintf(path, sizeof path, "/tmp/zelkar_linear_round_trip_%ld.png", (long)getpid());
    const size_t n = sizeof symbols / sizeof symbols[0], m = sizeof variants / sizeof variants[0];
    char* error = NULL;
    for (size_t i = 0; i < n; ++i) {
        /* Every symbol plain and in one more variant; the first in all of them. */
        for (size_t v = 0; v < m; ++v) {
            /* With 8 variants, symbol 9 gets variant 1 + 9 % 7 = 3, "rotate 270", besides plain.
               The 1 + skips plain, so the extra variant is never a repeat of it. */
            if (i != 0 && v != 0 && v != 1 + i % (m - 1)) continue;
            ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&error);
            BarcodeSettings_set_Type(settings, symbols[i].type, &error);
            BarcodeSettings_set_Data(settings, symbols[i].data, &error);
            if (symbols[i].sup != NULL) BarcodeSettings_set_SupData(settings, symbols[i].sup, &error);
            BarcodeSettings_set_Rotate(settings, variants[v].rotate, &error);
            BarcodeSettings_set_HasBorder(settings, (ZelkarBool)variants[v].border, &error);
            BarcodeSettings_set_DpiX(settings, variants[v].dpi, &error);
            BarcodeSettings_set_DpiY(settings, variants[v].dpi, &error);
            /* A border ends the quiet zone: the margins give it ten modules. */
            if (variants[v].border) {
                BarcodeSettings_set_LeftMargin(settings, 8, &error);
                BarcodeSettings_set_RightMargin(settings, 8, &error);
            }
            if (variants[v].captions) {
                BarcodeSettings_set_TopText(settings, "Top caption", &error);
                BarcodeSettings_set_ShowTopText(settings, 1, &error);
                BarcodeSettings_set_BottomText(settings, "Bottom caption", &error);
                BarcodeSettings_set_ShowBottomText(settings, 1, &error);
            }
            char what[160];
            snprintf(what, sizeof what, "%s \"%s\"", variants[v].name, symbols[i].data);
            /* One check covers all the setters above, because a successful call leaves an earlier
               error in the slot. The slot is not reset between pictures either. */
            CHECK_WHAT(error == NULL, what);
            CHECK_WHAT(WritePng(settings, path) == 0, what);
            CHECK_WHAT(ReadsBack(path, &symbols[i], what), what);
            Zelkar_FreeHandle(settings);
        }
    }
    remove(path);
    return check_summary();
}
