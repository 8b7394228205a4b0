#pragma once
// The calling thread's current culture, by name: "" is the invariant
// culture, otherwise a culture name such as "en-US". Culture-dependent
// formatting, parsing and comparison read it; the culture exports set it.

#include <string>

namespace zelkar {

// The thread's current culture name; a thread that has set none starts with
// the process's default culture.
const std::u16string& CurrentCultureName();
void SetCurrentCultureName(std::u16string name);

// The process's default culture name, from the environment's locale.
const std::u16string& DefaultCultureName();

}  // namespace zelkar
