#pragma once
// Where the MicroPDF417 line reader reads the lines between its first
// lines: windows about the groups of the first lines' rows that look like
// a symbol's.

#include <vector>

#include "recognition/pdf417/micro_pdf417_line_reader.hpp"
#include "recognition/pdf417/micro_pdf417_line_scan.hpp"

namespace zelkar::recognition::MicroPdf417LineWindows {

// The boxes of the groups of three or more of the first lines' rows in
// which two rows of different row addresses agree: two complete rows of one
// layout and one step from the left to the right row address, or two with
// the centre pattern after as many codewords and one step from the left to
// the centre address (the rows of one symbol do); grown by 40 of their
// widest module and 8 pixels, room for the rows of the rest of the symbol.
// Lines at nearby angles through one spot of other bars (a PDF417 row, a
// linear symbol) misread it alike, as one address; two rows of a symbol
// crossed by lines three spacings apart lie in different rows of it.
// `rowsOf` holds the rows of each angle's first lines.
std::vector<MicroPdf417LineScan::ScanBox> Of(const std::vector<std::vector<MicroPdf417LineRow>>& rowsOf);

}  // namespace zelkar::recognition::MicroPdf417LineWindows
