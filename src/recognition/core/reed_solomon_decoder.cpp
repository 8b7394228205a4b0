/*
 * Locates and repairs wrong symbols in a block over a binary or prime field. Correct drives the
 * work: it checks its arguments, computes syndromes, derives the error locator and evaluator by
 * the Euclidean algorithm, searches for the locator's roots, computes the magnitudes, applies
 * them, and recomputes the syndromes as the final test. Decode and TryDecode run it on a copy and
 * differ in how they report failure. The one-based variant replaces the Euclidean and magnitude
 * steps with signed arithmetic. A decoder holds just its field and generator base, which decoding
 * does not change.
 */
#include "recognition/core/reed_solomon_decoder.hpp"

#include <algorithm>

#include "util/errors.hpp"

namespace zelkar::recognition {

// All three conditions must hold for base 0; a 256-element field with another polynomial gets base
// 1. The base enters both the syndromes and the magnitudes, so it must match the one used to make
// the check codewords.
ReedSolomonDecoder::ReedSolomonDecoder(const GaloisField& field)
    : field_(&field),
      generatorBase_(!field.IsPrimeField() && field.Size() == 256 && field.Parameter() == 0x11D ? 0 : 1) {}

std::vector<int32_t> ReedSolomonDecoder::ComputeSyndromes(const std::vector<int32_t>& codewords, int32_t k) const {
    const GaloisField& f = *field_;
    std::vector<int32_t> s(static_cast<size_t>(k));
    // Powers of alpha repeat with period q - 1.
    const int32_t period = f.Size() - 1;
    // A prime field starts at exponent 1 whatever generatorBase_ holds.
    const int32_t offset = f.IsPrimeField() ? 1 : generatorBase_;
    // Codeword values end up as indexes into the log table below, so a block with a value outside
    // the field takes the polynomial path instead.
    const bool inField = std::all_of(codewords.begin(), codewords.end(), [&](int32_t c) { return c >= 0 && c < f.Size(); });
    if (f.IsPrimeField() || period <= 0 || !inField) {
        const FieldPolynomial c(f, codewords);
        for (int32_t i = 0; i < k; ++i) s[static_cast<size_t>(i)] = c.EvaluateAt(f.Exp((offset + i) % period));
        return s;
    }
    // Binary fields: Horner's rule with the field's tables copied into local
    // arrays (exponents doubled, so that a sum of two logarithms needs no
    // reduction); the same values as evaluating the polynomial.
    std::vector<int32_t> exp(static_cast<size_t>(2 * period)), log(static_cast<size_t>(f.Size()));
    // In GF(256) the period is 255 and a logarithm is at most 254, so the largest sum, 508, still
    // falls within the 510 entries.
    for (int32_t i = 0; i < 2 * period; ++i) exp[static_cast<size_t>(i)] = f.Exp(i % period);
    for (int32_t a = 1; a < f.Size(); ++a) log[static_cast<size_t>(a)] = f.Log(a);
    const auto logOf = [&](int32_t i) { return log[static_cast<size_t>(exp[static_cast<size_t>((offset + i) % period)])]; };
    // One Horner step, value * x + c, where XOR is the field's addition. Zero has no logarithm, so
    // it is handled before the lookup.
    const auto step = [&](int32_t value, int32_t logX, int32_t c) {
        return (value == 0 ? 0 : exp[static_cast<size_t>(log[static_cast<size_t>(value)] + logX)]) ^ c;
    };
    int32_t i = 0;
    // Four syndromes side by side: their table chains overlap.
    for (; i + 4 <= k; i += 4) {
        const int32_t l0 = logOf(i), l1 = logOf(i + 1), l2 = logOf(i + 2), l3 = logOf(i + 3);
        int32_t v0 = 0, v1 = 0, v2 = 0, v3 = 0;
        for (const int32_t c : codewords) {
            v0 = step(v0, l0, c);
            v1 = step(v1, l1, c);
            v2 = step(v2, l2, c);
            v3 = step(v3, l3, c);
        }
        s[static_cast<size_t>(i)] = v0;
        s[static_cast<size_t>(i + 1)] = v1;
        s[static_cast<size_t>(i + 2)] = v2;
        s[static_cast<size_t>(i + 3)] = v3;
    }
    // The remaining k mod 4 syndromes: for k = 10, two rounds of four run above and two are left
    // for this loop.
    for (; i < k; ++i) {
        const int32_t l = logOf(i);
        int32_t value = 0;
        for (const int32_t c : codewords) value = step(value, l, c);
        s[static_cast<size_t>(i)] = value;
    }
    return s;
}

std::vector<int32_t> ReedSolomonDecoder::Decode(const std::vector<int32_t>& received, int32_t k) const {
    std::vector<int32_t> c(received);
    if (!Correct(c, k)) throw ScanException("The block holds more errors than its check codewords can correct.");
    return c;
}

std::optional<std::vector<int32_t>> ReedSolomonDecoder::TryDecode(const std::vector<int32_t>& received,
                                                                  int32_t k) const {
    // The copy matters because Correct can fail after it has already changed some codewords.
    std::vector<int32_t> c(received);
    if (!Correct(c, k)) return std::nullopt;
    return c;
}

bool ReedSolomonDecoder::Correct(std::vector<int32_t>& c, int32_t k) const {
    const GaloisField& f = *field_;
    const int64_t n = static_cast<int64_t>(c.size());
    if (k < 0 || k > n) ThrowArgumentOutOfRange("k", "The check codewords must lie within the block.");
    for (int32_t v : c) {
        if (v < 0 || v >= f.Size()) ThrowArgumentOutOfRange("received", "A codeword lies outside the field.");
    }
    // Without check codewords no error can be detected, so the block is accepted as it stands; the
    // range checks above have still run.
    if (k == 0) return true;

    const auto allZero = [](const std::vector<int32_t>& s) {
        for (int32_t v : s) {
            if (v != 0) return false;
        }
        return true;
    };
    const std::vector<int32_t> s = ComputeSyndromes(c, k);
    if (allZero(s)) return true;

    // S_i is the coefficient of x^i: highest first means reversed.
    std::vector<int32_t> sc(s.rbegin(), s.rend());
    const FieldPolynomial syndromes(f, std::move(sc));
    const auto [sigma, omega] = RunEuclid(syndromes, k);
    // More errors than k / 2, or a locator without the roots of its degree,
    // are beyond the code's capacity.
    if (sigma.IsZero() || sigma.Degree() == 0 || sigma.Degree() > k / 2) return false;
    const std::optional<std::vector<int32_t>> locations = TryFindErrorLocations(sigma);
    if (!locations) return false;
    const std::vector<int32_t> magnitudes = FindErrorMagnitudes(omega, sigma, *locations);

    const int32_t p = f.Size();
    for (size_t j = 0; j < locations->size(); ++j) {
        // The first codeword belongs to the highest power, n - 1. In a block of 26, a location
        // with logarithm 3 is index 22. A logarithm of 30 gives -5, a position the field has but
        // this shorter block lacks, so correction fails.
        const int64_t position = n - 1 - f.Log((*locations)[j]);
        if (position < 0) return false;
        int32_t& word = c[static_cast<size_t>(position)];
        if (f.IsPrimeField()) {
            // Subtracts the error modulo p and keeps the result in 0 .. p - 1: with p = 929, word
            // 5 and magnitude 10 this gives 924.
            word = static_cast<int32_t>(((static_cast<int64_t>(p) + word - magnitudes[j]) % p + p) % p);
        } else {
            word ^= magnitudes[j];
        }
    }
    // A block moved to the wrong codeword still shows non-zero syndromes.
    return allZero(ComputeSyndromes(c, k));
}

// Keeps the rule that each remainder equals its t times the syndrome polynomial modulo x^r. It
// starts with x^r paired with 0 and the syndromes paired with 1. Once the remainder's degree falls
// below r / 2, t is the locator and the remainder the evaluator, up to a common scale.
std::pair<FieldPolynomial, FieldPolynomial> ReedSolomonDecoder::Euclid(const FieldPolynomial& syndromes, int32_t r,
                                                                      bool prime) const {
    const GaloisField& f = *field_;
    FieldPolynomial rLast = FieldPolynomial::Monomial(f, r, 1);
    FieldPolynomial rCur = syndromes;
    FieldPolynomial tLast(f, {0});
    FieldPolynomial t(f, {1});
    int32_t idlePasses = 0;
    while (rCur.Degree() >= r / 2) {
        FieldPolynomial rLastLast = rLast;
        FieldPolynomial tLastLast = tLast;
        rLast = rCur;
        tLast = t;
        // The older remainder becomes the dividend, and the division below reduces it in place to
        // the new remainder.
        rCur = rLastLast;
        FieldPolynomial q(f, {0});
        const int32_t inverse = f.Inverse(rLast.Leading());
        // A zero divisor would leave the remainder unchanged for ever: no step.
        const bool divisorZero = rLast.IsZero();
        int32_t steps = 0;
        while (!divisorZero && rCur.Degree() >= rLast.Degree() && !rCur.IsZero()) {
            // Each step cancels the dividend's leading term with a shifted, scaled copy of the
            // divisor and adds the same monomial to the quotient. In a binary field adding is also
            // subtracting, so only the prime case negates.
            const int32_t d = rCur.Degree() - rLast.Degree();
            const int32_t scale = f.Multiply(rCur.Leading(), inverse);
            q = q.Add(FieldPolynomial::Monomial(f, d, scale));
            const FieldPolynomial term = rLast.MultiplyByMonomial(d, scale);
            rCur = rCur.Add(prime ? term.Negate() : term);
            ++steps;
        }
        // Both forms compute tLastLast - q * tLast, matching what the division did to the
        // remainders.
        t = prime ? q.Multiply(tLast).Add(tLastLast.Negate()).Negate() : q.Multiply(tLast).Add(tLastLast);
        // A pass without a division step merely swaps the two pairs, so three in a row end a loop
        // that the degree test would not.
        idlePasses = steps == 0 ? idlePasses + 1 : 0;
        if (idlePasses == 3) break;
    }
    // Scales the locator to a constant term of 1, which the product formula in FindErrorMagnitudes
    // assumes. The evaluator takes the same factor, or the magnitudes would be off by it.
    const int32_t inverse = f.Inverse(t.Constant());
    return {t.MultiplyScalar(inverse), rCur.MultiplyScalar(inverse)};
}

std::pair<FieldPolynomial, FieldPolynomial> ReedSolomonDecoder::RunEuclid(const FieldPolynomial& syndromes,
                                                                          int32_t r) const {
    return Euclid(syndromes, r, false);
}

std::vector<int32_t> ReedSolomonDecoder::FindErrorLocations(const FieldPolynomial& sigma) const {
    const GaloisField& f = *field_;
    // An inverse in the field is not zero, so a 0 left in the result marks a root that was not
    // found.
    std::vector<int32_t> locations(static_cast<size_t>(sigma.Degree()), 0);
    size_t found = 0;
    for (int32_t e = 1; e < f.Size(); ++e) {
        if (sigma.EvaluateAt(e) != 0) continue;
        if (found == locations.size()) throw IndexOutOfRangeException("The error locator has more roots than its degree.");
        locations[found++] = f.Inverse(e);
    }
    return locations;
}

// Tries every non-zero field element. A locator with a repeated root, or one whose roots do not
// all lie in the field, ends with too few entries and gives none, which Correct takes as an
// uncorrectable block.
std::optional<std::vector<int32_t>> ReedSolomonDecoder::TryFindErrorLocations(const FieldPolynomial& sigma) const {
    const GaloisField& f = *field_;
    std::vector<int32_t> locations;
    locations.reserve(static_cast<size_t>(sigma.Degree()));
    for (int32_t e = 1; e < f.Size(); ++e) {
        if (sigma.EvaluateAt(e) != 0) continue;
        if (locations.size() == static_cast<size_t>(sigma.Degree())) return std::nullopt;
        locations.push_back(f.Inverse(e));
    }
    if (locations.size() != static_cast<size_t>(sigma.Degree())) return std::nullopt;
    return locations;
}

// Forney's formula for binary fields, with the locator's derivative replaced by a product over the
// other locations; the locator itself is therefore not needed. The locations must be distinct, or
// a factor of the product becomes zero.
std::vector<int32_t> ReedSolomonDecoder::FindErrorMagnitudes(const FieldPolynomial& omega, const FieldPolynomial&,
                                                             const std::vector<int32_t>& locations) const {
    const GaloisField& f = *field_;
    std::vector<int32_t> e(locations.size());
    for (size_t i = 0; i < locations.size(); ++i) {
        const int32_t xi = f.Inverse(locations[i]);
        int32_t den = 1;
        for (size_t j = 0; j < locations.size(); ++j) {
            // The factor 1 - X_j / X_i, with XOR 1 standing for the subtraction.
            if (j != i) den = f.Multiply(den, f.Multiply(locations[j], xi) ^ 1);
        }
        e[i] = f.Multiply(omega.EvaluateAt(xi), f.Inverse(den));
        // With base 1 the evaluator carries an extra factor X_i, removed here. For a single error
        // e at X, the first syndrome and so omega is e * X, den is 1, and multiplying by xi gives
        // back e.
        if (generatorBase_ == 1) e[i] = f.Multiply(e[i], xi);
    }
    return e;
}

std::pair<FieldPolynomial, FieldPolynomial> ReedSolomonDecoderOneBased::RunEuclid(const FieldPolynomial& syndromes,
                                                                                  int32_t r) const {
    return Euclid(syndromes, r, true);
}

// Uses the derivative form of Forney's formula, -omega / sigma' at the inverse location, which
// needs no further power of the location because the roots start at exponent 1.
std::vector<int32_t> ReedSolomonDecoderOneBased::FindErrorMagnitudes(const FieldPolynomial& omega,
                                                                     const FieldPolynomial& sigma,
                                                                     const std::vector<int32_t>& locations) const {
    const GaloisField& f = Field();
    const int32_t p = f.Size();
    // Formal derivative: the coefficient of x^(j-1) is j sigma_j.
    const int32_t v = static_cast<int32_t>(locations.size());
    const int32_t degree = sigma.Degree();
    std::vector<int32_t> d(static_cast<size_t>(v), 0);
    // Coefficients are stored highest power first, so sigma_j sits at index degree - j. For 3x^2 +
    // 5x + 1, stored as {3, 5, 1}, the loop fills d with {6, 5}, that is 6x + 5.
    for (int32_t j = 1; j <= v; ++j) {
        const int32_t sj = j <= degree ? sigma.Coefficients()[static_cast<size_t>(degree - j)] : 0;
        d[static_cast<size_t>(v - j)] = f.Multiply(j % p, sj);
    }
    const FieldPolynomial derivative(f, std::move(d));
    std::vector<int32_t> e(locations.size());
    for (size_t i = 0; i < locations.size(); ++i) {
        const int32_t xi = f.Inverse(locations[i]);
        // Negation modulo p; the final remainder turns p back into 0 when omega evaluates to zero.
        const int32_t numerator = (p - omega.EvaluateAt(xi)) % p;
        e[i] = f.Multiply(numerator, f.Inverse(derivative.EvaluateAt(xi)));
    }
    return e;
}

}  // namespace zelkar::recognition
