/*
 * Checks arguments, compares and searches arrays, normalises angles, picks prime table sizes,
 * divides with rounding and reports the platform. The functions share no mutable state, so they
 * can be called in any order. Both public searches run through one template, and NextPrimeSize
 * scans a constant table before it falls back on TestPrime.
 */
#include "util/helpers.hpp"

#include <cmath>
#include <filesystem>
#include <string>

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar {

void ArgumentChecks::CheckRange(int32_t value, int32_t min, int32_t max, const char* parameter) {
    if (value < min || value > max) {
        ThrowArgumentOutOfRange(parameter, "Value " + std::to_string(value) + " must be between " + std::to_string(min) +
                                               " and " + std::to_string(max) + ".");
    }
}

void ArgumentChecks::CheckNonNegative(int32_t value, const char* parameter) {
    if (value < 0) ThrowArgumentOutOfRange(parameter, "Value " + std::to_string(value) + " must not be negative.");
}

bool ArraySearch::BytesEqual(const std::vector<uint8_t>* a, const std::vector<uint8_t>* b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return *a == *b;
}

namespace {
// The range must already be sorted ascending; this is not checked. With duplicates, the index
// returned is whichever equal element the halving meets first, not necessarily the leftmost.
template <class T, class V>
int32_t BinarySearch(std::span<const T> values, int32_t start, int32_t count, V value) {
    // The sum is formed in 64 bits because start + count could overflow int32_t and slip past the
    // test.
    if (start < 0 || count < 0 || static_cast<int64_t>(start) + count > static_cast<int64_t>(values.size())) {
        ThrowArgumentOutOfRange("count", "The range lies outside the array.");
    }
    int32_t lo = start;
    int32_t hi = start + count - 1;
    if (hi < lo) return ~start;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const T m = values[static_cast<size_t>(mid)];
        if (m == value) return mid;
        if (m < value) lo = mid + 1;
        else hi = mid - 1;
    }
    // Here lo is the index of the first element greater than value. Searching {10, 20, 30} for 25
    // ends with lo = 2 and returns ~2 = -3. The complement is negative even for index 0, so a miss
    // cannot be mistaken for a hit.
    return ~lo;
}
}  // namespace

int32_t ArraySearch::BinarySearchInts(std::span<const int32_t> values, int32_t start, int32_t count, int32_t value) {
    return BinarySearch(values, start, count, value);
}

int32_t ArraySearch::BinarySearchBytes(std::span<const uint8_t> values, int32_t start, int32_t count, uint8_t value) {
    return BinarySearch(values, start, count, value);
}

double MathUtil::NormalizeAngle(double degrees) {
    double a = degrees;
    // Exactly 360 is left alone by the strict comparison; 725 becomes 5, and -450 becomes -90 and
    // then 270.
    if (std::fabs(a) > 360.0) a = std::fmod(a, 360.0);
    if (a < 0) a += 360.0;
    return a;
}

bool MathUtil::TestPrime(int32_t x) {
    if (x < 2) return false;
    if ((x & 1) == 0) return x == 2;
    const int32_t limit = static_cast<int32_t>(std::sqrt(static_cast<double>(x)));
    // Even numbers are already settled, so odd divisors suffice. The limit is inclusive to catch
    // squares: for 9 it is 3, and 9 % 3 == 0 rejects it.
    for (int32_t d = 3; d <= limit; d += 2) {
        if (x % d == 0) return false;
    }
    return true;
}

namespace {
// Must stay in ascending order, since NextPrimeSize takes the first entry that is not below n.
constexpr int32_t kPrimeSizes[] = {
    3, 7, 11, 17, 23, 29, 37, 47, 59, 71, 89, 107, 131, 163, 197, 239, 293, 353, 431, 521, 631, 761, 919, 1103,
    1327, 1597, 1931, 2333, 2801, 3371, 4049, 4861, 5839, 7013, 8419, 10103, 12143, 14591, 17519, 21023, 25229,
    30293, 36353, 43627, 52361, 62851, 75431, 90523, 108631, 130363, 156437, 187751, 225307, 270371, 324449,
    389357, 467237, 560689, 672827, 807403, 968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249,
    3471899, 4166287, 4999559, 5999471, 7199369};
static_assert(std::size(kPrimeSizes) == 72);
}  // namespace

int32_t MathUtil::NextPrimeSize(int32_t n) {
    ArgumentChecks::CheckNonNegative(n, "n");
    for (int32_t p : kPrimeSizes) {
        if (p >= n) return p;
    }
    // Starting at n | 1 keeps the candidates odd, and the 64-bit counter lets i += 2 step past the
    // int32_t maximum without overflow.
    for (int64_t i = n | 1; i < 2147483647; i += 2) {
        if (TestPrime(static_cast<int32_t>(i))) return static_cast<int32_t>(i);
    }
    return n;
}

int32_t MathUtil::CeilDiv(int64_t a, int32_t b) {
    if (b == 0) throw ArgumentException("Attempted to divide by zero.");
    const int64_t q = CheckedDiv<int64_t>(a, b);
    const int64_t r = CheckedMod<int64_t>(a, b);
    // For 7 / 2 the quotient is 3 and the remainder 1, giving 4; 6 / 2 stays 3. A result too wide
    // for 32 bits keeps its low 32 bits.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(q + (r != 0 ? 1 : 0))));
}

int32_t PlatformInfo::GetPlatform() {
#if defined(_WIN32)
    return 0;
#elif defined(__APPLE__)
    return 2;
#elif defined(__linux__)
    return 1;
#elif defined(__unix__)
    std::error_code ec;
    // The error_code overloads yield false for a folder that cannot be examined instead of
    // throwing.
    const bool mac = std::filesystem::is_directory("/System/Library/CoreServices", ec) &&
                     std::filesystem::is_directory("/Library/Application Support", ec);
    return mac ? 2 : 1;
#else
    return 2;
#endif
}

}  // namespace zelkar
