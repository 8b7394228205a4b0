#pragma once
// Data Matrix ECC 000-140 decoding: the data region of an odd square grid
// (9 to 49 modules) is read out in placement order, derandomised, its error
// correction level recognised from the header, the convolutional code
// undone, and the prefix (format, CRC, length) and characters read; the
// text is returned only when its CRC matches.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recognition/core/bit_vector.hpp"
#include "recognition/datamatrix/ecc000140_convolutional.hpp"

namespace zelkar::recognition {

struct BitListHelpers {
    // Four bits per digit '0'-'9', 'a'-'f', most significant first; other characters give none.
    static BitList HexToBits(std::string_view hex);
    // The randomising pattern of the data region (at least 47 x 47 bits).
    static const BitList& RandomisingPattern();
    // bits[i] ^= pattern[i] for every bit.
    static void XorInPlace(const BitList& pattern, BitList& bits);
};

struct Ecc000140Scheme {
    int32_t Base;
    int32_t CharactersPerGroup;
    int32_t BitsPerGroup;
    int32_t FinalBits[6];  // bits of a final group of 0, 1, ... characters
    std::u16string_view Characters;
};

struct Ecc000140Decoder {
    static constexpr int32_t kSearchLimit = 50000;
    static constexpr int32_t kPrefixBits = 30;

    // The text, or none (no header, a search that gives up, a CRC mismatch,
    // fields past the end of the bits).
    static std::optional<std::u16string> Decode(const BitGrid& grid);

    static std::vector<std::vector<uint8_t>> ExtractDataRegion(const BitGrid& grid);
    // 0 (none), 1 ECC 000, 2 ECC 050, 3 ECC 080, 4 ECC 100, 5 ECC 140.
    static int32_t DetectEccLevel(const BitList& bits);
    static const BitList& HeaderPattern(int32_t level);
    static std::unique_ptr<ConvolutionalCoder> CreateCode(int32_t level);
    // Sum of bit i x 2^i.
    static int32_t BitsToInt(const BitList& bits, size_t from, size_t count);
    static int32_t FindFormatId(const BitList& bits);
    static const BitList& FormatPattern(int32_t formatId);
    static const Ecc000140Scheme& Scheme(int32_t formatId);
    // The character values of a base-N format (ids 1 to 4).
    static std::vector<int32_t> UnpackBaseN(int32_t formatId, int32_t count, const BitList& data);
    // The 16 CRC bits of the text, most significant first.
    static BitList ComputeCrcBits(std::u16string_view text, int32_t formatId);
    static uint16_t Crc16(const std::vector<uint8_t>& bytes);
};

}  // namespace zelkar::recognition
