/* A small host program of the barcode library: writes a barcode PNG and
   reads it back.
   Usage: zelkar_example [symbology data output.png]
   Without arguments it writes a Code 128 "Hello123" to a temporary file and
   checks that the file is a PNG. */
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
    const int type = argc == 4 ? atoi(argv[1]) : 9;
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

    /* Read the picture back: the first text found in it. */
    char* read = BarcodeScanner_ScanOne(path, &error);
    if (error != NULL) return Fail("could not read the picture back", error);
    const int found = read != NULL && read[0] != '\0';

    if (argc == 1) {
        unsigned char signature[8] = {0};
        FILE* in = fopen(path, "rb");
        const size_t n = in ? fread(signature, 1, sizeof signature, in) : 0;
        if (in) fclose(in);
        remove(path);
        if (n != 8 || memcmp(signature, "\x89PNG\r\n\x1a\n", 8) != 0) return Fail("the file is not a PNG", NULL);
        printf("Code 128 \"Hello123\": %d bytes of PNG, ok\n", (int)png.count);
    } else {
        printf("wrote %s (%d bytes)\n", path, (int)png.count);
    }
    if (found) {
        printf("read back: \"%s\"\n", read);
    } else {
        printf("read back: no symbol found (the readers of this symbology are not built yet)\n");
    }
    Zelkar_FreeHGlobal(read);
    Zelkar_FreeHandle(generator);
    Zelkar_FreeHandle(settings);
    Zelkar_FreeAllAllocated();
    return 0;
}
