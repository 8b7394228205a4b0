#pragma once
// Reading the subtables of GPOS lookups.

#include <cstdint>
#include <memory>

#include "fonts/gpos_table.hpp"

namespace zelkar::fonts::detail {

// The subtable of a lookup type at s; extension subtables are followed.
std::shared_ptr<GposSubtable> ReadSubtable(LayoutReader& reader, int64_t s, uint16_t lookupType);

}  // namespace zelkar::fonts::detail
