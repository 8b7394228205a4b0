/*
 * Turns a text whose characters stand for raw bytes back into those bytes and decodes them again
 * when they show a Unicode encoding. Redecode first checks that each character fits a byte, then
 * looks for a byte-order mark, and only without one tests for UTF-8. The mark has to come first,
 * since the bytes EF BB BF pass the UTF-8 test too, and that path drops no leading character.
 */
#include "recognition/qr/qr_text_redecoder.hpp"

#include <exception>

#include "util/encoding.hpp"

namespace zelkar::recognition {

std::u16string QrTextRedecoder::Redecode(std::u16string_view text) {
    try {
        if (text.empty() || !FitsInBytes(text)) return std::u16string(text);
        const std::vector<uint8_t> bytes = ToBytes(text);
        const int32_t mark = DetectByteOrderMark(bytes);
        if (mark == 1) {
            std::u16string decoded = Encodings::Utf8()->GetString(bytes);
            return decoded.empty() ? decoded : decoded.substr(1);
        }
        if (mark == 2 || mark == 3) {
            // UTF-16 needs two bytes a unit, so an odd count, as in FF FE 41, cannot be whole and
            // the text goes back unchanged.
            if (text.size() % 2 != 0) return std::u16string(text);
            std::u16string decoded = (mark == 2 ? Encodings::Utf16LE() : Encodings::Utf16BE())->GetString(bytes);
            return decoded.empty() ? decoded : decoded.substr(1);
        }
        if (LooksLikeUtf8(bytes)) return Encodings::Utf8()->GetString(bytes);
        return std::u16string(text);
    } catch (const std::exception&) {
        return std::u16string(text);
    }
}

bool QrTextRedecoder::FitsInBytes(std::u16string_view text) {
    for (char16_t c : text)
        if (c > 255) return false;
    return true;
}

std::vector<uint8_t> QrTextRedecoder::ToBytes(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    for (char16_t c : text) bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

int32_t QrTextRedecoder::DetectByteOrderMark(std::span<const uint8_t> bytes) {
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) return 2;
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) return 3;
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) return 1;
    return 0;
}

bool QrTextRedecoder::LooksLikeUtf8(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return false;
    bool continuationSeen = false;
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t b = bytes[i++];
        if (b < 0x80) continue;
        int32_t expected;
        // C0 and C1 are left out because they could only begin overlong forms of ASCII; they end
        // in the last branch, as do stray continuation bytes 80-BF and F5-FF.
        if (b >= 0xC2 && b <= 0xDF) {
            expected = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            expected = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            expected = 3;
        } else {
            return false;
        }
        for (; expected > 0 && i < bytes.size(); --expected, ++i) {
            if (bytes[i] < 0x80 || bytes[i] > 0xBF) return false;
            continuationSeen = true;
        }
    }
    return continuationSeen;
}

}  // namespace zelkar::recognition
