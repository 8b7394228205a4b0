#pragma once
// Helpers shared by the date-time sources: ICU strings and the pieces of
// custom patterns that formatting and parsing read alike.

#include <unicode/unistr.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zelkar::datetime::detail {

std::u16string FromIcu(const icu::UnicodeString& s);

[[noreturn]] void ThrowBadFormat();
// The standard formats that always use the invariant names.
bool UsesInvariant(char16_t letter);
// The number of repeats of the pattern letter at i.
size_t RunLength(std::u16string_view f, size_t i);
// Reads a quoted literal starting at the quote; returns the index after it.
size_t QuotedLiteral(std::u16string_view f, size_t i, std::u16string& out);

}  // namespace zelkar::datetime::detail
