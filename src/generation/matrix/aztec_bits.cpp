#include "generation/matrix/aztec_bits.hpp"

#include "generation/matrix/field_tables.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

// ---- AztecBitArray ------------------------------------------------------------

bool AztecBitArray::Get(int32_t i) const {
    if (i < 0 || i >= size_) throw IndexOutOfRangeException("The bit index is outside the bit array.");
    return (bits_[static_cast<size_t>(i / 32)] >> (i % 32)) & 1u;
}

void AztecBitArray::EnsureCapacity(int32_t n) {
    if (static_cast<int64_t>(bits_.size()) * 32 < n) bits_.resize(static_cast<size_t>((n + 31) / 32), 0);
}

void AztecBitArray::AppendBit(bool bit) {
    EnsureCapacity(size_ + 1);
    if (bit) bits_[static_cast<size_t>(size_ / 32)] |= 1u << (size_ % 32);
    ++size_;
}

void AztecBitArray::AppendBits(uint32_t value, int32_t n) {
    if (n < 0 || n > 32) throw ArgumentException("At most 32 bits can be appended at once.");
    EnsureCapacity(size_ + n);
    for (int32_t k = n - 1; k >= 0; --k) AppendBit(((value >> k) & 1u) != 0);
}

int32_t AztecBitArray::HashCode() const {
    uint32_t h = static_cast<uint32_t>(size_);
    for (uint32_t w : bits_) h = h * 31u + w;
    return static_cast<int32_t>(h);
}

std::string AztecBitArray::ToString() const {
    std::string s;
    for (int32_t i = 0; i < size_; ++i) {
        if (i % 8 == 0) s.push_back(' ');
        s.push_back(Get(i) ? 'X' : '.');
    }
    return s;
}

// ---- AztecBitMatrix -----------------------------------------------------------

AztecBitMatrix::AztecBitMatrix(int32_t width, int32_t height) : width_(width), height_(height) {
    if (width < 1 || height < 1) throw ArgumentException("Both sides of a bit matrix must be at least 1.");
    wordsPerRow_ = (width + 31) / 32;
    bits_.assign(static_cast<size_t>(wordsPerRow_) * static_cast<size_t>(height), 0);
}

size_t AztecBitMatrix::Index(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw IndexOutOfRangeException("The module lies outside the bit matrix.");
    }
    return static_cast<size_t>(y) * static_cast<size_t>(wordsPerRow_) + static_cast<size_t>(x / 32);
}

bool AztecBitMatrix::Get(int32_t x, int32_t y) const { return (bits_[Index(x, y)] >> (x % 32)) & 1u; }

void AztecBitMatrix::Set(int32_t x, int32_t y, bool on) {
    const size_t i = Index(x, y);
    if (on) {
        bits_[i] |= 1u << (x % 32);
    } else {
        bits_[i] &= ~(1u << (x % 32));
    }
}

void AztecBitMatrix::FillRectangle(int32_t left, int32_t top, int32_t width, int32_t height) {
    if (left < 0 || top < 0) throw ArgumentException("The rectangle must start inside the matrix.");
    if (width < 1 || height < 1) throw ArgumentException("The rectangle must be at least one module each way.");
    if (static_cast<int64_t>(left) + width > width_ || static_cast<int64_t>(top) + height > height_) {
        throw ArgumentException("The rectangle reaches past the matrix.");
    }
    for (int32_t y = top; y < top + height; ++y) {
        for (int32_t x = left; x < left + width; ++x) Set(x, y);
    }
}

bool AztecBitMatrix::operator==(const AztecBitMatrix& other) const {
    return width_ == other.width_ && height_ == other.height_ && wordsPerRow_ == other.wordsPerRow_ &&
           bits_ == other.bits_;
}

int32_t AztecBitMatrix::HashCode() const {
    uint32_t h = static_cast<uint32_t>(width_) * 30752u + static_cast<uint32_t>(height_) * 31u +
                 static_cast<uint32_t>(wordsPerRow_);
    for (uint32_t w : bits_) h = h * 31u + w;
    return static_cast<int32_t>(h);
}

std::u16string AztecBitMatrix::Format(std::u16string_view setText, std::u16string_view clearText,
                                      std::u16string_view rowEnd) const {
    std::u16string s;
    for (int32_t y = 0; y < height_; ++y) {
        for (int32_t x = 0; x < width_; ++x) s.append(Get(x, y) ? setText : clearText);
        s.append(rowEnd);
    }
    return s;
}

// ---- AztecGaloisField ---------------------------------------------------------

AztecGaloisField::AztecGaloisField(int32_t primitive, int32_t size, int32_t generatorBase)
    : exponents_(FieldTables::Binary(primitive, size).Exp),
      logarithms_(FieldTables::Binary(primitive, size).Log),
      size_(size),
      primitive_(primitive),
      generatorBase_(generatorBase) {}

const AztecGaloisField& AztecGaloisField::Gf4096() {
    static const AztecGaloisField f(4201, 4096, 1);
    return f;
}
const AztecGaloisField& AztecGaloisField::Gf1024() {
    static const AztecGaloisField f(1033, 1024, 1);
    return f;
}
const AztecGaloisField& AztecGaloisField::Gf64() {
    static const AztecGaloisField f(67, 64, 1);
    return f;
}
const AztecGaloisField& AztecGaloisField::Gf16() {
    static const AztecGaloisField f(19, 16, 1);
    return f;
}
const AztecGaloisField& AztecGaloisField::QrCode256() {
    static const AztecGaloisField f(285, 256, 0);
    return f;
}
const AztecGaloisField& AztecGaloisField::DataMatrix256() {
    static const AztecGaloisField f(301, 256, 1);
    return f;
}

int32_t AztecGaloisField::Log(int32_t a) const {
    if (a == 0) throw ArgumentException("Zero has no logarithm.");
    return logarithms_[static_cast<size_t>(a)];
}

int32_t AztecGaloisField::Inverse(int32_t a) const {
    if (a == 0) throw InvalidOperationException("Zero has no inverse.");
    return exponents_[static_cast<size_t>(size_ - logarithms_[static_cast<size_t>(a)] - 1)];
}

int32_t AztecGaloisField::Multiply(int32_t a, int32_t b) const {
    if (a == 0 || b == 0) return 0;
    return exponents_[static_cast<size_t>((logarithms_[static_cast<size_t>(a)] + logarithms_[static_cast<size_t>(b)]) %
                                          (size_ - 1))];
}

AztecGfPolynomial AztecGaloisField::Zero() const { return AztecGfPolynomial(*this, {0}); }
AztecGfPolynomial AztecGaloisField::One() const { return AztecGfPolynomial(*this, {1}); }

AztecGfPolynomial AztecGaloisField::Term(int32_t degree, int32_t coefficient) const {
    if (degree < 0) throw ArgumentException("A term's degree cannot be negative.");
    if (coefficient == 0) return Zero();
    std::vector<int32_t> c(static_cast<size_t>(degree) + 1, 0);
    c[0] = coefficient;
    return AztecGfPolynomial(*this, std::move(c));
}

// ---- AztecGfPolynomial --------------------------------------------------------

AztecGfPolynomial::AztecGfPolynomial(const AztecGaloisField& field, std::vector<int32_t> coefficients)
    : field_(&field) {
    if (coefficients.empty()) throw ArgumentException("A polynomial needs at least one coefficient.");
    size_t first = 0;
    while (first + 1 < coefficients.size() && coefficients[first] == 0) ++first;
    coefficients_.assign(coefficients.begin() + static_cast<std::ptrdiff_t>(first), coefficients.end());
}

void AztecGfPolynomial::CheckField(const AztecGfPolynomial& other) const {
    if (field_ != other.field_) throw ArgumentException("The polynomials belong to different fields.");
}

int32_t AztecGfPolynomial::CoefficientOf(int32_t degree) const {
    const int64_t i = static_cast<int64_t>(coefficients_.size()) - 1 - degree;
    if (i < 0 || i >= static_cast<int64_t>(coefficients_.size())) return 0;
    return coefficients_[static_cast<size_t>(i)];
}

AztecGfPolynomial AztecGfPolynomial::Add(const AztecGfPolynomial& other) const {
    CheckField(other);
    if (IsZero()) return other;
    if (other.IsZero()) return *this;
    const auto& a = coefficients_.size() >= other.coefficients_.size() ? coefficients_ : other.coefficients_;
    const auto& b = coefficients_.size() >= other.coefficients_.size() ? other.coefficients_ : coefficients_;
    std::vector<int32_t> sum = a;
    const size_t offset = a.size() - b.size();
    for (size_t i = 0; i < b.size(); ++i) sum[offset + i] ^= b[i];
    return AztecGfPolynomial(*field_, std::move(sum));
}

AztecGfPolynomial AztecGfPolynomial::Multiply(const AztecGfPolynomial& other) const {
    CheckField(other);
    if (IsZero() || other.IsZero()) return field_->Zero();
    std::vector<int32_t> product(coefficients_.size() + other.coefficients_.size() - 1, 0);
    for (size_t i = 0; i < coefficients_.size(); ++i) {
        for (size_t j = 0; j < other.coefficients_.size(); ++j) {
            product[i + j] ^= field_->Multiply(coefficients_[i], other.coefficients_[j]);
        }
    }
    return AztecGfPolynomial(*field_, std::move(product));
}

AztecGfPolynomial AztecGfPolynomial::MultiplyByTerm(int32_t degree, int32_t coefficient) const {
    if (degree < 0) throw ArgumentException("A term's degree cannot be negative.");
    if (coefficient == 0) return field_->Zero();
    std::vector<int32_t> product(coefficients_.size() + static_cast<size_t>(degree), 0);
    for (size_t i = 0; i < coefficients_.size(); ++i) product[i] = field_->Multiply(coefficients_[i], coefficient);
    return AztecGfPolynomial(*field_, std::move(product));
}

std::pair<AztecGfPolynomial, AztecGfPolynomial> AztecGfPolynomial::Divide(const AztecGfPolynomial& other) const {
    CheckField(other);
    if (other.IsZero()) throw ArgumentException("Division by the zero polynomial.");
    AztecGfPolynomial quotient = field_->Zero();
    AztecGfPolynomial remainder = *this;
    const int32_t inverse = field_->Inverse(other.CoefficientOf(other.Degree()));
    while (remainder.Degree() >= other.Degree() && !remainder.IsZero()) {
        const int32_t diff = remainder.Degree() - other.Degree();
        const int32_t scale = field_->Multiply(remainder.CoefficientOf(remainder.Degree()), inverse);
        remainder = remainder.Add(other.MultiplyByTerm(diff, scale));
        quotient = quotient.Add(field_->Term(diff, scale));
    }
    return {quotient, remainder};
}

std::string AztecGfPolynomial::ToString() const {
    if (IsZero()) return "0";
    std::string s;
    for (int32_t d = Degree(); d >= 0; --d) {
        const int32_t c = CoefficientOf(d);
        if (c == 0) continue;
        if (!s.empty()) s += " + ";
        if (c != 1 || d == 0) {
            const int32_t log = field_->Log(c);
            if (log == 0) {
                s += "1";
            } else if (log == 1) {
                s += "a";
            } else {
                s += "a^" + std::to_string(log);
            }
        }
        if (d == 1) {
            s += "x";
        } else if (d > 1) {
            s += "x^" + std::to_string(d);
        }
    }
    return s;
}

// ---- AztecReedSolomonEncoder --------------------------------------------------

AztecReedSolomonEncoder::AztecReedSolomonEncoder(const AztecGaloisField& field) : field_(&field) {
    cache_.push_back(field.One());
}

AztecGfPolynomial AztecReedSolomonEncoder::Generator(int32_t degree) {
    while (static_cast<int32_t>(cache_.size()) <= degree) {
        const auto k = static_cast<int32_t>(cache_.size());
        const AztecGfPolynomial factor(*field_, {1, field_->Exp(k - 1 + field_->GeneratorBase())});
        cache_.push_back(cache_.back().Multiply(factor));
    }
    return cache_[static_cast<size_t>(degree)];
}

void AztecReedSolomonEncoder::Encode(std::vector<int32_t>& words, int32_t n) {
    if (n <= 0) throw ArgumentException("There are no check words to make.");
    const int64_t k = static_cast<int64_t>(words.size()) - n;
    if (k <= 0) throw ArgumentException("There are no data words.");
    const AztecGfPolynomial g = Generator(n);
    const AztecGfPolynomial info(*field_, std::vector<int32_t>(words.begin(), words.begin() + k));
    const AztecGfPolynomial remainder = info.MultiplyByTerm(n, 1).Divide(g).second;
    const auto& r = remainder.Coefficients();
    const size_t zeros = static_cast<size_t>(n) - r.size();
    for (size_t i = 0; i < zeros; ++i) words[static_cast<size_t>(k) + i] = 0;
    for (size_t i = 0; i < r.size(); ++i) words[static_cast<size_t>(k) + zeros + i] = r[i];
}

}  // namespace zelkar::generation
