/* The PNG of a generator's settings written to a file, for the plain-C
   hosts that read their pictures back. */
#ifndef ZELKAR_HOST_PNG_H
#define ZELKAR_HOST_PNG_H

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "zelkar_barcode.h"

/* Writes the PNG of the settings to path; 0 on success. */
static inline int WritePng(ZelkarHandle settings, const char* path) {
    char* error = NULL;
    ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &error);
    IntPtrArray png = BarCodeGenerator_GenerateImageBytes(generator, &error);
    Zelkar_FreeHandle(generator);
    if (error != NULL) {
        fprintf(stderr, "generation failed: %s\n", error);
        Zelkar_FreeHGlobal(error);
        return 1;
    }
    const unsigned char* bytes = (const unsigned char*)(intptr_t)png.data[0];
    int ok = png.count > 8 && memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0;
    FILE* f = fopen(path, "wb");
    if (f == NULL) ok = 0;
    if (ok && fwrite(bytes, 1, (size_t)png.count, f) != (size_t)png.count) ok = 0;
    if (f != NULL) fclose(f);
    Zelkar_FreeHGlobal((void*)(intptr_t)png.data[0]);
    return ok ? 0 : 1;
}

#endif /* ZELKAR_HOST_PNG_H */
