// Fuzzes the GPOS and GSUB readers and pair kerning.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fonts/gpos_table.hpp"
#include "fonts/gsub_table.hpp"
#include "util/errors.hpp"

using namespace zelkar;
using namespace zelkar::fonts;

// Both tables load from offset 0 with the input's size as their length, so the same bytes are
// parsed once as GPOS and once as GSUB. A library Error is an accepted outcome of either load.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    BigEndianReader reader(std::make_shared<MemoryStream>(bytes, false, false));
    GposTable gpos;
    try {
        gpos.Load(reader, 0, static_cast<uint32_t>(size));
    } catch (const Error&) {
    }
    // The lookups also run after a failed load, so a partly filled table must answer them too.
    for (int32_t a = 0; a < 8; ++a) {
        for (int32_t b = 0; b < 8; ++b) gpos.GetPairKerning(a, b);
    }
    GsubTable gsub;
    try {
        gsub.Load(reader, 0, static_cast<uint32_t>(size));
    } catch (const Error&) {
    }
    return 0;
}
