#pragma once
// Helpers shared by the culture sources: ICU strings and the culture data of names.

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "interop/value_types/culture.hpp"

namespace zelkar::interop::detail {

std::u16string FromIcu(const icu::UnicodeString& s);
icu::UnicodeString ToIcu(std::u16string_view s);
std::u16string Lower(std::u16string_view s);
// The culture-not-found failure for a name or number.
[[noreturn]] void ThrowNotFound(const char* parameter, const std::string& what);
// The culture name of an ICU locale: language, script and region.
std::u16string NameOf(const icu::Locale& locale);
// The culture data of a name; none when ICU has no data for it.
std::optional<CultureInfo::Data> Resolve(std::u16string_view name);
// The culture data of a name; a culture-not-found failure when ICU has none.
CultureInfo::Data ResolveOrThrow(std::u16string_view name);
// The specific culture ICU names for a neutral one.
CultureInfo::Data SpecificOf(const CultureInfo::Data& neutral);
std::shared_ptr<CultureInfo> Make(const CultureInfo::Data& data, bool readOnly, bool useUserOverride);

}  // namespace zelkar::interop::detail
