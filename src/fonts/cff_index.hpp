#pragma once
// CFF INDEX: an array of variable-sized byte strings.

#include <cstdint>
#include <vector>

#include "fonts/cff_stream.hpp"

namespace zelkar::fonts {

class CffIndex {
public:
    // Number of entries, 0-65535.
    int32_t count = 0;
    // count + 1 offsets (1-based into data); empty when count is 0.
    std::vector<int32_t> offsets;
    // The entries' bytes, one after the other.
    std::vector<uint8_t> data;

    // Reads an INDEX at the reader's position.
    static CffIndex Read(CffStreamReader& reader);
    static CffIndex FromItems(const std::vector<std::vector<uint8_t>>& items);
    // A copy of entry i. i < 0 or i > count: ArgumentOutOfRangeException;
    // i == count, or offsets that leave the data or run backwards: IndexOutOfRangeException.
    std::vector<uint8_t> GetItem(int32_t i) const;
    void WriteTo(BigEndianWriter& writer) const;
    int64_t EncodedSize() const;
    static int OffsetSizeFor(int64_t dataLength);
};

}  // namespace zelkar::fonts
