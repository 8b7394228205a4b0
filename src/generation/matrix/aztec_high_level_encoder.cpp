#include "generation/matrix/aztec_high_level_encoder.hpp"

#include <algorithm>
#include <stdexcept>

namespace zelkar::generation {

// ---- Tables -------------------------------------------------------------------

const std::array<std::array<int32_t, 256>, 5>& AztecHighLevelEncoder::CodeTable() {
    static const std::array<std::array<int32_t, 256>, 5> table = [] {
        std::array<std::array<int32_t, 256>, 5> t{};
        t[kAztecUpper][' '] = 1;
        for (int c = 'A'; c <= 'Z'; ++c) t[kAztecUpper][static_cast<size_t>(c)] = c - 'A' + 2;
        t[kAztecLower][' '] = 1;
        for (int c = 'a'; c <= 'z'; ++c) t[kAztecLower][static_cast<size_t>(c)] = c - 'a' + 2;
        t[kAztecDigit][' '] = 1;
        for (int c = '0'; c <= '9'; ++c) t[kAztecDigit][static_cast<size_t>(c)] = c - '0' + 2;
        t[kAztecDigit][','] = 12;
        t[kAztecDigit]['.'] = 13;
        const int mixed[] = {0, ' ', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 27, 28, 29, 30, 31,
                             '@', '\\', '^', '_', '`', '|', '~', 127};
        for (int i = 1; i < static_cast<int>(sizeof(mixed) / sizeof(mixed[0])); ++i) {
            t[kAztecMixed][static_cast<size_t>(mixed[i])] = i;
        }
        const char punct[] = "\0\r\0\0\0\0!\"#$%&'()*+,-./:;<=>?[]{}";
        for (int i = 0; i < static_cast<int>(sizeof(punct) - 1); ++i) {
            if (punct[i] != 0) t[kAztecPunct][static_cast<unsigned char>(punct[i])] = i;
        }
        return t;
    }();
    return table;
}

const std::array<std::array<int32_t, 5>, 5>& AztecHighLevelEncoder::LatchCodes() {
    // (bit count << 16) + code sequence value.
    static const std::array<std::array<int32_t, 5>, 5> table = {{
        {0, (5 << 16) + 28, (5 << 16) + 30, (5 << 16) + 29, (10 << 16) + 958},
        {(9 << 16) + 494, 0, (5 << 16) + 30, (5 << 16) + 29, (10 << 16) + 958},
        {(4 << 16) + 14, (9 << 16) + 476, 0, (9 << 16) + 477, (14 << 16) + 15294},
        {(5 << 16) + 29, (5 << 16) + 28, (10 << 16) + 958, 0, (5 << 16) + 30},
        {(5 << 16) + 31, (10 << 16) + 1020, (10 << 16) + 1022, (10 << 16) + 1021, 0},
    }};
    return table;
}

const std::array<std::array<int32_t, 6>, 6>& AztecHighLevelEncoder::ShiftCodes() {
    static const std::array<std::array<int32_t, 6>, 6> table = [] {
        std::array<std::array<int32_t, 6>, 6> t;
        for (auto& row : t) row.fill(-1);
        t[kAztecUpper][kAztecPunct] = 0;
        t[kAztecLower][kAztecPunct] = 0;
        t[kAztecLower][kAztecUpper] = 28;
        t[kAztecMixed][kAztecPunct] = 0;
        t[kAztecDigit][kAztecPunct] = 0;
        t[kAztecDigit][kAztecUpper] = 15;
        return t;
    }();
    return table;
}

// ---- Search -------------------------------------------------------------------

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

// A state reached from a kept one: the pieces it adds are written to the
// list only if it survives the pruning (most candidates do not).
struct Candidate {
    static constexpr size_t kMaxPending = 4;
    State state;
    std::array<Token, kMaxPending> pending{};
    size_t pendingCount = 0;

    void Push(const Token& t) {
        if (pendingCount == kMaxPending) throw std::logic_error("Aztec search: too many pieces in one step.");
        pending[pendingCount++] = t;
    }
    void Append(int32_t value, int32_t bits) {
        Push(Token{-1, value, bits, false});
        state.bitCount += bits;
    }
    void LatchTo(int32_t mode, int32_t code) {
        if (mode != state.mode) {
            const int32_t latch =
                AztecHighLevelEncoder::LatchCodes()[static_cast<size_t>(state.mode)][static_cast<size_t>(mode)];
            Append(latch & 0xFFFF, latch >> 16);
        }
        Append(code, mode == kAztecDigit ? 4 : 5);
        state.mode = mode;
        state.binaryBytes = 0;
    }
    void ShiftTo(int32_t mode, int32_t code) {
        const int32_t w = state.mode == kAztecDigit ? 4 : 5;
        Append(AztecHighLevelEncoder::ShiftCodes()[static_cast<size_t>(state.mode)][static_cast<size_t>(mode)], w);
        Append(code, 5);
        state.binaryBytes = 0;
    }
    void CloseBinaryRun(int32_t index) {
        if (state.binaryBytes == 0) return;
        Push(Token{-1, index - state.binaryBytes, state.binaryBytes, true});
        state.binaryBytes = 0;
    }
    void AddBinaryByte(int32_t index) {
        if (state.mode == kAztecPunct || state.mode == kAztecDigit) {
            const int32_t latch = AztecHighLevelEncoder::LatchCodes()[static_cast<size_t>(state.mode)][kAztecUpper];
            Append(latch & 0xFFFF, latch >> 16);
            state.mode = kAztecUpper;
        }
        const int32_t held = state.binaryBytes;
        const int32_t delta = (held == 0 || held == 31) ? 18 : (held == 62 ? 9 : 8);
        state.binaryBytes = held + 1;
        state.bitCount += delta;
        if (state.binaryBytes == 2047 + 31) CloseBinaryRun(index + 1);
    }
    // True when this state is at least as cheap as other wherever the data goes on.
    bool Dominates(const Candidate& other) const {
        const State& o = other.state;
        int32_t cost =
            state.bitCount +
            (AztecHighLevelEncoder::LatchCodes()[static_cast<size_t>(state.mode)][static_cast<size_t>(o.mode)] >> 16);
        if (o.binaryBytes > 0 && (state.binaryBytes == 0 || state.binaryBytes > o.binaryBytes)) cost += 10;
        return cost <= o.bitCount;
    }
};

Candidate From(const State& s) {
    Candidate c;
    c.state = s;
    return c;
}

void ExpandByChar(const State& state, uint8_t c, int32_t index, std::vector<Candidate>& out) {
    const auto& codes = AztecHighLevelEncoder::CodeTable();
    const auto& shifts = AztecHighLevelEncoder::ShiftCodes();
    const bool inCurrent = codes[static_cast<size_t>(state.mode)][c] > 0;
    bool haveBase = false;
    Candidate base;
    for (int32_t mode = 0; mode <= kAztecPunct; ++mode) {
        const int32_t code = codes[static_cast<size_t>(mode)][c];
        if (code <= 0) continue;
        if (!haveBase) {
            base = From(state);
            base.CloseBinaryRun(index);
            haveBase = true;
        }
        if (!inCurrent || mode == state.mode || mode == kAztecDigit) {
            out.push_back(base);
            out.back().LatchTo(mode, code);
        }
        if (!inCurrent && shifts[static_cast<size_t>(state.mode)][static_cast<size_t>(mode)] >= 0) {
            out.push_back(base);
            out.back().ShiftTo(mode, code);
        }
    }
    if (state.binaryBytes > 0 || !inCurrent) {
        out.push_back(From(state));
        out.back().AddBinaryByte(index);
    }
}

void ExpandByPair(const State& state, int32_t index, int32_t pair, std::vector<Candidate>& out) {
    Candidate base = From(state);
    base.CloseBinaryRun(index);
    out.push_back(base);
    out.back().LatchTo(kAztecPunct, pair);
    if (state.mode != kAztecPunct) {
        out.push_back(base);
        out.back().ShiftTo(kAztecPunct, pair);
    }
    if (pair == 3 || pair == 4) {
        out.push_back(base);
        out.back().LatchTo(kAztecDigit, 16 - pair);
        out.back().LatchTo(kAztecDigit, 1);
    }
    if (state.binaryBytes > 0) {
        out.push_back(From(state));
        out.back().AddBinaryByte(index);
        out.back().AddBinaryByte(index + 1);
    }
}

// The candidates no other one dominates, in their order, as states whose
// pieces are added to the list; removed is scratch.
void PruneInto(const std::vector<Candidate>& candidates, std::vector<Token>& tokens, std::vector<State>& states,
               std::vector<const Candidate*>& kept, std::vector<uint8_t>& removed) {
    kept.clear();
    removed.clear();
    for (const Candidate& candidate : candidates) {
        bool dominated = false;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (removed[i]) continue;
            if (kept[i]->Dominates(candidate)) {
                dominated = true;
                break;
            }
            if (candidate.Dominates(*kept[i])) removed[i] = 1;
        }
        if (!dominated) {
            kept.push_back(&candidate);
            removed.push_back(0);
        }
    }
    states.clear();
    for (size_t i = 0; i < kept.size(); ++i) {
        if (removed[i]) continue;
        State s = kept[i]->state;
        for (size_t k = 0; k < kept[i]->pendingCount; ++k) {
            Token t = kept[i]->pending[k];
            t.previous = s.token;
            tokens.push_back(t);
            s.token = static_cast<int32_t>(tokens.size() - 1);
        }
        states.push_back(s);
    }
}

}  // namespace

AztecBitArray AztecHighLevelEncoder::Encode(const std::vector<uint8_t>& data) {
    std::vector<Token> tokens;
    tokens.reserve(data.size() * 4 + 16);
    std::vector<State> states{State{}};
    std::vector<Candidate> expanded;
    std::vector<const Candidate*> kept;
    std::vector<uint8_t> removed;
    const auto n = static_cast<int32_t>(data.size());
    for (int32_t index = 0; index < n; ++index) {
        const uint8_t c = data[static_cast<size_t>(index)];
        const uint8_t next = index + 1 < n ? data[static_cast<size_t>(index + 1)] : 0;
        int32_t pair = 0;
        if (c == '\r' && next == '\n') pair = 2;
        else if (c == '.' && next == ' ') pair = 3;
        else if (c == ',' && next == ' ') pair = 4;
        else if (c == ':' && next == ' ') pair = 5;
        expanded.clear();
        if (pair > 0) {
            for (const State& s : states) ExpandByPair(s, index, pair, expanded);
            ++index;
        } else {
            for (const State& s : states) ExpandByChar(s, c, index, expanded);
        }
        PruneInto(expanded, tokens, states, kept, removed);
    }
    const State* best = &states.front();
    for (const State& s : states) {
        if (s.bitCount < best->bitCount) best = &s;
    }
    // The open binary run ends with the data.
    Candidate last = From(*best);
    last.CloseBinaryRun(n);
    std::vector<Token> chain(last.pending.begin(), last.pending.begin() + static_cast<std::ptrdiff_t>(last.pendingCount));
    std::reverse(chain.begin(), chain.end());
    for (int32_t t = best->token; t >= 0; t = tokens[static_cast<size_t>(t)].previous) chain.push_back(tokens[static_cast<size_t>(t)]);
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
            bits.AppendBits(data.at(static_cast<size_t>(it->value + i)), 8);
        }
    }
    return bits;
}

}  // namespace zelkar::generation
