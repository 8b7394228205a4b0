// Finite fields, field polynomials and Reed-Solomon error correction over
// every field of the readers; blocks are made by the library's encoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "generation/matrix/aztec_encoder.hpp"
#include "generation/matrix/datamatrix_placement.hpp"
#include "generation/matrix/pdf417_encoder.hpp"
#include "generation/matrix/reed_solomon_encoder.hpp"
#include "recognition/core/reed_solomon_decoder.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

using Block = std::vector<int32_t>;
using generation::AztecSymbolBuilder;

// Pins the values other code leans on. In GF(256), 2^8 overflows to 256 and is reduced by 0x11D,
// and 256 ^ 285 = 29. The 255 nonzero elements form one cycle, so Exp(255) is back at 1. In the
// prime field 900 + 100 = 1000 wraps to 71.
TEST(GaloisField, TablesOfTheReaderFields) {
    const GaloisField& qr = GaloisField::QrCode();
    EXPECT_EQ(qr.Size(), 256);
    EXPECT_EQ(qr.Exp(8), 29);
    EXPECT_EQ(qr.Exp(255), 1);
    EXPECT_EQ(qr.Log(2), 1);
    // Zero has no logarithm, yet the lookup returns 0 instead of throwing, so a caller has to test
    // for zero before it works with logarithms.
    EXPECT_EQ(qr.Log(0), 0);
    const PrimeField& pdf = PrimeField::Pdf417();
    EXPECT_EQ(pdf.Size(), 929);
    EXPECT_EQ(pdf.Exp(1), 3);
    EXPECT_EQ(pdf.Exp(928), 1);
    EXPECT_EQ(pdf.Add(900, 100), 71);
    EXPECT_EQ(pdf.Negate(0), 0);
    EXPECT_EQ(pdf.Negate(5), 924);
    EXPECT_TRUE(pdf.IsPrimeField());
    EXPECT_FALSE(qr.IsPrimeField());
    // Exp does not wrap its argument: exponents run from 0 to Size() - 1, and a larger sum has to
    // be reduced by the caller first.
    EXPECT_THROW(qr.Exp(256), IndexOutOfRangeException);
    EXPECT_THROW(qr.Log(-1), IndexOutOfRangeException);
    EXPECT_THROW(GaloisField(0x11D, 200), ArgumentException);  // not a power of two
    EXPECT_THROW(GaloisField(0x1D, 256), ArgumentException);   // top term missing
}

// Checks the field laws by exhausting the nonzero elements, then checks products against
// arithmetic that uses no tables. Inverse(0) is pinned to 1 as a convention, since zero has no
// inverse; that is why the loop starts at 1.
TEST(GaloisField, InverseAndProductInEveryField) {
    const std::vector<const GaloisField*> fields = {&GaloisField::QrCode(),  &GaloisField::DataMatrix(),
                                                    &GaloisField::Aztec6(),  &GaloisField::Aztec8(),
                                                    &GaloisField::Aztec10(), &GaloisField::Aztec12(),
                                                    &PrimeField::Pdf417()};
    for (const GaloisField* f : fields) {
        SCOPED_TRACE(f->Size());
        EXPECT_EQ(f->Inverse(0), 1);
        EXPECT_EQ(f->Multiply(0, 7), 0);
        EXPECT_EQ(f->Multiply(7, 0), 0);
        for (int32_t a = 1; a < f->Size(); ++a) {
            ASSERT_EQ(f->Multiply(a, f->Inverse(a)), 1) << a;
            ASSERT_EQ(f->Exp(f->Log(a)), a) << a;
        }
    }
    // Multiplication against the definition: carry-less product reduced by the
    // primitive polynomial, and the product modulo 929.
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        const int32_t a = static_cast<int32_t>(rng() % 4096), b = static_cast<int32_t>(rng() % 4096);
        int32_t p = 0;
        // Shift-and-add from the top bit of b down. Doubling p may set bit 12; the XOR with 0x1069
        // clears it and folds in the remainder. For a = 2048 and b = 2, p becomes 2048 at bit 1,
        // then 4096 at bit 0, which reduces to 0x69 = 105.
        for (int32_t bit = 11; bit >= 0; --bit) {
            p <<= 1;
            if (p & 4096) p ^= 0x1069;
            if (b >> bit & 1) p ^= a;
        }
        ASSERT_EQ(GaloisField::Aztec12().Multiply(a, b), p);
        // Operands are brought into 0..928 first; the largest product, 928 * 928 = 861184, fits an
        // int32_t before the modulo.
        ASSERT_EQ(PrimeField::Pdf417().Multiply(a % 929, b % 929), (a % 929) * (b % 929) % 929);
    }
}

// Reader and writer have to agree on the tables element by element: two fields of equal size built
// on different polynomials would give different check codewords. Logarithms are compared from 1
// because Log(0) carries no meaning.
TEST(GaloisField, SharesTheTablesOfTheEncoders) {
    const std::vector<std::pair<const GaloisField*, const GaloisField*>> pairs = {
        {&GaloisField::DataMatrix(), &AztecSymbolBuilder::FieldForWordSize(8)},
        {&GaloisField::Aztec6(), &AztecSymbolBuilder::FieldForWordSize(6)},
        {&GaloisField::Aztec10(), &AztecSymbolBuilder::FieldForWordSize(10)},
        {&GaloisField::Aztec12(), &AztecSymbolBuilder::FieldForWordSize(12)}};
    for (const auto& [mine, theirs] : pairs) {
        ASSERT_EQ(mine->Size(), theirs->Size());
        for (int32_t i = 0; i < mine->Size(); ++i) ASSERT_EQ(mine->Exp(i), theirs->Exp(i));
        for (int32_t a = 1; a < mine->Size(); ++a) ASSERT_EQ(mine->Log(a), theirs->Log(a));
    }
    // 285 is 0x11D in decimal, so a field built directly from the polynomial has to match the
    // shared QR instance, including the wrapped entry at 255.
    const GaloisField qr(285, 256);
    for (int32_t i = 0; i < 256; ++i) ASSERT_EQ(qr.Exp(i), GaloisField::QrCode().Exp(i));
}

TEST(FieldPolynomial, ConstructionAndArithmetic) {
    const GaloisField& f = GaloisField::QrCode();
    // Coefficients run from the highest degree down to the constant, and leading zeros are
    // stripped, so this is 3x + 1 with degree 1.
    const FieldPolynomial p(f, {0, 0, 3, 1});
    EXPECT_EQ(p.Coefficients(), (Block{3, 1}));
    EXPECT_EQ(p.Degree(), 1);
    const FieldPolynomial zero(f, {0, 0, 0});
    // Because an all-zero array keeps its length, Degree() alone can't reveal a zero polynomial;
    // loops that divide by one need IsZero() as well.
    EXPECT_TRUE(zero.IsZero());
    EXPECT_EQ(zero.Degree(), 2);  // an all-zero array is kept
    EXPECT_THROW(FieldPolynomial(f, {}), ArgumentException);
    EXPECT_EQ(FieldPolynomial::Monomial(f, 3, 5).Coefficients(), (Block{5, 0, 0, 0}));
    EXPECT_THROW(FieldPolynomial::Monomial(f, -1, 1), ArgumentOutOfRangeException);
    // (3x + 1)(x + 1) = 3x^2 + 2x + 1 in GF(2^8).
    EXPECT_EQ(p.Multiply(FieldPolynomial(f, {1, 1})).Coefficients(), (Block{3, 2, 1}));
    // Terms are aligned at the constant end and added by XOR: 3x + 1 cancels against the lower
    // terms of 7x^2 + 3x + 1. The zeros left behind are trailing ones and stay, since they hold
    // the degree at 2.
    EXPECT_EQ(p.Add(FieldPolynomial(f, {7, 3, 1})).Coefficients(), (Block{7, 0, 0}));
    EXPECT_EQ(p.EvaluateAt(2), f.Multiply(3, 2) ^ 1);
    // Both fields have 256 elements, so the refusal to mix them can't rest on size alone.
    EXPECT_THROW(p.Add(FieldPolynomial(GaloisField::DataMatrix(), {1})), ArgumentException);

    const PrimeField& g = PrimeField::Pdf417();
    // 928 stands for -1 modulo 929, so q is 5x - 1. Negation gives 924x + 1, adding 4x + 2 gives
    // 9x + 1 (930 wraps to 1), the value at 3 is 14, and doubling turns 928 into 1856 - 929 = 927.
    const FieldPolynomial q(g, {5, 928});
    EXPECT_EQ(q.Negate().Coefficients(), (Block{924, 1}));
    EXPECT_EQ(q.Add(FieldPolynomial(g, {4, 2})).Coefficients(), (Block{9, 1}));
    EXPECT_EQ(q.EvaluateAt(3), (5 * 3 + 928) % 929);
    EXPECT_EQ(q.MultiplyScalar(2).Coefficients(), (Block{10, 927}));
}

// A field with its encoder: fills the last k places of a block.
struct Code {
    const char* name;
    const GaloisField* field;
    // Upper limit for the block length n, data and check codewords together. It may not exceed
    // Size() - 1, or two positions would share a locator; the GF(4096) entry stays well below
    // that.
    int32_t maxLength;
    // Takes the whole block and k; the first n - k values are the data and whatever stood in the
    // last k places is replaced.
    std::function<void(Block&, int32_t)> encode;
};

std::vector<Code> Codes() {
    // The returned function keeps a reference to the field, so the field has to outlive the table
    // entry.
    auto aztec = [](const GaloisField& f) {
        return [&f](Block& b, int32_t k) { generation::ReedSolomonEncoder(f, 1).Encode(b, k); };
    };
    // Callers pick entries by place: index 1 has to stay Data Matrix and the last entry PDF417.
    // The second argument of ReedSolomonEncoder has to agree with the decoder's GeneratorBase(), 0
    // for QR and 1 for Aztec, or untouched blocks would show nonzero syndromes.
    return {
        {"QR GF(256)", &GaloisField::QrCode(), 255,
         [](Block& b, int32_t k) { generation::ReedSolomonEncoder(GaloisField::QrCode(), 0).Encode(b, k); }},
        {"Data Matrix GF(256)", &GaloisField::DataMatrix(), 255,
         [](Block& b, int32_t k) {
             const Block data(b.begin(), b.end() - k);
             b = generation::DataMatrixPlacement::AddErrorCorrection(data, k, 1);
         }},
        {"Aztec GF(64)", &GaloisField::Aztec6(), 63, aztec(AztecSymbolBuilder::FieldForWordSize(6))},
        {"Aztec GF(256)", &GaloisField::Aztec8(), 255, aztec(AztecSymbolBuilder::FieldForWordSize(8))},
        {"Aztec GF(1024)", &GaloisField::Aztec10(), 1023, aztec(AztecSymbolBuilder::FieldForWordSize(10))},
        {"Aztec GF(4096)", &GaloisField::Aztec12(), 1400, aztec(AztecSymbolBuilder::FieldForWordSize(12))},
        {"PDF417 GF(929)", &PrimeField::Pdf417(), 928,
         [](Block& b, int32_t k) {
             // k = 2^(level + 1)
             const Block data(b.begin(), b.end() - k);
             // Turns the count back into a level: k = 8 has three trailing zero bits, so the level
             // is 2. This holds only when k is a power of two and at least 2.
             const Block check = generation::Pdf417Encoder::ErrorCorrection(data, __builtin_ctz(static_cast<unsigned>(k)) - 1);
             std::copy(check.begin(), check.end(), b.end() - k);
         }},
    };
}

Block Decode(const GaloisField& f, const Block& received, int32_t k) {
    // The cast is unchecked; IsPrimeField() is what guards it, so it has to be true for PrimeField
    // objects alone.
    if (f.IsPrimeField()) return ReedSolomonDecoderOneBased(static_cast<const PrimeField&>(f)).Decode(received, k);
    return ReedSolomonDecoder(f).Decode(received, k);
}

Block RandomBlock(std::mt19937& rng, const Code& code, int32_t n, int32_t k) {
    Block b(static_cast<size_t>(n));
    for (auto& v : b) v = static_cast<int32_t>(rng() % static_cast<uint32_t>(code.field->Size()));
    // The first codeword is drawn from 1..Size() - 1, so the block is never all zeros. That needs
    // n > k, otherwise the encoder would overwrite it.
    b[0] = 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(code.field->Size() - 1));
    code.encode(b, k);
    return b;
}

// Changes e distinct random codewords to other values.
Block Corrupt(std::mt19937& rng, const Block& block, int32_t e, int32_t q) {
    Block out = block;
    std::vector<size_t> positions(block.size());
    std::iota(positions.begin(), positions.end(), size_t{0});
    // Shuffling all positions and taking the first e keeps them distinct, so exactly e codewords
    // change; e may not exceed the block length.
    std::shuffle(positions.begin(), positions.end(), rng);
    for (int32_t i = 0; i < e; ++i) {
        int32_t& v = out[positions[static_cast<size_t>(i)]];
        // The added shift lies in 1..q - 1, never a multiple of q, so the value has to change and
        // still ends in 0..q - 1. With q = 929, 928 shifted by 1 becomes 0.
        v = (v + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(q - 1))) % q;
    }
    return out;
}

// A block is a codeword exactly when its k syndromes are all zero, which lets the tests judge a
// result without knowing the data.
bool Clean(const GaloisField& f, const Block& b, int32_t k) {
    const std::vector<int32_t> s = f.IsPrimeField()
                                       ? ReedSolomonDecoderOneBased(static_cast<const PrimeField&>(f)).ComputeSyndromes(b, k)
                                       : ReedSolomonDecoder(f).ComputeSyndromes(b, k);
    return std::all_of(s.begin(), s.end(), [](int32_t v) { return v == 0; });
}

// Syndromes are the received polynomial at the generator's roots, for every
// count of check codewords (the binary fields evaluate four at a time).
TEST(ReedSolomonDecoder, SyndromesAreThePolynomialAtTheRoots) {
    std::mt19937 rng(41);
    for (const GaloisField* f : {&GaloisField::QrCode(), &GaloisField::DataMatrix(), &GaloisField::Aztec6(),
                                 &GaloisField::Aztec12()}) {
        const ReedSolomonDecoder d(*f);
        // Counts 1 to 11 cover whole groups of four as well as leftovers of one, two and three.
        // The blocks are random rather than encoded, so the syndromes are generally nonzero and a
        // wrong root shows.
        for (int32_t k = 1; k <= 11; ++k) {
            Block b(static_cast<size_t>(5 + rng() % 40));
            for (int32_t& v : b) v = static_cast<int32_t>(rng() % static_cast<uint32_t>(f->Size()));
            const FieldPolynomial p(*f, b);
            const std::vector<int32_t> s = d.ComputeSyndromes(b, k);
            ASSERT_EQ(s.size(), static_cast<size_t>(k));
            // Syndrome i belongs to the root with exponent base + i; the modulo Size() - 1 keeps
            // that exponent inside the range Exp accepts.
            for (int32_t i = 0; i < k; ++i)
                EXPECT_EQ(s[static_cast<size_t>(i)], p.EvaluateAt(f->Exp((d.GeneratorBase() + i) % (f->Size() - 1))))
                    << f->Size() << " " << k << " " << i;
        }
    }
}

// QR and Data Matrix fields both have 256 elements but different bases, so the base can't be
// derived from the size.
TEST(ReedSolomonDecoder, GeneratorBaseFollowsTheField) {
    EXPECT_EQ(ReedSolomonDecoder(GaloisField::QrCode()).GeneratorBase(), 0);
    EXPECT_EQ(ReedSolomonDecoder(GaloisField::DataMatrix()).GeneratorBase(), 1);
    EXPECT_EQ(ReedSolomonDecoder(GaloisField::Aztec6()).GeneratorBase(), 1);
    EXPECT_EQ(ReedSolomonDecoder(GaloisField::Aztec12()).GeneratorBase(), 1);
    EXPECT_EQ(ReedSolomonDecoderOneBased(PrimeField::Pdf417()).GeneratorBase(), 1);
}

TEST(ReedSolomonDecoder, CorrectsUpToCapacityInEveryField) {
    std::mt19937 rng(20261215);
    for (const Code& code : Codes()) {
        SCOPED_TRACE(code.name);
        const int32_t q = code.field->Size();
        // The first three trials are fixed; the third uses the longest block of each code, where
        // error locations reach the highest exponents tested.
        const std::vector<std::pair<int32_t, int32_t>> fixed = {{20, 10}, {30, 8}, {code.maxLength, 16}};
        for (int trial = 0; trial < 40; ++trial) {
            int32_t n, k;
            if (trial < static_cast<int>(fixed.size())) {
                std::tie(n, k) = fixed[static_cast<size_t>(trial)];
            } else {
                // n falls in 4..min(maxLength, 300) and k in 2..min(n - 1, 41), which leaves at
                // least one data codeword.
                n = 4 + static_cast<int32_t>(rng() % static_cast<uint32_t>(std::min(code.maxLength, 300) - 3));
                k = 2 + static_cast<int32_t>(rng() % static_cast<uint32_t>(std::min(n - 2, 40)));
            }
            if (code.field->IsPrimeField()) {  // PDF417 check counts are powers of two
                // Rounds k down to a power of two and clamps it to 2..32: 20 becomes 16 and 41
                // becomes 32. Afterwards n is raised if needed to keep two data codewords.
                k = 1 << std::min(5, std::max(1, 31 - __builtin_clz(static_cast<unsigned>(k))));
                n = std::max(n, k + 2);
            }
            const Block block = RandomBlock(rng, code, n, k);
            ASSERT_TRUE(Clean(*code.field, block, k));
            ASSERT_EQ(Decode(*code.field, block, k), block) << "valid block changed";
            // k check codewords correct k / 2 errors, rounded down, so k = 9 goes up to 4.
            for (int32_t e = 1; e <= k / 2; ++e) {
                const Block received = Corrupt(rng, block, e, q);
                const Block copy = received;
                ASSERT_EQ(Decode(*code.field, received, k), block) << "n " << n << " k " << k << " errors " << e;
                ASSERT_EQ(received, copy);
            }
        }
    }
}

TEST(ReedSolomonDecoder, CorrectionStaysInsideThePrimeField) {
    std::mt19937 rng(8);
    const Code pdf = Codes().back();
    const Block block = RandomBlock(rng, pdf, 40, 8);
    Block received = block;
    // Four changes at most, the full capacity for k = 8. They put the extreme values 928 and 0
    // into the block and also hit position 39, which is a check codeword.
    received[0] = 928;
    received[10] = 0;
    received[39] = (received[39] + 500) % 929;
    received[20] = (received[20] + 1) % 929;
    const Block decoded = Decode(PrimeField::Pdf417(), received, 8);
    EXPECT_EQ(decoded, block);
    for (int32_t v : decoded) EXPECT_TRUE(v >= 0 && v <= 928);
}

// Beyond capacity a block is reported as uncorrectable, or (rarely) decodes
// to another true codeword; it never comes back as a non-codeword.
TEST(ReedSolomonDecoder, BeyondCapacityIsReportedNotMiscorrected) {
    std::mt19937 rng(77);
    for (const Code& code : Codes()) {
        SCOPED_TRACE(code.name);
        int failures = 0, trials = 0;
        for (int trial = 0; trial < 60; ++trial) {
            const int32_t k = code.field->IsPrimeField() ? 8 : 6 + static_cast<int32_t>(rng() % 10);
            // Lengths of 30 to 69, cut to 63 for GF(64).
            const int32_t n = std::min(code.maxLength, 30 + static_cast<int32_t>(rng() % 40));
            const Block block = RandomBlock(rng, code, n, k);
            // One error too many half the time, up to k errors otherwise.
            const int32_t e = trial % 2 ? k / 2 + 1 : k / 2 + 1 + static_cast<int32_t>(rng() % static_cast<uint32_t>(k / 2));
            const Block received = Corrupt(rng, block, e, code.field->Size());
            const auto tried = code.field->IsPrimeField()
                                   ? ReedSolomonDecoderOneBased(static_cast<const PrimeField&>(*code.field)).TryDecode(received, k)
                                   : ReedSolomonDecoder(*code.field).TryDecode(received, k);
            ++trials;
            if (!tried) {
                ++failures;
                // The two entry points have to agree: where TryDecode returns nothing, Decode
                // throws.
                EXPECT_THROW((void)Decode(*code.field, received, k), ScanException);
                continue;
            }
            // More than k / 2 codewords differ from the original, so a correction within capacity
            // can't lead back to it.
            EXPECT_NE(*tried, block);
            EXPECT_TRUE(Clean(*code.field, *tried, k)) << "a non-codeword came back as corrected";
        }
        // Guards against a decoder that accepts too much: of 60 trials at least 46 have to be
        // refused.
        EXPECT_GT(failures, trials * 3 / 4);
    }
}

TEST(ReedSolomonDecoder, ArgumentChecks) {
    const ReedSolomonDecoder d(GaloisField::QrCode());
    const Block b = {1, 2, 3};
    // With no check codewords there is nothing to correct, so the input comes back as it is, even
    // when empty.
    EXPECT_EQ(d.Decode(b, 0), b);
    EXPECT_EQ(d.Decode({}, 0), Block{});
    EXPECT_THROW(d.Decode(b, 4), ArgumentOutOfRangeException);
    EXPECT_THROW(d.Decode(b, -1), ArgumentOutOfRangeException);
    // Codewords outside 0..Size() - 1 are rejected, as they are not field elements; the limit
    // follows the field, hence 929 for the PDF417 case.
    EXPECT_THROW(d.Decode({1, 256, 3}, 2), ArgumentOutOfRangeException);
    EXPECT_THROW(d.Decode({1, -1, 3}, 2), ArgumentOutOfRangeException);
    const ReedSolomonDecoderOneBased p(PrimeField::Pdf417());
    EXPECT_THROW(p.Decode({1, 929, 3}, 2), ArgumentOutOfRangeException);
}

// Solves for the last k codewords of a block of n so that its syndromes are s
// (Gauss-Jordan over the field): a received block for any chosen syndromes.
Block BlockWithSyndromes(const ReedSolomonDecoder& d, int32_t n, const std::vector<int32_t>& s) {
    const GaloisField& f = d.Field();
    const int32_t k = static_cast<int32_t>(s.size());
    std::vector<std::vector<int32_t>> m(static_cast<size_t>(k), std::vector<int32_t>(static_cast<size_t>(k) + 1));
    for (int32_t c = 0; c < k; ++c) {
        // A block with a single 1 yields the column of that position.
        Block unit(static_cast<size_t>(n), 0);
        unit[static_cast<size_t>(n - k + c)] = 1;
        const auto col = d.ComputeSyndromes(unit, k);
        for (int32_t r = 0; r < k; ++r) m[static_cast<size_t>(r)][static_cast<size_t>(c)] = col[static_cast<size_t>(r)];
    }
    for (int32_t r = 0; r < k; ++r) m[static_cast<size_t>(r)][static_cast<size_t>(k)] = s[static_cast<size_t>(r)];
    const auto sub = [&](int32_t a, int32_t b) { return f.Add(a, f.Negate(b)); };
    for (int32_t c = 0; c < k; ++c) {
        // The search has no bound because the matrix is invertible: distinct positions have
        // distinct locators, so a nonzero pivot exists in every column.
        int32_t pivot = c;
        while (m[static_cast<size_t>(pivot)][static_cast<size_t>(c)] == 0) ++pivot;
        std::swap(m[static_cast<size_t>(pivot)], m[static_cast<size_t>(c)]);
        const int32_t inv = f.Inverse(m[static_cast<size_t>(c)][static_cast<size_t>(c)]);
        for (auto& v : m[static_cast<size_t>(c)]) v = f.Multiply(v, inv);
        for (int32_t r = 0; r < k; ++r) {
            if (r == c) continue;
            // Copied before the row changes: at j == c the entry itself becomes zero, and reading
            // it afterwards would stop the elimination halfway.
            const int32_t factor = m[static_cast<size_t>(r)][static_cast<size_t>(c)];
            for (int32_t j = 0; j <= k; ++j) {
                m[static_cast<size_t>(r)][static_cast<size_t>(j)] =
                    sub(m[static_cast<size_t>(r)][static_cast<size_t>(j)],
                        f.Multiply(factor, m[static_cast<size_t>(c)][static_cast<size_t>(j)]));
            }
        }
    }
    Block b(static_cast<size_t>(n), 0);
    for (int32_t c = 0; c < k; ++c) b[static_cast<size_t>(n - k + c)] = m[static_cast<size_t>(c)][static_cast<size_t>(k)];
    return b;
}

TEST(ReedSolomonDecoder, EuclidEndsOnDegenerateSyndromes) {
    const ReedSolomonDecoder qr(GaloisField::QrCode());
    const ReedSolomonDecoderOneBased pdf(PrimeField::Pdf417());
    for (const ReedSolomonDecoder* d : std::vector<const ReedSolomonDecoder*>{&qr, &pdf}) {
        const GaloisField& f = d->Field();
        // A single term of degree >= k / 2: the three idle passes end the loop.
        const auto [sigma1, omega1] = d->RunEuclid(FieldPolynomial::Monomial(f, 5, 7), 8);
        (void)sigma1;
        (void)omega1;
        // S = x^5 + 3 x^4 with k = 8: the remainders reach a zero polynomial of
        // degree 4 that would otherwise be divided by for ever.
        const auto [sigma2, omega2] = d->RunEuclid(FieldPolynomial(f, {1, 3, 0, 0, 0, 0}), 8);
        (void)sigma2;
        (void)omega2;
        // The same syndromes from a received block: Decode comes back.
        const Block received = BlockWithSyndromes(*d, 20, {0, 0, 0, 0, 3, 1, 0, 0});
        // Confirms the solver before its block is used. Index i holds the coefficient of x^i, so 3
        // at index 4 and 1 at index 5 are the polynomial above.
        ASSERT_EQ(d->ComputeSyndromes(received, 8), (std::vector<int32_t>{0, 0, 0, 0, 3, 1, 0, 0}));
        EXPECT_FALSE(d->TryDecode(received, 8).has_value());
    }
}

TEST(ReedSolomonDecoder, LocationsAndMagnitudesOfAKnownError) {
    // One error of value 9 at position 3 of a block of 12 in GF(256)/301.
    std::mt19937 rng(3);
    const Code dm = Codes()[1];
    const Block block = RandomBlock(rng, dm, 12, 4);
    Block received = block;
    // XOR is addition in a binary field, so the error magnitude is exactly 9 whatever the codeword
    // was.
    received[3] ^= 9;
    const ReedSolomonDecoder d(GaloisField::DataMatrix());
    const auto s = d.ComputeSyndromes(received, 4);
    // Syndromes come lowest power first while FieldPolynomial wants the highest first, hence the
    // reversed copy.
    const FieldPolynomial sp(GaloisField::DataMatrix(), Block(s.rbegin(), s.rend()));
    const auto [sigma, omega] = d.RunEuclid(sp, 4);
    // One error gives a locator of degree 1, scaled so that its constant term is 1.
    EXPECT_EQ(sigma.Degree(), 1);
    EXPECT_EQ(sigma.Constant(), 1);
    const auto locations = d.FindErrorLocations(sigma);
    ASSERT_EQ(locations.size(), 1u);
    // The first codeword carries the highest power, so position p in n codewords has exponent n -
    // 1 - p, here 8.
    EXPECT_EQ(GaloisField::DataMatrix().Log(locations[0]), 12 - 1 - 3);
    EXPECT_EQ(d.FindErrorMagnitudes(omega, sigma, locations), (Block{9}));
    // A zero locator with more roots than its degree.
    EXPECT_THROW(d.FindErrorLocations(FieldPolynomial(GaloisField::DataMatrix(), {0, 0})), IndexOutOfRangeException);
}

}  // namespace
}  // namespace zelkar::recognition
