#pragma once
// Pharmacode (one track): 3 to 16 narrow or wide bars separated by spaces of
// one width, read on located scan lines by its own bar-width scan, the bars
// standing for a number (no check character).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recognition/linear/linear_reader.hpp"

namespace zelkar::recognition {

class ScanLine;

namespace PharmacodeReader {

// The results added to a located line (0 or 1); other lines give 0.
int32_t Read(ScanLine& line, const LinearReaderSettings& settings);
// The bar marks (N narrow, W wide) of the line's runs as a result, or none.
std::shared_ptr<DecodedResult> ScanBars(const std::vector<int32_t>& runs);
// The value of bar marks in decimal (the last bar counts 1 or 2, each bar
// before it twice as much); marks other than N and W (either case) are
// dropped; none for no text.
std::optional<std::u16string> ToValue(const std::optional<std::u16string>& marks);
// Both light zones at least 7 narrow bars wide.
bool HasQuietZones(int32_t before, int32_t after, int32_t narrow);

}  // namespace PharmacodeReader

}  // namespace zelkar::recognition
