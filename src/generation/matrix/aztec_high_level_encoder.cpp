#include "generation/matrix/aztec_high_level_encoder.hpp"

#include <algorithm>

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

const std::array<const char*, 5>& AztecHighLevelEncoder::ModeLabels() {
    static const std::array<const char*, 5> labels = {"UPPER", "LOWER", "DIGIT", "MIXED", "PUNCT"};
    return labels;
}

// ---- Tokens -------------------------------------------------------------------

AztecToken::~AztecToken() {
    std::shared_ptr<const AztecToken> next = std::move(Previous);
    // Each token held by no one else is taken apart here before it is released.
    while (next && next.use_count() == 1) next = std::move(next->Previous);
}

void AztecBitsToken::AppendTo(AztecBitArray& bits, const std::vector<uint8_t>&) const {
    bits.AppendBits(static_cast<uint32_t>(Value), BitCount);
}

std::string AztecBitsToken::ToString() const {
    std::string s = "<";
    for (int32_t k = BitCount - 1; k >= 0; --k) s.push_back(((Value >> k) & 1) ? '1' : '0');
    return s + ">";
}

void AztecByteRunToken::AppendTo(AztecBitArray& bits, const std::vector<uint8_t>& data) const {
    for (int32_t i = 0; i < Count; ++i) {
        if (i == 0 || (i == 31 && Count <= 62)) {
            bits.AppendBits(31, 5);
            if (Count > 62) {
                bits.AppendBits(static_cast<uint32_t>(Count - 31), 16);
            } else if (i == 0) {
                bits.AppendBits(static_cast<uint32_t>(std::min(Count, 31)), 5);
            } else {
                bits.AppendBits(static_cast<uint32_t>(Count - 31), 5);
            }
        }
        bits.AppendBits(data.at(static_cast<size_t>(Start + i)), 8);
    }
}

std::string AztecByteRunToken::ToString() const {
    return "::" + std::to_string(Start) + "::" + std::to_string(Count);
}

namespace {
const std::shared_ptr<const AztecToken>& EmptyToken() {
    static const std::shared_ptr<const AztecToken> empty = std::make_shared<AztecBitsToken>(nullptr, 0, 0);
    return empty;
}
}  // namespace

// ---- States -------------------------------------------------------------------

const AztecEncodingState& AztecEncodingState::Initial() {
    static const AztecEncodingState initial{EmptyToken(), kAztecUpper, 0, 0};
    return initial;
}

AztecEncodingState AztecEncodingState::Append(int32_t value, int32_t bits) const {
    AztecEncodingState s = *this;
    s.Token = std::make_shared<AztecBitsToken>(Token, value, bits);
    s.BitCount += bits;
    return s;
}

AztecEncodingState AztecEncodingState::LatchTo(int32_t mode, int32_t code) const {
    AztecEncodingState s = *this;
    if (mode != Mode) {
        const int32_t latch = AztecHighLevelEncoder::LatchCodes()[static_cast<size_t>(Mode)][static_cast<size_t>(mode)];
        s = s.Append(latch & 0xFFFF, latch >> 16);
    }
    s = s.Append(code, mode == kAztecDigit ? 4 : 5);
    s.Mode = mode;
    s.BinaryBytes = 0;
    return s;
}

AztecEncodingState AztecEncodingState::ShiftTo(int32_t mode, int32_t code) const {
    const int32_t w = Mode == kAztecDigit ? 4 : 5;
    AztecEncodingState s =
        Append(AztecHighLevelEncoder::ShiftCodes()[static_cast<size_t>(Mode)][static_cast<size_t>(mode)], w);
    s = s.Append(code, 5);
    s.BinaryBytes = 0;
    return s;
}

AztecEncodingState AztecEncodingState::AddBinaryByte(int32_t index) const {
    AztecEncodingState s = *this;
    if (s.Mode == kAztecPunct || s.Mode == kAztecDigit) {
        const int32_t latch = AztecHighLevelEncoder::LatchCodes()[static_cast<size_t>(s.Mode)][kAztecUpper];
        s = s.Append(latch & 0xFFFF, latch >> 16);
        s.Mode = kAztecUpper;
    }
    const int32_t held = s.BinaryBytes;
    const int32_t delta = (held == 0 || held == 31) ? 18 : (held == 62 ? 9 : 8);
    s.BinaryBytes = held + 1;
    s.BitCount += delta;
    if (s.BinaryBytes == 2047 + 31) s = s.CloseBinaryRun(index + 1);
    return s;
}

AztecEncodingState AztecEncodingState::CloseBinaryRun(int32_t index) const {
    if (BinaryBytes == 0) return *this;
    AztecEncodingState s = *this;
    s.Token = std::make_shared<AztecByteRunToken>(Token, index - BinaryBytes, BinaryBytes);
    s.BinaryBytes = 0;
    return s;
}

bool AztecEncodingState::Dominates(const AztecEncodingState& other) const {
    int32_t cost =
        BitCount + (AztecHighLevelEncoder::LatchCodes()[static_cast<size_t>(Mode)][static_cast<size_t>(other.Mode)] >> 16);
    if (other.BinaryBytes > 0 && (BinaryBytes == 0 || BinaryBytes > other.BinaryBytes)) cost += 10;
    return cost <= other.BitCount;
}

AztecBitArray AztecEncodingState::WriteBits(const std::vector<uint8_t>& data) const {
    const AztecEncodingState closed = CloseBinaryRun(static_cast<int32_t>(data.size()));
    std::vector<const AztecToken*> chain;
    for (const AztecToken* t = closed.Token.get(); t != nullptr; t = t->Previous.get()) chain.push_back(t);
    AztecBitArray bits;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->AppendTo(bits, data);
    return bits;
}

std::string AztecEncodingState::ToString() const {
    return std::string(AztecHighLevelEncoder::ModeLabels()[static_cast<size_t>(Mode)]) + " bits=" +
           std::to_string(BitCount) + " bytes=" + std::to_string(BinaryBytes);
}

// ---- Search -------------------------------------------------------------------

namespace {

// The states not dominated, in their order, into kept; removed is scratch.
void PruneInto(const std::vector<AztecEncodingState>& states, std::vector<AztecEncodingState>& kept,
               std::vector<uint8_t>& removed) {
    kept.clear();
    removed.clear();
    for (const auto& candidate : states) {
        bool dominated = false;
        for (size_t i = 0; i < kept.size(); ++i) {
            if (removed[i]) continue;
            if (kept[i].Dominates(candidate)) {
                dominated = true;
                break;
            }
            if (candidate.Dominates(kept[i])) removed[i] = 1;
        }
        if (!dominated) {
            kept.push_back(candidate);
            removed.push_back(0);
        }
    }
    size_t j = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (removed[i]) continue;
        if (j != i) kept[j] = std::move(kept[i]);
        ++j;
    }
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(j), kept.end());
}

}  // namespace

AztecBitArray AztecHighLevelEncoder::Encode(const std::vector<uint8_t>& data) {
    // Two state lists and the pruning scratch live through the whole search.
    std::vector<AztecEncodingState> states{AztecEncodingState::Initial()};
    std::vector<AztecEncodingState> expanded;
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
            for (const auto& s : states) ExpandStateByPair(s, index, pair, expanded);
            ++index;
        } else {
            for (const auto& s : states) ExpandStateByChar(s, data, index, expanded);
        }
        PruneInto(expanded, states, removed);
    }
    const AztecEncodingState* best = &states.front();
    for (const auto& s : states) {
        if (s.BitCount < best->BitCount) best = &s;
    }
    return best->WriteBits(data);
}

std::vector<AztecEncodingState> AztecHighLevelEncoder::AdvanceByChar(const std::vector<AztecEncodingState>& states,
                                                                     const std::vector<uint8_t>& data, int32_t index) {
    std::vector<AztecEncodingState> out;
    for (const auto& s : states) ExpandStateByChar(s, data, index, out);
    return PruneStates(out);
}

std::vector<AztecEncodingState> AztecHighLevelEncoder::AdvanceByPair(const std::vector<AztecEncodingState>& states,
                                                                     int32_t index, int32_t pair) {
    std::vector<AztecEncodingState> out;
    for (const auto& s : states) ExpandStateByPair(s, index, pair, out);
    return PruneStates(out);
}

void AztecHighLevelEncoder::ExpandStateByChar(const AztecEncodingState& state, const std::vector<uint8_t>& data,
                                              int32_t index, std::vector<AztecEncodingState>& out) {
    const uint8_t c = data[static_cast<size_t>(index)];
    const auto& codes = CodeTable();
    const bool inCurrent = codes[static_cast<size_t>(state.Mode)][c] > 0;
    bool haveBase = false;
    AztecEncodingState base;
    for (int32_t mode = 0; mode <= kAztecPunct; ++mode) {
        const int32_t code = codes[static_cast<size_t>(mode)][c];
        if (code <= 0) continue;
        if (!haveBase) {
            base = state.CloseBinaryRun(index);
            haveBase = true;
        }
        if (!inCurrent || mode == state.Mode || mode == kAztecDigit) out.push_back(base.LatchTo(mode, code));
        if (!inCurrent && ShiftCodes()[static_cast<size_t>(state.Mode)][static_cast<size_t>(mode)] >= 0) {
            out.push_back(base.ShiftTo(mode, code));
        }
    }
    if (state.BinaryBytes > 0 || codes[static_cast<size_t>(state.Mode)][c] == 0) {
        out.push_back(state.AddBinaryByte(index));
    }
}

void AztecHighLevelEncoder::ExpandStateByPair(const AztecEncodingState& state, int32_t index, int32_t pair,
                                              std::vector<AztecEncodingState>& out) {
    const AztecEncodingState base = state.CloseBinaryRun(index);
    out.push_back(base.LatchTo(kAztecPunct, pair));
    if (state.Mode != kAztecPunct) out.push_back(base.ShiftTo(kAztecPunct, pair));
    if (pair == 3 || pair == 4) out.push_back(base.LatchTo(kAztecDigit, 16 - pair).LatchTo(kAztecDigit, 1));
    if (state.BinaryBytes > 0) out.push_back(state.AddBinaryByte(index).AddBinaryByte(index + 1));
}

std::vector<AztecEncodingState> AztecHighLevelEncoder::PruneStates(const std::vector<AztecEncodingState>& states) {
    std::vector<AztecEncodingState> kept;
    std::vector<uint8_t> removed;
    PruneInto(states, kept, removed);
    return kept;
}

}  // namespace zelkar::generation
