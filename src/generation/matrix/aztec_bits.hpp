#pragma once
// The Aztec encoder's arithmetic kit: a growable bit array, a square bit
// matrix, the fields GF(2^m), polynomials over them and a systematic
// Reed-Solomon encoder.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelkar::generation {

class AztecBitArray {
public:
    AztecBitArray() : bits_(1, 0) {}
    bool Get(int32_t i) const {
        if (i < 0 || i >= size_) ThrowOutside();
        return (bits_[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u;
    }
    // The n bits (n at most 32) from i, the first most significant.
    uint32_t GetBits(int32_t i, int32_t n) const;
    void AppendBit(bool bit);
    // The low n bits of value, most significant first; n above 32 fails.
    void AppendBits(uint32_t value, int32_t n);
    void EnsureCapacity(int32_t n);
    int32_t Size() const { return size_; }
    bool operator==(const AztecBitArray& other) const { return size_ == other.size_ && bits_ == other.bits_; }
    int32_t HashCode() const;
    // 'X' set, '.' clear, a blank before every eighth bit.
    std::string ToString() const;

private:
    [[noreturn]] static void ThrowOutside();
    std::vector<uint32_t> bits_;
    int32_t size_ = 0;
};

class AztecBitMatrix {
public:
    AztecBitMatrix(int32_t width, int32_t height);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Get(int32_t x, int32_t y) const { return (bits_[Index(x, y)] >> (x % 32)) & 1u; }
    void Set(int32_t x, int32_t y, bool on = true) {
        const size_t i = Index(x, y);
        if (on) {
            bits_[i] |= 1u << (x % 32);
        } else {
            bits_[i] &= ~(1u << (x % 32));
        }
    }
    void FillRectangle(int32_t left, int32_t top, int32_t width, int32_t height);
    bool operator==(const AztecBitMatrix& other) const;
    int32_t HashCode() const;
    std::u16string Format(std::u16string_view setText, std::u16string_view clearText,
                          std::u16string_view rowEnd) const;
    // Rows of '1' (dark) and '0' (light), each ended by a line feed.
    std::u16string ToModulePattern() const { return Format(u"1", u"0", u"\n"); }
    std::u16string ToDiagnosticString() const { return Format(u"X ", u"  ", u"\n"); }

private:
    [[noreturn]] static void ThrowOutside();
    size_t Index(int32_t x, int32_t y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) ThrowOutside();
        return static_cast<size_t>(y) * static_cast<size_t>(wordsPerRow_) + static_cast<size_t>(x / 32);
    }
    int32_t width_, height_, wordsPerRow_;
    std::vector<uint32_t> bits_;
};

}  // namespace zelkar::generation
