/* A small host program of the barcode library. */
#include <stdio.h>
#include <string.h>

#include "zelkar_barcode.h"

int main(void) {
    ZelkarHandle color = Zelkar_CreateColor(255, 32, 64, 128);
    if (color == 0) {
        fprintf(stderr, "could not create a colour\n");
        return 1;
    }
    const char* payload = "Zelkar";
    ZelkarHandle stream = Zelkar_CreateStream((const uint8_t*)payload, (int32_t)strlen(payload));
    if (stream == 0) {
        fprintf(stderr, "could not create a stream\n");
        return 1;
    }
    printf("colour handle %lld, stream handle %lld\n", (long long)color, (long long)stream);
    Zelkar_FreeHandle(stream);
    Zelkar_FreeHandle(color);
    Zelkar_FreeAllAllocated();
    printf("ok\n");
    return 0;
}
