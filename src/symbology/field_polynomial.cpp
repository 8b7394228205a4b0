/*
 * Does polynomial arithmetic over a finite field that the caller supplies. Results are built
 * through the constructor, which strips leading zeros, so a non-zero polynomial has a non-zero
 * leading coefficient; Divide relies on this. Operations return new polynomials and leave their
 * operands alone. Each polynomial holds only a pointer to its field, which must outlive it.
 */
#include "symbology/field_polynomial.hpp"

#include <algorithm>

#include "util/errors.hpp"

namespace zelkar {

FieldPolynomial::FieldPolynomial(const GaloisField& field, std::vector<int32_t> coefficients) : field_(&field) {
    if (coefficients.empty()) ThrowArgument("coefficients", "A polynomial needs at least one coefficient.");
    // {0, 0, 5, 1} becomes {5, 1}, but {0, 0, 0} stays whole, because erasing it would leave
    // nothing for Leading, Constant and EvaluateAt to read.
    const auto first = std::find_if(coefficients.begin(), coefficients.end(), [](int32_t c) { return c != 0; });
    if (first != coefficients.end()) coefficients.erase(coefficients.begin(), first);
    coefficients_ = std::move(coefficients);
}

FieldPolynomial FieldPolynomial::Monomial(const GaloisField& field, int32_t degree, int32_t coefficient) {
    if (degree < 0) ThrowArgumentOutOfRange("degree", "A degree cannot be negative.");
    std::vector<int32_t> c(static_cast<size_t>(degree) + 1, 0);
    c[0] = coefficient;
    return FieldPolynomial(field, std::move(c));
}

int32_t FieldPolynomial::Coefficient(int32_t degree) const {
    // The highest degree sits at index 0, so {5, 0, 7} has degree 2 at index 0, and degree 3 gives
    // -1, answered with 0. The 64-bit type keeps the subtraction from overflowing for a very
    // negative degree.
    const int64_t i = static_cast<int64_t>(coefficients_.size()) - 1 - degree;
    if (degree < 0 || i < 0) return 0;
    return coefficients_[static_cast<size_t>(i)];
}

bool FieldPolynomial::IsZero() const {
    return std::all_of(coefficients_.begin(), coefficients_.end(), [](int32_t c) { return c == 0; });
}

int32_t FieldPolynomial::EvaluateAt(int32_t x) const {
    int32_t value = coefficients_[0];
    // In a binary field, {1, 2, 3} at x = 2 goes 1, then 2 ^ 2 = 0, then 0 ^ 3 = 3.
    for (size_t i = 1; i < coefficients_.size(); ++i) value = field_->Add(coefficients_[i], field_->Multiply(x, value));
    return value;
}

FieldPolynomial FieldPolynomial::Negate() const {
    std::vector<int32_t> c(coefficients_.size());
    for (size_t i = 0; i < c.size(); ++i) c[i] = field_->Negate(coefficients_[i]);
    return FieldPolynomial(*field_, std::move(c));
}

void FieldPolynomial::CheckField(const FieldPolynomial& other) const {
    // Compares addresses, not parameters: two separately built fields of the same size and
    // polynomial count as different, so operands should share one field object.
    if (field_ != other.field_) ThrowArgument("other", "The polynomials belong to different fields.");
}

FieldPolynomial FieldPolynomial::Add(const FieldPolynomial& other) const {
    CheckField(other);
    const auto& longer = coefficients_.size() >= other.coefficients_.size() ? coefficients_ : other.coefficients_;
    const auto& shorter = coefficients_.size() >= other.coefficients_.size() ? other.coefficients_ : coefficients_;
    std::vector<int32_t> sum(longer);
    // Aligns the constant terms at the end: for lengths 3 and 2 the offset is 1, and the first
    // coefficient of the longer one is copied unchanged. Leads that cancel are stripped by the
    // constructor.
    const size_t offset = longer.size() - shorter.size();
    for (size_t i = 0; i < shorter.size(); ++i) sum[offset + i] = field_->Add(longer[offset + i], shorter[i]);
    return FieldPolynomial(*field_, std::move(sum));
}

FieldPolynomial FieldPolynomial::Multiply(const FieldPolynomial& other) const {
    CheckField(other);
    const auto& a = coefficients_;
    const auto& b = other.coefficients_;
    // Degrees add up, so lengths m and n give m + n - 1 coefficients. A zero operand yields an
    // all-zero array of that length.
    std::vector<int32_t> product(a.size() + b.size() - 1, 0);
    for (size_t i = 0; i < a.size(); ++i) {
        for (size_t j = 0; j < b.size(); ++j) {
            product[i + j] = field_->Add(product[i + j], field_->Multiply(a[i], b[j]));
        }
    }
    return FieldPolynomial(*field_, std::move(product));
}

FieldPolynomial FieldPolynomial::MultiplyScalar(int32_t scalar) const {
    std::vector<int32_t> c(coefficients_.size());
    for (size_t i = 0; i < c.size(); ++i) c[i] = field_->Multiply(coefficients_[i], scalar);
    return FieldPolynomial(*field_, std::move(c));
}

FieldPolynomial FieldPolynomial::MultiplyByMonomial(int32_t degree, int32_t coefficient) const {
    // The product with the monomial's degree + 1 coefficients, whose only
    // non-zero one is the first: each coefficient scaled, then degree zeros.
    if (degree < 0) ThrowArgumentOutOfRange("degree", "A degree cannot be negative.");
    std::vector<int32_t> product(coefficients_.size() + static_cast<size_t>(degree), 0);
    for (size_t i = 0; i < coefficients_.size(); ++i) {
        product[i] = field_->Add(0, field_->Multiply(coefficients_[i], coefficient));
    }
    return FieldPolynomial(*field_, std::move(product));
}

// Long division: each round cancels the remainder's leading term and records the factor in the
// quotient. In a binary field, {1, 0, 1} by {1, 1} leaves {1, 1} after the first round and {0, 0}
// after the second, with quotient {1, 1}.
std::pair<FieldPolynomial, FieldPolynomial> FieldPolynomial::Divide(const FieldPolynomial& divisor) const {
    CheckField(divisor);
    if (divisor.IsZero()) ThrowArgument("divisor", "Division by the zero polynomial.");
    FieldPolynomial quotient(*field_, {0});
    FieldPolynomial remainder = *this;
    // The divisor is not zero here, so its leading coefficient is not zero either and has an
    // inverse.
    const int32_t inverseLead = field_->InverseOfNonZero(divisor.Leading());
    // The IsZero test is needed for termination: a zero remainder such as {0, 0} still reports
    // degree 1, and subtracting zero multiples would never shorten it.
    while (remainder.Degree() >= divisor.Degree() && !remainder.IsZero()) {
        const int32_t d = remainder.Degree() - divisor.Degree();
        const int32_t scale = field_->Multiply(remainder.Leading(), inverseLead);
        remainder = remainder.Add(divisor.MultiplyByMonomial(d, scale).Negate());
        quotient = quotient.Add(Monomial(*field_, d, scale));
    }
    return {quotient, remainder};
}

}  // namespace zelkar
