/* A plain-C host of the stream exports: a picture written into a stream byte
   by byte, read back, saved to a file, reopened from it and handed to a QR
   Code as its logo; the generated PNG leaves through a stream as well. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "host_check.h"
#include "zelkar_barcode.h"

static const unsigned char* block_of(IntPtrArray record) { return (const unsigned char*)(intptr_t)record.data[0]; }

/* The PNG of a QR Code, with the logo stream when it is not 0. */
static IntPtrArray qr_png(const char* data, ZelkarHandle logo, char** error) {
    ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(error);
    BarcodeSettings_set_Type(settings, ZELKAR_TYPE_QR_CODE, error);
    BarcodeSettings_set_Data(settings, data, error);
    BarcodeSettings_set_QRCodeECL(settings, ZELKAR_QR_ECL_H, error);
    if (logo != 0) BarcodeSettings_SetQRCodeLogoImageI(settings, logo, error);
    ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, error);
    IntPtrArray png = BarCodeGenerator_GenerateImageBytes(generator, error);
    Zelkar_FreeHandle(generator);
    Zelkar_FreeHandle(settings);
    return png;
}

static void test_round_trip(const char* dir) {
    char* err = NULL;
    char logo_path[512], out_path[512], command[1200];
    snprintf(logo_path, sizeof logo_path, "%s/logo.png", dir);
    snprintf(out_path, sizeof out_path, "%s/qr.png", dir);

    /* The logo: a small QR Code PNG of its own. */
    IntPtrArray logo = qr_png("logo", 0, &err);
    CHECK(err == NULL && logo.count > 8);
    const unsigned char* logo_bytes = block_of(logo);

    /* Written byte by byte into a growable stream and read back. */
    ZelkarHandle memory = Stream_Create(&err);
    for (int32_t i = 0; i < logo.count; ++i) Stream_WriteByte(memory, logo_bytes[i], &err);
    CHECK(err == NULL);
    CHECK(Stream_get_Length(memory, &err) == logo.count);
    CHECK(Stream_get_Position(memory, &err) == logo.count);
    IntPtrArray back = Stream_ToArray(memory, &err);
    CHECK(back.count == logo.count && memcmp(block_of(back), logo_bytes, (size_t)logo.count) == 0);
    CHECK(Stream_get_Position(memory, &err) == 0);
    Zelkar_FreeHGlobal((void*)(intptr_t)back.data[0]);
    CHECK(Stream_ReadByte(memory, &err) == 0x89);
    CHECK(err == NULL);

    /* Saved into a file and reopened from it. */
    Stream_SaveToFile(memory, logo_path, &err);
    CHECK(err == NULL);
    CHECK(Stream_get_Position(memory, &err) == logo.count);
    ZelkarHandle file = Stream_CreateByFile(logo_path, &err);
    CHECK(file != 0 && err == NULL);
    CHECK(Stream_get_Length(file, &err) == logo.count);
    int same = 1;
    for (int32_t i = 0; i < logo.count; ++i) same &= Stream_ReadByte(file, &err) == logo_bytes[i];
    CHECK(same);
    CHECK(Stream_ReadByte(file, &err) == -1);
    CHECK(err == NULL);

    /* The reopened file as the logo of a QR Code, which still reads. */
    Stream_set_Position(file, 0, &err);
    IntPtrArray plain = qr_png("QR with a logo from a stream", 0, &err);
    IntPtrArray with_logo = qr_png("QR with a logo from a stream", file, &err);
    CHECK(err == NULL && with_logo.count > 8);
    CHECK(plain.count != with_logo.count ||
          memcmp(block_of(plain), block_of(with_logo), (size_t)plain.count) != 0);

    /* The PNG leaves through a fixed stream saved into a file. */
    ZelkarHandle out = Stream_CreateByBytes(block_of(with_logo), with_logo.count, &err);
    Stream_SaveToFile(out, out_path, &err);
    CHECK(err == NULL);
    IntPtrArray saved = Stream_Save(out, &err);
    CHECK(saved.count == with_logo.count && memcmp(block_of(saved), block_of(with_logo), (size_t)saved.count) == 0);
    Zelkar_FreeHGlobal((void*)(intptr_t)saved.data[0]);
    snprintf(command, sizeof command, "zbarimg -q --raw '%s' 2>/dev/null", out_path);
    char decoded[256] = "";
    FILE* p = popen(command, "r");
    if (p != NULL) {
        size_t n = fread(decoded, 1, sizeof decoded - 1, p);
        decoded[n] = '\0';
        pclose(p);
        while (n > 0 && (decoded[n - 1] == '\n' || decoded[n - 1] == '\r')) decoded[--n] = '\0';
    }
    CHECK(strcmp(decoded, "QR with a logo from a stream") == 0);

    /* Closing the file keeps its handle, which now fails. */
    Stream_Close(file, &err);
    CHECK(err == NULL);
    CHECK(Stream_get_CanRead(file, &err) == 0);
    Stream_get_Length(file, &err);
    CHECK(failed_with(&err, "", "Stream_get_Length"));

    Zelkar_FreeHGlobal((void*)(intptr_t)logo.data[0]);
    Zelkar_FreeHGlobal((void*)(intptr_t)plain.data[0]);
    Zelkar_FreeHGlobal((void*)(intptr_t)with_logo.data[0]);
    Zelkar_FreeHandle(out);
    Zelkar_FreeHandle(file);
    Zelkar_FreeHandle(memory);
    remove(logo_path);
    remove(out_path);
}

static void test_boundary(void) {
    char* err = NULL;
    /* Stream_Save without a stream: the zero record and no error. */
    IntPtrArray none = Stream_Save(0, &err);
    CHECK(none.count == 0 && none.data[0] == 0 && err == NULL);
    /* Stream_ToArray without a stream fails; with an empty one it gives a block. */
    IntPtrArray fails = Stream_ToArray(0, &err);
    CHECK(fails.count == 0 && fails.data[0] == 0);
    CHECK(failed_with(&err, "", "Stream_ToArray"));
    ZelkarHandle empty = Stream_Create(&err);
    IntPtrArray nothing = Stream_ToArray(empty, &err);
    CHECK(nothing.count == 0 && nothing.data[0] != 0 && err == NULL);
    Zelkar_FreeHGlobal((void*)(intptr_t)nothing.data[0]);

    /* Bytes: a null pointer fails even with count 0. */
    CHECK(Stream_CreateByBytes(NULL, 0, &err) == 0);
    CHECK(failed_with(&err, "", "Stream_CreateByBytes"));

    /* Only the low 8 bits of a byte count. */
    Stream_WriteByte(empty, 0x1FF, &err);
    Stream_set_Position(empty, 0, &err);
    CHECK(Stream_ReadByte(empty, &err) == 0xFF);

    /* Seeking before the start fails and leaves the position. */
    CHECK(Stream_Seek(empty, -2, 1, &err) == 0);
    CHECK(failed_with(&err, "", "Stream_Seek"));
    CHECK(Stream_get_Position(empty, &err) == 1);

    /* Every null-stream handle is new; they all name one empty stream. */
    ZelkarHandle null1 = Stream_Null(0, &err);
    ZelkarHandle null2 = Stream_Null(0, &err);
    CHECK(null1 != 0 && null2 != 0 && null1 != null2);
    Stream_WriteByte(null1, 1, &err);
    CHECK(Stream_ReadByte(null2, &err) == -1);
    CHECK(err == NULL);

    /* An empty path fails through the slot. */
    CHECK(Stream_CreateByFile("", &err) == 0);
    CHECK(failed_with(&err, "", "Stream_CreateByFile"));

    Zelkar_FreeHandle(null1);
    Zelkar_FreeHandle(null2);
    Zelkar_FreeHandle(empty);
}

int main(void) {
    char dir[256];
    snprintf(dir, sizeof dir, "/tmp/zelkar_c_host_streams_XXXXXX");
    if (mkdtemp(dir) == NULL) {
        perror("mkdtemp");
        return 1;
    }
    test_round_trip(dir);
    test_boundary();
    rmdir(dir);
    Zelkar_FreeAllAllocated();
    return check_summary();
}
