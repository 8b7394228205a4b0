#include "generation/matrix/reed_solomon_encoder.hpp"

#include <algorithm>
#include <array>
#include <memory>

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
};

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
    for (int32_t j = 0; j < n; ++j) {
        const int32_t v = c[static_cast<size_t>(j) + 1];
        g->logs[static_cast<size_t>(j)] = v == 0 ? 2 * (t.Size - 1) : field.Log(v);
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
