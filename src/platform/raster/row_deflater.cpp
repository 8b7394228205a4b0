#include "platform/raster/row_deflater.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace zelkar::raster {

namespace {

constexpr size_t kMinMatch = 3, kMaxMatch = 258, kWindow = 32768;

// Length codes 257 .. 285: first length and extra bits.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance codes 0 .. 29.
constexpr std::array<uint16_t, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                    33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

constexpr uint32_t Reverse(uint32_t code, int length) {
    uint32_t r = 0;
    for (int i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
    return r;
}

// The fixed literal/length code of each symbol, bits reversed for an
// LSB-first stream.
struct FixedCode {
    std::array<uint16_t, 288> code{};
    std::array<uint8_t, 288> length{};
    constexpr FixedCode() {
        for (uint32_t s = 0; s < 288; ++s) {
            const auto [c, n] = s < 144   ? std::pair<uint32_t, int>{0x30 + s, 8}
                                : s < 256 ? std::pair<uint32_t, int>{0x190 + s - 144, 9}
                                : s < 280 ? std::pair<uint32_t, int>{s - 256, 7}
                                          : std::pair<uint32_t, int>{0xC0 + s - 280, 8};
            code[s] = static_cast<uint16_t>(Reverse(c, n));
            length[s] = static_cast<uint8_t>(n);
        }
    }
};
constexpr FixedCode kFixed;

// The length of the match of data[i, limit) against the bytes distance back,
// compared eight bytes at a time.
size_t MatchLength(const uint8_t* data, size_t i, size_t limit, size_t distance) {
    const size_t end = std::min(limit, i + kMaxMatch);
    size_t k = i;
    while (k + 8 <= end) {
        uint64_t a, b;
        std::memcpy(&a, data + k, 8);
        std::memcpy(&b, data + k - distance, 8);
        const uint64_t differ = a ^ b;
        if (differ != 0) {
            if constexpr (std::endian::native == std::endian::little) return k - i + size_t(std::countr_zero(differ)) / 8;
            break;
        }
        k += 8;
    }
    while (k < end && data[k] == data[k - distance]) ++k;
    return k - i;
}

// The length code (0 .. 28) of each match length 3 .. 258.
struct LengthCodes {
    std::array<uint8_t, kMaxMatch + 1> code{};
    constexpr LengthCodes() {
        size_t l = 0;
        for (size_t n = kMinMatch; n <= kMaxMatch; ++n) {
            while (l + 1 < kLengthBase.size() && kLengthBase[l + 1] <= n) ++l;
            code[n] = static_cast<uint8_t>(l);
        }
    }
};
constexpr LengthCodes kLengthCode;

// Adler-32 of data[0, n) after `adler`, with runs of zero bytes (most of
// the filtered rows of bar pictures) taken at once: a zero byte leaves the
// first sum as it is and adds it to the second.
uint32_t Adler(uint32_t adler, const uint8_t* data, size_t n) {
    constexpr uint32_t kBase = 65521;
    constexpr size_t kMinRun = 64;
    size_t i = 0;
    while (i < n) {
        // The next run of at least kMinRun zero bytes, found eight bytes at a time.
        size_t runStart = i;
        size_t runEnd = i;
        while (runStart < n) {
            while (runStart < n && data[runStart] != 0) ++runStart;
            runEnd = runStart;
            while (runEnd + 8 <= n) {
                uint64_t w;
                std::memcpy(&w, data + runEnd, 8);
                if (w != 0) break;
                runEnd += 8;
            }
            while (runEnd < n && data[runEnd] == 0) ++runEnd;
            if (runEnd - runStart >= kMinRun || runEnd == n) break;
            runStart = runEnd;
        }
        if (runStart > i) adler = static_cast<uint32_t>(adler32(adler, data + i, static_cast<uInt>(runStart - i)));
        if (runEnd > runStart) {
            const uint32_t a = adler & 0xFFFF;
            const uint64_t b = ((adler >> 16) + uint64_t{a} * ((runEnd - runStart) % kBase)) % kBase;
            adler = static_cast<uint32_t>(b << 16 | a);
        }
        i = runEnd;
    }
    return adler;
}

size_t DistanceCode(size_t distance) {
    return static_cast<size_t>(std::upper_bound(kDistanceBase.begin(), kDistanceBase.end(), distance) -
                               kDistanceBase.begin() - 1);
}

}  // namespace

RowDeflater::RowDeflater(size_t rowDistance)
    : rowDistance_(rowDistance <= kWindow ? rowDistance : 0), rowCode_(rowDistance_ != 0 ? DistanceCode(rowDistance_) : 0) {
    out_.push_back(0x78);  // deflate, 32 KiB window
    out_.push_back(0x01);  // no dictionary, fastest; header check
    cursor_ = out_.size();
    Room(8);
    Bits(3, 3);  // final block, fixed codes
    Trim();
}

void RowDeflater::Room(size_t bytes) {
    // The caller may have taken and cleared the output.
    cursor_ = std::min(cursor_, out_.size());
    if (out_.size() < cursor_ + bytes) out_.resize(cursor_ + bytes);
}

void RowDeflater::Trim() { out_.resize(cursor_); }

void RowDeflater::Bits(uint32_t value, int count) {
    bits_ |= static_cast<uint64_t>(value) << bitCount_;
    bitCount_ += count;
    if (bitCount_ < 32) return;
    uint8_t* o = out_.data() + cursor_;
    o[0] = static_cast<uint8_t>(bits_);
    o[1] = static_cast<uint8_t>(bits_ >> 8);
    o[2] = static_cast<uint8_t>(bits_ >> 16);
    o[3] = static_cast<uint8_t>(bits_ >> 24);
    cursor_ += 4;
    bits_ >>= 32;
    bitCount_ -= 32;
}

void RowDeflater::Literal(uint8_t byte) { Bits(kFixed.code[byte], kFixed.length[byte]); }

void RowDeflater::Match(size_t length, size_t distance) {
    const size_t l = kLengthCode.code[length];
    Bits(kFixed.code[257 + l], kFixed.length[257 + l]);
    if (kLengthExtra[l] != 0) Bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
    // Nearly every match is one byte or one row back.
    const size_t d = distance == 1 ? 0 : distance == rowDistance_ ? rowCode_ : DistanceCode(distance);
    Bits(Reverse(static_cast<uint32_t>(d), 5), 5);
    if (kDistanceExtra[d] != 0) Bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

void RowDeflater::Write(const uint8_t* data, size_t from, size_t to) {
    if (to <= from) return;
    adler_ = Adler(adler_, data + from, to - from);
    // Nine bits at most a byte (a literal above 143), whole words written.
    Room((to - from) * 9 / 8 + 16);
    size_t i = from;
    while (i < to) {
        size_t best = 0, distance = 0;
        // A match needs its first byte: most literals fail here already.
        if (rowDistance_ != 0 && i >= rowDistance_ && data[i] == data[i - rowDistance_]) {
            best = MatchLength(data, i, to, rowDistance_);
            distance = rowDistance_;
        }
        if (best < kMaxMatch && i >= 1 && data[i] == data[i - 1]) {
            const size_t run = MatchLength(data, i, to, 1);
            if (run > best) {
                best = run;
                distance = 1;
            }
        }
        if (best >= kMinMatch) {
            Match(best, distance);
            i += best;
        } else {
            Literal(data[i]);
            ++i;
        }
    }
    Trim();
}

void RowDeflater::Finish() {
    Room(8);
    Bits(kFixed.code[256], kFixed.length[256]);  // end of block
    Trim();
    for (; bitCount_ > 0; bitCount_ -= 8) {
        out_.push_back(static_cast<uint8_t>(bits_));
        bits_ >>= 8;
    }
    bitCount_ = 0;
    bits_ = 0;
    for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<uint8_t>(adler_ >> shift));
    cursor_ = out_.size();
}

}  // namespace zelkar::raster
