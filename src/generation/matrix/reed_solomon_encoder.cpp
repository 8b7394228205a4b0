#include "generation/matrix/reed_solomon_encoder.hpp"

#include "util/errors.hpp"

namespace zelkar::generation {

ReedSolomonEncoder::ReedSolomonEncoder(const GaloisField& field, int32_t generatorBase)
    : field_(&field), generatorBase_(generatorBase) {
    generators_.emplace_back(field, std::vector<int32_t>{1});
}

const FieldPolynomial& ReedSolomonEncoder::Generator(int32_t n) {
    if (n < 0 || n >= field_->Size()) ThrowArgumentOutOfRange("n", "A generator degree lies below the field size.");
    for (int32_t d = static_cast<int32_t>(generators_.size()); d <= n; ++d) {
        const FieldPolynomial factor(*field_, {1, field_->Exp(d - 1 + generatorBase_)});
        generators_.push_back(generators_.back().Multiply(factor));
    }
    return generators_[static_cast<size_t>(n)];
}

void ReedSolomonEncoder::Encode(std::vector<int32_t>& words, int32_t n) {
    if (n <= 0 || static_cast<size_t>(n) >= words.size()) {
        ThrowArgument("n", "The words need data and n places for the check words.");
    }
    const size_t dataCount = words.size() - static_cast<size_t>(n);
    const FieldPolynomial& generator = Generator(n);
    std::vector<int32_t> data(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(dataCount));
    const FieldPolynomial info = FieldPolynomial(*field_, std::move(data)).MultiplyByMonomial(n, 1);
    const FieldPolynomial remainder = info.Divide(generator).second;
    std::fill(words.begin() + static_cast<std::ptrdiff_t>(dataCount), words.end(), 0);
    if (remainder.IsZero()) return;
    // A remainder shorter than n check words stands at the end.
    const auto& r = remainder.Coefficients();
    std::copy(r.begin(), r.end(), words.end() - static_cast<std::ptrdiff_t>(r.size()));
}

}  // namespace zelkar::generation
