/*
 * Encodes bits with convolutional codes and decodes received bits by searching the tree of
 * possible inputs. The encoder runs on registers held as bytes, while the search uses Step on bit
 * masks, so that a tree node can carry its own coder state. DecodeBits moves forward through
 * BestChild and sideways through NextSibling, judging a node by its score against a moving
 * threshold. Nodes live in one vector and refer to each other by index, with the root at 0.
 * Received bits should pass TrimInput first, because the search compares whole output steps.
 */
#include "recognition/datamatrix/ecc000140_convolutional.hpp"

#include <algorithm>

#include "util/errors.hpp"

namespace zelkar::recognition {

// Stores the taps twice, as bytes for OutputBit and as masks for Step, and both must describe the
// same code. Positions must lie in 0 .. l - 1, and k may be 3 at most, the size of Registers. Taps
// {2, 3} give the mask 4 + 8 = 12.
ConvolutionalCoder::ConvolutionalCoder(int32_t n, int32_t k, int32_t l, int32_t thresholdStep, int32_t mismatchPenalty,
                                       const std::vector<std::vector<std::vector<int32_t>>>& taps)
    : n_(n), k_(k), l_(l), thresholdStep_(thresholdStep), mismatchPenalty_(mismatchPenalty) {
    taps_.assign(static_cast<size_t>(k), std::vector<std::vector<uint8_t>>(static_cast<size_t>(n),
                                                                            std::vector<uint8_t>(static_cast<size_t>(l), 0)));
    tapMasks_.assign(static_cast<size_t>(k), std::vector<uint32_t>(static_cast<size_t>(n), 0));
    for (size_t i = 0; i < taps.size(); ++i)
        for (size_t j = 0; j < taps[i].size(); ++j)
            for (const int32_t p : taps[i][j]) {
                taps_[i][j][static_cast<size_t>(p)] = 1;
                tapMasks_[i][j] |= 1u << p;
            }
    ResetRegisters();
}

void ConvolutionalCoder::ResetRegisters() {
    registers_.assign(static_cast<size_t>(k_), std::vector<uint8_t>(static_cast<size_t>(l_), 0));
}

void ConvolutionalCoder::ShiftIn(const BitList& input, size_t s) {
    for (int32_t i = 0; i < k_; ++i) {
        auto& r = registers_[static_cast<size_t>(i)];
        // Runs from the far end down, so a value is copied before it is overwritten; upwards, r[0]
        // would spread through the whole register.
        for (int32_t p = l_ - 1; p >= 1; --p) r[static_cast<size_t>(p)] = r[static_cast<size_t>(p - 1)];
        const size_t index = s + static_cast<size_t>(i);
        // Input that ends within a step is filled up with zeros.
        r[0] = index < input.size() ? input[index] : 0;
    }
}

// The parity of the tapped register bits over all input streams.
uint8_t ConvolutionalCoder::OutputBit(int32_t j) const {
    int32_t sum = 0;
    for (int32_t i = 0; i < k_; ++i)
        for (int32_t p = 0; p < l_; ++p)
            sum += taps_[static_cast<size_t>(i)][static_cast<size_t>(j)][static_cast<size_t>(p)] &
                   registers_[static_cast<size_t>(i)][static_cast<size_t>(p)];
    return static_cast<uint8_t>(sum & 1);
}

// Continues from the registers as they stand, so Encode clears them first. No closing zeros are
// added: 4 input bits with k = 3 and n = 4 take two steps and give 8 bits.
void ConvolutionalCoder::EncodeFrom(const BitList& input, size_t s, BitList& output) {
    for (; s < input.size(); s += static_cast<size_t>(k_)) {
        ShiftIn(input, s);
        for (int32_t j = 0; j < n_; ++j) output.push_back(OutputBit(j));
    }
}

BitList ConvolutionalCoder::Encode(const BitList& input) {
    ResetRegisters();
    BitList output;
    output.reserve(input.size() / static_cast<size_t>(k_) * static_cast<size_t>(n_) + static_cast<size_t>(n_));
    EncodeFrom(input, 0, output);
    return output;
}

// Gives the same outputs as ShiftIn and OutputBit, but changes only the caller's registers. For
// ECC 050 from empty registers, symbol 1, 0, 0 sets outputs 0 and 3, so the result is 9.
uint32_t ConvolutionalCoder::Step(Registers& registers, const BitList& symbol) const {
    // Drops bits shifted past the last register position.
    const uint32_t mask = (1u << l_) - 1;
    for (int32_t i = 0; i < k_; ++i)
        registers[static_cast<size_t>(i)] = ((registers[static_cast<size_t>(i)] << 1) | (symbol[static_cast<size_t>(i)] & 1u)) & mask;
    uint32_t out = 0;
    for (int32_t j = 0; j < n_; ++j) {
        uint32_t parity = 0;
        for (int32_t i = 0; i < k_; ++i)
            parity ^= static_cast<uint32_t>(__builtin_popcount(tapMasks_[static_cast<size_t>(i)][static_cast<size_t>(j)] &
                                                                registers[static_cast<size_t>(i)]));
        out |= (parity & 1u) << j;
    }
    return out;
}

std::vector<BitList> ConvolutionalCoder::InputSymbols() const {
    std::vector<BitList> symbols;
    for (int32_t v = 0; v < (1 << k_); ++v) {
        BitList s;
        for (int32_t b = k_ - 1; b >= 0; --b) s.push_back(static_cast<uint8_t>((v >> b) & 1));
        symbols.push_back(s);
    }
    return symbols;
}

// Three bits in, four out. A step that matches fully scores 4; one wrong bit makes it 3 - 31 =
// -28.
Ecc050Code::Ecc050Code()
    : ConvolutionalCoder(4, 3, 4, 20, 31,
                         {{{0}, {2, 3}, {1, 2, 3}, {0, 1}}, {{3}, {0, 1, 3}, {1}, {0, 1, 2}}, {{1, 2, 3}, {}, {0, 1}, {0, 1, 3}}}) {}

// Two bits in, three out; a step scores 3, or 2 - 16 = -14 with one wrong bit.
Ecc080Code::Ecc080Code()
    : ConvolutionalCoder(3, 2, 12, 11, 16,
                         {{{0, 1, 3, 4, 5, 6, 7, 10}, {1, 3, 4, 5, 8, 9, 10}, {0, 5, 6, 7}},
                          {{3, 7, 11}, {0, 3, 6, 8, 9}, {0, 1, 2, 4, 7, 9, 11}}}) {}

// One bit in, two out; a step scores 2, or 1 - 8 = -7 with one wrong bit.
Ecc100Code::Ecc100Code()
    : ConvolutionalCoder(2, 1, 16, 6, 8, {{{0, 2, 5, 6, 7, 8, 9, 10, 15}, {0, 1, 3, 4, 6, 11, 13, 14, 15}}}) {}

// One bit in, four out; one wrong bit costs least here, leaving a step at 3 - 4 = -1.
Ecc140Code::Ecc140Code()
    : ConvolutionalCoder(4, 1, 14, 1, 4,
                         {{{0, 4, 7, 10, 12, 13},
                           {0, 3, 4, 7, 8, 9, 10, 11, 13},
                           {0, 1, 2, 4, 5, 7, 9, 11, 12, 13},
                           {0, 1, 2, 4, 5, 7, 9, 10, 11, 12, 13}}}) {}

// With n = 4, 10 bits become 8. A partial last step left in place would make CreateChild throw
// once the search reaches it.
void SequentialConvolutionalDecoder::TrimInput(BitList& bits) const {
    const size_t n = static_cast<size_t>(code_->OutputBitsPerStep());
    bits.resize(bits.size() - bits.size() % n);
}

BitList SequentialConvolutionalDecoder::PathBits(int32_t node) const {
    std::vector<int32_t> chain;
    // Walks from the node up to the root, which stands for no input, so the chain is read in
    // reverse below.
    for (int32_t v = node; v > 0; v = nodes_[static_cast<size_t>(v)].Parent) chain.push_back(v);
    BitList bits;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const BitList& s = symbols_[static_cast<size_t>(nodes_[static_cast<size_t>(*it)].InputIndex)];
        bits.insert(bits.end(), s.begin(), s.end());
    }
    return bits;
}

void SequentialConvolutionalDecoder::CreateChild(int32_t parent, int32_t index, const BitList& received) {
    Node child;
    child.InputIndex = index;
    child.Depth = nodes_[static_cast<size_t>(parent)].Depth + 1;
    child.Parent = parent;
    child.State = nodes_[static_cast<size_t>(parent)].State;
    // Counted as one encoding of the child's path, continued from the saved
    // state when the parent is the saved node.
    if (parent != saved_) saved_ = -1;
    ++encodings_;
    const uint32_t out = code_->Step(child.State, symbols_[static_cast<size_t>(index)]);
    const int32_t n = code_->OutputBitsPerStep();
    // The received bits of this step alone: at depth 3 with n = 4, bits 8 .. 11. Earlier steps are
    // already in the parent's distance and score.
    const size_t base = static_cast<size_t>(child.Depth - 1) * static_cast<size_t>(n);
    int32_t mismatches = 0;
    for (int32_t j = 0; j < n; ++j) {
        if (base + static_cast<size_t>(j) >= received.size()) throw ArgumentException("The path is longer than the received bits.");
        if (((out >> j) & 1u) != received[base + static_cast<size_t>(j)]) ++mismatches;
    }
    const Node& p = nodes_[static_cast<size_t>(parent)];
    child.Distance = p.Distance + mismatches;
    child.Score = p.Score + (n - mismatches) - mismatches * code_->MismatchPenalty();
    Node& owner = nodes_[static_cast<size_t>(parent)];
    // Children stay contiguous because BestChild creates all of a node's children in one run.
    if (owner.ChildCount == 0) owner.FirstChild = static_cast<int32_t>(nodes_.size());
    ++owner.ChildCount;
    // Comes last, as growing the vector invalidates the references p and owner.
    nodes_.push_back(child);
}

int32_t SequentialConvolutionalDecoder::BestChild(int32_t node, const BitList& prefix) {
    const int32_t count = static_cast<int32_t>(symbols_.size());
    // Starts at the existing count, so a node visited again gets no second set of children.
    for (int32_t i = nodes_[static_cast<size_t>(node)].ChildCount; i < count; ++i) CreateChild(node, i, prefix);
    // Taken after the loop, since CreateChild may move the nodes.
    const Node& p = nodes_[static_cast<size_t>(node)];
    // Ties go to the lower input index, the order NextSibling continues from; a different rule
    // here could skip or repeat children.
    int32_t best = p.FirstChild;
    for (int32_t c = p.FirstChild + 1; c < p.FirstChild + p.ChildCount; ++c)
        if (nodes_[static_cast<size_t>(c)].Distance < nodes_[static_cast<size_t>(best)].Distance) best = c;
    return best;
}

// For distances 2, 0, 2, 1 at indexes 0 .. 3 the order is 1, 3, 0, 2, so index 0 follows index 3.
int32_t SequentialConvolutionalDecoder::NextSibling(int32_t parent, int32_t c) const {
    const Node& p = nodes_[static_cast<size_t>(parent)];
    const Node& current = nodes_[static_cast<size_t>(c)];
    int32_t best = -1;
    for (int32_t s = p.FirstChild; s < p.FirstChild + p.ChildCount; ++s) {
        const Node& n = nodes_[static_cast<size_t>(s)];
        const bool after = n.Distance > current.Distance ||
                           (n.Distance == current.Distance && n.InputIndex > current.InputIndex);
        if (!after) continue;
        if (best < 0) {
            best = s;
            continue;
        }
        const Node& b = nodes_[static_cast<size_t>(best)];
        if (n.Distance < b.Distance || (n.Distance == b.Distance && n.InputIndex < b.InputIndex)) best = s;
    }
    return best;
}

// Here c is the node reached and x the child to try next, with -1 asking for the best child. All
// search state is reset at the start, and Encodings() still gives the count after the return.
std::optional<BitList> SequentialConvolutionalDecoder::DecodeBits(const BitList& received, int32_t limit) {
    symbols_ = code_->InputSymbols();
    // Puts the all-ones symbol at index 0, so ties in distance favour ones. PathBits reads the
    // same reversed list.
    std::reverse(symbols_.begin(), symbols_.end());
    nodes_.assign(1, Node{});
    saved_ = -1;
    encodings_ = 0;
    const int32_t n = code_->OutputBitsPerStep();
    const int32_t step = code_->ThresholdStep();
    const int64_t length = static_cast<int64_t>(received.size());
    int32_t threshold = 0;
    int32_t c = 0;
    int32_t x = -1;
    while (true) {
        // Tested once a pass, so the count can overshoot: a pass adds 1, plus up to 2^k for new
        // children.
        if (encodings_ > limit) return std::nullopt;
        if (x < 0) x = BestChild(c, received);
        // The candidate's path encoded and compared with the received bits
        // of the same length: its match score, kept with the node.
        ++encodings_;
        saved_ = x;
        nodes_[static_cast<size_t>(x)].Metric = nodes_[static_cast<size_t>(x)].Score;
        if (nodes_[static_cast<size_t>(x)].Metric >= threshold) {
            c = x;
            Node& current = nodes_[static_cast<size_t>(c)];
            if (int64_t{current.Depth} * n >= length) return PathBits(c);
            // Only a first visit raises the threshold; otherwise nodes passed again would undo
            // each lowering. With ECC 050, a first matching step scores 4 and lifts the threshold
            // to 20; the next scores 8, fails, and is taken after the threshold falls back to 0.
            if (!current.Visited) {
                current.Visited = true;
                threshold += step;
            }
            x = -1;
            continue;
        }
        while (true) {
            const int32_t parent = nodes_[static_cast<size_t>(c)].Parent;
            // The root test comes first because the root's parent is -1 and must not be used as an
            // index. When there is no way back at this threshold, it drops one step and the best
            // child of c is tried again.
            if (c == 0 || nodes_[static_cast<size_t>(parent)].Metric < threshold) {
                threshold -= step;
                x = -1;
                break;
            }
            const int32_t sibling = NextSibling(parent, c);
            if (sibling < 0) {
                // All siblings are used up, so the search backs up a level and repeats the test
                // there.
                c = parent;
                continue;
            }
            x = sibling;
            // The sibling hangs from the parent, so c must move there before x is judged.
            c = parent;
            break;
        }
    }
}

}  // namespace zelkar::recognition
