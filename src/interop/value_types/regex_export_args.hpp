#pragma once
// Helpers shared by the Regex_ export sources.

#include <memory>

#include "interop/value_types/regex.hpp"
#include "interop/value_types/value_export.hpp"
#include "util/value_types.hpp"

namespace zelkar::interop::detail {

inline const TimeSpan kDefaultTimeout{zelkar::regex::kInfiniteTimeoutTicks};

// The expression of the static methods, from the expression cache.
std::shared_ptr<regex::Regex> Cached(const char* pattern, int32_t options, TimeSpan timeout);
// A spare leading expression handle: looked up (another type fails), then unused.
void Spare(ZelkarHandle regex);

}  // namespace zelkar::interop::detail
