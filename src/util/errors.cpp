/*
 * Builds the messages of the argument failures and throws them. Each helper appends the parameter
 * suffix, so a null or empty name leaves the plain text.
 */
#include "util/errors.hpp"

namespace zelkar {

namespace {

// " (Parameter 'name')", or nothing for an unnamed parameter.
std::string ParameterSuffix(const char* parameter) {
    if (parameter == nullptr || *parameter == '\0') return {};
    return std::string(" (Parameter '") + parameter + "')";
}

}  // namespace

void ThrowArgumentNull(const char* parameter) {
    throw ArgumentNullException("Value cannot be null." + ParameterSuffix(parameter));
}

void ThrowArgumentOutOfRange(const char* parameter, const std::string& detail) {
    std::string message = detail.empty() ? "Specified argument was out of the range of valid values." : detail;
    throw ArgumentOutOfRangeException(message + ParameterSuffix(parameter));
}

void ThrowArgument(const char* parameter, const std::string& detail) {
    // An empty detail is not replaced here, so the message would be the suffix alone.
    throw ArgumentException(detail + ParameterSuffix(parameter));
}

}  // namespace zelkar
