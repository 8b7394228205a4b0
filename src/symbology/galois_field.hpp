#pragma once
// The finite fields of the Reed-Solomon encoders and decoders: GF(2^m)
// (addition is XOR) and the prime fields GF(p). Multiplication and inversion
// are look-ups in the process-wide tables of each field.
//
// Two rules for 0: Inverse and Log answer 1 and 0 for it, as the decoders'
// arithmetic expects; InverseOfNonZero and LogOfNonZero fail for it, as the
// encoders' arithmetic does.

#include <cstdint>

#include "symbology/field_tables.hpp"

namespace zelkar {

class GaloisField {
public:
    // GF(size) from the primitive polynomial (top term included).
    GaloisField(int32_t primitive, int32_t size);
    virtual ~GaloisField() = default;
    GaloisField(const GaloisField&) = delete;
    GaloisField& operator=(const GaloisField&) = delete;

    // The fields of the symbologies, built once, with the primitive
    // polynomials of their standards.
    static const GaloisField& QrCode();      // GF(256), 0x11D (ISO/IEC 18004)
    static const GaloisField& DataMatrix();  // GF(256), 0x12D (ISO/IEC 16022; also Aztec 8-bit words)
    // ISO/IEC 24778: the mode message and the 6-, 8-, 10- and 12-bit data words.
    static const GaloisField& Aztec4();   // GF(16), 0x13
    static const GaloisField& Aztec6();   // GF(64), 0x43
    static const GaloisField& Aztec8() { return DataMatrix(); }
    static const GaloisField& Aztec10();  // GF(1024), 0x409
    static const GaloisField& Aztec12();  // GF(4096), 0x1069

    // q for GF(2^m), p for a prime field.
    int32_t Size() const { return tables_->Size; }
    // The primitive polynomial, or the generator of a prime field.
    int32_t Parameter() const { return tables_->Parameter; }
    virtual bool IsPrimeField() const { return false; }
    // The field's exponent and logarithm tables, for unchecked inner loops.
    const FieldTables& Tables() const { return *tables_; }

    // Checked look-ups: IndexOutOfRangeException outside 0 .. Size - 1.
    int32_t Exp(int32_t i) const;
    int32_t Log(int32_t a) const;
    // ArgumentException for 0.
    int32_t LogOfNonZero(int32_t a) const;
    // 0 when a or b is 0, else exp[log a + log b] (reduced once by q - 1).
    int32_t Multiply(int32_t a, int32_t b) const;
    // exp[q - 1 - log a]; the inverse of 0 comes out as 1.
    int32_t Inverse(int32_t a) const;
    // InvalidOperationException for 0.
    int32_t InverseOfNonZero(int32_t a) const;
    virtual int32_t Add(int32_t a, int32_t b) const { return a ^ b; }
    virtual int32_t Negate(int32_t a) const { return a; }

protected:
    explicit GaloisField(const FieldTables& tables) : tables_(&tables) {}

private:
    const FieldTables* tables_;
};

class PrimeField final : public GaloisField {
public:
    PrimeField(int32_t modulus, int32_t generator);
    // GF(929) with the generator 3 (PDF417 and MicroPDF417, ISO/IEC 15438
    // and 24728), built once.
    static const PrimeField& Pdf417();

    bool IsPrimeField() const override { return true; }
    // (a + b) mod p.
    int32_t Add(int32_t a, int32_t b) const override;
    // (p - a) mod p.
    int32_t Negate(int32_t a) const override;
};

}  // namespace zelkar
