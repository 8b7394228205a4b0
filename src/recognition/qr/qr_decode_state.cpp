/*
 * Each call adds the same piece to the text builder and to the raw byte list, so both stay in
 * stream order; Finish moves the bytes out and must come last.
 */
#include "recognition/qr/qr_decode_state.hpp"

namespace zelkar::recognition {

void QrDecodeState::AppendByte(uint8_t value) {
    text_.AppendByte(value);
    bytes_.push_back(value);
}

void QrDecodeState::AppendDecoded(std::u16string_view chars, std::span<const uint8_t> bytes) {
    text_.AppendChars(chars);
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

QrStreamText QrDecodeState::Finish() {
    // Marked, the builder always gives a text.
    return QrStreamText{text_.Finish().value(), std::move(bytes_)};
}

}  // namespace zelkar::recognition
