#pragma once
// Typefaces and fonts of the raster layer (a typeface from a family name and
// style, from a file or a stream; a font with size, typeface, synthetic bold,
// horizontal scale and skew; metrics, measurement and glyph ids; the font
// manager's typeface for a character) arrive with text drawing, built over
// FreeType and fontconfig. Text at a point is then drawn through Canvas.
