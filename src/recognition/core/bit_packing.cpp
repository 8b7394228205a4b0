/*
 * Converts between lists holding one bit per byte and integers, and reads bits in order from
 * either unpacked lists or packed bytes. Both packing calls take their sums from PackGroups and
 * differ only in how they narrow them. The readers keep their place between calls: BitStreamReader
 * as an index into a list that may still grow, ByteBitReader as a byte index plus an offset of 0
 * to 7 within that byte.
 */
#include "recognition/core/bit_packing.hpp"

#include <algorithm>

#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

// Wrapping sums of bit value times weight for every group of n bits.
std::vector<uint32_t> PackGroups(std::span<const uint8_t> bits, int32_t n) {
    if (n < 1 || n > 31) ThrowArgumentOutOfRange("n", "A group has 1 to 31 bits.");
    const size_t group = static_cast<size_t>(n);
    // Rounds up so that a short last group gets a value too: 10 bits in groups of 4 give (10 + 3)
    // / 4 = 3.
    std::vector<uint32_t> out((bits.size() + group - 1) / group, 0u);
    for (size_t i = 0; i < bits.size(); ++i) {
        // With n = 3 the weights run 4, 2, 1, so bits 1, 0, 1 give 5; a lone last bit of 1 still
        // weighs 4.
        const uint32_t weight = 1u << (group - 1 - i % group);
        out[i / group] += static_cast<uint32_t>(bits[i]) * weight;
    }
    return out;
}

}  // namespace

std::vector<int32_t> BitPacking::PackToInts(std::span<const uint8_t> bits, int32_t n) {
    const std::vector<uint32_t> sums = PackGroups(bits, n);
    std::vector<int32_t> out(sums.size());
    for (size_t i = 0; i < sums.size(); ++i) out[i] = static_cast<int32_t>(sums[i]);
    return out;
}

std::vector<uint8_t> BitPacking::PackToBytes(std::span<const uint8_t> bits, int32_t n) {
    const std::vector<uint32_t> sums = PackGroups(bits, n);
    std::vector<uint8_t> out(sums.size());
    for (size_t i = 0; i < sums.size(); ++i) out[i] = static_cast<uint8_t>(sums[i] & 0xFFu);
    return out;
}

std::vector<uint8_t> BitPacking::ToBits(int32_t value, int32_t n) {
    if (n < 0) ThrowArgumentOutOfRange("n", "A bit count cannot be negative.");
    std::vector<uint8_t> out(static_cast<size_t>(n));
    const uint32_t v = static_cast<uint32_t>(value);
    // The remainder keeps the shift below 32, as a wider one is undefined. For n = 40 the first
    // shift is 39 % 32 = 7, so the low byte comes out once before the full 32 bits.
    for (int32_t i = 0; i < n; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(v >> ((n - 1 - i) % 32) & 1u);
    return out;
}

std::vector<uint8_t> BitStreamReader::ReadBits(int32_t n, bool peek) {
    if (n < 0) ThrowArgumentOutOfRange("n", "A bit count cannot be negative.");
    // At the end of the list m is 0 and the result is empty, not an error. The limit also keeps
    // the position from passing Count.
    const int32_t m = std::min(n, Count() - position_);
    if (m <= 0) return {};
    std::vector<uint8_t> out(static_cast<size_t>(m));
    for (int32_t i = 0; i < m; ++i) out[static_cast<size_t>(i)] = bits_[static_cast<size_t>(position_ + i)] & 1u;
    if (!peek) position_ += m;
    return out;
}

std::vector<uint8_t> BitStreamReader::BytesToBits(std::span<const uint8_t> bytes) {
    std::vector<uint8_t> out;
    out.reserve(bytes.size() * 8);
    for (uint8_t b : bytes) {
        for (int32_t k = 7; k >= 0; --k) out.push_back(static_cast<uint8_t>(b >> k & 1));
    }
    return out;
}

void BitStreamReader::AppendBits(std::span<const uint8_t> bits, int32_t n) {
    if (n <= 0) return;
    const size_t m = std::min(static_cast<size_t>(n), bits.size());
    // Count and the position are int32, so the list must not outgrow that type. The test comes
    // before the insert, leaving the list unchanged on a throw.
    if (bits_.size() + m > static_cast<size_t>(INT32_MAX)) ThrowArgumentOutOfRange("n", "The bit list is full.");
    bits_.insert(bits_.end(), bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(m));
}

uint8_t ByteBitReader::ByteAt(int32_t p) const {
    if (p < 0 || static_cast<size_t>(p) >= bytes_.size()) throw IndexOutOfRangeException("Reading past the last byte.");
    return bytes_[static_cast<size_t>(p)];
}

// Reads in up to three steps: the rest of a started byte, then whole bytes, then the top bits of
// one more. ByteAt does the bounds check for each of them.
uint32_t ByteBitReader::ReadBits(int32_t n) {
    if (n < 1 || n > 32) ThrowArgumentOutOfRange("n", "A read takes 1 to 32 bits.");
    uint32_t result = 0;
    if (bitPosition_ > 0) {
        const int32_t left = 8 - bitPosition_;
        const int32_t take = std::min(n, left);
        const int32_t skip = left - take;
        // At offset 3 with n = 2: left is 5, skip is 3 and the mask is 0x18, the two bits right
        // after the three already read.
        const uint32_t mask = (0xFFu >> (8 - take)) << skip;
        result = (ByteAt(bytePosition_) & mask) >> skip;
        bitPosition_ += take;
        n -= take;
        if (bitPosition_ == 8) {
            bitPosition_ = 0;
            ++bytePosition_;
        }
    }
    while (n >= 8) {
        result = (result << 8) | ByteAt(bytePosition_);
        ++bytePosition_;
        n -= 8;
    }
    // Bits are still wanted only if any started byte was used up, so the offset is 0 here and the
    // bits come from the top: n = 3 gives the mask 0xE0.
    if (n > 0) {
        const int32_t skip = 8 - n;
        const uint32_t mask = (0xFFu >> skip) << skip;
        result = (result << n) | ((ByteAt(bytePosition_) & mask) >> skip);
        bitPosition_ += n;
    }
    return result;
}

// Searches back for the last non-zero byte, so zero bytes at the end do not count. For bytes 5, 0,
// 9, 0 at byte 1, offset 3, the result is (2 - 1 + 1) * 8 - 3 = 13.
int32_t ByteBitReader::BitsAvailable() const {
    int32_t last = 0;
    for (size_t i = bytes_.size(); i-- > 0;) {
        if (bytes_[i] != 0) {
            last = static_cast<int32_t>(i);
            break;
        }
    }
    return static_cast<int32_t>((static_cast<int64_t>(last) - bytePosition_ + 1) * 8 - bitPosition_);
}

}  // namespace zelkar::recognition
