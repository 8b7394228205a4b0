#include "generation/matrix/reed_solomon_encoder.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

// The generator of one field, base and degree as logarithms of its
// coefficients below the leading 1 (2 (q - 1) for a zero coefficient: see
// ExtendedExp).
struct GeneratorLogs {
    const FieldTables* tables = nullptr;
    int32_t base = 0;
    int32_t degree = 0;
    std::vector<int32_t> logs;
    std::vector<uint16_t> values;  // the coefficients themselves (fields up to 4096 elements)
};

// Fields up to 2^12 elements: a product by a constant is the sum of three
// products by its 4-bit groups, each one of 16.
constexpr int32_t kNibbleFieldSize = 4096;
// Degrees from which the check words are computed 16 at a time by table
// shuffles (where the processor has them).
constexpr int32_t kNibbleMinDegree = 32;

// The last generators a thread used: an encoder is made per symbol, and its
// blocks share a few degrees.
constexpr size_t kKeptGenerators = 8;

const GeneratorLogs& CachedGenerator(const GaloisField& field, int32_t base, int32_t n) {
    thread_local std::array<std::unique_ptr<GeneratorLogs>, kKeptGenerators> kept;
    thread_local size_t next = 0;
    const FieldTables& t = field.Tables();
    for (const auto& g : kept) {
        if (g && g->tables == &t && g->base == base && g->degree == n) return *g;
    }
    // prod (x + a^(base + i)), highest degree first.
    std::vector<int32_t> c(static_cast<size_t>(n) + 1, 0);
    c[0] = 1;
    for (int32_t d = 0; d < n; ++d) {
        const int32_t root = field.Exp(d + base);
        for (int32_t j = d + 1; j >= 1; --j) c[static_cast<size_t>(j)] ^= field.Multiply(c[static_cast<size_t>(j - 1)], root);
    }
    auto g = std::make_unique<GeneratorLogs>();
    g->tables = &t;
    g->base = base;
    g->degree = n;
    g->logs.resize(static_cast<size_t>(n));
    if (t.Size <= kNibbleFieldSize) g->values.resize(static_cast<size_t>(n));
    for (int32_t j = 0; j < n; ++j) {
        const int32_t v = c[static_cast<size_t>(j) + 1];
        g->logs[static_cast<size_t>(j)] = v == 0 ? 2 * (t.Size - 1) : field.Log(v);
        if (!g->values.empty()) g->values[static_cast<size_t>(j)] = static_cast<uint16_t>(v);
    }
    auto& slot = kept[next];
    next = (next + 1) % kKeptGenerators;
    slot = std::move(g);
    return *slot;
}

// alpha^(e mod (q - 1)) for e < 2 (q - 1), then q - 1 zeros: a product's
// logarithms summed index it with no reduction, and the logarithm of a zero
// generator coefficient lands on a zero.
// Kept as 16-bit words (every field here has at most 65536 elements): the
// largest Aztec table then fits the first-level cache.
const std::vector<uint16_t>& ExtendedExp(const FieldTables& t) {
    thread_local std::array<std::pair<const FieldTables*, std::vector<uint16_t>>, 4> kept;
    thread_local size_t next = 0;
    for (const auto& k : kept) {
        if (k.first == &t) return k.second;
    }
    const int32_t order = t.Size - 1;
    auto& slot = kept[next];
    next = (next + 1) % kept.size();
    slot.first = &t;
    slot.second.assign(static_cast<size_t>(3 * order), 0);
    for (int32_t e = 0; e < 2 * order; ++e) {
        slot.second[static_cast<size_t>(e)] = static_cast<uint16_t>(t.Exp[static_cast<size_t>(e % order)]);
    }
    return slot.second;
}

#if defined(__x86_64__) || defined(__i386__)
// rem[j] = rem[j + 1] ^ f g[j] for j < n - 1 and rem[n - 1] = f g[n - 1],
// f g taken from the low and high bytes of f's products by each 4-bit group
// of g (tables: [group][value] low bytes, then high bytes), 16 words a step.
__attribute__((target("ssse3"))) void ShiftAddByGroups(uint16_t* rem, const uint16_t* g, int32_t n,
                                                       const uint8_t (&low)[3][16], const uint8_t (&high)[3][16]) {
    auto load = [](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i l0 = load(low[0]), l1 = load(low[1]), l2 = load(low[2]);
    const __m128i h0 = load(high[0]), h1 = load(high[1]), h2 = load(high[2]);
    const __m128i nibble = _mm_set1_epi8(0x0F), lowByte = _mm_set1_epi16(0xFF);
    int32_t j = 0;
    for (; j + 16 <= n - 1; j += 16) {
        const __m128i ga = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + j));
        const __m128i gb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + j + 8));
        const __m128i lo = _mm_packus_epi16(_mm_and_si128(ga, lowByte), _mm_and_si128(gb, lowByte));
        const __m128i hi = _mm_packus_epi16(_mm_srli_epi16(ga, 8), _mm_srli_epi16(gb, 8));
        const __m128i n0 = _mm_and_si128(lo, nibble);
        const __m128i n1 = _mm_and_si128(_mm_srli_epi16(lo, 4), nibble);
        const __m128i n2 = _mm_and_si128(hi, nibble);
        const __m128i pl = _mm_xor_si128(_mm_xor_si128(_mm_shuffle_epi8(l0, n0), _mm_shuffle_epi8(l1, n1)),
                                         _mm_shuffle_epi8(l2, n2));
        const __m128i ph = _mm_xor_si128(_mm_xor_si128(_mm_shuffle_epi8(h0, n0), _mm_shuffle_epi8(h1, n1)),
                                         _mm_shuffle_epi8(h2, n2));
        const __m128i ra = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rem + j + 1));
        const __m128i rb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rem + j + 9));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rem + j), _mm_xor_si128(ra, _mm_unpacklo_epi8(pl, ph)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(rem + j + 8), _mm_xor_si128(rb, _mm_unpackhi_epi8(pl, ph)));
    }
    auto product = [&](uint16_t v) {
        const unsigned a = v & 15u, b = (v >> 4) & 15u, c = (v >> 8) & 15u;
        return static_cast<uint16_t>((low[0][a] ^ low[1][b] ^ low[2][c]) | (high[0][a] ^ high[1][b] ^ high[2][c]) << 8);
    };
    for (; j + 1 < n; ++j) rem[j] = static_cast<uint16_t>(rem[j + 1] ^ product(g[j]));
    rem[n - 1] = product(g[n - 1]);
}

bool HasShuffles() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

}  // namespace

ReedSolomonEncoder::ReedSolomonEncoder(const GaloisField& field, int32_t generatorBase)
    : field_(&field), generatorBase_(generatorBase) {
    generators_.emplace_back(field, std::vector<int32_t>{1});
}

const FieldPolynomial& ReedSolomonEncoder::Generator(int32_t n) {
    if (n < 0 || n >= field_->Size()) ThrowArgumentOutOfRange("n", "A generator degree lies below the field size.");
    for (int32_t d = static_cast<int32_t>(generators_.size()); d <= n; ++d) {
        const FieldPolynomial factor(*field_, {1, field_->Exp(d - 1 + generatorBase_)});
        generators_.push_back(generators_.back().Multiply(factor));
    }
    return generators_[static_cast<size_t>(n)];
}

void ReedSolomonEncoder::Encode(std::vector<int32_t>& words, int32_t n) {
    if (n <= 0 || static_cast<size_t>(n) >= words.size()) {
        ThrowArgument("n", "The words need data and n places for the check words.");
    }
    const size_t dataCount = words.size() - static_cast<size_t>(n);
    if (field_->IsPrimeField()) {
        // Polynomial division in the field's own arithmetic.
        const FieldPolynomial& generator = Generator(n);
        std::vector<int32_t> data(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(dataCount));
        const FieldPolynomial info = FieldPolynomial(*field_, std::move(data)).MultiplyByMonomial(n, 1);
        const FieldPolynomial remainder = info.Divide(generator).second;
        std::fill(words.begin() + static_cast<std::ptrdiff_t>(dataCount), words.end(), 0);
        if (remainder.IsZero()) return;
        const auto& r = remainder.Coefficients();
        std::copy(r.begin(), r.end(), words.end() - static_cast<std::ptrdiff_t>(r.size()));
        return;
    }
    if (n >= field_->Size()) ThrowArgumentOutOfRange("n", "A generator degree lies below the field size.");
    // The remainder of data x^n by the monic generator, by the shift-register
    // division: each data word leaves its feedback times the generator.
    const GeneratorLogs& g = CachedGenerator(*field_, generatorBase_, n);
    const FieldTables& t = field_->Tables();
    const int32_t size = t.Size;
    const uint16_t* exp = ExtendedExp(t).data();
    const int32_t* log = t.Log.data();
    const int32_t* glog = g.logs.data();
#if defined(__x86_64__) || defined(__i386__)
    if (size <= kNibbleFieldSize && n >= kNibbleMinDegree && HasShuffles()) {
        std::vector<uint16_t> r(static_cast<size_t>(n), 0);
        uint8_t low[3][16], high[3][16];
        for (size_t i = 0; i < dataCount; ++i) {
            const int32_t word = words[i];
            if (word < 0 || word >= size) throw IndexOutOfRangeException();
            const int32_t feedback = word ^ r[0];
            if (feedback == 0) {
                std::move(r.begin() + 1, r.end(), r.begin());
                r.back() = 0;
                continue;
            }
            // The products of the feedback by each value of each 4-bit group,
            // each the sum of its products by single bits.
            const int32_t lf = log[feedback];
            std::array<uint16_t, 12> byBit{};
            for (int32_t m = 0; m < 12 && (1 << m) < size; ++m) byBit[size_t(m)] = exp[lf + log[1 << m]];
            for (size_t k = 0; k < 3; ++k) {
                std::array<uint16_t, 16> p{};
                for (size_t v = 1; v < 16; ++v) p[v] = p[v & (v - 1)] ^ byBit[4 * k + size_t(std::countr_zero(v))];
                for (size_t v = 0; v < 16; ++v) {
                    low[k][v] = static_cast<uint8_t>(p[v]);
                    high[k][v] = static_cast<uint8_t>(p[v] >> 8);
                }
            }
            ShiftAddByGroups(r.data(), g.values.data(), n, low, high);
        }
        std::copy(r.begin(), r.end(), words.begin() + static_cast<std::ptrdiff_t>(dataCount));
        return;
    }
#endif
    std::vector<int32_t> r(static_cast<size_t>(n), 0);
    int32_t* rem = r.data();
    for (size_t i = 0; i < dataCount; ++i) {
        const int32_t word = words[i];
        if (word < 0 || word >= size) throw IndexOutOfRangeException();
        const int32_t feedback = word ^ rem[0];
        if (feedback == 0) {
            std::move(rem + 1, rem + n, rem);
            rem[n - 1] = 0;
            continue;
        }
        // Shift by one word and add feedback times the generator, in one pass.
        const int32_t lf = log[feedback];
        auto term = [&](int32_t j) { return exp[lf + glog[j]]; };
        for (int32_t j = 0; j + 1 < n; ++j) rem[j] = rem[j + 1] ^ term(j);
        rem[n - 1] = term(n - 1);
    }
    std::copy(r.begin(), r.end(), words.begin() + static_cast<std::ptrdiff_t>(dataCount));
}

}  // namespace zelkar::generation
