#pragma once
// An immutable arbitrary-precision signed integer: a sign (-1, 0, +1) and a
// magnitude of 32-bit words, least significant first, which may carry zero
// words on top (operations use the effective length).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelkar::recognition {

class LargeInteger {
public:
    // Words all zero make the sign 0. ArgumentException for a sign other than
    // -1, 0, +1 or non-zero words with sign 0. The words are kept as given.
    LargeInteger(int32_t sign, std::vector<uint32_t> words);

    static const LargeInteger& Zero();
    static const LargeInteger& One();
    static LargeInteger FromInt32(int32_t v);
    static LargeInteger FromInt64(int64_t v);
    // Every '0' .. '9' in order (value * 10 + digit); other characters are
    // skipped. Never negative; an empty text gives zero.
    static LargeInteger ParseDecimal(std::u16string_view text);

    int16_t Sign() const { return sign_; }
    const std::vector<uint32_t>& Magnitude() const { return words_; }
    int32_t EffectiveLength() const { return EffectiveLength(words_); }

    bool TryToInt32(int32_t& value) const;
    // InvalidOperationException (overflow) when the value does not fit.
    int32_t ToInt32() const;

    static int32_t Compare(const LargeInteger& a, const LargeInteger& b);
    static LargeInteger Add(const LargeInteger& a, const LargeInteger& b);
    static LargeInteger Subtract(const LargeInteger& a, const LargeInteger& b);
    static LargeInteger Multiply(const LargeInteger& a, const LargeInteger& b);
    // Quotient truncated toward zero; the remainder takes a's sign.
    // InvalidOperationException (divide by zero) for a zero divisor.
    static LargeInteger DivRem(const LargeInteger& a, const LargeInteger& b, LargeInteger& remainder);

    std::u16string ToString() const { return ToStringRadix(10); }
    // Digits 0-9 then a-z, "-" before a negative value, "0" for zero; the
    // empty text for a radix outside 2 .. 36.
    std::u16string ToStringRadix(int32_t radix) const;
    int32_t GetHashCode() const;
    bool Equals(const LargeInteger& other) const { return Compare(*this, other) == 0; }
    bool operator==(const LargeInteger& other) const { return Equals(other); }

    // Word-array helpers on effective lengths.
    static int32_t EffectiveLength(const std::vector<uint32_t>& words);
    static int32_t LeadingZeroCount(uint32_t word);
    // quotient, remainder of magnitudes; InvalidOperationException for a zero v.
    static std::vector<uint32_t> DivRemWords(const std::vector<uint32_t>& u, const std::vector<uint32_t>& v,
                                             std::vector<uint32_t>& remainder);

private:
    int16_t sign_;
    std::vector<uint32_t> words_;
};

}  // namespace zelkar::recognition
