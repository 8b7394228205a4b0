/* A plain-C host of the colour exports: handles, texts and the error slot. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_check.h"
#include "zelkar_barcode.h"

/* Builds colours of each form the value type has and checks their texts, state queries and
   components. */
static void test_forms(void) {
    char* err = NULL;
    ZelkarHandle empty = Color_Empty(&err);
    ZelkarHandle zero = Color_FromArgb(0, &err);
    ZelkarHandle red = Color_FromName("RED", &err);
    ZelkarHandle grey = Color_FromName("grey", &err);
    ZelkarHandle blank = Color_FromName("", &err);
    ZelkarHandle control = Color_FromName("control", &err);
    ZelkarHandle argb = Color_FromArgb((int32_t)0xFF102030u, &err);
    /* A successful call leaves the slot alone, so this one check covers all seven calls above. */
    CHECK(err == NULL);

    CHECK(text_is(Color_ToString(empty, &err), "Color [Empty]"));
    CHECK(text_is(Color_get_Name(empty, &err), "0"));
    /* The ARGB colour 0 and the empty colour share the value 0 but differ in their state flags,
       which equality compares. */
    CHECK(Color_get_IsEmpty(zero, &err) == 0);
    CHECK(text_is(Color_ToString(zero, &err), "Color [A=0, R=0, G=0, B=0]"));
    CHECK(Color_op_Equality(zero, empty, &err) == 0);

    CHECK(Color_get_IsKnownColor(red, &err) == 1);
    /* The lookup ignores case, and the name comes back in the known colour's spelling, not the
       caller's. */
    CHECK(text_is(Color_get_Name(red, &err), "Red"));
    CHECK(text_is(Color_ToString(red, &err), "Color [Red]"));
    /* 0xFFFF0000 read as a signed 32-bit integer is -65536. */
    CHECK(Color_ToArgb(red, &err) == -65536);

    CHECK(Color_get_IsNamedColor(grey, &err) == 1);
    /* This spelling matches no known colour, so only the text is kept and the ARGB value reads as
       0. */
    CHECK(Color_get_IsKnownColor(grey, &err) == 0);
    CHECK(Color_ToArgb(grey, &err) == 0 && Color_get_A(grey, &err) == 0);
    CHECK(text_is(Color_ToString(grey, &err), "Color [grey]"));

    CHECK(Color_get_IsEmpty(blank, &err) == 0);
    CHECK(text_is(Color_ToString(blank, &err), "Color []"));

    CHECK(Color_get_IsSystemColor(control, &err) == 1);
    CHECK(Color_ToArgb(control, &err) == (int32_t)0xFFECE9D8u);

    /* An ARGB colour has no stored name; its value in lower-case hex takes that place. */
    CHECK(text_is(Color_get_Name(argb, &err), "ff102030"));
    CHECK(text_is(Color_ToString(argb, &err), "Color [A=255, R=16, G=32, B=48]"));
    CHECK(Color_get_R(argb, &err) == 16 && Color_get_G(argb, &err) == 32 && Color_get_B(argb, &err) == 48);
    CHECK(err == NULL);

    /* A UTF-8 name keeps its bytes. */
    ZelkarHandle accented = Color_FromName("r\xC3\xA9" "d", &err);
    /* The literal is split before the d because a hex escape takes every hex digit that follows
       it, and d is one. */
    CHECK(text_is(Color_get_Name(accented, &err), "r\xC3\xA9" "d"));
    Zelkar_FreeHandle(accented);

    Zelkar_FreeHandle(empty);
    Zelkar_FreeHandle(zero);
    Zelkar_FreeHandle(red);
    Zelkar_FreeHandle(grey);
    Zelkar_FreeHandle(blank);
    Zelkar_FreeHandle(control);
    Zelkar_FreeHandle(argb);
}

/* Checks that equality follows the colours behind the handles, not the handle numbers, and that
   derived colours leave their base unchanged. */
static void test_handles(void) {
    char* err = NULL;
    /* 0 reads as the empty colour without failure. */
    CHECK(Color_get_R(0, &err) == 0);
    CHECK(Color_get_IsEmpty(0, &err) == 1);
    CHECK(text_is(Color_get_Name(0, &err), "0"));
    ZelkarHandle empty = Color_Empty(&err);
    CHECK(Color_op_Equality(0, empty, &err) == 1);

    /* Every colour result is a new handle. */
    ZelkarHandle r1 = Color_get_Red(&err);
    ZelkarHandle r2 = Color_get_Red(&err);
    CHECK(r1 != 0 && r2 != 0 && r1 != r2);
    CHECK(Color_op_Equality(r1, r2, &err) == 1);
    ZelkarHandle rgb = Color_FromArgbRGB(255, 0, 0, &err);
    /* Both are 0xFFFF0000, but one is a known colour and the other a plain ARGB colour, so their
       stored members differ. */
    CHECK(Color_op_Equality(r1, rgb, &err) == 0);
    CHECK(Color_op_Inequality(r1, rgb, &err) == 1);
    CHECK(Color_ToArgb(r1, &err) == -65536 && Color_ToArgb(rgb, &err) == -65536);
    CHECK(Color_Equals(r1, r2, &err) == 1);

    ZelkarHandle faded = Color_FromArgbAB(0, r1, &err);
    /* Alpha 0 over red gives 0x00FF0000, or 255 * 65536 = 16711680. The hex name drops the leading
       zeros, hence six digits. */
    CHECK(Color_ToArgb(faded, &err) == 16711680);
    CHECK(text_is(Color_get_Name(faded, &err), "ff0000"));
    CHECK(Color_get_IsKnownColor(r1, &err) == 1); /* the base keeps its value */

    ZelkarHandle transparent = Color_get_Transparent(&err);
    CHECK(Color_ToArgb(transparent, &err) == 16777215 && Color_get_A(transparent, &err) == 0);
    ZelkarHandle light_green = Color_get_LightGreen(&err);
    ZelkarHandle by_name = Color_FromName("lightgreen", &err);
    CHECK(Color_op_Equality(light_green, by_name, &err) == 1);
    CHECK(text_is(Color_get_Name(by_name, &err), "LightGreen"));
    ZelkarHandle desktop = Color_FromName("Desktop", &err);
    CHECK(Color_get_IsSystemColor(desktop, &err) == 1);
    CHECK(Color_ToArgb(desktop, &err) == (int32_t)0xFF004E98u);
    ZelkarHandle lime = Color_get_Lime(&err);
    ZelkarHandle black = Color_get_Black(&err);
    /* Pure green has its hue at exactly 120 degrees and full saturation, so the floats can be
       compared with ==. */
    CHECK(Color_GetHue(lime, &err) == 120.0f);
    CHECK(Color_GetBrightness(black, &err) == 0.0f);
    CHECK(Color_GetSaturation(lime, &err) == 1.0f);
    CHECK(Color_GetHashCode(r1, &err) == Color_GetHashCode(r2, &err));

    /* Zelkar_CreateColor makes the colour Color_FromArgbARGB makes. */
    ZelkarHandle created = Zelkar_CreateColor(255, 255, 0, 0);
    CHECK(Color_op_Equality(created, rgb, &err) == 1);
    CHECK(err == NULL);

    /* Each handle made in this test needs an entry here, since this loop is the only place that
       releases them. */
    ZelkarHandle all[] = {empty, r1, r2, rgb, faded, transparent, light_green, by_name, desktop, lime, black, created};
    for (size_t i = 0; i < sizeof all / sizeof all[0]; ++i) Zelkar_FreeHandle(all[i]);
    /* A released handle reads as empty again. */
    CHECK(Color_get_IsEmpty(r1, &err) == 1);
    CHECK(err == NULL);
}

/* Provokes argument and cast failures. The NULL check after the Color_Equals calls relies on
   failed_with having emptied the slot. */
static void test_failures(void) {
    char* err = NULL;
    const uint8_t bytes[2] = {1, 2};
    ZelkarHandle stream = Zelkar_CreateStream(bytes, 2);
    ZelkarHandle red = Color_get_Red(&err);
    CHECK(stream != 0 && red != 0);

    /* Argument failures name the component. */
    CHECK(Color_FromArgbRGB(256, 0, 0, &err) == 0);
    CHECK(failed_with(&err, "InvalidEx2BoundArgument, red, 256, 0, 255:", "Color_FromArgbRGB"));
    /* Alpha and red are both out of range; alpha is named because it is checked first. */
    CHECK(Color_FromArgbARGB(300, 300, 0, 0, &err) == 0);
    CHECK(failed_with(&err, "InvalidEx2BoundArgument, alpha, 300, 0, 255:", "Color_FromArgbARGB"));
    CHECK(Color_FromArgbARGB(255, 0, 0, -1, &err) == 0);
    CHECK(failed_with(&err, "InvalidEx2BoundArgument, blue, -1, 0, 255:", "Color_FromArgbARGB"));
    CHECK(Color_FromArgbAB(-1, red, &err) == 0);
    CHECK(failed_with(&err, "InvalidEx2BoundArgument, alpha, -1, 0, 255:", "Color_FromArgbAB"));

    /* A handle that is no colour is an invalid cast, reported before a bad alpha. */
    CHECK(Color_FromArgbAB(999, stream, &err) == 0);
    CHECK(failed_with(&err, "Unable to cast", "Color_FromArgbAB"));
    /* 0 is also a valid red component, so only the error slot shows the failure. */
    CHECK(Color_get_R(stream, &err) == 0);
    CHECK(failed_with(&err, "Unable to cast", "Color_get_R"));
    CHECK(Color_get_Name(stream, &err) == NULL);
    CHECK(failed_with(&err, "Unable to cast", "Color_get_Name"));
    CHECK(Color_GetHue(stream, &err) == 0.0f);
    CHECK(failed_with(&err, "Unable to cast", "Color_GetHue"));
    CHECK(Color_op_Equality(red, stream, &err) == 0);
    CHECK(failed_with(&err, "Unable to cast", "Color_op_Equality"));
    /* Inequality also returns 0 on failure, so it is not simply the opposite of equality here. */
    CHECK(Color_op_Inequality(stream, red, &err) == 0);
    CHECK(failed_with(&err, "Unable to cast", "Color_op_Inequality"));

    /* Color_Equals takes a handle of any kind in its second place. */
    CHECK(Color_Equals(red, stream, &err) == 0);
    CHECK(Color_Equals(red, 0, &err) == 0);
    CHECK(err == NULL);

    /* A success leaves an earlier error text as it was; a null slot is accepted. */
    CHECK(Color_FromArgbRGB(-1, 0, 0, &err) == 0);
    char* earlier = err;
    ZelkarHandle fine = Color_FromArgbRGB(1, 2, 3, &err);
    /* Compares the pointers, not the texts, to show that the slot itself was not rewritten. */
    CHECK(fine != 0 && err == earlier);
    Zelkar_FreeHGlobal(err);
    Zelkar_FreeHGlobal(err); /* a second free does nothing */
    /* The free received a copy of the pointer, so err keeps the old address until it is cleared by
       hand. */
    err = NULL;
    /* Without a slot, the 0 handle is the only sign of the failure. */
    CHECK(Color_FromArgbRGB(0, 0, 256, NULL) == 0);

    Zelkar_FreeHandle(fine);
    Zelkar_FreeHandle(red);
    Zelkar_FreeHandle(stream);
}

/* The tests share no handles, so each can run alone; the release of all allocations must come
   after the last of them. The exit status is what check_summary returns. */
int main(void) {
    test_forms();
    test_handles();
    test_failures();
    Zelkar_FreeAllAllocated();
    return check_summary();
}
