#pragma once
// Polynomials over a GaloisField, coefficients highest degree first. Leading
// zeros are removed, except that an all-zero array is kept as it is: a zero
// polynomial may report a degree above 0 and is told by IsZero only.

#include <cstdint>
#include <vector>

#include <utility>

#include "symbology/galois_field.hpp"

namespace zelkar {

class FieldPolynomial {
public:
    // ArgumentException for no coefficients.
    FieldPolynomial(const GaloisField& field, std::vector<int32_t> coefficients);
    // coefficient x^degree (degree + 1 coefficients); ArgumentOutOfRangeException
    // for a negative degree.
    static FieldPolynomial Monomial(const GaloisField& field, int32_t degree, int32_t coefficient);

    const GaloisField& Field() const { return *field_; }
    const std::vector<int32_t>& Coefficients() const { return coefficients_; }
    int32_t Degree() const { return static_cast<int32_t>(coefficients_.size()) - 1; }
    int32_t Leading() const { return coefficients_.front(); }
    // The constant term.
    int32_t Constant() const { return coefficients_.back(); }
    // The coefficient of x^degree; 0 beyond the coefficients.
    int32_t Coefficient(int32_t degree) const;
    bool IsZero() const;
    // Horner's rule in the field.
    int32_t EvaluateAt(int32_t x) const;
    FieldPolynomial Negate() const;
    // ArgumentException for polynomials of different fields (also Multiply).
    FieldPolynomial Add(const FieldPolynomial& other) const;
    FieldPolynomial Multiply(const FieldPolynomial& other) const;
    FieldPolynomial MultiplyScalar(int32_t scalar) const;
    // this times coefficient x^degree.
    FieldPolynomial MultiplyByMonomial(int32_t degree, int32_t coefficient) const;
    // (quotient, remainder); ArgumentException for a zero divisor.
    std::pair<FieldPolynomial, FieldPolynomial> Divide(const FieldPolynomial& divisor) const;

private:
    void CheckField(const FieldPolynomial& other) const;
    const GaloisField* field_;
    std::vector<int32_t> coefficients_;
};

}  // namespace zelkar
