#pragma once
// Australia Post customer barcodes from their bar letters: start and stop
// bars, the format control code, the sorting code and the customer
// information, with the Reed-Solomon parity over GF(64) checked.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelkar::recognition::AustraliaPostDecoder {

// The text of 37, 52 or 67 letters (longer texts are cut to the next of
// these lengths; fewer than 37 give none), reversed when asked; letters
// that begin and end with the upside-down start and stop bars are read with
// A and D exchanged. The customer information of formats 59 and 62 follows
// through the C table (mode 0), the N table (mode 1) or as bar values.
// None without the start and stop bars, four format values or a parity
// that holds.
std::optional<std::u16string> DecodeBars(std::u16string_view letters, bool reversed, int32_t customerMode);
// Pairs of bar values ('0'..'3') to digits; a pair without an entry adds nothing.
std::u16string DecodeN(std::u16string_view values);
// Triples of bar values to characters.
std::u16string DecodeC(std::u16string_view values);
// More than 4 characters, the first two digits.
bool HasDigitPrefix(std::u16string_view text);
// Whether the data and parity values (start and stop bars removed) form a
// Reed-Solomon codeword.
bool ParityHolds(std::u16string_view values);

}  // namespace zelkar::recognition::AustraliaPostDecoder
