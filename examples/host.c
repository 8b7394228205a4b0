/* A small host program of the barcode library: writes a barcode PNG, reads
   it back, and asks for the raw pixels of the same symbol at a pixel size.
   Usage: zelkar_example [symbology data output.png]
   symbology is a BarCodeType number (ZELKAR_TYPE_..., 9 = Code 128).
   Without arguments it writes a Code 128 "Hello123" to a temporary file. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "zelkar_barcode.h"

static int Fail(const char* what, char* error) {
    fprintf(stderr, "%s%s%s\n", what, error ? ": " : "", error ? error : "");
    Zelkar_FreeHGlobal(error);
    Zelkar_FreeAllAllocated();
    return 1;
}

int main(int argc, char** argv) {
    if (argc != 1 && argc != 4) {
        fprintf(stderr, "usage: %s [symbology data output.png]\n", argv[0]);
        return 2;
    }
    const int type = argc == 4 ? atoi(argv[1]) : ZELKAR_TYPE_CODE128;
    const char* data = argc == 4 ? argv[2] : "Hello123";
    char temporary[512];
    const char* folder = getenv("TMPDIR");
    snprintf(temporary, sizeof temporary, "%s/zelkar_example_%lu.png", folder && *folder ? folder : "/tmp",
             (unsigned long)time(NULL));
    const char* path = argc == 4 ? argv[3] : temporary;

    char* error = NULL;
    ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&error);
    BarcodeSettings_set_Type(settings, type, &error);
    BarcodeSettings_set_Data(settings, data, &error);
    ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &error);
    if (error != NULL) return Fail("could not set up the generator", error);
    IntPtrArray png = BarCodeGenerator_GenerateImageBytes(generator, &error);
    if (error != NULL) return Fail("could not generate the barcode", error);

    FILE* out = fopen(path, "wb");
    if (out == NULL) return Fail("could not open the output file", NULL);
    const size_t written = fwrite((const void*)(intptr_t)png.data[0], 1, (size_t)png.count, out);
    fclose(out);
    Zelkar_FreeHGlobal((void*)(intptr_t)png.data[0]);
    if (written != (size_t)png.count) return Fail("could not write the output file", NULL);
    printf("wrote %s (%d bytes of PNG)\n", path, (int)png.count);

    /* Read the picture back: the first text found in it, of that symbology. */
    char* read = BarcodeScanner_ScanOneFBI(path, type, 0, &error);
    if (error != NULL) return Fail("could not read the picture back", error);
    if (read != NULL && read[0] != '\0') {
        printf("read back: \"%s\"\n", read);
    } else {
        printf("read back: no symbol found\n");
    }
    Zelkar_FreeHGlobal(read);
    if (argc == 1) remove(path);

    /* Raw pixels at an exact pixel size: with the unit set to pixels the
       buffer is width x height pixels of 4 bytes (R, G, B, A), row by row.
       Every length is then in pixels: bars 80 pixels high. */
    BarcodeSettings_set_Unit(settings, ZELKAR_UNIT_PIXEL, &error);
    BarcodeSettings_set_BarHeight(settings, 80, &error);
    ZelkarHandle size = Size_CreateWH(400, 150, &error);
    IntPtrArray pixels = BarCodeGenerator_GenerateImageBytesB(generator, size, &error);
    if (error != NULL) return Fail("could not render the raw pixels", error);
    const unsigned char* rgba = (const unsigned char*)(intptr_t)pixels.data[0];
    if (pixels.count != 400 * 150 * 4) return Fail("the raw pixels are not 400 x 150", NULL);
    /* The middle row crosses the bars: count its dark runs. */
    int bars = 0;
    for (int x = 0, dark = 0; x < 400; ++x) {
        const unsigned char* p = rgba + ((size_t)75 * 400 + (size_t)x) * 4;
        const int now = p[0] < 128;
        if (now && !dark) ++bars;
        dark = now;
    }
    printf("raw pixels: 400 x 150, %d bars across the middle row\n", bars);
    Zelkar_FreeHGlobal((void*)(intptr_t)pixels.data[0]);

    Zelkar_FreeHandle(size);
    Zelkar_FreeHandle(generator);
    Zelkar_FreeHandle(settings);
    Zelkar_FreeAllAllocated();
    return 0;
}
