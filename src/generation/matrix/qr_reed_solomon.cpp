/*
 * Computes error-correction codewords by dividing polynomials over GF(256). Coefficients are
 * stored from the highest degree down, so codewords in reading order are already a polynomial.
 * Encode shifts the data up by n places, divides by the generator from the cache and writes the
 * remainder behind the data. Polynomials and the cache hold only a pointer to their field, which
 * must outlive them.
 */
#include "generation/matrix/qr_reed_solomon.hpp"

#include <algorithm>

#include "generation/matrix/field_tables.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

QrGaloisField::QrGaloisField(int32_t primitive) {
    const FieldTables& tables = FieldTables::Binary(primitive, 256);
    // std::copy does not check its target, so neither table may have more than the 256 entries of
    // the member arrays.
    std::copy(tables.Exp.begin(), tables.Exp.end(), exp_.begin());
    std::copy(tables.Log.begin(), tables.Log.end(), log_.begin());
}

const QrGaloisField& QrGaloisField::Qr() {
    // Every caller gets the same object, which matters because CheckField compares addresses, not
    // contents.
    static const QrGaloisField field(285);
    return field;
}

int32_t QrGaloisField::Multiply(int32_t a, int32_t b) const {
    if (a == 0 || b == 0) return 0;
    if (a == 1) return b;
    if (b == 1) return a;
    // Multiplies by adding logarithms; powers repeat after 255, so logarithms 200 and 100 give
    // Exp(45). Zero has no logarithm and must be handled first.
    return Exp((Log(a) + Log(b)) % 255);
}

int32_t QrGaloisField::Inverse(int32_t a) const {
    if (a == 0) throw InvalidOperationException("Zero has no inverse in GF(256).");
    return Exp(255 - Log(a));
}

QrGfPolynomial QrGaloisField::BuildMonomial(int32_t degree, int32_t coefficient) const {
    if (degree < 0) ThrowArgument("degree", "The degree is negative.");
    if (coefficient == 0) return Zero();
    std::vector<int32_t> c(static_cast<size_t>(degree) + 1, 0);
    c[0] = coefficient;
    return QrGfPolynomial(*this, std::move(c));
}

QrGfPolynomial QrGaloisField::Zero() const { return QrGfPolynomial(*this, {0}); }
QrGfPolynomial QrGaloisField::One() const { return QrGfPolynomial(*this, {1}); }

// Keeps the invariant that the first coefficient is nonzero unless the polynomial is exactly {0};
// Degree and IsZero rely on it. {0, 0, 5, 1} becomes {5, 1} of degree 1, and the zero polynomial
// has degree 0.
QrGfPolynomial::QrGfPolynomial(const QrGaloisField& field, std::vector<int32_t> coefficients) : field_(&field) {
    if (coefficients.empty()) ThrowArgument("coefficients", "A polynomial needs a coefficient.");
    if (coefficients.size() > 1 && coefficients[0] == 0) {
        size_t first = 1;
        while (first < coefficients.size() && coefficients[first] == 0) ++first;
        if (first == coefficients.size()) {
            coefficients_ = {0};
            return;
        }
        coefficients.erase(coefficients.begin(), coefficients.begin() + static_cast<std::ptrdiff_t>(first));
    }
    coefficients_ = std::move(coefficients);
}

void QrGfPolynomial::CheckField(const QrGfPolynomial& other) const {
    if (field_ != other.field_) ThrowArgument("other", "The polynomials belong to different fields.");
}

int32_t QrGfPolynomial::Coefficient(int32_t degree) const {
    const int32_t d = Degree();
    if (degree < 0 || degree > d) return 0;
    // The constant term is last, so in {5, 1} degree 1 is at index 0.
    return coefficients_[static_cast<size_t>(d - degree)];
}

// In a field of characteristic 2, adding and subtracting are both XOR. The shorter operand is
// lined up with the end of the longer one, at the constant term; leading terms that cancel are
// dropped by the constructor.
QrGfPolynomial QrGfPolynomial::AddOrSubtract(const QrGfPolynomial& other) const {
    CheckField(other);
    if (IsZero()) return other;
    if (other.IsZero()) return *this;
    const auto& a = coefficients_.size() >= other.coefficients_.size() ? coefficients_ : other.coefficients_;
    const auto& b = coefficients_.size() >= other.coefficients_.size() ? other.coefficients_ : coefficients_;
    std::vector<int32_t> sum(a);
    const size_t shift = a.size() - b.size();
    for (size_t i = 0; i < b.size(); ++i) sum[shift + i] ^= b[i];
    return QrGfPolynomial(*field_, std::move(sum));
}

QrGfPolynomial QrGfPolynomial::Multiply(const QrGfPolynomial& other) const {
    CheckField(other);
    if (IsZero() || other.IsZero()) return field_->Zero();
    std::vector<int32_t> p(coefficients_.size() + other.coefficients_.size() - 1, 0);
    for (size_t i = 0; i < coefficients_.size(); ++i) {
        for (size_t j = 0; j < other.coefficients_.size(); ++j) {
            p[i + j] ^= field_->Multiply(coefficients_[i], other.coefficients_[j]);
        }
    }
    return QrGfPolynomial(*field_, std::move(p));
}

QrGfPolynomial QrGfPolynomial::MultiplyByMonomial(int32_t degree, int32_t coefficient) const {
    if (degree < 0) ThrowArgument("degree", "The degree is negative.");
    if (coefficient == 0) return field_->Zero();
    // The extra places at the end stay zero and raise every term by the given degree.
    std::vector<int32_t> p(coefficients_.size() + static_cast<size_t>(degree), 0);
    for (size_t i = 0; i < coefficients_.size(); ++i) p[i] = field_->Multiply(coefficients_[i], coefficient);
    return QrGfPolynomial(*field_, std::move(p));
}

std::pair<QrGfPolynomial, QrGfPolynomial> QrGfPolynomial::Divide(const QrGfPolynomial& divisor) const {
    CheckField(divisor);
    if (divisor.IsZero()) ThrowArgument("divisor", "Division by the zero polynomial.");
    QrGfPolynomial quotient = field_->Zero();
    QrGfPolynomial remainder = *this;
    const int32_t inverseLead = field_->Inverse(divisor.Coefficient(divisor.Degree()));
    // Each round cancels the leading term of the remainder, so its degree falls. The zero test is
    // needed because the zero polynomial has degree 0: with a constant divisor the degree test
    // alone would never end the loop.
    while (remainder.Degree() >= divisor.Degree() && !remainder.IsZero()) {
        const int32_t diff = remainder.Degree() - divisor.Degree();
        const int32_t scale = field_->Multiply(remainder.Coefficient(remainder.Degree()), inverseLead);
        remainder = remainder.AddOrSubtract(divisor.MultiplyByMonomial(diff, scale));
        quotient = quotient.AddOrSubtract(field_->BuildMonomial(diff, scale));
    }
    return {quotient, remainder};
}

// The generator of degree 0 is 1, so the entry at index d has degree d.
QrGeneratorCache::QrGeneratorCache(const QrGaloisField& field) : field_(&field) { generators_.push_back(field.One()); }

// Builds just the missing degrees, each from the one before times (x + a^(d-1)). A later call for
// a higher degree can reallocate the vector, so the returned reference should not be kept across
// calls.
const QrGfPolynomial& QrGeneratorCache::GetGenerator(int32_t n) {
    if (n < 0 || n > 255) ThrowArgumentOutOfRange("n", "A generator degree is 0..255.");
    for (int32_t d = static_cast<int32_t>(generators_.size()); d <= n; ++d) {
        const QrGfPolynomial factor(*field_, {1, field_->Exp(d - 1)});
        generators_.push_back(generators_.back().Multiply(factor));
    }
    return generators_[static_cast<size_t>(n)];
}

void QrGeneratorCache::Encode(std::vector<int32_t>& codewords, int32_t n) {
    if (n <= 0 || static_cast<size_t>(n) >= codewords.size()) {
        ThrowArgument("n", "The codewords need data and n places for the remainder.");
    }
    const size_t dataCount = codewords.size() - static_cast<size_t>(n);
    const QrGfPolynomial& generator = GetGenerator(n);
    std::vector<int32_t> data(codewords.begin(), codewords.begin() + static_cast<std::ptrdiff_t>(dataCount));
    // Multiplying by x^n leaves n zero places at the low end, which the remainder fills.
    const QrGfPolynomial info = QrGfPolynomial(*field_, std::move(data)).MultiplyByMonomial(n, 1);
    const QrGfPolynomial remainder = info.Divide(generator).second;
    const auto& r = remainder.Coefficients();
    // The remainder has lost its leading zeros, so they are put back: with n = 10 and 8
    // coefficients, two zeros come first. Without them the codewords would sit too far left.
    const size_t zeros = static_cast<size_t>(n) - r.size();
    for (size_t i = 0; i < zeros; ++i) codewords[dataCount + i] = 0;
    for (size_t i = 0; i < r.size(); ++i) codewords[dataCount + zeros + i] = r[i];
}

}  // namespace zelkar::generation
