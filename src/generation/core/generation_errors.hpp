#pragma once
// Failures of generation. BarcodeException lives with the library's failure
// hierarchy; InvalidCodeException marks data a symbology cannot encode.

#include <string>

#include "util/errors.hpp"

namespace zelkar::generation {

using zelkar::BarcodeException;

class InvalidCodeException : public BarcodeException {
public:
    InvalidCodeException() : BarcodeException("The data cannot be encoded in this symbology.") {}
    explicit InvalidCodeException(const std::string& message) : BarcodeException(message) {}
    const char* Kind() const noexcept override { return "InvalidCodeException"; }
};

}  // namespace zelkar::generation
