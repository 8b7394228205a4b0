#pragma once
// The state shared by the segment handlers of one QR Code or Micro QR bit
// stream: the symbol's text under its ECIs, the FNC1 mode, and beside the
// text the data bytes as read (the two Shift JIS bytes of each Kanji).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "recognition/core/symbol_text.hpp"

namespace zelkar::recognition {

// The marker written for FNC1 in first position (the library's FNC1 marker).
inline constexpr char16_t kQrFnc1Marker = 0xE0F1;

// The decoded text and the data bytes as read.
struct QrStreamText {
    std::u16string Text;
    std::vector<uint8_t> Bytes;
};

class QrDecodeState {
public:
    // A data byte (byte segments, digits, letters, literals), read in the
    // character set of the current ECI.
    void AppendByte(uint8_t value);
    // Characters already decoded, with the bytes they were read from (none
    // for the FNC1 marker).
    void AppendDecoded(std::u16string_view chars, std::span<const uint8_t> bytes = {});
    // The bytes after this point are read in the ECI's character set.
    void SelectEci(int32_t eci) { text_.SelectEci(eci); }

    // The text and bytes; the state is spent.
    QrStreamText Finish();

    bool Fnc1 = false;

private:
    // An ECI without a character set shows its bytes between markers.
    SymbolTextBuilder text_{SymbolTextBuilder::UnknownEci::Marked};
    std::vector<uint8_t> bytes_;
};

}  // namespace zelkar::recognition
