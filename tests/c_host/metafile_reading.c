/* A plain-C host of the reading API on metafiles: zint's and LibreOffice's
   EMF files, LibreOffice's placeable WMF files (with and without the EMF
   they carry) and EMF+ files (drawn in EMF+ records alone, or beside an EMF
   rendition) give their barcode data; an EMF+ file that draws nothing gives
   nothing and no error; a WMF serves as the logo of a QR Code. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "host_check.h"
#include "host_png.h"
#include "zelkar_barcode.h"

struct Case {
    const char* file;
    int type;
    const char* text;
};

static const struct Case cases[] = {
    {"code128.emf", ZELKAR_TYPE_CODE128, "ZELKAR-128"},
    {"qr.emf", ZELKAR_TYPE_QR_CODE, "Zelkar QR 41"},
    {"datamatrix.emf", ZELKAR_TYPE_DATA_MATRIX, "Zelkar DataMatrix"},
    {"pdf417.emf", ZELKAR_TYPE_PDF417, "Zelkar PDF417 metafile"},
    {"libreoffice-code128.emf", ZELKAR_TYPE_CODE128, "ZELKAR-128"},
    {"libreoffice-qr.emf", ZELKAR_TYPE_QR_CODE, "Zelkar QR 41"},
    {"libreoffice-code128.wmf", ZELKAR_TYPE_CODE128, "ZELKAR-128"},
    {"libreoffice-qr.wmf", ZELKAR_TYPE_QR_CODE, "Zelkar QR 41"},
    {"libreoffice-code128-plain.wmf", ZELKAR_TYPE_CODE128, "ZELKAR-128"},
    {"libreoffice-qr-plain.wmf", ZELKAR_TYPE_QR_CODE, "Zelkar QR 41"},
    {"libreoffice-datamatrix-plain.wmf", ZELKAR_TYPE_DATA_MATRIX, "Zelkar DataMatrix"},
    {"libreoffice-pdf417-plain.wmf", ZELKAR_TYPE_PDF417, "Zelkar PDF417 metafile"},
    {"emfplus-only-code128.emf", ZELKAR_TYPE_CODE128, "ZELKAR-128"},
    {"emfplus-dual-qr.emf", ZELKAR_TYPE_QR_CODE, "Zelkar EMF+ QR"},
};

static void Path(char* out, size_t size, const char* file) {
    snprintf(out, size, "%s/metafile/%s", ZELKAR_TEST_DATA_DIR, file);
}

/* The texts of a scan hold the text; frees them. */
static int Holds(IntPtrArray texts, const char* text) {
    int found = 0;
    char** block = (char**)(intptr_t)texts.data[0];
    for (int32_t i = 0; i < texts.count; ++i) {
        if (strcmp(block[i], text) == 0) found = 1;
        Zelkar_FreeHGlobal(block[i]);
    }
    if (!found) fprintf(stderr, "  %d texts, none \"%s\"\n", texts.count, text);
    Zelkar_FreeHGlobal(block);
    return found;
}

/* The length of a file, 0 when it cannot be read. */
static long FileSize(const char* path) {
    FILE* f = fopen(path, "rb");
    if (f == NULL) return 0;
    fseek(f, 0, SEEK_END);
    const long size = ftell(f);
    fclose(f);
    return size;
}

static void Put32(unsigned char* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + (size_t)i] = (unsigned char)(v >> (8 * i));
}

/* An EMF header, one comment holding an EMF+ header without the dual flag,
   and the end record. */
static size_t EmfPlusOnly(unsigned char* b) {
    memset(b, 0, 172);
    const uint32_t header[] = {1, 108, 0, 0, 0, 0, 0, 0, 10000, 5000, 0x464D4520, 0x10000, 172, 3,
                               1, 0, 0, 0, 1024, 768, 320, 240, 0, 0, 0, 320000, 240000};
    for (size_t i = 0; i < sizeof header / sizeof header[0]; ++i) Put32(b, 4 * i, header[i]);
    const uint32_t comment[] = {70, 44, 32, 0x2B464D45, 0x4001, 28, 16, 0xDBC01002, 0, 96, 96};
    for (size_t i = 0; i < sizeof comment / sizeof comment[0]; ++i) Put32(b, 108 + 4 * i, comment[i]);
    /* The EMF+ record's type and flags are two 16-bit fields: 0x4001, then 0. */
    const uint32_t eof[] = {14, 20, 0, 16, 20};
    for (size_t i = 0; i < 5; ++i) Put32(b, 152 + 4 * i, eof[i]);
    return 172;
}

int main(void) {
    char* error = NULL;
    char path[512];
    const size_t n = sizeof cases / sizeof cases[0];
    for (size_t i = 0; i < n; ++i) {
        Path(path, sizeof path, cases[i].file);
        CHECK_WHAT(Holds(BarcodeScanner_Scan(path, cases[i].type, &error), cases[i].text), cases[i].file);
        CHECK_WHAT(error == NULL, cases[i].file);
        Zelkar_FreeHGlobal(error);
        error = NULL;
    }
    /* Every symbology at once, from the WMF records and from EMF+ records. */
    Path(path, sizeof path, "libreoffice-qr-plain.wmf");
    CHECK_WHAT(Holds(BarcodeScanner_ScanF(path, &error), "Zelkar QR 41"), "every symbology");
    Path(path, sizeof path, "emfplus-only-code128.emf");
    CHECK_WHAT(Holds(BarcodeScanner_ScanF(path, &error), "ZELKAR-128"), "every symbology, EMF+");
    Zelkar_FreeAllAllocated();

    /* EMF+ records that draw nothing: no text, no error. */
    char emfPlus[] = "/tmp/zelkar-emfplus-XXXXXX";
    const int fd = mkstemp(emfPlus);
    CHECK(fd >= 0);
    if (fd >= 0) {
        unsigned char bytes[172];
        const size_t size = EmfPlusOnly(bytes);
        CHECK(write(fd, bytes, size) == (ssize_t)size);
        close(fd);
        IntPtrArray none = BarcodeScanner_ScanF(emfPlus, &error);
        CHECK_WHAT(none.count == 0, "an empty EMF+ picture gives nothing");
        CHECK_WHAT(error == NULL, "an empty EMF+ picture is no error");
        Zelkar_FreeHGlobal(error);
        error = NULL;
        unlink(emfPlus);
    }

    /* A WMF as the logo of a QR Code: drawn, and the symbol still reads. */
    {
        ZelkarHandle qr = BarcodeSettings_CreateBarcodeSettings(&error);
        BarcodeSettings_set_Type(qr, ZELKAR_TYPE_QR_CODE, &error);
        BarcodeSettings_set_Data(qr, "QR with a WMF logo", &error);
        BarcodeSettings_set_QRCodeECL(qr, ZELKAR_QR_ECL_H, &error);
        char png[] = "/tmp/zelkar-wmf-logo-XXXXXX";
        const int out = mkstemp(png);
        CHECK(out >= 0);
        if (out >= 0) close(out);
        CHECK_WHAT(WritePng(qr, png) == 0, "QR Code without a logo");
        const long plainSize = FileSize(png);
        Path(path, sizeof path, "libreoffice-code128-plain.wmf");
        BarcodeSettings_SetQRCodeLogoImage(qr, path, &error);
        CHECK_WHAT(error == NULL, "WMF logo");
        CHECK_WHAT(WritePng(qr, png) == 0, "QR Code with a WMF logo");
        CHECK_WHAT(FileSize(png) > plainSize, "the logo is drawn");
        CHECK_WHAT(Holds(BarcodeScanner_Scan(png, ZELKAR_TYPE_QR_CODE, &error), "QR with a WMF logo"),
                   "QR Code with a WMF logo reads back");
        unlink(png);
        Zelkar_FreeHandle(qr);
    }
    Zelkar_FreeAllAllocated();
    return check_summary();
}
