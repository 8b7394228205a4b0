#pragma once
// Helpers shared by the sfnt table sources.

#include <cstdint>
#include <vector>

#include "util/stream.hpp"

namespace zelkar::fonts::detail {

std::vector<uint8_t> StreamBytes(MemoryStream& stream);

}  // namespace zelkar::fonts::detail
