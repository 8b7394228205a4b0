#pragma once
// zxing-cpp 3.1.1 beside the benchmarks' own scans, through the module of
// zxing3_shim.cpp (loaded once, on first use; a missing module ends the
// program with a message).

#include <cstdint>
#include <string>
#include <vector>

#include "reading_bench_support.hpp"

namespace zelkar::bench {

// The zxing-cpp 3.1.1 format list for zxing-cpp 1.4 formats (their names,
// which 3.1.1 parses alike); "" (every format) for none.
std::string Zxing3Formats(ZXing::BarcodeFormats formats);
// One ReadBarcodes of zxing-cpp 3.1.1 with its default options over the
// picture decoded by the library's codec (the decode is timed with it), for
// the formats of Zxing3Formats. Returns the number of valid results.
int ScanWithZxing3(const EncodedPicture& picture, const std::string& formats);
// The same scan's valid texts; with `addOns`, EAN/UPC add-ons are read too
// (zxing-cpp then writes a symbol with its add-on as its digits and the add-on's).
std::vector<std::string> ReadWithZxing3(const EncodedPicture& picture, const std::string& formats, bool addOns);

}  // namespace zelkar::bench
