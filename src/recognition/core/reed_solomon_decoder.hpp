#pragma once
// Reed-Solomon error correction of a received block whose last k codewords
// are check codewords: syndromes, the extended Euclidean algorithm, a Chien
// search and Forney's formula. Corrects up to floor(k / 2) symbol errors; a
// block it cannot correct is reported as such, never returned as corrected.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "symbology/field_polynomial.hpp"
#include "symbology/galois_field.hpp"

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
    // 0 .. received.size() or a codeword lies outside the field. A block that
    // cannot be corrected (the locator's roots do not match its degree, a
    // position falls before the block, or the corrected block is still not a
    // codeword) raises ScanException.
    std::vector<int32_t> Decode(const std::vector<int32_t>& received, int32_t k) const;
    // As Decode, but an uncorrectable block gives none instead of a failure
    // (for readers that try many candidates). Argument faults still raise.
    std::optional<std::vector<int32_t>> TryDecode(const std::vector<int32_t>& received, int32_t k) const;
    // Corrects c in place; false when it cannot be corrected (c is then
    // partly changed). The argument checks of Decode come first.
    bool Correct(std::vector<int32_t>& c, int32_t k) const;

    // S_i = c(alpha^(b + i)), i = 0 .. k - 1 (prime field: c(3^(i + 1))).
    std::vector<int32_t> ComputeSyndromes(const std::vector<int32_t>& codewords, int32_t k) const;
    // (sigma, omega) from x^R and the syndrome polynomial.
    virtual std::pair<FieldPolynomial, FieldPolynomial> RunEuclid(const FieldPolynomial& syndromes, int32_t r) const;
    // Inverses of the roots of sigma, ascending by root; as many entries as
    // sigma's degree, unfilled entries 0. IndexOutOfRangeException for more roots.
    std::vector<int32_t> FindErrorLocations(const FieldPolynomial& sigma) const;
    // The same search without failing: none unless sigma has exactly as many
    // distinct roots as its degree.
    std::optional<std::vector<int32_t>> TryFindErrorLocations(const FieldPolynomial& sigma) const;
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
