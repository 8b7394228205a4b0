#pragma once
// ECC 200 data codewords to text: the ASCII, C40, Text, ANSI X12, EDIFACT and
// Base 256 encodation schemes as one state machine. Every codeword counts as
// data up to the end of the stream (trailing zero codewords included).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "recognition/core/bit_packing.hpp"
#include "recognition/core/symbol_text.hpp"
#include "symbology/gs1_ai_table.hpp"

namespace zelkar::recognition {

class DataMatrixEncodationDecoder {
public:
    // The states of the machine; the value is the scheme a latch selects.
    enum State : int32_t { kDone = -1, kAscii = 0, kC40 = 1, kText = 2, kX12 = 3, kEdifact = 4, kBase256 = 5, kEnd = 6 };

    // FNC1 in the text: the library's out-of-band marker.
    static constexpr char16_t kFnc1 = Gs1AiTable::kFnc1;

    // The text of the data codewords, FNC1 as kFnc1; none when a scheme
    // meets a value outside its set, a field runs past the last codeword, or
    // data follow an ECI without a character set.
    static std::optional<std::u16string> Decode(std::span<const uint8_t> codewords);

    // The 255-state unrandomising of Base 256 (position counts from 1).
    static uint8_t Unrandomize255(int32_t value, int32_t position);
    // Three C40/Text/X12 values of a codeword pair.
    static std::array<int32_t, 3> UnpackTriplet(int32_t first, int32_t second);

private:
    explicit DataMatrixEncodationDecoder(std::span<const uint8_t> codewords);
    std::optional<std::u16string> Run();

    int32_t DecodeAscii();
    int32_t DecodeC40OrText(bool text);
    int32_t DecodeX12();
    int32_t DecodeEdifact();
    int32_t DecodeBase256();

    int32_t ReadCodeword() { return static_cast<int32_t>(reader_.ReadBits(8)); }
    // Bits left to the end of the stream.
    int64_t BitsAvailable() const;
    // Codewords already read (the position of the next one, counting from 0).
    int32_t Position() const { return reader_.BytePosition(); }
    void ReadEci();

    ByteBitReader reader_;
    int32_t length_;
    SymbolTextBuilder text_;
    bool macroTrailer_ = false;
};

}  // namespace zelkar::recognition
