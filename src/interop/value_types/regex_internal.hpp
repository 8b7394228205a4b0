#pragma once
// Helpers shared by the regular-expression sources.

#include <cstddef>
#include <cstdint>

namespace zelkar::regex::detail {

// An argument-out-of-range failure unless 0 <= start <= length.
void CheckStart(int32_t start, size_t length, const char* parameter);

}  // namespace zelkar::regex::detail
