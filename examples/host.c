/* A small host program of the barcode library. */
#include <stdio.h>
#include <string.h>

#include "zelkar_barcode.h"

int main(void) {
    char* error = NULL;
    ZelkarHandle color = Zelkar_CreateColor(255, 32, 64, 128);
    if (color == 0) {
        fprintf(stderr, "could not create a colour\n");
        return 1;
    }
    char* text = Color_ToString(color, &error);
    if (text == NULL) {
        fprintf(stderr, "could not describe the colour: %s\n", error ? error : "");
        Zelkar_FreeHGlobal(error);
        return 1;
    }
    printf("colour: %s\n", text);
    Zelkar_FreeHGlobal(text);

    ZelkarHandle named = Color_FromName("cornflowerblue", &error);
    char* name = Color_get_Name(named, &error);
    if (name == NULL) {
        fprintf(stderr, "could not name the colour: %s\n", error ? error : "");
        Zelkar_FreeHGlobal(error);
        return 1;
    }
    printf("named colour: %s, ARGB %08x\n", name, (unsigned)Color_ToArgb(named, &error));
    Zelkar_FreeHGlobal(name);

    const char* payload = "Zelkar";
    ZelkarHandle stream = Zelkar_CreateStream((const uint8_t*)payload, (int32_t)strlen(payload));
    if (stream == 0) {
        fprintf(stderr, "could not create a stream\n");
        return 1;
    }
    printf("colour handle %lld, stream handle %lld\n", (long long)color, (long long)stream);
    Zelkar_FreeHandle(stream);
    Zelkar_FreeHandle(named);
    Zelkar_FreeHandle(color);
    Zelkar_FreeAllAllocated();
    printf("ok\n");
    return 0;
}
