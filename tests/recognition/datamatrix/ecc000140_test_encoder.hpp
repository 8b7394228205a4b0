#pragma once
// A test-only Data Matrix ECC 000-140 encoder: the prefix (format, CRC,
// character count), the character data of the six formats, the
// convolutional code with its flushing zeros, the header, the randomising
// pattern, the module placement and the finder border.

#include <cstdint>
#include <optional>
#include <string>

#include <memory>
#include <vector>

#include "recognition/core/bit_vector.hpp"
#include "recognition/datamatrix/ecc000140_decoder.hpp"
#include "recognition/datamatrix/ecc000140_placement.hpp"

namespace zelkar::testing {

struct Ecc000140Levels {
    // The smallest symbol of each level (1 ECC 000 .. 5 ECC 140).
    static int MinimumSize(int level) {
        static const int kMinimum[6] = {0, 9, 11, 13, 13, 17};
        return kMinimum[level];
    }
};


using recognition::BitList;
using recognition::Ecc000140Decoder;

namespace ecc000140_detail {

inline void AppendLsbFirst(std::string& bits, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bits.push_back(((value >> i) & 1) ? '1' : '0');
}

inline BitList ToBitList(const std::string& s) {
    BitList bits;
    for (char c : s) bits.push_back(c == '1' ? 1 : 0);
    return bits;
}

}  // namespace ecc000140_detail

// Data bits of a text in a format (1 Base 11, 2 Base 27, 3 Base 41, 4 Base 37,
// 5 7-bit, 6 8-bit); none when a character is not in the format's set.
inline std::optional<std::string> Ecc000140DataBits(const std::u16string& text, int format) {
    std::string bits;
    if (format == 5 || format == 6) {
        for (char16_t c : text) {
            if (c >= (format == 5 ? 128 : 256)) return std::nullopt;
            ecc000140_detail::AppendLsbFirst(bits, c, format == 5 ? 7 : 8);
        }
        return bits;
    }
    const auto& scheme = Ecc000140Decoder::Scheme(format);
    std::vector<uint32_t> values;
    for (char16_t c : text) {
        const size_t v = scheme.Characters.find(c);
        if (v == std::u16string_view::npos) return std::nullopt;
        values.push_back(static_cast<uint32_t>(v));
    }
    // Groups of characters as base-N numbers, the first character least significant.
    for (size_t start = 0; start < values.size(); start += static_cast<size_t>(scheme.CharactersPerGroup)) {
        const size_t n = std::min(values.size() - start, static_cast<size_t>(scheme.CharactersPerGroup));
        uint64_t v = 0, weight = 1;
        for (size_t t = 0; t < n; ++t) {
            v += values[start + t] * weight;
            weight *= static_cast<uint64_t>(scheme.Base);
        }
        const int width = n == static_cast<size_t>(scheme.CharactersPerGroup) ? scheme.BitsPerGroup : scheme.FinalBits[n];
        ecc000140_detail::AppendLsbFirst(bits, static_cast<uint32_t>(v), width);
    }
    return bits;
}

// The input bits a symbol of this level and size can carry after the prefix
// (the flushing zeros of the code taken off); negative when none.
inline int Ecc000140DataCapacity(int level, int size) {
    const int region = (size - 2) * (size - 2);
    if (level == 1) return region - 7 - Ecc000140Decoder::kPrefixBits;
    const auto code = Ecc000140Decoder::CreateCode(level);
    const int steps = (region - 19) / code->OutputBitsPerStep();
    return steps * code->InputBitsPerStep() - code->InputBitsPerStep() * (code->RegisterLength() - 1) -
           Ecc000140Decoder::kPrefixBits;
}

// The module grid of the symbol; none when the text does not fit.
inline std::optional<recognition::BitGrid> EncodeEcc000140(const std::u16string& text, int level, int size, int format) {
    const auto data = Ecc000140DataBits(text, format);
    if (!data || static_cast<int>(data->size()) > Ecc000140DataCapacity(level, size) || text.size() > 511)
        return std::nullopt;
    // Prefix: format pattern, CRC (most significant first), count (least significant first).
    std::string input;
    for (uint8_t b : Ecc000140Decoder::FormatPattern(format)) input.push_back(b ? '1' : '0');
    for (uint8_t b : Ecc000140Decoder::ComputeCrcBits(text, format)) input.push_back(b ? '1' : '0');
    ecc000140_detail::AppendLsbFirst(input, static_cast<uint32_t>(text.size()), 9);
    input += *data;

    const int n = size - 2;
    BitList stream = Ecc000140Decoder::HeaderPattern(level);
    if (level == 1) {
        const BitList bits = ecc000140_detail::ToBitList(input);
        stream.insert(stream.end(), bits.begin(), bits.end());
    } else {
        auto code = Ecc000140Decoder::CreateCode(level);
        const int steps = (n * n - 19) / code->OutputBitsPerStep();
        input.resize(static_cast<size_t>(steps * code->InputBitsPerStep()), '0');  // padding, then the flushing zeros
        const BitList output = code->Encode(ecc000140_detail::ToBitList(input));
        stream.insert(stream.end(), output.begin(), output.end());
    }
    stream.resize(static_cast<size_t>(n * n), 0);
    recognition::BitListHelpers::XorInPlace(recognition::BitListHelpers::RandomisingPattern(), stream);

    const auto& table = recognition::Ecc000140PlacementTables::TableForSize(n);
    recognition::BitGrid grid(size, size);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            if (stream[static_cast<size_t>(table[static_cast<size_t>(r)][static_cast<size_t>(c)])]) grid.Set(c + 1, r + 1, true);
    for (int i = 0; i < size; ++i) {
        grid.Set(0, i, true);                       // solid left side
        grid.Set(i, size - 1, true);                // solid bottom side
        if (i % 2 == 0) grid.Set(i, 0, true);       // alternating top side
        if (i % 2 == 0) grid.Set(size - 1, i, true);  // alternating right side
    }
    return grid;
}

}  // namespace zelkar::testing
