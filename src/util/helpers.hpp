#pragma once
// Small shared helpers: argument checks, binary searches, byte-order
// reversal, numeric helpers and the kind of the operating system.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zelkar {

namespace ArgumentChecks {
// Argument-out-of-range failure naming the parameter, with min and max in the
// message, unless min <= value <= max.
void CheckRange(int32_t value, int32_t min, int32_t max, const char* parameter);
// Argument-out-of-range failure naming the parameter when the value is negative.
void CheckNonNegative(int32_t value, const char* parameter);
}  // namespace ArgumentChecks

namespace ArraySearch {
// True when both are the same array, or both present with equal bytes;
// false when exactly one is absent.
bool BytesEqual(const std::vector<uint8_t>* a, const std::vector<uint8_t>* b);
// Index of an element equal to value within [start, start + count), or the
// bitwise complement of the insertion point. The range must lie in the array.
int32_t BinarySearchInts(std::span<const int32_t> values, int32_t start, int32_t count, int32_t value);
int32_t BinarySearchBytes(std::span<const uint8_t> values, int32_t start, int32_t count, uint8_t value);
}  // namespace ArraySearch

namespace ByteOrder {
constexpr uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
constexpr uint32_t Swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}
constexpr uint64_t Swap64(uint64_t v) {
    return (static_cast<uint64_t>(Swap32(static_cast<uint32_t>(v))) << 32) | Swap32(static_cast<uint32_t>(v >> 32));
}
// Element i is bit i, least significant first.
constexpr std::array<bool, 8> ByteToBits(uint8_t b) {
    std::array<bool, 8> bits{};
    for (int i = 0; i < 8; ++i) bits[i] = ((b >> i) & 1) != 0;
    return bits;
}
}  // namespace ByteOrder

namespace MathUtil {
// Magnitudes above 360 are reduced modulo 360 keeping the sign; a negative
// result then gets 360 added (so 360 stays 360 and -360 becomes 0).
double NormalizeAngle(double degrees);
bool TestPrime(int32_t x);
// The table size of the hash maps for a capacity: the first entry of the
// prime table at or above n, beyond the table the next prime.
int32_t NextPrimeSize(int32_t n);
// Quotient truncated toward zero, plus 1 when the remainder is not 0.
int32_t CeilDiv(int64_t a, int32_t b);
}  // namespace MathUtil

namespace PlatformInfo {
// 0 Windows, 1 Linux or another Unix, 2 macOS.
int32_t GetPlatform();
inline bool IsNonWindows() { return GetPlatform() != 0; }
}  // namespace PlatformInfo

}  // namespace zelkar
