/* A plain-C host of the generation API: Code 128 PNGs written through the
   exports and read back by zbarimg, plain, turned, bordered, at 300 dpi and
   with captions and fonts; a QR Code with a logo read from a stream. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "host_check.h"
#include "host_png.h"
#include "zelkar_barcode.h"

/* zbarimg's reading of the file, trailing line ends removed; empty when none. */
static void ReadBack(const char* path, char* out, size_t size) {
    char command[512];
    snprintf(command, sizeof command, "zbarimg -q --raw '%s' 2>/dev/null", path);
    out[0] = '\0';
    FILE* p = popen(command, "r");
    if (p == NULL) return;
    size_t n = fread(out, 1, size - 1, p);
    out[n] = '\0';
    pclose(p);
    while (n > 0 && (out[n - 1] == '\n' || out[n - 1] == '\r')) out[--n] = '\0';
}

struct Variant {
    const char* name;
    float rotate;
    int border;
    float dpi;
    float margin; /* left and right, millimetres */
    int captions; /* top and bottom captions, text below, fonts set */
};

int main(void) {
    static const char* const texts[] = {
        "Hello123", "foo", "0123456789", "123456789012", "ABC-def 42", "abc123456789xyz", "12ab34cd5678", "x",
    };
    static const struct Variant variants[] = {
        {"plain", 0, 0, 96, 4, 0},          {"rotate 90", 90, 0, 96, 4, 0},
        {"rotate 180", 180, 0, 96, 4, 0},   {"rotate 270", 270, 0, 96, 4, 0},
        {"border", 0, 1, 96, 8, 0},         {"300 dpi", 0, 0, 300, 4, 0},
        {"border, turned, 300 dpi", 90, 1, 300, 8, 0},
        {"captions", 0, 0, 96, 4, 1},       {"captions, turned, 300 dpi", 270, 1, 300, 8, 1},
    };
    CHECK_WHAT(system("zbarimg --version >/dev/null 2>&1") == 0, "zbarimg is installed");

    char path[256];
    snprintf(path, sizeof path, "/tmp/zelkar_generate_png_%ld.png", (long)getpid());
    char* error = NULL;
    for (size_t v = 0; v < sizeof variants / sizeof variants[0]; ++v) {
        for (size_t t = 0; t < sizeof texts / sizeof texts[0]; ++t) {
            if (v > 0 && t > 1) break; /* the variants with two texts */
            ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&error);
            BarcodeSettings_set_Type(settings, ZELKAR_TYPE_CODE128, &error);
            BarcodeSettings_set_Data(settings, texts[t], &error);
            BarcodeSettings_set_Rotate(settings, variants[v].rotate, &error);
            BarcodeSettings_set_HasBorder(settings, (ZelkarBool)variants[v].border, &error);
            BarcodeSettings_set_DpiX(settings, variants[v].dpi, &error);
            BarcodeSettings_set_DpiY(settings, variants[v].dpi, &error);
            /* A border ends the quiet zone: the margins give it ten modules. */
            BarcodeSettings_set_LeftMargin(settings, variants[v].margin, &error);
            BarcodeSettings_set_RightMargin(settings, variants[v].margin, &error);
            if (variants[v].captions) {
                BarcodeSettings_set_TopText(settings, "Top caption", &error);
                BarcodeSettings_set_ShowTopText(settings, 1, &error);
                BarcodeSettings_set_BottomText(settings, "Bottom caption, long enough to wrap", &error);
                BarcodeSettings_set_ShowBottomText(settings, 1, &error);
                BarcodeSettings_set_ShowTextOnBottom(settings, 1, &error);
                BarcodeSettings_SetTopTextFont(settings, "Liberation Sans", ZELKAR_FONT_BOLD, 12, &error);
                BarcodeSettings_SetBottomTextFont(settings, "DejaVu Serif", ZELKAR_FONT_ITALIC, 9, &error);
                /* An unknown family falls back to a face that exists. */
                BarcodeSettings_SetTextFont(settings, "No Such Family", ZELKAR_FONT_REGULAR, 10, &error);
            }
            CHECK_WHAT(error == NULL, texts[t]);
            char what[128];
            snprintf(what, sizeof what, "%s, \"%s\"", variants[v].name, texts[t]);
            CHECK_WHAT(WritePng(settings, path) == 0, what);
            char decoded[256];
            ReadBack(path, decoded, sizeof decoded);
            CHECK_WHAT(strcmp(decoded, texts[t]) == 0, what);
            if (strcmp(decoded, texts[t]) != 0) fprintf(stderr, "  zbarimg read \"%s\"\n", decoded);
            Zelkar_FreeHandle(settings);
        }
    }

    /* A logo from a stream (the PNG just written) in the middle of a QR Code. */
    {
        FILE* f = fopen(path, "rb");
        static unsigned char logo[1 << 16];
        const size_t n = f ? fread(logo, 1, sizeof logo, f) : 0;
        if (f) fclose(f);
        CHECK_WHAT(n > 8, "logo bytes");
        ZelkarHandle qr = BarcodeSettings_CreateBarcodeSettings(&error);
        BarcodeSettings_set_Type(qr, ZELKAR_TYPE_QR_CODE, &error);
        BarcodeSettings_set_Data(qr, "QR with a logo", &error);
        BarcodeSettings_set_QRCodeECL(qr, ZELKAR_QR_ECL_H, &error);
        ZelkarHandle stream = Zelkar_CreateStream(logo, (int32_t)n);
        BarcodeSettings_SetQRCodeLogoImageI(qr, stream, &error);
        CHECK_WHAT(error == NULL, "logo from a stream");
        CHECK_WHAT(WritePng(qr, path) == 0, "QR Code with a logo");
        char decoded[256];
        ReadBack(path, decoded, sizeof decoded);
        CHECK_WHAT(strcmp(decoded, "QR with a logo") == 0, "QR Code with a logo reads back");
        /* A missing logo file fails through the error slot. */
        BarcodeSettings_SetQRCodeLogoImage(qr, "/nonexistent/logo.png", &error);
        CHECK_WHAT(error != NULL, "missing logo file");
        Zelkar_FreeHGlobal(error);
        error = NULL;
        Zelkar_FreeHandle(stream);
        Zelkar_FreeHandle(qr);
    }

    /* Empty data: an all-zero record and a message. */
    ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&error);
    BarcodeSettings_set_Data(settings, "", &error);
    ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &error);
    IntPtrArray none = BarCodeGenerator_GenerateImageBytes(generator, &error);
    CHECK_WHAT(none.count == 0 && none.data[0] == 0, "empty data");
    CHECK_WHAT(error != NULL, "empty data gives a message");
    Zelkar_FreeHGlobal(error);
    Zelkar_FreeHandle(generator);
    Zelkar_FreeHandle(settings);

    remove(path);
    Zelkar_FreeAllAllocated();
    return check_summary();
}
