#pragma once
// The fixed family names of the font collection: substitutes for common
// commercial families, renames, and the words a family name keeps.

#include <string>
#include <unordered_map>

#include "fonts/font_collection.hpp"

namespace zelkar::fonts::detail {

using NameMap = std::unordered_map<std::u16string, std::u16string, IgnoreCaseHash, IgnoreCaseEqual>;

// Installed Debian families standing in for the common commercial ones.
NameMap BuildSubstitutionMap();
// Names renamed before their last word is dropped; null when the name has none.
const std::u16string* FixedRename(const std::u16string& name);
// Words that a family name keeps when its last word is dropped.
bool IsKeptWord(const std::u16string& word);

}  // namespace zelkar::fonts::detail
