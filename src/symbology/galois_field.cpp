/*
 * Performs finite-field arithmetic on shared lookup tables. Multiplication and inversion work on
 * logarithms and serve both kinds of field, while the prime fields override addition and negation
 * with modular versions. Each named field is a function-local static, so repeated calls return the
 * same object, as the address comparison in FieldPolynomial requires.
 */
#include "symbology/galois_field.hpp"

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar {

GaloisField::GaloisField(int32_t primitive, int32_t size) : tables_(&FieldTables::Binary(primitive, size)) {}

const GaloisField& GaloisField::QrCode() {
    static const GaloisField field(0x11D, 256);
    return field;
}
const GaloisField& GaloisField::DataMatrix() {
    static const GaloisField field(0x12D, 256);
    return field;
}
const GaloisField& GaloisField::Aztec4() {
    static const GaloisField field(0x13, 16);
    return field;
}
const GaloisField& GaloisField::Aztec6() {
    static const GaloisField field(0x43, 64);
    return field;
}
const GaloisField& GaloisField::Aztec10() {
    static const GaloisField field(0x409, 1024);
    return field;
}
const GaloisField& GaloisField::Aztec12() {
    static const GaloisField field(0x1069, 4096);
    return field;
}

int32_t GaloisField::Exp(int32_t i) const { return CheckedAt(tables_->Exp, i); }
int32_t GaloisField::Log(int32_t a) const { return CheckedAt(tables_->Log, a); }

int32_t GaloisField::LogOfNonZero(int32_t a) const {
    if (a == 0) throw ArgumentException("Zero has no logarithm.");
    return Log(a);
}

int32_t GaloisField::Multiply(int32_t a, int32_t b) const {
    // Zero has no logarithm and Log answers 0 for it, so without this test it would multiply like
    // 1.
    if (a == 0 || b == 0) return 0;
    int32_t e = Log(a) + Log(b);
    // Each logarithm is at most q - 2, so one subtraction is enough. In GF(16) with 0x13, 9 x 13
    // gives 14 + 13 = 27, reduced to 12, and Exp(12) = 15.
    if (e >= Size() - 1) e -= Size() - 1;
    return Exp(e);
}

// For a = 1 this reads the last table entry, Exp(q - 1) = 1.
int32_t GaloisField::Inverse(int32_t a) const { return Exp(Size() - 1 - Log(a)); }

int32_t GaloisField::InverseOfNonZero(int32_t a) const {
    if (a == 0) throw InvalidOperationException("Zero has no inverse.");
    return Inverse(a);
}

PrimeField::PrimeField(int32_t modulus, int32_t generator) : GaloisField(FieldTables::PrimeField(modulus, generator)) {}

const PrimeField& PrimeField::Pdf417() {
    static const PrimeField field(929, 3);
    return field;
}

int32_t PrimeField::Add(int32_t a, int32_t b) const {
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) % Size());
}

int32_t PrimeField::Negate(int32_t a) const {
    // The remainder maps a = 0 back to 0 rather than to p.
    return static_cast<int32_t>((static_cast<int64_t>(Size()) - a) % Size());
}

}  // namespace zelkar
