/*
 * Signed integers of any size, held as a sign and a magnitude of 32-bit words, lowest word first.
 * The magnitude may keep zero words at its top, so the arithmetic works on EffectiveLength instead
 * of the vector's size. Free helpers handle bare magnitudes, the members settle the signs, and
 * each result goes through the constructor, which makes a zero magnitude carry sign 0. Comparing
 * signs directly is valid only because of that rule.
 */
#include "recognition/core/large_integer.hpp"

#include <algorithm>
#include <array>

#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

using Words = std::vector<uint32_t>;
// One more than the largest word; a trial quotient digit that reaches it does not fit in a word.
constexpr uint64_t kBase = uint64_t{1} << 32;

// The longest run of digits that fits in one word. Radix 10 gives 9 digits and 10^9; radix 16
// gives 7, because 16^8 is exactly 2^32.
struct RadixChunk {
    int32_t Digits = 0;     // k(r): the largest k with r^k <= 2^32 - 1
    uint32_t Divisor = 0;   // D(r) = r^k
};

// Built once, on first use. Entries 0 and 1 keep a divisor of 0, so callers must check the radix
// before they divide.
const std::array<RadixChunk, 37>& RadixTable() {
    static const std::array<RadixChunk, 37> table = [] {
        std::array<RadixChunk, 37> t{};
        for (uint64_t r = 2; r <= 36; ++r) {
            uint64_t d = 1;
            int32_t k = 0;
            while (d * r <= 0xFFFFFFFFu) {
                d *= r;
                ++k;
            }
            t[r] = {k, static_cast<uint32_t>(d)};
        }
        return t;
    }();
    return table;
}

Words AddWords(const Words& a, int32_t lenA, const Words& b, int32_t lenB) {
    // The longer operand first.
    if (lenA < lenB) return AddWords(b, lenB, a, lenA);
    Words sum(static_cast<size_t>(lenA));
    uint64_t carry = 0;
    for (int32_t i = 0; i < lenA; ++i) {
        // The carry entering a step is at most 1, so the 64-bit sum cannot overflow. Adding 1 to
        // 0xFFFFFFFF stores 0 and carries 1 into a new top word.
        carry += a[static_cast<size_t>(i)];
        if (i < lenB) carry += b[static_cast<size_t>(i)];
        sum[static_cast<size_t>(i)] = static_cast<uint32_t>(carry);
        carry >>= 32;
    }
    if (carry != 0) sum.push_back(static_cast<uint32_t>(carry));
    return sum;
}

// a - b for |a| >= |b|.
Words SubtractWords(const Words& a, int32_t lenA, const Words& b, int32_t lenB) {
    Words diff(static_cast<size_t>(lenA));
    int64_t borrow = 0;
    for (int32_t i = 0; i < lenA; ++i) {
        // A negative difference borrows 2^32 from the next word: {0, 1} minus {1} gives
        // {0xFFFFFFFF, 0}. The zero top word stays, and a borrow out of the last word would be
        // lost, hence the condition on the operands.
        int64_t t = static_cast<int64_t>(a[static_cast<size_t>(i)]) - borrow;
        if (i < lenB) t -= b[static_cast<size_t>(i)];
        borrow = t < 0 ? 1 : 0;
        diff[static_cast<size_t>(i)] = static_cast<uint32_t>(t + (borrow << 32));
    }
    return diff;
}

// Magnitude comparison on effective lengths: -1, 0, +1.
int32_t CompareWords(const Words& a, int32_t lenA, const Words& b, int32_t lenB) {
    // A longer magnitude is larger only if its top word is non-zero, so the lengths passed in must
    // be effective ones.
    if (lenA != lenB) return lenA > lenB ? 1 : -1;
    for (int32_t i = lenA - 1; i >= 0; --i) {
        const uint32_t x = a[static_cast<size_t>(i)], y = b[static_cast<size_t>(i)];
        if (x != y) return x > y ? 1 : -1;
    }
    return 0;
}

// Needs a shift of 0 to 31. Bits moved past outLength are dropped, so the caller asks for an extra
// word when the top one may overflow.
Words ShiftLeftWords(const Words& v, int32_t len, int32_t shift, int32_t outLength) {
    Words out(static_cast<size_t>(outLength), 0);
    for (int32_t i = 0; i < len; ++i) {
        const uint64_t x = static_cast<uint64_t>(v[static_cast<size_t>(i)]) << shift;
        out[static_cast<size_t>(i)] |= static_cast<uint32_t>(x);
        if (i + 1 < outLength) out[static_cast<size_t>(i) + 1] |= static_cast<uint32_t>(x >> 32);
    }
    return out;
}

Words ShiftRightWords(const Words& v, int32_t len, int32_t shift) {
    Words out(static_cast<size_t>(len), 0);
    for (int32_t i = 0; i < len; ++i) {
        uint64_t x = v[static_cast<size_t>(i)];
        // The low bits of the next word fill the gap left at the top of this one.
        if (i + 1 < len) x |= static_cast<uint64_t>(v[static_cast<size_t>(i) + 1]) << 32;
        out[static_cast<size_t>(i)] = static_cast<uint32_t>(x >> shift);
    }
    out.resize(static_cast<size_t>(LargeInteger::EffectiveLength(out)));
    return out;
}

// Divides words[0 .. len) in place by d; returns the remainder and drops
// len by the leading zero quotient words.
uint32_t DivideBySmall(Words& words, int32_t& len, uint32_t d) {
    uint64_t rem = 0;
    for (int32_t i = len - 1; i >= 0; --i) {
        // rem is less than d, so the quotient of this step fits in 32 bits.
        const uint64_t cur = (rem << 32) | words[static_cast<size_t>(i)];
        words[static_cast<size_t>(i)] = static_cast<uint32_t>(cur / d);
        rem = cur % d;
    }
    while (len > 0 && words[static_cast<size_t>(len) - 1] == 0) --len;
    return static_cast<uint32_t>(rem);
}

[[noreturn]] void ThrowDivideByZero() { throw InvalidOperationException("Attempted to divide by zero."); }

}  // namespace

LargeInteger::LargeInteger(int32_t sign, std::vector<uint32_t> words)
    : sign_(static_cast<int16_t>(sign)), words_(std::move(words)) {
    if (sign < -1 || sign > 1) ThrowArgument("sign", "A sign is -1, 0 or +1.");
    // A zero magnitude overrides the sign given, so callers may pass 1 or a product of signs
    // without testing for zero first.
    if (EffectiveLength(words_) == 0) {
        sign_ = 0;
    } else if (sign == 0) {
        ThrowArgument("sign", "A non-zero magnitude needs a sign.");
    }
}

const LargeInteger& LargeInteger::Zero() {
    static const LargeInteger zero(0, {});
    return zero;
}

const LargeInteger& LargeInteger::One() {
    static const LargeInteger one(1, {1u});
    return one;
}

LargeInteger LargeInteger::FromInt32(int32_t v) {
    if (v == 0) return Zero();
    if (v == 1) return One();
    // Negating in unsigned arithmetic also works for the smallest value: -2147483648 gives the
    // magnitude 2147483648.
    const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    return LargeInteger(v < 0 ? -1 : 1, {magnitude});
}

LargeInteger LargeInteger::FromInt64(int64_t v) {
    const uint64_t magnitude = v < 0 ? 0u - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    // The high word is stored even when it is 0, and a value of 0 arrives with sign 1, which the
    // constructor turns into 0.
    return LargeInteger(v < 0 ? -1 : 1, {static_cast<uint32_t>(magnitude), static_cast<uint32_t>(magnitude >> 32)});
}

LargeInteger LargeInteger::ParseDecimal(std::u16string_view text) {
    Words words;
    for (char16_t c : text) {
        // Characters other than 0 to 9 are skipped, a minus sign included, so the result is never
        // negative; text without digits gives zero.
        if (c < u'0' || c > u'9') continue;
        // Each digit multiplies the number by 10 and enters as the first carry: 12 followed by 3
        // becomes 12 * 10 + 3 = 123.
        uint64_t carry = static_cast<uint64_t>(c - u'0');
        for (uint32_t& w : words) {
            carry += static_cast<uint64_t>(w) * 10u;
            w = static_cast<uint32_t>(carry);
            carry >>= 32;
        }
        if (carry != 0) words.push_back(static_cast<uint32_t>(carry));
    }
    return LargeInteger(1, std::move(words));
}

bool LargeInteger::TryToInt32(int32_t& value) const {
    value = 0;
    const int32_t len = EffectiveLength();
    if (len == 0) return true;
    if (len > 1) return false;
    const uint32_t w = words_[0];
    // The magnitude 2^31 fits only as a negative number. On failure, value stays 0.
    if (w > 2147483648u || (w == 2147483648u && sign_ == 1)) return false;
    value = static_cast<int32_t>(sign_ == -1 ? 0u - w : w);
    return true;
}

int32_t LargeInteger::ToInt32() const {
    int32_t v = 0;
    if (!TryToInt32(v)) throw InvalidOperationException("Value was either too large or too small for an Int32.");
    return v;
}

int32_t LargeInteger::Compare(const LargeInteger& a, const LargeInteger& b) {
    if (a.sign_ != b.sign_) return a.sign_ > b.sign_ ? 1 : -1;
    // For two negative numbers the larger magnitude is the smaller value: -5 against -3 compares
    // as 1 and is turned into -1. Two zeros give 0.
    return a.sign_ * CompareWords(a.words_, a.EffectiveLength(), b.words_, b.EffectiveLength());
}

LargeInteger LargeInteger::Add(const LargeInteger& a, const LargeInteger& b) {
    if (a.sign_ == b.sign_) {
        return LargeInteger(a.sign_, AddWords(a.words_, a.EffectiveLength(), b.words_, b.EffectiveLength()));
    }
    // Adding a number of another sign is subtracting its opposite. Subtract does not call back
    // into Add, so this cannot recurse.
    return Subtract(a, LargeInteger(-b.sign_, b.words_));
}

LargeInteger LargeInteger::Subtract(const LargeInteger& a, const LargeInteger& b) {
    // The comparison also supplies the sign of the difference. For -3 minus -5 it is 1, and the
    // smaller magnitude is taken from the larger, giving +2.
    const int32_t c = Compare(a, b);
    if (c == 0) return Zero();
    const int32_t lenA = a.EffectiveLength(), lenB = b.EffectiveLength();
    if (a.sign_ != b.sign_) return LargeInteger(c, AddWords(a.words_, lenA, b.words_, lenB));
    if (CompareWords(a.words_, lenA, b.words_, lenB) >= 0) {
        return LargeInteger(c, SubtractWords(a.words_, lenA, b.words_, lenB));
    }
    return LargeInteger(c, SubtractWords(b.words_, lenB, a.words_, lenA));
}

LargeInteger LargeInteger::Multiply(const LargeInteger& a, const LargeInteger& b) {
    const int32_t lenA = a.EffectiveLength(), lenB = b.EffectiveLength();
    Words product(static_cast<size_t>(lenA) + static_cast<size_t>(lenB), 0);
    for (int32_t i = 0; i < lenA; ++i) {
        uint64_t carry = 0;
        for (int32_t j = 0; j < lenB; ++j) {
            uint32_t& slot = product[static_cast<size_t>(i + j)];
            // The largest product plus a full carry and a full slot is exactly 2^64 - 1, so this
            // cannot overflow.
            const uint64_t t = static_cast<uint64_t>(a.words_[static_cast<size_t>(i)]) * b.words_[static_cast<size_t>(j)] +
                               carry + slot;
            slot = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        // Earlier rows have not reached word i + lenB, so it is still 0 and takes the carry whole.
        for (size_t k = static_cast<size_t>(i + lenB); carry != 0 && k < product.size(); ++k) {
            const uint64_t t = static_cast<uint64_t>(product[k]) + carry;
            product[k] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
    }
    return LargeInteger(a.sign_ * b.sign_, std::move(product));
}

std::vector<uint32_t> LargeInteger::DivRemWords(const Words& u, const Words& v, Words& remainder) {
    const int32_t m = EffectiveLength(u), n = EffectiveLength(v);
    if (n == 0) ThrowDivideByZero();
    // Long division below estimates from the top two divisor words, so a one-word divisor is
    // handled separately.
    if (n == 1) {
        Words q(static_cast<size_t>(m), 0);
        const uint64_t d = v[0];
        uint64_t rem = 0;
        for (int32_t i = m - 1; i >= 0; --i) {
            const uint64_t cur = (rem << 32) | u[static_cast<size_t>(i)];
            q[static_cast<size_t>(i)] = static_cast<uint32_t>(cur / d);
            rem = cur % d;
        }
        remainder = {static_cast<uint32_t>(rem)};
        return q;
    }
    if (m < n) {
        remainder = u;
        return {0u};
    }
    // Knuth's algorithm D on normalised operands.
    const int32_t s = LeadingZeroCount(v[static_cast<size_t>(n) - 1]);
    // Shifting until the divisor's top bit is set keeps the trial digits close to the true ones.
    // The dividend gets an extra word for the bits moved out; the divisor needs none, since s is
    // only its count of leading zeros.
    Words un = ShiftLeftWords(u, m, s, m + 1);
    const Words vn = ShiftLeftWords(v, n, s, n);
    Words q(static_cast<size_t>(m - n + 1), 0);
    const uint64_t vTop = vn[static_cast<size_t>(n) - 1];
    const uint64_t vNext = vn[static_cast<size_t>(n) - 2];
    for (int32_t j = m - n; j >= 0; --j) {
        const auto at = [&](int32_t i) -> uint32_t& { return un[static_cast<size_t>(i)]; };
        const uint64_t num = (static_cast<uint64_t>(at(j + n)) << 32) | at(j + n - 1);
        uint64_t qhat = num / vTop;
        uint64_t rhat = num % vTop;
        // Lowers the trial digit while the second divisor word shows it is too large. Once rhat
        // reaches 2^32 the test cannot succeed, and shifting rhat would overflow, so the loop
        // stops.
        while (qhat >= kBase || qhat * vNext > ((rhat << 32) | at(j + n - 2))) {
            --qhat;
            rhat += vTop;
            if (rhat >= kBase) break;
        }
        int64_t borrow = 0;
        int64_t t = 0;
        for (int32_t i = 0; i < n; ++i) {
            const uint64_t p = qhat * vn[static_cast<size_t>(i)];
            t = static_cast<int64_t>(at(i + j)) - borrow - static_cast<int64_t>(p & 0xFFFFFFFFu);
            at(i + j) = static_cast<uint32_t>(t);
            // The shift of a negative t gives a negative number, so subtracting it adds the borrow
            // to the high half of the product.
            borrow = static_cast<int64_t>(p >> 32) - (t >> 32);
        }
        t = static_cast<int64_t>(at(j + n)) - borrow;
        at(j + n) = static_cast<uint32_t>(t);
        // A negative top means the digit was still one too large: the divisor is added back once,
        // and the final carry cancels the borrow.
        if (t < 0) {
            --qhat;
            uint64_t carry = 0;
            for (int32_t i = 0; i < n; ++i) {
                const uint64_t sum = static_cast<uint64_t>(at(i + j)) + vn[static_cast<size_t>(i)] + carry;
                at(i + j) = static_cast<uint32_t>(sum);
                carry = sum >> 32;
            }
            at(j + n) = static_cast<uint32_t>(at(j + n) + carry);
        }
        q[static_cast<size_t>(j)] = static_cast<uint32_t>(qhat);
    }
    // What is left in the low n words is the remainder scaled by 2^s, so it is shifted back.
    remainder = ShiftRightWords(un, n, s);
    return q;
}

LargeInteger LargeInteger::DivRem(const LargeInteger& a, const LargeInteger& b, LargeInteger& remainder) {
    Words rem;
    Words q = DivRemWords(a.words_, b.words_, rem);
    // The remainder takes the sign of the dividend and the quotient is cut toward zero: -7 divided
    // by 2 gives -3 and remainder -1.
    remainder = LargeInteger(a.sign_, std::move(rem));
    return LargeInteger(a.sign_ * b.sign_, std::move(q));
}

std::u16string LargeInteger::ToStringRadix(int32_t radix) const {
    if (radix < 2 || radix > 36) return {};
    if (sign_ == 0) return u"0";
    static constexpr char16_t kDigits[] = u"0123456789abcdefghijklmnopqrstuvwxyz";
    const RadixChunk chunk = RadixTable()[static_cast<size_t>(radix)];
    // DivideBySmall overwrites its input, so it works on a copy.
    Words copy = words_;
    int32_t len = EffectiveLength();
    std::vector<uint32_t> chunks;
    while (len > 0) chunks.push_back(DivideBySmall(copy, len, chunk.Divisor));
    std::u16string out;
    if (sign_ < 0) out += u'-';
    const auto write = [&](uint32_t value, int32_t width) {
        std::u16string digits;
        do {
            digits += kDigits[value % static_cast<uint32_t>(radix)];
            value /= static_cast<uint32_t>(radix);
        } while (value != 0);
        while (static_cast<int32_t>(digits.size()) < width) digits += u'0';
        out.append(digits.rbegin(), digits.rend());
    };
    // Chunks come out lowest first. The top one is written without padding and the rest with
    // leading zeros: 5000000007 in radix 10 splits into 7 and 5, written as 5 and 000000007. A
    // non-zero value has at least one chunk.
    write(chunks.back(), 0);
    for (size_t i = chunks.size() - 1; i-- > 0;) write(chunks[i], chunk.Digits);
    return out;
}

int32_t LargeInteger::GetHashCode() const {
    if (words_.empty()) return 0;
    // Zero words at the top do not affect the hash, so equal values hash alike; values that differ
    // only above the low word and share a sign collide.
    const uint32_t low = words_[0];
    return static_cast<int32_t>(sign_ == -1 ? 0u - low : low);
}

int32_t LargeInteger::EffectiveLength(const Words& words) {
    int32_t len = static_cast<int32_t>(words.size());
    while (len > 0 && words[static_cast<size_t>(len) - 1] == 0) --len;
    return len;
}

int32_t LargeInteger::LeadingZeroCount(uint32_t word) {
    if (word == 0) return 31;
    int32_t n = 0;
    // DivRemWords passes a non-zero top word, so the count is 0 to 31, a valid shift: 0x00010000
    // gives 15.
    while ((word & 0x80000000u) == 0) {
        word <<= 1;
        ++n;
    }
    return n;
}

}  // namespace zelkar::recognition
