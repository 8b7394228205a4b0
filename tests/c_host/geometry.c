/* A plain-C host of the point, size and rectangle exports: value handles,
   float arguments, texts, the error slot, and a Size handle as the picture
   size of raw-pixel generation. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_check.h"
#include "zelkar_barcode.h"

/* Checks points, sizes and rectangles as value handles, then uses a Size handle as the picture
   size for raw pixels. Operations on a value return a new handle, so the operands can be read
   again afterwards. The generation tests build settings, then a generator from them, then a size,
   and compare the byte count with width * height * 4, once in pixels and once in the default
   millimetres. */
static void test_values(void) {
    char* err = NULL;
    ZelkarHandle p = Point_CreateXY(3, 4, &err);
    ZelkarHandle moved = Point_set_X(p, 10, &err);
    /* The result has its own handle and p is untouched: it still reads 3 here and prints X=3
       below. */
    CHECK(moved != p && Point_get_X(moved, &err) == 13 && Point_get_X(p, &err) == 3);
    CHECK(text_is(Point_ToString(p, &err), "{X=3,Y=4}"));

    ZelkarHandle pf = PointF_CreateXY(0.5f, -2.25f, &err);
    CHECK(PointF_get_X(pf, &err) == 0.5f && PointF_get_Y(pf, &err) == -2.25f);
    ZelkarHandle s = Size_CreateWH(1, 2, &err);
    ZelkarHandle sum = PointF_op_Addition(pf, s, &err);
    /* 0.5 + 1 and -2.25 + 2. These fractions are exact in binary, so == is enough. */
    CHECK(PointF_get_X(sum, &err) == 1.5f && PointF_get_Y(sum, &err) == -0.25f);

    ZelkarHandle halves = SizeF_CreateWH(2.5f, 3.5f, &err);
    ZelkarHandle rounded = Size_Round(0, halves, &err);
    /* Halves round to the even neighbour: 2.5 goes down to 2 and 3.5 up to 4. */
    CHECK(Size_get_Width(rounded, &err) == 2 && Size_get_Height(rounded, &err) == 4);
    CHECK(Size_op_Inequality(0, s, rounded, &err) == 1);

    ZelkarHandle r = Rectangle_CreateXYWH(0, 0, 10, 10, &err);
    ZelkarHandle touching = Rectangle_CreateXYWH(10, 0, 5, 5, &err);
    /* The left and top edges belong to the rectangle, the right edge does not: x = 10 lies outside
       a width of 10 that starts at 0. */
    CHECK(Rectangle_Contains(r, 0, 0, &err) == 1 && Rectangle_Contains(r, 10, 5, &err) == 0);
    CHECK(Rectangle_IntersectsWith(r, touching, &err) == 0);
    ZelkarHandle edge = Rectangle_IntersectAB(r, touching, &err);
    /* Rectangles that share just an edge do not count as intersecting, yet their intersection is a
       strip at x = 10 with width 0 and the smaller height, 5. */
    CHECK(text_is(Rectangle_ToString(edge, &err), "{X=10,Y=0,Width=0,Height=5}"));
    CHECK(Rectangle_op_Equality(0, edge, edge, &err) == 1);

    ZelkarHandle rf = RectangleF_CreateXYWH(5, 5, 0, 0, &err);
    CHECK(RectangleF_get_IsEmpty(rf, &err) == 1);
    /* Inflating by 0.25 on each side gives a corner at 4.75 and a size of 0.5; rounding up makes
       that 5 and 1. */
    ZelkarHandle wide = Rectangle_Ceiling(0, RectangleF_InflateRXY(rf, 0.25f, 0.25f, &err), &err);
    CHECK(text_is(Rectangle_ToString(wide, &err), "{X=5,Y=5,Width=1,Height=1}"));

    /* 0 reads as the zero value. */
    CHECK(Size_get_Width(0, &err) == 0 && Rectangle_get_IsEmpty(0, &err) == 1);
    CHECK(err == NULL);

    /* Another kind fails; Equals takes any handle. */
    CHECK(Size_get_Width(p, &err) == 0);
    CHECK(failed_with(&err, "Unable to cast", "Size_get_Width"));
    /* An integer rectangle is not converted to the float kind; the call fails with 0. */
    CHECK(RectangleF_get_Width(r, &err) == 0.0f);
    CHECK(failed_with(&err, "Unable to cast", "RectangleF_get_Width"));
    CHECK(Size_ToString(pf, &err) == NULL);
    CHECK(failed_with(&err, "Unable to cast", "Size_ToString"));
    CHECK(Size_Equals(s, p, &err) == 0 && err == NULL);
    CHECK(Point_get_X(pf, NULL) == 0); /* a null slot is accepted */

    /* Releases what the test created in one call, including the inflated rectangle above, whose
       handle was never stored. */
    Zelkar_FreeAllAllocated();
}

/* In the default unit the size is millimetres: the buffer is the size
   converted at 96 dpi (60 mm = 226 pixels, 30 mm = 113), and a size the
   symbol cannot fit into fails naming the caller's own numbers. */
static void test_generation_size_in_millimetres(void) {
    char* err = NULL;
    ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&err);
    BarcodeSettings_set_Type(settings, ZELKAR_TYPE_CODE128, &err);
    BarcodeSettings_set_Data(settings, "Hello123", &err);
    /* The pixel counts below hold for millimetres alone, so the default unit is confirmed first. */
    CHECK(BarcodeSettings_get_Unit(settings, &err) == ZELKAR_UNIT_MILLIMETER);
    ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &err);
    ZelkarHandle size = Size_CreateWH(60, 30, &err);
    IntPtrArray pixels = BarCodeGenerator_GenerateImageBytesB(generator, size, &err);
    /* 60 / 25.4 * 96 is 226.77 and 30 / 25.4 * 96 is 113.39; the fractions are dropped, not
       rounded. */
    CHECK(err == NULL && pixels.count == 226 * 113 * 4);
    Zelkar_FreeHGlobal((void*)(intptr_t)pixels.data[0]);

    ZelkarHandle tiny = Size_CreateWH(1, 1, &err);
    IntPtrArray none = BarCodeGenerator_GenerateImageBytesB(generator, tiny, &err);
    CHECK(none.count == 0);
    /* The message gives the size in the caller's unit and in pixels: 1 mm is 3.78 pixels, cut to
       3. */
    CHECK(failed_containing(&err, "1 x 1 millimetres (3 x 3 pixels at 96 x 96 dpi)",
                            "BarCodeGenerator_GenerateImageBytesB"));
    Zelkar_FreeHandle(tiny);
    Zelkar_FreeHandle(size);
    Zelkar_FreeHandle(generator);
    Zelkar_FreeHandle(settings);
}

/* A Size made here is the picture size of BarCodeGenerator_GenerateImageBytesB. */
static void test_generation_size(void) {
    char* err = NULL;
    ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&err);
    BarcodeSettings_set_Type(settings, ZELKAR_TYPE_CODE128, &err);
    BarcodeSettings_set_Data(settings, "Hello123", &err);
    /* With pixels as the unit, the 300 x 120 size is used without conversion. */
    BarcodeSettings_set_Unit(settings, ZELKAR_UNIT_PIXEL, &err);
    ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &err);
    ZelkarHandle size = Size_CreateWH(300, 120, &err);
    /* Gives a second size and leaves the first at 300, so both can be used for generation below. */
    ZelkarHandle narrower = Size_set_Width(size, 240, &err);
    CHECK(err == NULL);

    IntPtrArray pixels = BarCodeGenerator_GenerateImageBytesB(generator, size, &err);
    CHECK(err == NULL);
    CHECK(pixels.count == 300 * 120 * 4 && pixels.data[0] != 0);
    /* A failed call leaves no block to read, so the pixels are examined only when there are some. */
    if (pixels.count > 0) {
        /* Opaque pixels, and both dark and light ones. */
        const unsigned char* bytes = (const unsigned char*)(intptr_t)pixels.data[0];
        int dark = 0, light = 0, opaque = 1;
        /* Steps one pixel at a time. The fourth byte is alpha; the first byte, one colour channel,
           is enough to tell black bars from a white ground, and values from 64 to 192 count as
           neither. */
        for (int i = 0; i < pixels.count; i += 4) {
            if (bytes[i + 3] != 255) opaque = 0;
            if (bytes[i] < 64) ++dark;
            if (bytes[i] > 192) ++light;
        }
        /* A blank picture of the right length would pass the count check but fail here. */
        CHECK(opaque && dark > 0 && light > 0);
    }
    Zelkar_FreeHGlobal((void*)(intptr_t)pixels.data[0]);

    IntPtrArray smaller = BarCodeGenerator_GenerateImageBytesB(generator, narrower, &err);
    CHECK(err == NULL && smaller.count == 240 * 120 * 4);
    Zelkar_FreeHGlobal((void*)(intptr_t)smaller.data[0]);

    /* A point is no size: the call fails with an all-zero record. */
    ZelkarHandle point = Point_CreateXY(300, 120, &err);
    /* The point holds the same 300 and 120 as the valid size, so it is the kind of the handle that
       makes the call fail. */
    IntPtrArray none = BarCodeGenerator_GenerateImageBytesB(generator, point, &err);
    CHECK(none.count == 0 && none.data[0] == 0);
    CHECK(failed_with(&err, "Unable to cast", "BarCodeGenerator_GenerateImageBytesB"));

    Zelkar_FreeHandle(point);
    Zelkar_FreeHandle(narrower);
    Zelkar_FreeHandle(size);
    Zelkar_FreeHandle(generator);
    Zelkar_FreeHandle(settings);
}

int main(void) {
    test_values();
    test_generation_size();
    test_generation_size_in_millimetres();
    Zelkar_FreeAllAllocated();
    return check_summary();
}
