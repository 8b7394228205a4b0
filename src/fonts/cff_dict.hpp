#pragma once
// CFF DICT: operands followed by operators, read into a map from operator key
// to operand list and written back in a fixed operator order.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "fonts/cff_stream.hpp"

namespace zelkar::fonts {

// Operator keys: a one-byte operator b0 is b0; the two-byte operator 12 b1 is 1200 + b1.
namespace cff_op {
inline constexpr int kVersion = 0;
inline constexpr int kCharset = 15;
inline constexpr int kEncoding = 16;
inline constexpr int kCharStrings = 17;
inline constexpr int kPrivate = 18;
inline constexpr int kSubrs = 19;
inline constexpr int kRos = 1230;
inline constexpr int kFdArray = 1236;
inline constexpr int kFdSelect = 1237;
}  // namespace cff_op

// One operand: a signed 32-bit integer or a real (64-bit float).
struct CffOperand {
    bool isReal = false;
    int32_t integer = 0;
    double real = 0.0;

    static CffOperand Int(int32_t v) { return CffOperand{false, v, 0.0}; }
    static CffOperand Real(double v) { return CffOperand{true, 0, v}; }
    bool operator==(const CffOperand&) const = default;
};

using CffOperandList = std::vector<CffOperand>;

class CffDict {
public:
    // Parses DICT bytes. A repeated operator or a token cut off by the end:
    // InvalidOperationException; the reserved real nibble 0xd: ArgumentException.
    static CffDict Parse(std::span<const uint8_t> bytes);
    void WriteTo(BigEndianWriter& writer) const;
    std::vector<uint8_t> ToBytes() const;

    // Stores under key a list of n integer zeros (adds the operator if absent).
    void ResetOperands(int key, int n);
    bool Has(int key) const { return Find(key) != nullptr; }
    CffOperandList* Find(int key);
    const CffOperandList* Find(int key) const;
    // Adds or replaces; a replaced operator keeps its place in the stored order.
    void Set(int key, CffOperandList operands);
    // Sets operand i of an existing operator's list; IndexOutOfRangeException when absent.
    void SetOperand(int key, size_t i, CffOperand value);
    bool Remove(int key);
    // The first operand as an integer; 0 when the operator is absent or has no
    // operands; InvalidCastException when it is a real.
    int32_t FirstInt(int key) const;
    // Operand i as an integer; IndexOutOfRangeException when absent, InvalidCastException for a real.
    int32_t IntAt(int key, size_t i) const;

    // Operators in the order they were stored.
    const std::vector<std::pair<int, CffOperandList>>& Entries() const { return entries_; }
    size_t Count() const { return entries_.size(); }
    bool operator==(const CffDict&) const = default;

private:
    std::vector<std::pair<int, CffOperandList>> entries_;
};

// Number encodings and the writing order of operators.
class CffDictCodec {
public:
    // Rank of an operator in the writing order; -1 for an operator without one.
    static int Rank(int key);
    static bool IsOffsetOperator(int key);
    static bool IsValidOperator(int key);
    // Shortest form of an integer operand.
    static void WriteInteger(BigEndianWriter& writer, int32_t v);
    // The five-byte form used for offset operands.
    static void WriteInteger5(BigEndianWriter& writer, int32_t v);
    static void WriteReal(BigEndianWriter& writer, double x);
    // The text of a real as it is written (shortest round-trip digits).
    static std::string FormatReal(double x);
    // The value of a real operand's text: 0 when it does not parse, an
    // infinity beyond the range of a double.
    static double ParseRealText(const std::string& text);
};

}  // namespace zelkar::fonts
