#pragma once
// Data Matrix ECC 200 (ISO/IEC 16022): ASCII and Base256 codewords, padding, Reed-Solomon error correction over GF(256)/301,
// the placement walk of the codewords and the assembly of the data regions.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "symbology/datamatrix_sizes.hpp"

namespace zelkar::generation {

struct DataMatrixEncodation {
    static constexpr int32_t kAscii = 1;
    static constexpr int32_t kBase256 = 6;
    // The index of the size with these rows and columns, else -1.
    static int32_t FindSize(int32_t rows, int32_t columns);
};

class DataMatrixPlacement {
public:
    // The FNC1 codeword, and the out-of-band marker that stands for it in a
    // data text (a private-use code unit, so the letter U+00E8 stays a letter).
    static constexpr int32_t kFnc1 = 232;
    static constexpr char16_t kFnc1Marker = 0xE0F1;
    static constexpr int32_t kMaxBase256Bytes = 1556;

    // The module rows of the symbol ('1' dark, '0' light, '\n' after each row).
    static std::u16string Build(int32_t rows, int32_t columns, int32_t encodation, std::u16string_view text);

    struct Symbol {
        int32_t SizeIndex;
        std::vector<int32_t> Codewords;  // data, padding, then interleaved error correction
    };
    // Codewords and size of the text (steps before the placement).
    static Symbol BuildCodewords(int32_t rows, int32_t columns, int32_t encodation, std::u16string_view text);

    // Characters 0..127 and the FNC1 marker; digit pairs are one codeword.
    static std::vector<int32_t> EncodeAscii(std::u16string_view text);
    // Latch, length field and bytes counted for the size choice.
    static int32_t EstimateBase256(int32_t byteCount);
    // The requested size, or the first square holding n codewords; -1 when none.
    static int32_t ChooseSize(int32_t rows, int32_t columns, int32_t codewordCount);
    // Latch, randomised length field and bytes for the size (characters are bytes 0..255).
    static std::vector<int32_t> EncodeBase256(std::u16string_view bytes, int32_t sizeIndex);
    // Pads to the capacity (129, then the 253-state randomised pads).
    static void AddPadding(std::vector<int32_t>& codewords, int32_t capacity);
    // prod (x + a^i), i = 1 .. degree; entry j is the coefficient of x^j.
    static std::vector<int32_t> GeneratorPolynomial(int32_t degree);
    // The data codewords followed by the interleaved error-correction
    // codewords; the whole sequence is one round robin over the blocks.
    static std::vector<int32_t> AddErrorCorrection(const std::vector<int32_t>& data, int32_t ecCount, int32_t blocks);
    static int32_t GfMultiply(int32_t a, int32_t b);
    // a x alpha^power.
    static int32_t GfMultiplyByPower(int32_t a, int32_t power);

    // Mapping-matrix placement of one symbol.
    DataMatrixPlacement(int32_t rows, int32_t columns);
    void PlaceCodewords(const std::vector<int32_t>& codewords);
    // Symbol rows as '0'/'1' strings, with the finder patterns of every region.
    std::vector<std::string> AddFinderPatterns(int32_t regionsVertical, int32_t regionsHorizontal, int32_t regionRows,
                                               int32_t regionColumns) const;
    bool MappingModule(int32_t row, int32_t column) const;

private:
    static std::array<bool, 8> CodewordBits(int32_t codeword);
    void PlaceModule(int32_t row, int32_t column, bool bit);
    void PlaceUtah(int32_t row, int32_t column, const std::array<bool, 8>& bits);
    void PlaceCorner1(const std::array<bool, 8>& bits);
    void PlaceCorner2(const std::array<bool, 8>& bits);
    void PlaceCorner3(const std::array<bool, 8>& bits);
    void PlaceCorner4(const std::array<bool, 8>& bits);
    bool IsPlaced(int32_t row, int32_t column) const;

    int32_t rows_;
    int32_t columns_;
    std::vector<uint8_t> mapping_;
    std::vector<uint8_t> placed_;
};

}  // namespace zelkar::generation
