#pragma once
// Number sets of the EAN/UPC 2- and 5-digit add-ons, shared by the encoder
// and the reader.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zelkar::symbology {

// Check of a 5-digit add-on: digits weighted 3 (even positions) and 9 (odd),
// mod 10. Digits are 0-9.
constexpr int32_t AddOnCheck(std::span<const int32_t> digits) {
    int64_t sum = 0;
    for (size_t i = 0; i < digits.size(); ++i) sum += int64_t{digits[i]} * (i % 2 == 0 ? 3 : 9);
    return static_cast<int32_t>(sum % 10);
}

// Number sets of an add-on's digits, one bit per digit with the first digit
// highest (a set bit is set B): 5 digits by their check, 2 by their value
// mod 4. Any other count gives 0.
constexpr uint32_t AddOnNumberSets(std::span<const int32_t> digits) {
    constexpr std::array<uint8_t, 10> kFive = {0b11000, 0b10100, 0b10010, 0b10001, 0b01100,
                                               0b00110, 0b00011, 0b01010, 0b01001, 0b00101};
    constexpr std::array<uint8_t, 4> kTwo = {0b00, 0b01, 0b10, 0b11};
    if (digits.size() == 5) return kFive[static_cast<size_t>(AddOnCheck(digits))];
    if (digits.size() == 2) return kTwo[static_cast<size_t>((digits[0] * 10 + digits[1]) % 4)];
    return 0;
}

}  // namespace zelkar::symbology
