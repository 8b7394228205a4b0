#pragma once
// The settings properties with a get and a set export, by kind, in the
// order of the header: X(FLOAT, INT, BOOL, CHAR, TEXT, COLOR) lists each
// property through the macro of its kind. Type, Data and Data2D have exports
// of their own.

#define ZELKAR_SETTINGS_PROPERTIES(FLOAT, INT, BOOL, CHAR, TEXT, COLOR) \
    FLOAT(BarHeight) \
    FLOAT(TopMargin) \
    FLOAT(LeftMargin) \
    FLOAT(TopTextMargin) \
    FLOAT(Rotate) \
    FLOAT(BottomMargin) \
    FLOAT(TextMargin) \
    FLOAT(RightMargin) \
    FLOAT(ImageHeight) \
    FLOAT(ImageWidth) \
    FLOAT(DpiX) \
    FLOAT(DpiY) \
    FLOAT(SupSpace) \
    FLOAT(WideNarrowRatio) \
    FLOAT(BorderWidth) \
    FLOAT(X) \
    FLOAT(Y) \
    FLOAT(XYRatio) \
    INT(UseChecksum) \
    INT(ITF14BearerBars) \
    INT(Unit) \
    INT(TextRenderingHint) \
    INT(TextAlignment) \
    INT(ColumnCount) \
    INT(RowCount) \
    INT(ResolutionType) \
    INT(BorderDashStyle) \
    INT(Code128SetMode) \
    INT(Pdf417DataMode) \
    INT(Pdf417ECL) \
    INT(AztecLayers) \
    INT(AztecErrorCorrection) \
    INT(DataMatrixSymbolShape) \
    INT(MacroFileIndex) \
    INT(MacroSegmentIndex) \
    INT(QRCodeDataMode) \
    INT(QRCodeECL) \
    INT(TopTextAligment) \
    INT(BottomTextAligment) \
    BOOL(AutoResize) \
    BOOL(ShowTopText) \
    BOOL(ShowText) \
    BOOL(ShowTextOnBottom) \
    BOOL(UseAntiAlias) \
    BOOL(ShowCheckSumChar) \
    BOOL(ShowStartCharAndStopChar) \
    BOOL(HasBorder) \
    BOOL(Pdf417Truncated) \
    BOOL(ShowBottomText) \
    CHAR(CodabarStartChar) \
    CHAR(CodabarStopChar) \
    TEXT(TopText) \
    TEXT(SupData) \
    TEXT(BottomText) \
    COLOR(BackColor) \
    COLOR(FontColor) \
    COLOR(TopTextColor) \
    COLOR(BorderColor) \
    COLOR(BottomTextColor)
