#include "util/errors.hpp"

namespace zelkar {

void ThrowArgumentNull(const char* parameter) {
    throw ArgumentNullException(std::string("Value cannot be null. (Parameter '") + parameter + "')");
}

void ThrowArgumentOutOfRange(const char* parameter, const std::string& detail) {
    std::string message = detail.empty() ? "Specified argument was out of the range of valid values." : detail;
    throw ArgumentOutOfRangeException(message + " (Parameter '" + parameter + "')");
}

void ThrowArgument(const char* parameter, const std::string& detail) {
    throw ArgumentException(detail + " (Parameter '" + parameter + "')");
}

}  // namespace zelkar
