// The Aztec high-level encoder: the shortest bit string for the data, by a
// search over modes with latches, shifts and binary runs, pruned by dominance.
#include "generation/matrix/aztec_high_level_encoder.hpp"

#include <algorithm>

namespace zelkar::generation {

namespace {

// One piece of the bit string: `count` bits of `value`, or (run) a binary
// shift of `count` bytes from data index `value`. Pieces are kept in one
// list per search and chained back to the first by index.
struct Token {
    int32_t previous;
    int32_t value;
    int32_t count;
    bool run;
};

// The bits so far end with piece `token` (-1: none yet).
struct State {
    int32_t token = -1;
    int32_t mode = kAztecUpper;
    int32_t binaryBytes = 0;
    int32_t bitCount = 0;
};

// One step of the search from a state at a data index: a latch or a shift
// to a mode and a code there, one binary byte, or, for a pair, the pair's
// code after a latch to Digit (. and , then a space) or two binary bytes.
// Every step but the binary ones ends an open binary run first.
enum class Op : uint8_t { Latch, Shift, Binary, DigitPair, BinaryPair };
struct Step {
    Op op;
    int8_t mode;
    int16_t code;
};

// The state after a step; emit(value, count, run) receives each piece the
// step adds, in order.
template <class Emit>
State Apply(State s, Step step, int32_t index, Emit&& emit) {
    const auto& latches = AztecHighLevelEncoder::LatchCodes();
    auto append = [&](int32_t value, int32_t bits) {
        emit(value, bits, false);
        s.bitCount += bits;
    };
    auto close = [&](int32_t at) {
        if (s.binaryBytes == 0) return;
        emit(at - s.binaryBytes, s.binaryBytes, true);
        s.binaryBytes = 0;
    };
    auto latchTo = [&](int32_t mode, int32_t code) {
        if (mode != s.mode) {
            const int32_t latch = latches[static_cast<size_t>(s.mode)][static_cast<size_t>(mode)];
            append(latch & 0xFFFF, latch >> 16);
        }
        append(code, mode == kAztecDigit ? 4 : 5);
        s.mode = mode;
        s.binaryBytes = 0;
    };
    auto shiftTo = [&](int32_t mode, int32_t code) {
        const int32_t w = s.mode == kAztecDigit ? 4 : 5;
        append(AztecHighLevelEncoder::ShiftCodes()[static_cast<size_t>(s.mode)][static_cast<size_t>(mode)], w);
        append(code, 5);
        s.binaryBytes = 0;
    };
    auto addBinaryByte = [&](int32_t at) {
        if (s.mode == kAztecPunct || s.mode == kAztecDigit) {
            const int32_t latch = latches[static_cast<size_t>(s.mode)][kAztecUpper];
            append(latch & 0xFFFF, latch >> 16);
            s.mode = kAztecUpper;
        }
        const int32_t held = s.binaryBytes;
        const int32_t delta = (held == 0 || held == 31) ? 18 : (held == 62 ? 9 : 8);
        s.binaryBytes = held + 1;
        s.bitCount += delta;
        if (s.binaryBytes == 2047 + 31) close(at + 1);
    };
    switch (step.op) {
        case Op::Latch:
            close(index);
            latchTo(step.mode, step.code);
            break;
        case Op::Shift:
            close(index);
            shiftTo(step.mode, step.code);
            break;
        case Op::Binary:
            addBinaryByte(index);
            break;
        case Op::DigitPair:
            close(index);
            latchTo(kAztecDigit, step.code);
            latchTo(kAztecDigit, 1);
            break;
        case Op::BinaryPair:
            addBinaryByte(index);
            addBinaryByte(index + 1);
            break;
    }
    return s;
}

// A state reached from a kept one (parent) by a step; its pieces are
// written only if it survives the pruning (most candidates do not).
struct Candidate {
    State state;
    int32_t parent;
    Step step;
};

// True when a is at least as cheap as b wherever the data goes on.
bool Dominates(const State& a, const State& b) {
    int32_t cost =
        a.bitCount + (AztecHighLevelEncoder::LatchCodes()[static_cast<size_t>(a.mode)][static_cast<size_t>(b.mode)] >> 16);
    if (b.binaryBytes > 0 && (a.binaryBytes == 0 || a.binaryBytes > b.binaryBytes)) cost += 10;
    return cost <= b.bitCount;
}

class Search {
public:
    explicit Search(const std::vector<uint8_t>& data) : data_(data) {
        tokens_.reserve(data.size() * 2 + 16);
        states_.push_back(State{});
    }

    AztecBitArray Run();

private:
    void Add(int32_t parent, Step step, int32_t index) {
        const State s = Apply(states_[static_cast<size_t>(parent)], step, index, [](int32_t, int32_t, bool) {});
        candidates_.push_back(Candidate{s, parent, step});
    }
    void ExpandByChar(int32_t parent, uint8_t c, int32_t index);
    void ExpandByPair(int32_t parent, int32_t index, int32_t pair);
    void Prune(int32_t index);

    const std::vector<uint8_t>& data_;
    std::vector<Token> tokens_;
    std::vector<State> states_, next_;
    std::vector<Candidate> candidates_;
    std::vector<uint32_t> kept_;
    std::vector<uint8_t> removed_;
};

void Search::ExpandByChar(int32_t parent, uint8_t c, int32_t index) {
    const State& state = states_[static_cast<size_t>(parent)];
    const auto& codes = AztecHighLevelEncoder::CodeTable();
    const auto& shifts = AztecHighLevelEncoder::ShiftCodes();
    const bool inCurrent = codes[static_cast<size_t>(state.mode)][c] > 0;
    for (int32_t mode = 0; mode <= kAztecPunct; ++mode) {
        const int32_t code = codes[static_cast<size_t>(mode)][c];
        if (code <= 0) continue;
        const Step at{Op::Latch, static_cast<int8_t>(mode), static_cast<int16_t>(code)};
        if (!inCurrent || mode == state.mode || mode == kAztecDigit) Add(parent, at, index);
        if (!inCurrent && shifts[static_cast<size_t>(state.mode)][static_cast<size_t>(mode)] >= 0) {
            Add(parent, Step{Op::Shift, at.mode, at.code}, index);
        }
    }
    if (state.binaryBytes > 0 || !inCurrent) Add(parent, Step{Op::Binary, 0, 0}, index);
}

void Search::ExpandByPair(int32_t parent, int32_t index, int32_t pair) {
    const State& state = states_[static_cast<size_t>(parent)];
    const auto code = static_cast<int16_t>(pair);
    Add(parent, Step{Op::Latch, kAztecPunct, code}, index);
    if (state.mode != kAztecPunct) Add(parent, Step{Op::Shift, kAztecPunct, code}, index);
    if (pair == 3 || pair == 4) Add(parent, Step{Op::DigitPair, kAztecDigit, static_cast<int16_t>(16 - pair)}, index);
    if (state.binaryBytes > 0) Add(parent, Step{Op::BinaryPair, 0, 0}, index);
}

void Search::Prune(int32_t index) {
    // The candidates no other one dominates, in their order.
    kept_.clear();
    removed_.clear();
    for (size_t c = 0; c < candidates_.size(); ++c) {
        const State& candidate = candidates_[c].state;
        bool dominated = false;
        for (size_t i = 0; i < kept_.size(); ++i) {
            if (removed_[i]) continue;
            const State& k = candidates_[kept_[i]].state;
            if (Dominates(k, candidate)) {
                dominated = true;
                break;
            }
            if (Dominates(candidate, k)) removed_[i] = 1;
        }
        if (!dominated) {
            kept_.push_back(static_cast<uint32_t>(c));
            removed_.push_back(0);
        }
    }
    // The survivors' pieces go to the list, chained from their parents'.
    next_.clear();
    for (size_t i = 0; i < kept_.size(); ++i) {
        if (removed_[i]) continue;
        const Candidate& c = candidates_[kept_[i]];
        int32_t last = states_[static_cast<size_t>(c.parent)].token;
        State s = Apply(states_[static_cast<size_t>(c.parent)], c.step, index, [&](int32_t value, int32_t count, bool run) {
            tokens_.push_back(Token{last, value, count, run});
            last = static_cast<int32_t>(tokens_.size() - 1);
        });
        s.token = last;
        next_.push_back(s);
    }
    std::swap(states_, next_);
}

AztecBitArray Search::Run() {
    const auto n = static_cast<int32_t>(data_.size());
    for (int32_t index = 0; index < n; ++index) {
        const uint8_t c = data_[static_cast<size_t>(index)];
        const uint8_t next = index + 1 < n ? data_[static_cast<size_t>(index + 1)] : 0;
        int32_t pair = 0;
        if (c == '\r' && next == '\n') pair = 2;
        else if (c == '.' && next == ' ') pair = 3;
        else if (c == ',' && next == ' ') pair = 4;
        else if (c == ':' && next == ' ') pair = 5;
        candidates_.clear();
        const auto count = static_cast<int32_t>(states_.size());
        for (int32_t s = 0; s < count; ++s) {
            if (pair > 0) {
                ExpandByPair(s, index, pair);
            } else {
                ExpandByChar(s, c, index);
            }
        }
        Prune(index);
        if (pair > 0) ++index;
    }
    const State* best = &states_.front();
    for (const State& s : states_) {
        if (s.bitCount < best->bitCount) best = &s;
    }
    // The pieces from the first, with an open binary run ended by the data's end.
    std::vector<Token> chain;
    if (best->binaryBytes > 0) chain.push_back(Token{-1, n - best->binaryBytes, best->binaryBytes, true});
    for (int32_t t = best->token; t >= 0; t = tokens_[static_cast<size_t>(t)].previous) {
        chain.push_back(tokens_[static_cast<size_t>(t)]);
    }
    AztecBitArray bits;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!it->run) {
            bits.AppendBits(static_cast<uint32_t>(it->value), it->count);
            continue;
        }
        // B/S, the length (5 bits up to 31, else 0 and 11 bits), the bytes;
        // runs of 32 to 62 bytes are written as two runs.
        const int32_t count = it->count;
        for (int32_t i = 0; i < count; ++i) {
            if (i == 0 || (i == 31 && count <= 62)) {
                bits.AppendBits(31, 5);
                if (count > 62) {
                    bits.AppendBits(static_cast<uint32_t>(count - 31), 16);
                } else if (i == 0) {
                    bits.AppendBits(static_cast<uint32_t>(std::min(count, 31)), 5);
                } else {
                    bits.AppendBits(static_cast<uint32_t>(count - 31), 5);
                }
            }
            bits.AppendBits(data_.at(static_cast<size_t>(it->value + i)), 8);
        }
    }
    return bits;
}

}  // namespace

AztecBitArray AztecHighLevelEncoder::Encode(const std::vector<uint8_t>& data) { return Search(data).Run(); }

}  // namespace zelkar::generation
