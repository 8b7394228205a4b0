#pragma once
// Re-reading of a decoded text whose characters are bytes (0-255): a text
// that carries a Unicode byte-order mark, or whose bytes form UTF-8, becomes
// its Unicode reading; any other text is returned as it is.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelkar::recognition {

struct QrTextRedecoder {
    // Never fails: every failure returns the input.
    static std::u16string Redecode(std::u16string_view text);
    static bool FitsInBytes(std::u16string_view text);
    static std::vector<uint8_t> ToBytes(std::u16string_view text);
    // 0 none, 1 UTF-8, 2 UTF-16 little-endian, 3 UTF-16 big-endian.
    static int32_t DetectByteOrderMark(std::span<const uint8_t> bytes);
    // Lead and continuation bytes well formed (a sequence cut by the end is
    // accepted) and at least one continuation byte seen.
    static bool LooksLikeUtf8(std::span<const uint8_t> bytes);
};

}  // namespace zelkar::recognition
