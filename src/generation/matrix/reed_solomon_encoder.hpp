#pragma once
// Reed-Solomon check words of the two-dimensional encoders (QR Code, Aztec)
// over a binary field: the generator polynomials prod (x + a^(base + i)),
// i = 0 .. n - 1, built once per encoder and degree.

#include <cstdint>
#include <vector>

#include "symbology/field_polynomial.hpp"
#include "symbology/galois_field.hpp"

namespace zelkar::generation {

class ReedSolomonEncoder {
public:
    // generatorBase: the power of the first root (0 for QR Code, 1 for Aztec).
    ReedSolomonEncoder(const GaloisField& field, int32_t generatorBase);
    // The generator of degree n; ArgumentOutOfRangeException outside 0 .. q - 1.
    const FieldPolynomial& Generator(int32_t n);
    // words: the data followed by n places, which receive the check words.
    // ArgumentException unless there is at least one data word and n > 0.
    void Encode(std::vector<int32_t>& words, int32_t n);

private:
    const GaloisField* field_;
    int32_t generatorBase_;
    std::vector<FieldPolynomial> generators_;
};

}  // namespace zelkar::generation
