#pragma once
// Aztec high-level encoding (ISO/IEC 24778): the shortest bit string found
// over the Upper, Lower, Digit, Mixed and Punct modes with latches, shifts
// and binary-shift runs.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "generation/matrix/aztec_bits.hpp"

namespace zelkar::generation {

struct AztecToken {
    explicit AztecToken(std::shared_ptr<const AztecToken> previous) : Previous(std::move(previous)) {}
    AztecToken(const AztecToken&) = delete;
    AztecToken& operator=(const AztecToken&) = delete;
    // Releases the chain of tokens only this one holds in a loop: a chain as
    // long as the data would otherwise be destroyed recursively.
    virtual ~AztecToken();
    virtual void AppendTo(AztecBitArray& bits, const std::vector<uint8_t>& data) const = 0;
    virtual std::string ToString() const = 0;
    // Mutable so that the destructor can unlink the chain.
    mutable std::shared_ptr<const AztecToken> Previous;
};

struct AztecBitsToken : AztecToken {
    AztecBitsToken(std::shared_ptr<const AztecToken> previous, int32_t value, int32_t bitCount)
        : AztecToken(std::move(previous)), Value(value), BitCount(bitCount) {}
    void AppendTo(AztecBitArray& bits, const std::vector<uint8_t>& data) const override;
    std::string ToString() const override;
    int32_t Value, BitCount;
};

struct AztecByteRunToken : AztecToken {
    AztecByteRunToken(std::shared_ptr<const AztecToken> previous, int32_t start, int32_t count)
        : AztecToken(std::move(previous)), Start(start), Count(count) {}
    void AppendTo(AztecBitArray& bits, const std::vector<uint8_t>& data) const override;
    std::string ToString() const override;
    int32_t Start, Count;
};

enum AztecMode : int32_t { kAztecUpper = 0, kAztecLower = 1, kAztecDigit = 2, kAztecMixed = 3, kAztecPunct = 4 };

struct AztecEncodingState {
    std::shared_ptr<const AztecToken> Token;
    int32_t Mode = kAztecUpper;
    int32_t BinaryBytes = 0;
    int32_t BitCount = 0;

    static const AztecEncodingState& Initial();
    AztecEncodingState LatchTo(int32_t mode, int32_t code) const;
    AztecEncodingState ShiftTo(int32_t mode, int32_t code) const;
    AztecEncodingState AddBinaryByte(int32_t index) const;
    AztecEncodingState CloseBinaryRun(int32_t index) const;
    bool Dominates(const AztecEncodingState& other) const;
    AztecBitArray WriteBits(const std::vector<uint8_t>& data) const;
    std::string ToString() const;

private:
    AztecEncodingState Append(int32_t value, int32_t bits) const;
};

struct AztecHighLevelEncoder {
    static const std::array<std::array<int32_t, 256>, 5>& CodeTable();
    static const std::array<std::array<int32_t, 5>, 5>& LatchCodes();
    static const std::array<std::array<int32_t, 6>, 6>& ShiftCodes();
    static const std::array<const char*, 5>& ModeLabels();

    static AztecBitArray Encode(const std::vector<uint8_t>& data);
    static std::vector<AztecEncodingState> AdvanceByChar(const std::vector<AztecEncodingState>& states,
                                                         const std::vector<uint8_t>& data, int32_t index);
    static std::vector<AztecEncodingState> AdvanceByPair(const std::vector<AztecEncodingState>& states,
                                                         int32_t index, int32_t pair);
    static void ExpandStateByChar(const AztecEncodingState& state, const std::vector<uint8_t>& data, int32_t index,
                                  std::vector<AztecEncodingState>& out);
    static void ExpandStateByPair(const AztecEncodingState& state, int32_t index, int32_t pair,
                                  std::vector<AztecEncodingState>& out);
    static std::vector<AztecEncodingState> PruneStates(const std::vector<AztecEncodingState>& states);
};

}  // namespace zelkar::generation
