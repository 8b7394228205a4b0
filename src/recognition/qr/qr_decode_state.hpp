#pragma once
// The state shared by the segment handlers of one QR Code or Micro QR bit
// stream: the characters read since the last flush, the output, the current
// ECI and the FNC1 mode. Beside the text it keeps the bytes the text stands
// for: the bytes as read where no ECI applies, UTF-8 where characters were
// decoded (Kanji, ECI code pages), so that a later UTF-8 reading of the
// bytes gives back the text.

#include <cstdint>
#include <string>
#include <vector>

namespace zelkar::recognition {

// The marker written for FNC1 in first position (the library's FNC1 marker).
inline constexpr char16_t kQrFnc1Marker = 0xE0F1;

class QrDecodeState {
public:
    // A byte read from the stream (byte segments, digits, letters, literals).
    void AppendByte(uint8_t value);
    // A character already decoded (Kanji).
    void AppendDecoded(char16_t value);
    const std::u16string& Pending() const { return pending_; }

    // Moves the pending characters to the output: as they stand below ECI 3,
    // else decoded through the ECI's code page.
    void FlushPending();
    // Moves the pending characters to the output without ECI conversion.
    void FlushUnconverted();

    const std::u16string& Output() const { return output_; }
    const std::vector<uint8_t>& OutputBytes() const { return outputBytes_; }

    int32_t Eci = 0;
    bool Fnc1 = false;

private:
    void AppendAsUtf8(std::u16string_view text);

    std::u16string pending_;
    std::vector<bool> pendingDecoded_;  // true where a pending character is not a byte
    std::u16string output_;
    std::vector<uint8_t> outputBytes_;
};

}  // namespace zelkar::recognition
