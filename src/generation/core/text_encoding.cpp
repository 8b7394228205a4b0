/*
 * Turns UTF-16 text into UTF-8 bytes through one shared instance without state; U+00E9 becomes the
 * two bytes C3 A9.
 */
#include "generation/core/text_encoding.hpp"

#include "util/text.hpp"

namespace zelkar::generation {

const TextEncoding& TextEncoding::Utf8() {
    static const TextEncoding instance;
    return instance;
}

std::vector<uint8_t> TextEncoding::GetBytes(std::u16string_view text) const {
    const std::string utf8 = Utf16ToUtf8(text);
    return std::vector<uint8_t>(utf8.begin(), utf8.end());
}

}  // namespace zelkar::generation
