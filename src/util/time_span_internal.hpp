#pragma once
// Limits shared by the time-span sources.

#include <cstdint>

#include "util/time_span.hpp"

namespace zelkar::time_span::detail {

inline constexpr int64_t kMaxMilliseconds = INT64_MAX / kTicksPerMillisecond;  // 922337203685477
inline constexpr int kFractionDigits = 7;
inline constexpr uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

}  // namespace zelkar::time_span::detail
