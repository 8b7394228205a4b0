#pragma once
// Bit sequences held as bytes of value 0 or 1: packing into n-bit values
// (most significant bit first), a read cursor over such a list, and a
// most-significant-bit-first reader over packed bytes.

#include <cstdint>
#include <span>
#include <vector>

namespace zelkar::recognition {

struct BitPacking {
    // One value per group of n bits (n 1 .. 31, else ArgumentOutOfRangeException),
    // the first bit weighing 2^(n-1). A short last group keeps the weights of
    // its leading places. Bit values are multiplied as given (wrapping).
    static std::vector<int32_t> PackToInts(std::span<const uint8_t> bits, int32_t n);
    // The same, each sum modulo 256.
    static std::vector<uint8_t> PackToBytes(std::span<const uint8_t> bits, int32_t n);
    // n bits of value, most significant first: element i is bit (n-1-i) mod 32.
    // ArgumentOutOfRangeException for a negative n.
    static std::vector<uint8_t> ToBits(int32_t value, int32_t n);
};

class BitStreamReader {
public:
    BitStreamReader() = default;
    explicit BitStreamReader(std::vector<uint8_t> bits) : bits_(std::move(bits)) {}

    int32_t Position() const { return position_; }
    int32_t Count() const { return static_cast<int32_t>(bits_.size()); }
    const std::vector<uint8_t>& Bits() const { return bits_; }

    // The next min(n, remaining) values, each masked with 1; the position
    // moves past them unless peek is set. ArgumentOutOfRangeException for a
    // negative n.
    std::vector<uint8_t> ReadBits(int32_t n, bool peek = false);
    // Each byte as 8 bits, most significant first.
    static std::vector<uint8_t> BytesToBits(std::span<const uint8_t> bytes);
    // Appends the first min(n, bits.size()) values as given.
    void AppendBits(std::span<const uint8_t> bits, int32_t n);

private:
    std::vector<uint8_t> bits_;
    int32_t position_ = 0;
};

class ByteBitReader {
public:
    explicit ByteBitReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    int32_t BytePosition() const { return bytePosition_; }
    int32_t BitPosition() const { return bitPosition_; }

    // The next n bits (1 .. 32, else ArgumentOutOfRangeException), most
    // significant first. IndexOutOfRangeException when the bits run past the
    // last byte; the positions may have moved by then.
    uint32_t ReadBits(int32_t n);
    // Bits left up to the last non-zero byte; 0 or negative once past it.
    int32_t BitsAvailable() const;

private:
    uint8_t ByteAt(int32_t p) const;
    std::vector<uint8_t> bytes_;
    int32_t bytePosition_ = 0;
    int32_t bitPosition_ = 0;
};

}  // namespace zelkar::recognition
