#pragma once
// Aztec data bits to text: the five character modes (Upper, Lower, Mixed,
// Punct, Digit) with their shifts and latches, binary shift and FLG(n).
// FLG(0) gives the FNC1 marker; FLG(1)-FLG(6) select the character set
// (ECI) that the bytes after them are decoded with.
// A structured-append header (M/L U/L, an optional message ID between
// spaces, then the position and count letters) leaves the text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "recognition/core/symbol_text.hpp"

namespace zelkar::recognition {

// One mode's character table: the text of a code, or none.
class AztecModeTable {
public:
    AztecModeTable(int32_t mode, int32_t firstCode, std::vector<std::string_view> entries)
        : mode_(mode), firstCode_(firstCode), entries_(std::move(entries)) {}
    std::optional<std::string_view> Lookup(int32_t code) const;
    int32_t Mode() const { return mode_; }

    // The five tables, built once.
    static const AztecModeTable& Upper();
    static const AztecModeTable& Lower();
    static const AztecModeTable& Mixed();
    static const AztecModeTable& Punct();
    static const AztecModeTable& Digit();

private:
    int32_t mode_;
    int32_t firstCode_;
    std::vector<std::string_view> entries_;
};

class AztecHighLevelDecoder {
public:
    enum ModeValue : int32_t { kUpper = 0, kLower = 1, kMixed = 2, kPunct = 3, kDigit = 4 };

    AztecHighLevelDecoder() = default;

    // The text of a bit text of '0' and '1' characters, read most
    // significant bit first; none when it is shorter than 5 bits or does
    // not decode (FLG(7), an FLG cut short, ECI digits that are not digits,
    // data under an ECI the library has no character set for). Any other
    // character counts as 0.
    std::optional<std::u16string> Decode(std::string_view bits);

    // Applies a shift or latch code of the current mode; false for a
    // character code (and for B/S and FLG, handled before).
    bool ApplyModeCode(int32_t code);
    static std::optional<std::string_view> LookUpCharacter(int32_t mode, int32_t code);
    // 5 bits, 4 in Digit mode; any other mode is an out-of-range failure.
    static int32_t CodeWidth(int32_t mode);

    // Structured append: 0-based position and symbol count; -1 without.
    int32_t SequenceIndex() const { return sequenceIndex_; }
    int32_t SymbolCount() const { return symbolCount_; }

    int32_t Mode() const { return mode_; }
    bool Latched() const { return latched_; }

private:
    // Reads n bits from the front; none when fewer remain.
    std::optional<int32_t> Take(int32_t n);
    // The bytes of a binary-shift segment (consumed), possibly none.
    void ReadBinaryShift();
    // FLG(n) after its 3 bits; false when the symbol cannot be decoded.
    bool ApplyFlag(int32_t n);
    void ReturnFromShift();
    // Removes a structured-append header from the front of the text.
    void TakeStructuredAppend(std::u16string& text);

    std::string_view bits_;
    size_t position_ = 0;
    int32_t mode_ = kUpper;
    bool latched_ = true;
    int32_t savedMode_ = kUpper;
    bool savedLatched_ = true;
    int32_t sequenceIndex_ = -1;
    int32_t symbolCount_ = -1;
    SymbolTextBuilder text_;
};

}  // namespace zelkar::recognition
