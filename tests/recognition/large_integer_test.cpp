// The arbitrary-precision integer: edge cases of each operation, then every
// operation on random values against python3's integers.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "recognition/core/large_integer.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

using L = LargeInteger;

// Goes through the class's own UTF-16 text so that expectations can be plain literals. The radix
// is passed on unchecked, so an unsupported one comes back as an empty string, not as an
// exception.
std::string Str(const L& v, int32_t radix = 10) { return Utf16ToUtf8(v.ToStringRadix(radix)); }

TEST(LargeInteger, ConstructionRules) {
    // A magnitude of zero words, or of none, forces the sign to 0 whatever sign was passed, so
    // Sign() can serve as the test for zero.
    EXPECT_EQ(L(1, {0, 0}).Sign(), 0);
    EXPECT_EQ(L(-1, {}).Sign(), 0);
    // Sign 2 is refused, and so is sign 0 together with a nonzero magnitude.
    EXPECT_THROW(L(2, {1}), ArgumentException);
    EXPECT_THROW(L(0, {1}), ArgumentException);
    // Words run from least to most significant, so {5, 0, 0} is 5. The zero words on top stay in
    // storage, and code that needs the true length must ask EffectiveLength, not the size of the
    // magnitude.
    const L kept(1, {5, 0, 0});
    EXPECT_EQ(kept.Magnitude().size(), 3u);
    EXPECT_EQ(kept.EffectiveLength(), 1);
    EXPECT_EQ(&L::Zero(), &L::Zero());
    EXPECT_EQ(L::Zero().Magnitude().size(), 0u);
    EXPECT_EQ(L::FromInt32(1).Magnitude(), std::vector<uint32_t>{1u});
    EXPECT_EQ(L::FromInt32(0).Sign(), 0);
    // The magnitude 2147483648 has no positive int32_t counterpart, so a plain signed negation on
    // the way in would overflow.
    const L smallest = L::FromInt32(INT32_MIN);
    EXPECT_EQ(smallest.Magnitude(), std::vector<uint32_t>{2147483648u});
    EXPECT_EQ(smallest.Sign(), -1);
    EXPECT_EQ(Str(L::FromInt64(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(L::FromInt64(0).Sign(), 0);
    // The 64-bit factory stores two words even for zero, while Zero() stores none; both have sign
    // 0.
    EXPECT_EQ(L::FromInt64(0).Magnitude().size(), 2u);
    EXPECT_EQ(Str(L::FromInt64(590490000000000)), "590490000000000");
}

TEST(LargeInteger, ListedEdgeCases) {
    // Parsing skips whatever is not a digit, the minus sign included, so the result is not
    // negative: "-12a3" reads as 123.
    EXPECT_EQ(Str(L::ParseDecimal(u"-12a3")), "123");
    EXPECT_EQ(L::ParseDecimal(u"").Sign(), 0);
    EXPECT_EQ(Str(L::ParseDecimal(u"000")), "0");
    // This is 2 to the power 64, the first value that needs a third word.
    EXPECT_EQ(Str(L::ParseDecimal(u"18446744073709551616")), "18446744073709551616");

    L rem = L::Zero();
    // 2306601562500 times 256 is exactly the dividend, which takes two words, so the remainder has
    // to come out with sign 0.
    const L q = L::DivRem(L::FromInt64(590490000000000), L::FromInt32(256), rem);
    EXPECT_EQ(Str(q), "2306601562500");
    EXPECT_EQ(rem.Sign(), 0);

    EXPECT_EQ(Str(L::FromInt32(1000000000)), "1000000000");
    EXPECT_EQ(Str(L::FromInt32(-5)), "-5");
    EXPECT_EQ(Str(L::Zero()), "0");

    // Quotients are cut towards zero and the remainder takes the sign of the dividend: -3 * 2 + -1
    // = -7, and -3 * -2 + 1 = 7.
    EXPECT_EQ(Str(L::DivRem(L::FromInt32(-7), L::FromInt32(2), rem)), "-3");
    EXPECT_EQ(Str(rem), "-1");
    EXPECT_EQ(Str(L::DivRem(L::FromInt32(7), L::FromInt32(-2), rem)), "-3");
    EXPECT_EQ(Str(rem), "1");
    EXPECT_THROW(L::DivRem(L::FromInt32(7), L::Zero(), rem), InvalidOperationException);
    // This divisor has two words but the value zero; it must be refused by value, not by word
    // count.
    EXPECT_THROW(L::DivRem(L::FromInt32(7), L(1, {0, 0}), rem), InvalidOperationException);

    int32_t v = 0;
    // The range is lopsided: 2147483648 does not fit, while -2147483648 does. The Try form reports
    // this by its result, the plain form by an exception.
    EXPECT_FALSE(L::FromInt64(2147483648LL).TryToInt32(v));
    EXPECT_THROW(L::FromInt64(2147483648LL).ToInt32(), InvalidOperationException);
    EXPECT_EQ(L::FromInt64(-2147483648LL).ToInt32(), INT32_MIN);
    EXPECT_EQ(L::FromInt32(-17).ToInt32(), -17);
    EXPECT_EQ(L::Zero().ToInt32(), 0);
    // The low word of 2 to the power 32 is zero, so a conversion looking at that word alone would
    // wrongly succeed with 0.
    EXPECT_FALSE(L::FromInt64(1LL << 32).TryToInt32(v));
    EXPECT_EQ(L(1, {7, 0, 0}).ToInt32(), 7);

    // Comparison and equality work on values: zero words on top must not make a number larger or
    // different.
    EXPECT_EQ(L::Compare(L(1, {5, 1, 0, 0}), L(1, {5, 1})), 0);
    EXPECT_TRUE(L(-1, {5, 0}).Equals(L::FromInt32(-5)));
    EXPECT_EQ(L::Compare(L::FromInt32(-1), L::Zero()), -1);
    EXPECT_EQ(L::Compare(L::FromInt32(-1), L::FromInt32(-2)), 1);

    // Radixes 1 and 37 lie just outside the digits 0-9 and a-z and give an empty string; 36 is the
    // last one that works, with z for 35.
    EXPECT_EQ(Str(L::FromInt32(5), 1), "");
    EXPECT_EQ(Str(L::FromInt32(5), 37), "");
    EXPECT_EQ(Str(L::FromInt32(255), 16), "ff");
    EXPECT_EQ(Str(L::FromInt64(1LL << 40), 2), "1" + std::string(40, '0'));
    EXPECT_EQ(Str(L::FromInt32(-35), 36), "-z");

    // The hash is the lowest word with the sign applied. Higher words do not enter, so {3, 8}
    // hashes like 3 and equal hashes do not mean equal values.
    EXPECT_EQ(L::Zero().GetHashCode(), 0);
    EXPECT_EQ(L::FromInt32(-9).GetHashCode(), -9);
    EXPECT_EQ(L(1, {3, 8}).GetHashCode(), 3);
}

TEST(LargeInteger, HelpersAndTheMultiplyAddOfTheReaders) {
    // Zero gives 31, the same as 1, and not the 32 one might expect; a caller that must tell them
    // apart has to test for zero itself.
    EXPECT_EQ(L::LeadingZeroCount(0), 31);
    EXPECT_EQ(L::LeadingZeroCount(1), 31);
    EXPECT_EQ(L::LeadingZeroCount(0x80000000u), 0);
    EXPECT_EQ(L::LeadingZeroCount(0x00010000u), 15);
    std::vector<uint32_t> rem;
    // A dividend shorter than the divisor gives a single zero word as quotient and comes back
    // whole as the remainder.
    EXPECT_EQ(L::DivRemWords({5}, {0, 1}, rem), std::vector<uint32_t>{0u});
    EXPECT_EQ(rem, std::vector<uint32_t>{5u});
    // Byte compaction both ways: five bytes as six base-900 codewords and back.
    const std::string bytes("\xFFHi\x00\x80", 5);
    L value = L::Zero();
    // The first byte ends up most significant. The cast to uint8_t matters where char is signed:
    // 0xFF would otherwise be added as -1.
    for (char c : bytes) value = L::Add(L::Multiply(value, L::FromInt32(256)), L::FromInt32(static_cast<uint8_t>(c)));
    std::vector<int32_t> codewords;
    // The value is about 1.1e12, above 900^4 (about 6.6e11) and below 900^5, so five codewords
    // hold it and the sixth, at the front, is 0.
    for (int i = 0; i < 6; ++i) {
        L r = L::Zero();
        value = L::DivRem(value, L::FromInt32(900), r);
        // Remainders appear least significant first, hence the insertion at the front.
        codewords.insert(codewords.begin(), r.ToInt32());
    }
    EXPECT_EQ(value.Sign(), 0);
    // The divisions above have brought value down to zero, so it can collect the codewords without
    // being reset.
    for (int32_t c : codewords) value = L::Add(L::Multiply(value, L::FromInt32(900)), L::FromInt32(c));
    std::string back;
    for (int i = 0; i < 5; ++i) {
        L r = L::Zero();
        value = L::DivRem(value, L::FromInt32(256), r);
        back.insert(back.begin(), static_cast<char>(r.ToInt32()));
    }
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(value.Sign(), 0);
}

// Random operands of 0 to 7 words with random signs; some words at the
// extremes so that carries, borrows and the quotient estimate are exercised.
L RandomValue(std::mt19937& rng) {
    const int32_t len = static_cast<int32_t>(rng() % 8);
    std::vector<uint32_t> w(static_cast<size_t>(len));
    // Three of five draws give an extreme word, the other two a random one.
    for (auto& x : w) {
        switch (rng() % 5) {
            case 0: x = 0; break;
            case 1: x = 0xFFFFFFFFu; break;
            case 2: x = 0x80000000u; break;
            default: x = static_cast<uint32_t>(rng()); break;
        }
    }
    if (rng() % 4 == 0) w.push_back(0);  // a zero word on top
    // The words may all be zero here while the sign is 1 or -1; the constructor turns that into
    // sign 0.
    return L(rng() % 2 ? 1 : -1, std::move(w));
}

TEST(LargeInteger, OperationsAgainstPython) {
    // The fixed seed makes a failing index reproducible.
    std::mt19937 rng(1215);
    const int count = 600;
    std::vector<L> a, b;
    std::vector<int32_t> radix;
    const std::string dir = ::testing::TempDir();
    const std::string input = dir + "/large_integer_in.txt", script = dir + "/large_integer.py";
    {
        // The enclosing block closes both streams before python starts; without it the tail of the
        // files could still sit in a buffer.
        std::ofstream in(input);
        for (int i = 0; i < count; ++i) {
            a.push_back(RandomValue(rng));
            b.push_back(RandomValue(rng));
            // Every seventh second operand is small, from -1000 to 999, which gives one-word
            // divisors and now and then a zero.
            if (i % 7 == 0) b.back() = L::FromInt32(static_cast<int32_t>(rng() % 2000) - 1000);
            radix.push_back(2 + static_cast<int32_t>(rng() % 35));
            in << Str(a.back()) << ' ' << Str(b.back()) << ' ' << radix.back() << '\n';
        }
        std::ofstream py(script);
        // Python's // rounds down, so the script divides absolute values and sets the sign
        // afterwards to match DivRem. For a zero divisor it prints x twice, which keeps seven
        // fields on each line.
        py << "import sys\n"
              "D='0123456789abcdefghijklmnopqrstuvwxyz'\n"
              "def rs(v,r):\n"
              "  if v==0: return '0'\n"
              "  s='';m=abs(v)\n"
              "  while m: s=D[m%r]+s; m//=r\n"
              "  return ('-' if v<0 else '')+s\n"
              "def cmp(x,y): return (x>y)-(x<y)\n"
              "for line in open(sys.argv[1]):\n"
              "  x,y,r=map(int,line.split())\n"
              "  out=[x+y,x-y,x*y,cmp(x,y)]\n"
              "  if y:\n"
              "    q=abs(x)//abs(y)\n"
              "    if (x<0)!=(y<0): q=-q\n"
              "    out+=[q,x-q*y]\n"
              "  else: out+=['x','x']\n"
              "  print(' '.join(map(str,out))+' '+rs(x,r))\n";
    }
    FILE* p = popen(("python3 '" + script + "' '" + input + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, got);
    // A missing interpreter or a failing script gives a nonzero status and fails the test; it is
    // not skipped.
    ASSERT_EQ(pclose(p), 0);
    std::istringstream lines(text);
    for (int i = 0; i < count; ++i) {
        std::string sum, diff, prod, cmp, quot, rem, inRadix;
        ASSERT_TRUE(static_cast<bool>(lines >> sum >> diff >> prod >> cmp >> quot >> rem >> inRadix)) << i;
        const L& x = a[static_cast<size_t>(i)];
        const L& y = b[static_cast<size_t>(i)];
        SCOPED_TRACE(Str(x) + " " + Str(y));
        EXPECT_EQ(Str(L::Add(x, y)), sum);
        EXPECT_EQ(Str(L::Subtract(x, y)), diff);
        EXPECT_EQ(Str(L::Multiply(x, y)), prod);
        EXPECT_EQ(std::to_string(L::Compare(x, y)), cmp);
        if (quot != "x") {
            L r = L::Zero();
            const L q = L::DivRem(x, y, r);
            EXPECT_EQ(Str(q), quot);
            EXPECT_EQ(Str(r), rem);
            EXPECT_EQ(r.Sign() == 0 || r.Sign() == x.Sign(), true);
        }
        EXPECT_EQ(Str(x, radix[static_cast<size_t>(i)]), inRadix);
        // Parsing drops the minus sign, so a negative x has to be compared with 0 - x.
        EXPECT_TRUE(L::ParseDecimal(Utf8ToUtf16(Str(x))).Equals(x.Sign() < 0 ? L::Subtract(L::Zero(), x) : x));
    }
}

TEST(LargeInteger, SmallValuesAgainst128BitArithmetic) {
    std::mt19937_64 rng(64);
    for (int i = 0; i < 3000; ++i) {
        // Shifting the signed value by 0 to 62 bits spreads the operands over many sizes while
        // keeping their sign.
        const int64_t x = static_cast<int64_t>(rng()) >> (rng() % 63);
        const int64_t y = static_cast<int64_t>(rng()) >> (rng() % 63);
        const L a = L::FromInt64(x), b = L::FromInt64(y);
        const __int128 sum = static_cast<__int128>(x) + y, prod = static_cast<__int128>(x) * y;
        const auto text = [](__int128 v) {
            // The digit loop below emits nothing for zero, so zero needs its own text.
            if (v == 0) return std::string("0");
            const bool negative = v < 0;
            // Negating after the cast to unsigned is defined even for the most negative value.
            unsigned __int128 m = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
            std::string s;
            while (m) {
                s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
                m /= 10;
            }
            return negative ? "-" + s : s;
        };
        ASSERT_EQ(Str(L::Add(a, b)), text(sum));
        ASSERT_EQ(Str(L::Subtract(a, b)), text(static_cast<__int128>(x) - y));
        ASSERT_EQ(Str(L::Multiply(a, b)), text(prod));
        if (y != 0) {
            L r = L::Zero();
            // C++ division also cuts towards zero, so no sign correction is needed. Dividing in
            // 128 bits also holds INT64_MIN / -1, which would overflow 64.
            ASSERT_EQ(Str(L::DivRem(a, b, r)), text(static_cast<__int128>(x) / y));
            ASSERT_EQ(Str(r), text(static_cast<__int128>(x) % y));
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
