#pragma once
// The Aztec encoder's arithmetic kit: a growable bit array, a square bit
// matrix, the fields GF(2^m), polynomials over them and a systematic
// Reed-Solomon encoder.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelkar::generation {

class AztecBitArray {
public:
    AztecBitArray() : bits_(1, 0) {}
    bool Get(int32_t i) const;
    void AppendBit(bool bit);
    // The low n bits of value, most significant first; n above 32 fails.
    void AppendBits(uint32_t value, int32_t n);
    void EnsureCapacity(int32_t n);
    int32_t Size() const { return size_; }
    bool operator==(const AztecBitArray& other) const { return size_ == other.size_ && bits_ == other.bits_; }
    int32_t HashCode() const;
    // 'X' set, '.' clear, a blank before every eighth bit.
    std::string ToString() const;

private:
    std::vector<uint32_t> bits_;
    int32_t size_ = 0;
};

class AztecBitMatrix {
public:
    AztecBitMatrix(int32_t width, int32_t height);
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    bool Get(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, bool on = true);
    void FillRectangle(int32_t left, int32_t top, int32_t width, int32_t height);
    bool operator==(const AztecBitMatrix& other) const;
    int32_t HashCode() const;
    std::u16string Format(std::u16string_view setText, std::u16string_view clearText,
                          std::u16string_view rowEnd) const;
    // Rows of '1' (dark) and '0' (light), each ended by a line feed.
    std::u16string ToModulePattern() const { return Format(u"1", u"0", u"\n"); }
    std::u16string ToDiagnosticString() const { return Format(u"X ", u"  ", u"\n"); }

private:
    size_t Index(int32_t x, int32_t y) const;
    int32_t width_, height_, wordsPerRow_;
    std::vector<uint32_t> bits_;
};

class AztecGfPolynomial;

class AztecGaloisField {
public:
    AztecGaloisField(int32_t primitive, int32_t size, int32_t generatorBase);
    // The fields of the Aztec word sizes (and the two of QR Code and Data Matrix).
    static const AztecGaloisField& Gf4096();
    static const AztecGaloisField& Gf1024();
    static const AztecGaloisField& Gf64();
    static const AztecGaloisField& Gf16();
    static const AztecGaloisField& QrCode256();
    static const AztecGaloisField& DataMatrix256();

    int32_t Exp(int32_t i) const { return exponents_[static_cast<size_t>(i)]; }
    int32_t Log(int32_t a) const;
    int32_t Inverse(int32_t a) const;
    int32_t Multiply(int32_t a, int32_t b) const;
    static int32_t Add(int32_t a, int32_t b) { return a ^ b; }
    int32_t Size() const { return size_; }
    int32_t GeneratorBase() const { return generatorBase_; }
    int32_t Primitive() const { return primitive_; }
    AztecGfPolynomial Zero() const;
    AztecGfPolynomial One() const;
    AztecGfPolynomial Term(int32_t degree, int32_t coefficient) const;

private:
    std::vector<int32_t> exponents_, logarithms_;
    int32_t size_, primitive_, generatorBase_;
};

class AztecGfPolynomial {
public:
    AztecGfPolynomial(const AztecGaloisField& field, std::vector<int32_t> coefficients);
    const AztecGaloisField& Field() const { return *field_; }
    const std::vector<int32_t>& Coefficients() const { return coefficients_; }
    int32_t Degree() const { return static_cast<int32_t>(coefficients_.size()) - 1; }
    bool IsZero() const { return coefficients_[0] == 0; }
    int32_t CoefficientOf(int32_t degree) const;
    AztecGfPolynomial Add(const AztecGfPolynomial& other) const;
    AztecGfPolynomial Multiply(const AztecGfPolynomial& other) const;
    AztecGfPolynomial MultiplyByTerm(int32_t degree, int32_t coefficient) const;
    std::pair<AztecGfPolynomial, AztecGfPolynomial> Divide(const AztecGfPolynomial& other) const;
    std::string ToString() const;

private:
    void CheckField(const AztecGfPolynomial& other) const;
    const AztecGaloisField* field_;
    std::vector<int32_t> coefficients_;
};

class AztecReedSolomonEncoder {
public:
    explicit AztecReedSolomonEncoder(const AztecGaloisField& field);
    AztecGfPolynomial Generator(int32_t degree);
    // Writes n check words into the last n places of words.
    void Encode(std::vector<int32_t>& words, int32_t n);

private:
    const AztecGaloisField* field_;
    std::vector<AztecGfPolynomial> cache_;
};

}  // namespace zelkar::generation
