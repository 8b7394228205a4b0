#pragma once
// Exponent and logarithm tables of the finite fields used by the
// Reed-Solomon encoders and decoders: GF(2^m) from a primitive polynomial and
// the prime fields GF(p) from a generator. One set of tables per field for
// the whole process.

#include <cstdint>
#include <vector>

namespace zelkar {

struct FieldTables {
    int32_t Size = 0;       // q for GF(2^m), p for a prime field
    int32_t Parameter = 0;  // the primitive polynomial (with its top term) or the generator
    bool Prime = false;
    // Exp[i] = alpha^i for i = 0 .. Size - 1 (so Exp[Size - 1] = 1);
    // Log[Exp[i]] = i for i = 0 .. Size - 2; Log[0] = 0.
    std::vector<int32_t> Exp;
    std::vector<int32_t> Log;

    // GF(size), size a power of two from 2 to 65536, primitive between size and
    // 2 size - 1 (top term included); ArgumentException otherwise.
    static const FieldTables& Binary(int32_t primitive, int32_t size);
    // GF(modulus) with the powers of generator; modulus 2 .. 65537, generator
    // 1 .. modulus - 1; ArgumentException otherwise.
    static const FieldTables& PrimeField(int32_t modulus, int32_t generator);
};

}  // namespace zelkar
