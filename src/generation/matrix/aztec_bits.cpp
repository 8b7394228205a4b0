/*
 * Stores a growable bit sequence and a fixed grid of modules, both packed into 32-bit words from
 * the lowest bit up. Values enter and leave the sequence most significant bit first, so multi-bit
 * reads and appends go through a bit reversal. Unused bits in the words stay 0: appends rely on
 * this because they only OR bits in, and comparison and hashing rely on it because they cover
 * whole words.
 */
#include "generation/matrix/aztec_bits.hpp"

#include <algorithm>
#include <array>

#include "util/errors.hpp"

namespace zelkar::generation {

// ---- AztecBitArray ------------------------------------------------------------

namespace {

// The 32 bits of v in reverse order, a byte at a time.
uint32_t Reversed(uint32_t v) {
    static constexpr auto kBytes = [] {
        std::array<uint8_t, 256> t{};
        for (uint32_t b = 0; b < 256; ++b) {
            uint32_t r = 0;
            // Bit k moves to place 7 - k, so entry 6 (00000110) holds 96 (01100000).
            for (int k = 0; k < 8; ++k) r |= ((b >> k) & 1u) << (7 - k);
            t[b] = static_cast<uint8_t>(r);
        }
        return t;
    }();
    return uint32_t{kBytes[v & 0xFF]} << 24 | uint32_t{kBytes[(v >> 8) & 0xFF]} << 16 |
           uint32_t{kBytes[(v >> 16) & 0xFF]} << 8 | kBytes[v >> 24];
}

}  // namespace

uint32_t AztecBitArray::GetBits(int32_t i, int32_t n) const {
    // Comparing i with size_ - n avoids the overflow that i + n could cause.
    if (n < 0 || n > 32 || i < 0 || i > size_ - n) ThrowOutside();
    // Without this return the last shift would be by 32, which is undefined for a 32-bit value.
    if (n == 0) return 0;
    // Bit i is bit i mod 32 of word i / 32: the n bits from i, the first
    // lowest, reversed into a value with the first most significant.
    const auto word = static_cast<size_t>(i / 32);
    const int32_t offset = i % 32;
    uint64_t window = bits_[word] >> offset;
    // The next word is read only when the range crosses into it, and it exists because the range
    // ends within size_. For i = 30 and n = 4, two bits come from each word.
    if (offset + n > 32) window |= static_cast<uint64_t>(bits_[word + 1]) << (32 - offset);
    return Reversed(static_cast<uint32_t>(window)) >> (32 - n);
}

void AztecBitArray::ThrowOutside() { throw IndexOutOfRangeException("The bit index is outside the bit array."); }

void AztecBitArray::EnsureCapacity(int32_t n) {
    // Rounds up to whole words, so 33 bits need two. The storage only grows, and new words start
    // at zero.
    if (static_cast<int64_t>(bits_.size()) * 32 < n) bits_.resize(static_cast<size_t>((n + 31) / 32), 0);
}

void AztecBitArray::AppendBit(bool bit) {
    EnsureCapacity(size_ + 1);
    // A clear bit needs no write because its place is already 0.
    if (bit) bits_[static_cast<size_t>(size_ / 32)] |= 1u << (size_ % 32);
    ++size_;
}

void AztecBitArray::AppendBits(uint32_t value, int32_t n) {
    if (n < 0 || n > 32) throw ArgumentException("At most 32 bits can be appended at once.");
    if (n == 0) return;
    // Bit i of the array is bit i mod 32 of word i / 32, and the value goes
    // most significant bit first: reversed, its low bits come first.
    const uint32_t reversed = Reversed(value) >> (32 - n);
    EnsureCapacity(size_ + n);
    const auto word = static_cast<size_t>(size_ / 32);
    const int32_t offset = size_ % 32;
    // Bits of the value above the low n were shifted out with the reversal. Appending 6 (110) with
    // n = 3 gives reversed = 3 (011), which lands as 1, 1, 0 in index order.
    bits_[word] |= reversed << offset;
    // Crossing a word means offset is at least 1, so this shift stays below 32.
    if (offset + n > 32) bits_[word + 1] |= reversed >> (32 - offset);
    size_ += n;
}

int32_t AztecBitArray::HashCode() const {
    // Unsigned arithmetic wraps on overflow, where signed arithmetic would be undefined.
    uint32_t h = static_cast<uint32_t>(size_);
    for (uint32_t w : bits_) h = h * 31u + w;
    return static_cast<int32_t>(h);
}

std::string AztecBitArray::ToString() const {
    std::string s;
    for (int32_t i = 0; i < size_; ++i) {
        // Index 0 counts too, so the text of a non-empty array starts with a blank.
        if (i % 8 == 0) s.push_back(' ');
        s.push_back(Get(i) ? 'X' : '.');
    }
    return s;
}

// ---- AztecBitMatrix -----------------------------------------------------------

AztecBitMatrix::AztecBitMatrix(int32_t width, int32_t height) : width_(width), height_(height) {
    if (width < 1 || height < 1) throw ArgumentException("Both sides of a bit matrix must be at least 1.");
    // Each row starts on a new word; a width of 33 takes two words per row.
    wordsPerRow_ = (width + 31) / 32;
    bits_.assign(static_cast<size_t>(wordsPerRow_) * static_cast<size_t>(height), 0);
}

void AztecBitMatrix::ThrowOutside() { throw IndexOutOfRangeException("The module lies outside the bit matrix."); }

void AztecBitMatrix::FillRectangle(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (left < 0 || top < 0) throw ArgumentException("The rectangle must start inside the matrix.");
    if (width < 1 || height < 1) throw ArgumentException("The rectangle must be at least one module each way.");
    // The sums are taken in 64 bits so that a large size cannot overflow and pass. Once they pass,
    // the loop bounds below fit 32 bits, and a rejected rectangle has changed no module.
    if (static_cast<int64_t>(left) + width > width_ || static_cast<int64_t>(top) + height > height_) {
        throw ArgumentException("The rectangle reaches past the matrix.");
    }
    for (int32_t y = top; y < top + height; ++y) {
        for (int32_t x = left; x < left + width; ++x) Set(x, y);
    }
}

bool AztecBitMatrix::operator==(const AztecBitMatrix& other) const {
    return width_ == other.width_ && height_ == other.height_ && wordsPerRow_ == other.wordsPerRow_ &&
           bits_ == other.bits_;
}

int32_t AztecBitMatrix::HashCode() const {
    uint32_t h = static_cast<uint32_t>(width_) * 30752u + static_cast<uint32_t>(height_) * 31u +
                 static_cast<uint32_t>(wordsPerRow_);
    for (uint32_t w : bits_) h = h * 31u + w;
    return static_cast<int32_t>(h);
}

std::u16string AztecBitMatrix::Format(std::u16string_view setText, std::u16string_view clearText,
                                      std::u16string_view rowEnd) const {
    std::u16string s;
    // Reserves for the longer of the two texts, an upper bound on the result.
    s.reserve(static_cast<size_t>(height_) *
              (static_cast<size_t>(width_) * std::max(setText.size(), clearText.size()) + rowEnd.size()));
    const bool single = setText.size() == 1 && clearText.size() == 1;
    for (int32_t y = 0; y < height_; ++y) {
        const uint32_t* row = bits_.data() + static_cast<size_t>(y) * static_cast<size_t>(wordsPerRow_);
        if (single) {
            // One character a module, written in place.
            const size_t at = s.size();
            // The write pointer is fetched after the resize for each row, because growing the
            // string may move its storage.
            s.resize(at + static_cast<size_t>(width_));
            char16_t* out = s.data() + at;
            // Branch-free: the modules of a symbol are close to random.
            const uint32_t clear = clearText[0], flip = clearText[0] ^ setText[0];
            for (int32_t x = 0; x < width_; ++x) {
                const uint32_t on = (row[static_cast<uint32_t>(x) / 32] >> (static_cast<uint32_t>(x) % 32)) & 1u;
                // Subtracting on from 0 gives all ones for a set module and 0 for a clear one.
                // With '0' (48) and '1' (49), flip is 1, so a set module yields 49 and a clear one
                // 48.
                out[x] = static_cast<char16_t>(clear ^ (flip & (0u - on)));
            }
        } else {
            // Handles texts of other lengths, such as the two-character cells of
            // ToDiagnosticString.
            for (int32_t x = 0; x < width_; ++x) s.append(((row[x / 32] >> (x % 32)) & 1u) ? setText : clearText);
        }
        s.append(rowEnd);
    }
    return s;
}

}  // namespace zelkar::generation
