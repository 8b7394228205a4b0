#pragma once
// Reed-Solomon arithmetic of QR Code: GF(256) with the primitive polynomial
// 285, polynomials over it and a cache of generator polynomials
// prod (x + a^i), i = 0 .. n-1.

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zelkar::generation {

class QrGfPolynomial;

class QrGaloisField {
public:
    explicit QrGaloisField(int32_t primitive);
    // The shared field of QR Code (285), built once.
    static const QrGaloisField& Qr();

    int32_t Exp(int32_t i) const { return exp_.at(static_cast<size_t>(i)); }
    int32_t Log(int32_t a) const { return log_.at(static_cast<size_t>(a)); }
    int32_t Multiply(int32_t a, int32_t b) const;
    // ArithmeticError (InvalidOperationException) for 0.
    int32_t Inverse(int32_t a) const;
    // coefficient x^degree; ArgumentException for a negative degree.
    QrGfPolynomial BuildMonomial(int32_t degree, int32_t coefficient) const;
    QrGfPolynomial Zero() const;
    QrGfPolynomial One() const;

private:
    std::array<int32_t, 256> exp_{};
    std::array<int32_t, 256> log_{};
};

class QrGfPolynomial {
public:
    // Leading zeros are dropped; all zeros give the zero polynomial.
    // ArgumentException for no coefficients.
    QrGfPolynomial(const QrGaloisField& field, std::vector<int32_t> coefficients);

    const std::vector<int32_t>& Coefficients() const { return coefficients_; }
    int32_t Degree() const { return static_cast<int32_t>(coefficients_.size()) - 1; }
    bool IsZero() const { return coefficients_[0] == 0; }
    int32_t Coefficient(int32_t degree) const;
    QrGfPolynomial AddOrSubtract(const QrGfPolynomial& other) const;
    QrGfPolynomial Multiply(const QrGfPolynomial& other) const;
    QrGfPolynomial MultiplyByMonomial(int32_t degree, int32_t coefficient) const;
    // (quotient, remainder); ArgumentException for a zero divisor.
    std::pair<QrGfPolynomial, QrGfPolynomial> Divide(const QrGfPolynomial& divisor) const;

private:
    void CheckField(const QrGfPolynomial& other) const;
    const QrGaloisField* field_;
    std::vector<int32_t> coefficients_;
};

class QrGeneratorCache {
public:
    explicit QrGeneratorCache(const QrGaloisField& field);
    // prod (x + a^i), i = 0 .. n-1.
    const QrGfPolynomial& GetGenerator(int32_t n);
    // codewords: the data followed by n places, which receive the remainder.
    void Encode(std::vector<int32_t>& codewords, int32_t n);

private:
    const QrGaloisField* field_;
    std::vector<QrGfPolynomial> generators_;
};

}  // namespace zelkar::generation
