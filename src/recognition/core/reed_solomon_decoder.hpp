#pragma once
// Reed-Solomon error correction of a received block whose last k codewords
// are check codewords: syndromes, the extended Euclidean algorithm, a Chien
// search and Forney's formula. Corrects up to floor(k / 2) symbol errors;
// beyond that the result is unreliable (see Decode).

#include <cstdint>
#include <utility>
#include <vector>

#include "recognition/core/field_polynomial.hpp"
#include "recognition/core/galois_field.hpp"

namespace zelkar::recognition {

class ReedSolomonDecoder {
public:
    // A binary field; the generator base is 0 for GF(256) with 0x11D (QR
    // Code), 1 for every other field. The field must outlive the decoder.
    explicit ReedSolomonDecoder(const GaloisField& field);
    virtual ~ReedSolomonDecoder() = default;

    const GaloisField& Field() const { return *field_; }
    // b: the check codewords were made with the roots alpha^b .. alpha^(b+k-1).
    int32_t GeneratorBase() const { return generatorBase_; }

    // A corrected copy of received, whose last k codewords are check codewords;
    // received is not changed. ArgumentOutOfRangeException when k is outside
    // 0 .. received.size() or a codeword lies outside the field. Beyond the
    // correction capacity a wrong block may come back without a signal, or an
    // IndexOutOfRangeException is raised when a computed position falls
    // before the block.
    std::vector<int32_t> Decode(const std::vector<int32_t>& received, int32_t k) const;

    // S_i = c(alpha^(b + i)), i = 0 .. k - 1 (prime field: c(3^(i + 1))).
    std::vector<int32_t> ComputeSyndromes(const std::vector<int32_t>& codewords, int32_t k) const;
    // (sigma, omega) from x^R and the syndrome polynomial.
    virtual std::pair<FieldPolynomial, FieldPolynomial> RunEuclid(const FieldPolynomial& syndromes, int32_t r) const;
    // Inverses of the roots of sigma, ascending by root; as many entries as
    // sigma's degree, unfilled entries 0. IndexOutOfRangeException for more roots.
    std::vector<int32_t> FindErrorLocations(const FieldPolynomial& sigma) const;
    virtual std::vector<int32_t> FindErrorMagnitudes(const FieldPolynomial& omega, const FieldPolynomial& sigma,
                                                     const std::vector<int32_t>& locations) const;

protected:
    ReedSolomonDecoder(const GaloisField& field, int32_t generatorBase) : field_(&field), generatorBase_(generatorBase) {}

    // The Euclidean loop shared by both kinds; prime selects the signed steps.
    std::pair<FieldPolynomial, FieldPolynomial> Euclid(const FieldPolynomial& syndromes, int32_t r, bool prime) const;

private:
    const GaloisField* field_;
    int32_t generatorBase_;
};

// The prime-field variant (PDF417, MicroPDF417): roots 3^1 .. 3^k.
class ReedSolomonDecoderOneBased final : public ReedSolomonDecoder {
public:
    explicit ReedSolomonDecoderOneBased(const PrimeField& field) : ReedSolomonDecoder(field, 1) {}

    std::pair<FieldPolynomial, FieldPolynomial> RunEuclid(const FieldPolynomial& syndromes, int32_t r) const override;
    std::vector<int32_t> FindErrorMagnitudes(const FieldPolynomial& omega, const FieldPolynomial& sigma,
                                             const std::vector<int32_t>& locations) const override;
};

}  // namespace zelkar::recognition
