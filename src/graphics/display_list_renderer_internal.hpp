#pragma once
// Helpers shared by the display list renderer sources.

#include <cstdint>
#include <string_view>
#include <vector>

namespace zelkar::graphics::detail {

// The code points of a UTF-16 text; an unpaired surrogate stands for itself.
std::vector<int32_t> CodePoints(std::u16string_view text);

}  // namespace zelkar::graphics::detail
