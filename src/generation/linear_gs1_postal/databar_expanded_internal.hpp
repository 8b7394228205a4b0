#pragma once
// Helpers shared by the DataBar Expanded encoder sources.

#include <cstdint>
#include <string>

namespace zelkar::generation::detail {

// An element string failure: the GS1 element string is not valid.
[[noreturn]] void RejectElement(const std::string& why);
void AppendBits(std::u16string& bits, int32_t value, int32_t n);

}  // namespace zelkar::generation::detail
