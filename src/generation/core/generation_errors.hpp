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

// The symbol fits no module width inside a requested pixel size; the size
// request turns it into a failure that names the caller's own size.
class SizeFitException : public BarcodeException {
public:
    explicit SizeFitException(const std::string& message) : BarcodeException(message) {}
    const char* Kind() const noexcept override { return "BarcodeException"; }
};

}  // namespace zelkar::generation
