#pragma once
// The tables of GS1 DataBar (ISO/IEC 24724) that the encoders and the
// readers share: the character groups of each form, the finder patterns, the
// 89 check-character patterns of DataBar Limited, the finder sequences of
// DataBar Expanded, the checksum weights and the binomial coefficient of the
// width enumeration.

#include <array>
#include <cstdint>
#include <span>

namespace zelkar::symbology {

// One group of character values with its odd and even module counts, widest
// elements and numbers of odd and even width patterns (T_odd, T_even).
struct DataBarGroup {
    bool Outside = false;  // Omnidirectional only: an outside (16-module) character
    int32_t Group = 0;
    int32_t MinValue = 0;
    int32_t MaxValue = 0;
    int32_t Base = 0;  // G_sum, the first value of the group
    int32_t OddModules = 0;
    int32_t EvenModules = 0;
    int32_t WidestOdd = 0;
    int32_t WidestEven = 0;
    int32_t OddCount = 0;   // T_odd
    int32_t EvenCount = 0;  // T_even

    constexpr bool Holds(int32_t v) const { return v >= MinValue && v <= MaxValue; }
};

// Omnidirectional and Truncated: five outside groups, then four inside groups.
inline constexpr std::array<DataBarGroup, 9> kDataBarOmniGroups = {{
    {true, 1, 0, 160, 0, 12, 4, 8, 1, 161, 1},
    {true, 2, 161, 960, 161, 10, 6, 6, 3, 80, 10},
    {true, 3, 961, 2014, 961, 8, 8, 4, 5, 31, 34},
    {true, 4, 2015, 2714, 2015, 6, 10, 3, 6, 10, 70},
    {true, 5, 2715, 2840, 2715, 4, 12, 1, 8, 1, 126},
    {false, 1, 0, 335, 0, 5, 10, 2, 7, 4, 84},
    {false, 2, 336, 1035, 336, 7, 8, 4, 5, 20, 35},
    {false, 3, 1036, 1515, 1036, 9, 6, 6, 3, 48, 10},
    {false, 4, 1516, 1596, 1516, 11, 4, 8, 1, 81, 1},
}};

inline constexpr std::array<DataBarGroup, 7> kDataBarLimitedGroups = {{
    {false, 1, 0, 183063, 0, 17, 9, 6, 3, 6538, 28},
    {false, 2, 183064, 820063, 183064, 13, 13, 5, 4, 875, 728},
    {false, 3, 820064, 1000775, 820064, 9, 17, 3, 6, 28, 6454},
    {false, 4, 1000776, 1491020, 1000776, 15, 11, 5, 4, 2415, 203},
    {false, 5, 1491021, 1979844, 1491021, 11, 15, 4, 5, 203, 2408},
    {false, 6, 1979845, 1996938, 1979845, 19, 7, 8, 1, 17094, 1},
    {false, 7, 1996939, 2013570, 1996939, 7, 19, 1, 8, 1, 16632},
}};

inline constexpr std::array<DataBarGroup, 5> kDataBarExpandedGroups = {{
    {false, 1, 0, 347, 0, 12, 5, 7, 2, 87, 4},
    {false, 2, 348, 1387, 348, 10, 7, 5, 4, 52, 20},
    {false, 3, 1388, 2947, 1388, 8, 9, 4, 5, 30, 52},
    {false, 4, 2948, 3987, 2948, 6, 11, 3, 6, 10, 104},
    {false, 5, 3988, 4191, 3988, 4, 13, 1, 8, 1, 204},
}};

// Omnidirectional finder patterns 0..8, five elements each, space first.
inline constexpr std::array<std::array<int8_t, 5>, 9> kDataBarOmniFinders = {{
    {3, 8, 2, 1, 1}, {3, 5, 5, 1, 1}, {3, 3, 7, 1, 1}, {3, 1, 9, 1, 1}, {2, 7, 4, 1, 1},
    {2, 5, 6, 1, 1}, {2, 3, 8, 1, 1}, {1, 5, 7, 1, 1}, {1, 3, 9, 1, 1},
}};

// Expanded finder patterns A1, A2, B1, B2, ... F2 (numbers 1..12), each in
// the order in which it stands in the symbol.
inline constexpr std::array<std::array<int8_t, 5>, 12> kDataBarExpandedFinders = {{
    {1, 8, 4, 1, 1}, {1, 1, 4, 8, 1}, {3, 6, 4, 1, 1}, {1, 1, 4, 6, 3}, {3, 4, 6, 1, 1}, {1, 1, 6, 4, 3},
    {3, 2, 8, 1, 1}, {1, 1, 8, 2, 3}, {2, 6, 5, 1, 1}, {1, 1, 5, 6, 2}, {2, 2, 9, 1, 1}, {1, 1, 9, 2, 2},
}};

// The finder numbers of an Expanded symbol of MinCount..MaxCount symbol
// characters (the check character included).
struct DataBarFinderSequence {
    int32_t MinCount = 0;
    int32_t MaxCount = 0;
    int32_t Length = 0;
    std::array<int8_t, 11> Finders{};

    constexpr std::span<const int8_t> View() const { return {Finders.data(), static_cast<size_t>(Length)}; }
};

// A1=1 A2=2 B1=3 B2=4 C1=5 C2=6 D1=7 D2=8 E1=9 E2=10 F1=11 F2=12
inline constexpr std::array<DataBarFinderSequence, 10> kDataBarExpandedSequences = {{
    {4, 4, 2, {1, 2}},
    {5, 6, 3, {1, 4, 3}},
    {7, 8, 4, {1, 6, 3, 8}},
    {9, 10, 5, {1, 10, 3, 8, 5}},
    {11, 12, 6, {1, 10, 3, 8, 7, 12}},
    {13, 14, 7, {1, 10, 3, 8, 9, 12, 11}},
    {15, 16, 8, {1, 2, 3, 4, 5, 6, 7, 8}},
    {17, 18, 9, {1, 2, 3, 4, 5, 6, 7, 10, 9}},
    {19, 20, 10, {1, 2, 3, 4, 5, 6, 7, 10, 11, 12}},
    {21, 22, 11, {1, 2, 3, 4, 5, 8, 7, 10, 9, 12, 11}},
}};

// The sequence for a symbol of `count` characters, or null.
constexpr const DataBarFinderSequence* DataBarExpandedSequence(int32_t count) {
    for (const auto& s : kDataBarExpandedSequences)
        if (count >= s.MinCount && count <= s.MaxCount) return &s;
    return nullptr;
}

// The 89 check-character patterns of DataBar Limited, 14 elements of 18
// modules each, space first.
inline constexpr std::array<std::array<int8_t, 14>, 89> kDataBarLimitedChecks = {{
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 3, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 3, 1, 1, 1},
    {1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 3, 2, 1, 1}, {1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 3, 1, 1, 1},
    {1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 3, 1, 1, 1, 1, 3, 1, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 3, 1, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 3, 1, 1, 1}, {1, 1, 1, 2, 1, 2, 1, 1, 1, 1, 3, 1, 1, 1},
    {1, 1, 1, 3, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1},
    {1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 1},
    {1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1},
    {1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2, 3, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 2, 1, 1, 1}, {1, 1, 1, 1, 1, 2, 1, 1, 2, 1, 2, 2, 1, 1},
    {1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 2, 1, 1, 1}, {1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 2, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1},
    {1, 1, 1, 2, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 2, 1, 1, 1},
    {1, 1, 1, 2, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1}, {1, 1, 1, 3, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1},
    {1, 2, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1}, {1, 2, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1},
    {1, 2, 1, 1, 1, 1, 1, 2, 2, 1, 2, 1, 1, 1}, {1, 2, 1, 1, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1},
    {1, 2, 1, 2, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1}, {1, 3, 1, 1, 1, 1, 1, 1, 2, 1, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 3, 1, 1, 3, 1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1, 2, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1},
    {1, 2, 1, 1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 2, 3, 1, 1},
    {1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 1, 1, 2, 1, 1, 3, 2, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 2, 2, 1, 1, 2, 2, 1, 1}, {1, 1, 1, 2, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1},
    {1, 1, 1, 2, 1, 1, 2, 1, 1, 2, 2, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 2, 2, 1, 1, 2, 1, 1, 1},
    {1, 1, 1, 2, 1, 2, 2, 1, 1, 1, 2, 1, 1, 1}, {1, 1, 1, 3, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1},
    {1, 2, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1}, {1, 2, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1, 1},
    {1, 2, 1, 2, 1, 1, 2, 1, 1, 1, 2, 1, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 3, 1, 1},
    {1, 1, 1, 1, 2, 1, 1, 1, 1, 2, 2, 2, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 1, 1, 3, 2, 1, 1, 1},
    {1, 1, 1, 1, 2, 1, 1, 2, 1, 1, 2, 2, 1, 1}, {1, 1, 1, 1, 2, 1, 1, 2, 1, 2, 2, 1, 1, 1},
    {1, 1, 1, 1, 2, 2, 1, 1, 1, 1, 2, 2, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 1, 1, 1, 2, 2, 1, 1},
    {1, 2, 1, 1, 2, 1, 1, 1, 1, 2, 2, 1, 1, 1}, {1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 1},
    {1, 2, 1, 1, 2, 2, 1, 1, 1, 1, 2, 1, 1, 1}, {1, 2, 1, 2, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1},
    {1, 3, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 2, 3, 1, 1},
    {1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1, 1},
    {1, 1, 2, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1}, {1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 1},
    {1, 1, 2, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1, 1}, {1, 1, 2, 1, 1, 2, 1, 1, 1, 1, 2, 2, 1, 1},
    {1, 1, 2, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 1}, {1, 1, 2, 2, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1},
    {2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 1, 1, 3, 2, 1, 1, 1},
    {2, 1, 1, 1, 1, 1, 1, 2, 1, 1, 2, 2, 1, 1}, {2, 1, 1, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 1},
    {2, 1, 1, 1, 1, 1, 1, 3, 1, 1, 2, 1, 1, 1}, {2, 1, 1, 1, 1, 2, 1, 1, 1, 2, 2, 1, 1, 1},
    {2, 1, 1, 1, 1, 2, 1, 2, 1, 1, 2, 1, 1, 1}, {2, 1, 1, 2, 1, 1, 1, 1, 1, 2, 2, 1, 1, 1},
    {2, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 2, 1, 1},
}};

// Checksum weights are powers of 3 modulo the form's modulus (79
// Omnidirectional, 89 Limited, 211 Expanded).
constexpr int32_t DataBarWeight(int32_t exponent, int32_t modulus) {
    int32_t v = 1;
    for (int32_t i = 0; i < exponent; ++i) v = v * 3 % modulus;
    return v;
}

// C(n, r) in 32-bit arithmetic, dividing as it multiplies (the width
// enumeration of ISO/IEC 24724). Callers pass 0 <= r <= n.
constexpr int32_t DataBarCombinations(int32_t n, int32_t r) {
    const int32_t minDenom = n - r > r ? r : n - r;
    const int32_t maxDenom = n - r > r ? n - r : r;
    int32_t val = 1;
    int32_t j = 1;
    for (int32_t i = n; i > maxDenom; --i) {
        val *= i;
        if (j <= minDenom) {
            val /= j;
            ++j;
        }
    }
    for (; j <= minDenom; ++j) val /= j;
    return val;
}

}  // namespace zelkar::symbology
