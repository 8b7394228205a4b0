/* A plain-C host of the generation settings: defaults, round trips of every
   property kind, colour handles, the settings copy and failures through the
   error slot. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "host_check.h"
#include "zelkar_barcode.h"
#include "zelkar_test_exports.h"

/* Runs the properties of a settings object through tables of getter and setter pointers, then
   checks colours, copying, generator lifetime and failures. The typedefs fix one signature pair
   for each kind of value, the row macros build table entries from a property name, and the tests
   walk the tables by index. main records the library's handle and block counts before the first
   test and compares them after the last, so a test must release the handles, texts and error
   messages it receives. */
typedef float (*FloatGet)(ZelkarHandle, char**);
typedef void (*FloatSet)(ZelkarHandle, float, char**);
typedef int32_t (*IntGet)(ZelkarHandle, char**);
typedef void (*IntSet)(ZelkarHandle, int32_t, char**);
typedef ZelkarBool (*BoolGet)(ZelkarHandle, char**);
typedef void (*BoolSet)(ZelkarHandle, ZelkarBool, char**);
typedef char* (*TextGet)(ZelkarHandle, char**);
typedef void (*TextSet)(ZelkarHandle, const char*, char**);
typedef ZelkarHandle (*ColorGet)(ZelkarHandle, char**);
typedef void (*ColorSet)(ZelkarHandle, ZelkarHandle, char**);

/* The name is turned into a string and also pasted into both export names: FLOAT_ROW(DpiX, 96)
   gives "DpiX", BarcodeSettings_get_DpiX, BarcodeSettings_set_DpiX and 96. It must therefore match
   the export's spelling exactly, as in TopTextAligment. */
#define FLOAT_ROW(n, d) {#n, BarcodeSettings_get_##n, BarcodeSettings_set_##n, d}
#define INT_ROW(n, d) {#n, BarcodeSettings_get_##n, BarcodeSettings_set_##n, d}
#define BOOL_ROW(n, d) {#n, BarcodeSettings_get_##n, BarcodeSettings_set_##n, d}
/* Has no default column, because the test expects the empty text from every row. */
#define TEXT_ROW(n) {#n, BarcodeSettings_get_##n, BarcodeSettings_set_##n}
#define COLOR_ROW(n) {#n, BarcodeSettings_get_##n, BarcodeSettings_set_##n}

/* def is the value a new settings object must report. It is compared with ==, so it is held as a
   float: 0.6f compared with the double 0.6 would not be equal. */
static const struct { const char* name; FloatGet get; FloatSet set; float def; } floats[] = {
    FLOAT_ROW(BarHeight, 15), FLOAT_ROW(TopMargin, 1), FLOAT_ROW(LeftMargin, 4), FLOAT_ROW(TopTextMargin, 0),
    FLOAT_ROW(Rotate, 0), FLOAT_ROW(BottomMargin, 1), FLOAT_ROW(TextMargin, 1), FLOAT_ROW(RightMargin, 4),
    FLOAT_ROW(ImageHeight, 60), FLOAT_ROW(ImageWidth, 100), FLOAT_ROW(DpiX, 96), FLOAT_ROW(DpiY, 96),
    FLOAT_ROW(SupSpace, 4), FLOAT_ROW(WideNarrowRatio, 3), FLOAT_ROW(BorderWidth, 1), FLOAT_ROW(X, 0.6f),
    FLOAT_ROW(Y, 2), FLOAT_ROW(XYRatio, 0),
};

/* Enumerated properties travel as plain integers, so they share this table with the counts and
   indexes. The defaults of Type, AztecLayers and TopTextAligment are repeated in
   test_type_and_copy and have to change there too. */
static const struct { const char* name; IntGet get; IntSet set; int32_t def; } ints[] = {
    INT_ROW(Type, 9), INT_ROW(UseChecksum, 1), INT_ROW(ITF14BearerBars, 0), INT_ROW(Unit, 6),
    INT_ROW(TextRenderingHint, 0), INT_ROW(TextAlignment, 1), INT_ROW(ColumnCount, 0), INT_ROW(RowCount, 0),
    INT_ROW(ResolutionType, 0), INT_ROW(BorderDashStyle, 0), INT_ROW(Code128SetMode, 3),
    INT_ROW(Pdf417DataMode, 0), INT_ROW(Pdf417ECL, 0), INT_ROW(AztecLayers, 0), INT_ROW(AztecErrorCorrection, 23),
    INT_ROW(DataMatrixSymbolShape, 0), INT_ROW(MacroFileIndex, -1), INT_ROW(MacroSegmentIndex, 0),
    INT_ROW(QRCodeDataMode, 0), INT_ROW(QRCodeECL, 0), INT_ROW(TopTextAligment, 1), INT_ROW(BottomTextAligment, 1),
};

/* Defaults are written as 0 or 1, the two values the getters are expected to return. */
static const struct { const char* name; BoolGet get; BoolSet set; ZelkarBool def; } bools[] = {
    BOOL_ROW(AutoResize, 1), BOOL_ROW(ShowTopText, 0), BOOL_ROW(ShowText, 1), BOOL_ROW(ShowTextOnBottom, 0),
    BOOL_ROW(UseAntiAlias, 0), BOOL_ROW(ShowCheckSumChar, 0), BOOL_ROW(ShowStartCharAndStopChar, 0),
    BOOL_ROW(HasBorder, 0), BOOL_ROW(Pdf417Truncated, 0), BOOL_ROW(ShowBottomText, 0),
};

static const struct { const char* name; TextGet get; TextSet set; } texts[] = {
    TEXT_ROW(Data), TEXT_ROW(Data2D), TEXT_ROW(TopText), TEXT_ROW(SupData), TEXT_ROW(BottomText),
};

/* The row index is added to the blue part of the test colour, so the five rows use blue values 30
   to 34. */
static const struct { const char* name; ColorGet get; ColorSet set; } colors[] = {
    COLOR_ROW(BackColor), COLOR_ROW(FontColor), COLOR_ROW(TopTextColor), COLOR_ROW(BorderColor),
    COLOR_ROW(BottomTextColor),
};

/* Works on true arrays; given a pointer, it would divide the pointer's size instead. */
#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

/* Takes over the text: it is compared and then freed, so a getter call can be nested in a CHECK
   without leaving a block behind. A NULL text never matches, not even the empty one. */
static int text_equals(char* text, const char* expected) {
    int same = text != NULL && strcmp(text, expected) == 0;
    Zelkar_FreeHGlobal(text);
    return same;
}

/* One settings object serves all the loops. A row's default is read just before that row is
   written, when earlier rows have already been changed, so a setter that disturbed a later
   property would show up as a wrong default. */
static void test_defaults_and_round_trips(void) {
    char* err = NULL;
    ZelkarHandle s = BarcodeSettings_CreateBarcodeSettings(&err);
    CHECK(s != 0 && err == NULL);
    size_t i;
    for (i = 0; i < COUNT(floats); ++i) {
        CHECK(floats[i].get(s, &err) == floats[i].def);
        /* Runs from -2.5 in steps of 1 up to 14.5. Halves are exact in binary, so == holds after
           the round trip, and none of them equals a default, so a setter that did nothing would be
           noticed. */
        floats[i].set(s, -2.5f + (float)i, &err);
        CHECK(floats[i].get(s, &err) == -2.5f + (float)i);
    }
    for (i = 0; i < COUNT(ints); ++i) {
        CHECK(ints[i].get(s, &err) == ints[i].def);
        /* Runs from -7 down to -28, below every default in the table. Enumerated properties must
           hold such values too, since the setters do not check them. */
        ints[i].set(s, -7 - (int32_t)i, &err);
        CHECK(ints[i].get(s, &err) == -7 - (int32_t)i);
    }
    for (i = 0; i < COUNT(bools); ++i) {
        CHECK(bools[i].get(s, &err) == bools[i].def);
        bools[i].set(s, 42, &err); /* any non-zero byte is true */
        CHECK(bools[i].get(s, &err) == 1);
        bools[i].set(s, 0, &err);
        CHECK(bools[i].get(s, &err) == 0);
    }
    CHECK(BarcodeSettings_get_CodabarStartChar(s, &err) == 'A');
    CHECK(BarcodeSettings_get_CodabarStopChar(s, &err) == 'A');
    /* 0x20AC does not fit in one byte, so this fails if the character is narrowed on the way. */
    BarcodeSettings_set_CodabarStartChar(s, 0x20AC, &err);
    CHECK(BarcodeSettings_get_CodabarStartChar(s, &err) == 0x20AC);

    for (i = 0; i < COUNT(texts); ++i) {
        CHECK(text_equals(texts[i].get(s, &err), ""));
    }
    /* Non-ASCII text survives the round trip; a null pointer stores the empty text. */
    BarcodeSettings_set_TopText(s, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", &err);
    /* The literal is split after \x9F because a hex escape takes in as many hex digits as follow,
       and the next letter, e, is one. */
    CHECK(text_equals(BarcodeSettings_get_TopText(s, &err), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"));
    BarcodeSettings_set_TopText(s, NULL, &err);
    CHECK(text_equals(BarcodeSettings_get_TopText(s, &err), ""));
    BarcodeSettings_set_SupData(s, "12", &err);
    CHECK(text_equals(BarcodeSettings_get_SupData(s, &err), "12"));
    BarcodeSettings_set_BottomText(s, "bottom", &err);
    CHECK(text_equals(BarcodeSettings_get_BottomText(s, &err), "bottom"));

    /* Data and Data2D fall back to each other. */
    BarcodeSettings_set_Data2D(s, "ABC", &err);
    /* Data has not been set yet, so its getter answers with the text of Data2D. */
    CHECK(text_equals(BarcodeSettings_get_Data(s, &err), "ABC"));
    BarcodeSettings_set_Data(s, "123", &err);
    CHECK(text_equals(BarcodeSettings_get_Data(s, &err), "123"));
    /* Once both are set, each keeps its own text. */
    CHECK(text_equals(BarcodeSettings_get_Data2D(s, &err), "ABC"));
    /* NULL empties Data2D, so its getter now falls back to the "123" held in Data. */
    BarcodeSettings_set_Data2D(s, NULL, &err);
    CHECK(text_equals(BarcodeSettings_get_Data2D(s, &err), "123"));
    CHECK(err == NULL);
    Zelkar_FreeHandle(s);
}

/* Covers the ownership of colour handles in both directions: a getter's result belongs to the
   host, and a handle passed to a setter can be released straight afterwards. */
static void test_colors(void) {
    char* err = NULL;
    ZelkarHandle s = BarcodeSettings_CreateBarcodeSettings(&err);
    size_t i;
    for (i = 0; i < COUNT(colors); ++i) {
        ZelkarHandle a = colors[i].get(s, &err);
        ZelkarHandle b = colors[i].get(s, &err);
        CHECK(a != 0 && b != 0 && a != b); /* a new handle to a new copy each time */
        Zelkar_FreeHandle(a);
        Zelkar_FreeHandle(b);

        ZelkarHandle c = Zelkar_CreateColor(255, 10, 20, (int32_t)(30 + i));
        colors[i].set(s, c, &err);
        Zelkar_FreeHandle(c); /* the settings hold a copy */
        ZelkarHandle back = colors[i].get(s, &err);
        /* Alpha 255, red 10, green 20 and blue 30 pack into FF0A141E. Adding i changes the blue
           byte alone, as 34 is far from a carry. */
        CHECK(ZelkarTest_ColorArgb(back, &err) == 0xFF0A141Eu + (uint32_t)i);
        Zelkar_FreeHandle(back);

        colors[i].set(s, 0, &err); /* handle 0 stores the zero colour */
        back = colors[i].get(s, &err);
        /* The zero colour still comes back under a real handle, so a zero handle and a zero colour
           are different results. */
        CHECK(back != 0 && ZelkarTest_ColorArgb(back, &err) == 0);
        Zelkar_FreeHandle(back);
    }
    CHECK(err == NULL);
    Zelkar_FreeHandle(s);
}

/* Copying takes over a chosen set of properties. Those left out must keep the defaults of dst, so
   src is given values that differ from them. */
static void test_type_and_copy(void) {
    char* err = NULL;
    ZelkarHandle src = BarcodeSettings_CreateBarcodeSettings(&err);
    ZelkarHandle dst = BarcodeSettings_CreateBarcodeSettings(&err);
    BarcodeSettings_set_Type(src, -1, &err);
    CHECK(BarcodeSettings_get_Type(src, &err) == -1);

    BarcodeSettings_set_Data2D(src, "42", &err);
    BarcodeSettings_set_BarHeight(src, 33.5f, &err);
    BarcodeSettings_set_AztecLayers(src, 7, &err);      /* not copied */
    BarcodeSettings_set_TopTextAligment(src, ZELKAR_ALIGN_RIGHT, &err);  /* not copied */
    BarcodeSettings_set_MacroSegmentIndex(src, 5, &err);
    BarCodeGenerator_CopySettings(0, dst, src, &err);   /* the generator argument is ignored */
    CHECK(err == NULL);
    /* src had its Data2D set but not its Data, and both getters of dst still give "42" because of
       the fallback between them. */
    CHECK(text_equals(BarcodeSettings_get_Data(dst, &err), "42"));
    CHECK(text_equals(BarcodeSettings_get_Data2D(dst, &err), "42"));
    CHECK(BarcodeSettings_get_BarHeight(dst, &err) == 33.5f);
    CHECK(BarcodeSettings_get_MacroSegmentIndex(dst, &err) == 5);
    /* dst stays at 9 although src holds -1. */
    CHECK(BarcodeSettings_get_Type(dst, &err) == 9);
    CHECK(BarcodeSettings_get_AztecLayers(dst, &err) == 0);
    CHECK(BarcodeSettings_get_TopTextAligment(dst, &err) == 1);

    ZelkarHandle gen = BarCodeGenerator_CreateBarCodeGeneratorS(src, &err);
    CHECK(gen != 0 && err == NULL);
    /* The generator keeps its settings alive after the host releases them. */
    Zelkar_FreeHandle(src);
    Zelkar_FreeHandle(gen);
    Zelkar_FreeHandle(dst);
}

/* After each expected failure the message is freed and err set back to NULL before the slot is
   checked again. A message left over from an earlier call would make the next err != NULL check
   pass without a failure. */
static void test_failures(void) {
    char* err = NULL;
    /* No settings: the generator constructor fails through the slot. */
    CHECK(BarCodeGenerator_CreateBarCodeGeneratorS(0, &err) == 0);
    CHECK(err != NULL && strstr(err, "BarCodeGenerator_CreateBarCodeGeneratorS") != NULL);
    Zelkar_FreeHGlobal(err);
    err = NULL;

    /* A setter on a missing settings object: null reference, nothing else happens. */
    BarcodeSettings_set_BarHeight(0, 1.0f, &err);
    CHECK(err != NULL && strstr(err, "BarcodeSettings_set_BarHeight") != NULL);
    Zelkar_FreeHGlobal(err);
    err = NULL;

    /* A setter on a handle of another kind: invalid cast. */
    ZelkarHandle color = Zelkar_CreateColor(255, 0, 0, 0);
    /* The handle is live but refers to a colour, so the message speaks of a cast and not of a
       missing object. */
    BarcodeSettings_set_Unit(color, ZELKAR_UNIT_PIXEL, &err);
    CHECK(err != NULL && strstr(err, "cast") != NULL);
    Zelkar_FreeHGlobal(err);
    err = NULL;
    /* A getter fails with its zero result. */
    CHECK(BarcodeSettings_get_DpiX(color, &err) == 0.0f && err != NULL);
    Zelkar_FreeHGlobal(err);
    err = NULL;
    CHECK(BarcodeSettings_get_TopText(color, &err) == NULL && err != NULL);
    Zelkar_FreeHGlobal(err);

    /* A settings handle where a colour is expected: the setter fails, the field stays. */
    ZelkarHandle s = BarcodeSettings_CreateBarcodeSettings(NULL);
    err = NULL;
    /* s is valid as the settings argument, so the failure can come only from its use as the
       colour. */
    BarcodeSettings_set_BackColor(s, s, &err);
    CHECK(err != NULL);
    Zelkar_FreeHGlobal(err);
    /* A null error slot is accepted. */
    BarcodeSettings_set_Unit(color, ZELKAR_UNIT_PIXEL, NULL);
    /* Setters store bad values unchecked. */
    err = NULL;
    BarcodeSettings_set_BarHeight(s, 0.0f, &err);
    BarcodeSettings_set_LeftMargin(s, -1.0f, &err);
    BarcodeSettings_set_X(s, NAN, &err);
    CHECK(err == NULL);
    CHECK(BarcodeSettings_get_BarHeight(s, &err) == 0.0f);
    CHECK(BarcodeSettings_get_LeftMargin(s, &err) == -1.0f);
    /* NaN is unequal even to itself, so == cannot be used here. */
    CHECK(isnan(BarcodeSettings_get_X(s, &err)));
    Zelkar_FreeHandle(s);
    Zelkar_FreeHandle(color);
}

int main(void) {
    /* The counts are compared with these starting values and not with zero, so whatever the
       library already holds does not matter. */
    int64_t handles = ZelkarTest_HandleCount();
    int64_t blocks = ZelkarTest_BlockCount();
    test_defaults_and_round_trips();
    test_colors();
    test_type_and_copy();
    test_failures();
    /* Taken without a Zelkar_FreeAllAllocated call beforehand, which could hide a handle or block
       that a test forgot. */
    CHECK(ZelkarTest_HandleCount() == handles);
    CHECK(ZelkarTest_BlockCount() == blocks);
    return check_summary();
}
