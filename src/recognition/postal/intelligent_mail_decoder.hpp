#pragma once
// Intelligent Mail (USPS-B-3200) from its 65 bar letters: bars to ten 13-bit
// characters, characters to codewords through the 5-of-13 and 2-of-13
// tables, the frame check sequence, the codewords to the 102-bit value and
// that to the tracking code and the routing code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelkar::recognition::IntelligentMailDecoder {

// The digits of 65 letters (F, A, D, T), read upside down when asked (the
// letters reversed, A and D exchanged); none when the symbol does not decode.
std::optional<std::u16string> DecodeBars(std::u16string_view letters, bool upsideDown);
// The digits; ScanFailedException for a symbol that does not decode (a
// letter outside F, A, D, T, a character valid neither straight nor
// inverted, an odd codeword J, a frame check sequence that differs, a
// routing value out of range).
std::u16string BarsToText(std::u16string_view letters);
// The codeword of a 13-bit character: 0..1286 in the 5-of-13 table,
// 1287..1364 in the 2-of-13 table; -1 in neither.
int32_t CodewordOf(uint32_t character);
// 20, 25, 29 or 31 characters.
bool HasValidLength(std::u16string_view text);

}  // namespace zelkar::recognition::IntelligentMailDecoder
