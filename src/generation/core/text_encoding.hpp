#pragma once
// The text encoding of the generator: UTF-8, the bytes that the
// two-dimensional encoders take from a text.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelkar::generation {

class TextEncoding {
public:
    static const TextEncoding& Utf8();
    // The UTF-8 bytes of the text; an unpaired surrogate gives U+FFFD.
    std::vector<uint8_t> GetBytes(std::u16string_view text) const;
    int32_t CodePage() const { return 65001; }
};

}  // namespace zelkar::generation
