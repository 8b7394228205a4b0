#pragma once
// The convolutional codes of Data Matrix ECC 050, 080, 100 and 140, their
// shared encoder, and the two error decoders of ECC 000-140: a pass-through
// for ECC 000 and a sequential (Fano) search of the code tree that
// re-encodes candidate paths and compares them with the received bits.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zelkar::recognition {

using BitList = std::vector<uint8_t>;

// k input streams, n outputs per step, registers of L bits (position 0 the
// current input bit).
class ConvolutionalCoder {
public:
    virtual ~ConvolutionalCoder() = default;

    BitList Encode(const BitList& input);

    // The 2^k input symbols of k bits in counting order, most significant first.
    std::vector<BitList> InputSymbols() const;
    int32_t ThresholdStep() const { return thresholdStep_; }
    int32_t MismatchPenalty() const { return mismatchPenalty_; }
    int32_t OutputBitsPerStep() const { return n_; }
    int32_t InputBitsPerStep() const { return k_; }
    int32_t RegisterLength() const { return l_; }

    // One step on registers held as bit masks (bit p = position p): the
    // symbol's bit i enters register i; the n outputs come back as bits 0 .. n-1.
    using Registers = std::array<uint32_t, 3>;
    uint32_t Step(Registers& registers, const BitList& symbol) const;

protected:
    // taps[i][j]: the register positions of input stream i that output j sums.
    ConvolutionalCoder(int32_t n, int32_t k, int32_t l, int32_t thresholdStep, int32_t mismatchPenalty,
                       const std::vector<std::vector<std::vector<int32_t>>>& taps);

private:
    void ResetRegisters();
    void ShiftIn(const BitList& input, size_t s);
    uint8_t OutputBit(int32_t j) const;
    void EncodeFrom(const BitList& input, size_t s, BitList& output);

    std::vector<std::vector<std::vector<uint8_t>>> taps_;  // [i][j][p]
    std::vector<std::vector<uint32_t>> tapMasks_;          // [i][j]
    std::vector<std::vector<uint8_t>> registers_;
    int32_t n_, k_, l_;
    int32_t thresholdStep_, mismatchPenalty_;
};

struct Ecc050Code : ConvolutionalCoder {
    Ecc050Code();
};
struct Ecc080Code : ConvolutionalCoder {
    Ecc080Code();
};
struct Ecc100Code : ConvolutionalCoder {
    Ecc100Code();
};
struct Ecc140Code : ConvolutionalCoder {
    Ecc140Code();
};

class Ecc000140ErrorDecoder {
public:
    virtual ~Ecc000140ErrorDecoder() = default;
    // The decoded bits, or none when the search gives up after limit encodings.
    virtual std::optional<BitList> DecodeBits(const BitList& received, int32_t limit) = 0;
};

class PassThroughErrorDecoder final : public Ecc000140ErrorDecoder {
public:
    std::optional<BitList> DecodeBits(const BitList& received, int32_t) override { return received; }
};

class SequentialConvolutionalDecoder final : public Ecc000140ErrorDecoder {
public:
    explicit SequentialConvolutionalDecoder(std::unique_ptr<ConvolutionalCoder> code) : code_(std::move(code)) {}

    std::optional<BitList> DecodeBits(const BitList& received, int32_t limit) override;
    // Shortens the bits to a whole number of output steps.
    void TrimInput(BitList& bits) const;
    int32_t Encodings() const { return encodings_; }

private:
    struct Node {
        int32_t Distance = 0;
        int32_t InputIndex = 0;
        int32_t Depth = 0;
        int32_t Metric = 0;
        bool Visited = false;
        int32_t Parent = -1;
        int32_t FirstChild = -1;  // children are contiguous
        int32_t ChildCount = 0;
        // The coder's state after the node's path, and the path's match score:
        // a path's encoding is its parent's encoding followed by one step.
        ConvolutionalCoder::Registers State{};
        int32_t Score = 0;
    };

    int32_t BestChild(int32_t node, const BitList& received);
    void CreateChild(int32_t parent, int32_t index, const BitList& received);
    // The next child of the parent after c in (distance, input index) order; -1 when none.
    int32_t NextSibling(int32_t parent, int32_t c) const;
    BitList PathBits(int32_t node) const;

    std::unique_ptr<ConvolutionalCoder> code_;
    std::vector<BitList> symbols_;
    std::vector<Node> nodes_;
    int32_t saved_ = -1;
    int32_t encodings_ = 0;
};

}  // namespace zelkar::recognition
