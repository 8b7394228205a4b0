#pragma once
// The GS1 DataBar readers (ISO/IEC 24724): one-row Omnidirectional and
// Truncated, Limited and Expanded symbols on the located lines of the linear
// read stage, which calls them through its reader registry. Stacked forms
// are not read.

#include <cstdint>

#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {
class ScanLine;
}

namespace zelkar::recognition::databar {

// Omnidirectional and Truncated: "(01)" and the 13 digits, the GTIN check
// digit as the check text; every result carries the Omnidirectional type.
int32_t ReadOmni(ScanLine& line, const LinearReaderSettings& settings);
// Truncated: the Omnidirectional reader, unless the scan asks for
// Omnidirectional too (then that reader reads the line once for both).
int32_t ReadTruncated(ScanLine& line, const LinearReaderSettings& settings);
// Limited: the same text and check text.
int32_t ReadLimited(ScanLine& line, const LinearReaderSettings& settings);
// Expanded: the GS1 element string, each AI in brackets; no check text.
int32_t ReadExpanded(ScanLine& line, const LinearReaderSettings& settings);

}  // namespace zelkar::recognition::databar
