// The CultureInfo_ exports: cultures and their companion objects through handles.

#include "interop/value_types/culture.hpp"
#include "interop/value_types/value_export.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

extern "C" {

// As in the other exports, the work and the argument conversions sit inside the lambda, so they
// run only when Export calls it, not before.
ZELKAR_API ZelkarHandle CultureInfo_GetCultureInfo(int32_t culture, char** error) {
    return Export(__func__, error, [&] { return CultureInfo::GetCultureInfo(culture); });
}

ZELKAR_API ZelkarHandle CultureInfo_GetCultureInfoN(const char* name, char** error) {
    // The explicit view picks the overload that takes a single name. Any temporary TextArg makes
    // lives until the call has returned.
    return Export(__func__, error, [&] { return CultureInfo::GetCultureInfo(std::u16string_view(TextArg(name))); });
}

// Functions with C linkage cannot be overloaded, so each form of GetCultureInfo needs an export
// name of its own. C++ does not fix the order in which the two arguments are converted.
ZELKAR_API ZelkarHandle CultureInfo_GetCultureInfoNA(const char* name, const char* altName, char** error) {
    return Export(__func__, error, [&] { return CultureInfo::GetCultureInfo(TextArg(name), TextArg(altName)); });
}

ZELKAR_API ZelkarHandle CultureInfo_GetCultureInfoByIetfLanguageTag(const char* name, char** error) {
    return Export(__func__, error, [&] { return CultureInfo::GetCultureInfoByIetfLanguageTag(TextArg(name)); });
}

ZELKAR_API ZelkarHandle CultureInfo_CreateSpecificCulture(const char* name, char** error) {
    return Export(__func__, error, [&] { return CultureInfo::CreateSpecificCulture(TextArg(name)); });
}

// The result is an array structure returned by value, unlike the single handles of the exports
// around it.
ZELKAR_API IntPtrArray CultureInfo_GetCultures(int32_t types, char** error) {
    return Export(__func__, error, [&] { return CultureInfo::GetCultures(types); });
}

ZELKAR_API ZelkarHandle CultureInfo_get_InvariantCulture(char** error) {
    return Export(__func__, error, [&] { return CultureInfo::Invariant(); });
}

ZELKAR_API ZelkarHandle CultureInfo_get_InstalledUICulture(char** error) {
    return Export(__func__, error, [&] { return CultureInfo::InstalledUICulture(); });
}

ZELKAR_API ZelkarHandle CultureInfo_get_CurrentCulture(char** error) {
    return Export(__func__, error, [&] { return CultureInfo::Current(); });
}

// Nothing is returned, so error is the only channel through which the caller can learn of a
// failure. The same holds for the other setters.
ZELKAR_API void CultureInfo_set_CurrentCulture(ZelkarHandle value, char** error) {
    Export(__func__, error, [&] { CultureInfo::SetCurrent(ObjectArg<CultureInfo>(value)); });
}

ZELKAR_API ZelkarHandle CultureInfo_get_CurrentUICulture(char** error) {
    return Export(__func__, error, [&] { return CultureInfo::CurrentUI(); });
}

ZELKAR_API void CultureInfo_set_CurrentUICulture(ZelkarHandle value, char** error) {
    Export(__func__, error, [&] { CultureInfo::SetCurrentUI(ObjectArg<CultureInfo>(value)); });
}

ZELKAR_API ZelkarHandle CultureInfo_get_DefaultThreadCurrentCulture(char** error) {
    return Export(__func__, error, [&] { return CultureInfo::DefaultThreadCurrent(); });
}

ZELKAR_API void CultureInfo_set_DefaultThreadCurrentCulture(ZelkarHandle value, char** error) {
    Export(__func__, error, [&] { CultureInfo::SetDefaultThreadCurrent(ObjectArg<CultureInfo>(value)); });
}

ZELKAR_API ZelkarHandle CultureInfo_get_DefaultThreadCurrentUICulture(char** error) {
    return Export(__func__, error, [&] { return CultureInfo::DefaultThreadCurrentUI(); });
}

ZELKAR_API void CultureInfo_set_DefaultThreadCurrentUICulture(ZelkarHandle value, char** error) {
    Export(__func__, error, [&] { CultureInfo::SetDefaultThreadCurrentUI(ObjectArg<CultureInfo>(value)); });
}

ZELKAR_API char* CultureInfo_get_Name(ZelkarHandle culture, char** error) {
    // The lambda returns a string of its own rather than whatever Name() hands out, so the result
    // does not depend on the culture staying alive. The other text getters do the same.
    return Export(__func__, error, [&] { return std::u16string(InstanceArg<CultureInfo>(culture)->Name()); });
}

// This makes the same call as CultureInfo_get_Name, so the two results must stay equal. The
// invariant culture gives an empty text.
ZELKAR_API char* CultureInfo_ToString(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return std::u16string(InstanceArg<CultureInfo>(culture)->Name()); });
}

// DisplayName asks for the current UI culture on every call, so the text for one handle can differ
// between calls.
ZELKAR_API char* CultureInfo_get_DisplayName(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return std::u16string(InstanceArg<CultureInfo>(culture)->DisplayName()); });
}

ZELKAR_API char* CultureInfo_get_NativeName(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return std::u16string(InstanceArg<CultureInfo>(culture)->NativeName()); });
}

// The language is fixed to English, so this text does not follow the current UI culture.
ZELKAR_API char* CultureInfo_get_EnglishName(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return std::u16string(InstanceArg<CultureInfo>(culture)->EnglishName()); });
}

// The result is not always two letters: ICU gives "fil" for Filipino, which has no two-letter
// code.
ZELKAR_API char* CultureInfo_get_TwoLetterISOLanguageName(ZelkarHandle culture, char** error) {
    return Export(__func__, error,
                  [&] { return std::u16string(InstanceArg<CultureInfo>(culture)->TwoLetterISOLanguageName()); });
}

ZELKAR_API char* CultureInfo_get_ThreeLetterISOLanguageName(ZelkarHandle culture, char** error) {
    return Export(__func__, error,
                  [&] { return std::u16string(InstanceArg<CultureInfo>(culture)->ThreeLetterISOLanguageName()); });
}

ZELKAR_API char* CultureInfo_get_ThreeLetterWindowsLanguageName(ZelkarHandle culture, char** error) {
    return Export(__func__, error,
                  [&] { return std::u16string(InstanceArg<CultureInfo>(culture)->ThreeLetterWindowsLanguageName()); });
}

// The tag equals the name except for the legacy names: "zh-CHT" gives "zh-Hant" and "zh-CHS" gives
// "zh-Hans".
ZELKAR_API char* CultureInfo_get_IetfLanguageTag(ZelkarHandle culture, char** error) {
    return Export(__func__, error,
                  [&] { return std::u16string(InstanceArg<CultureInfo>(culture)->IetfLanguageTag()); });
}

// The number does not identify a culture, because those for which ICU knows none share
// kCustomLcid. Use the name as a key instead.
ZELKAR_API int32_t CultureInfo_get_LCID(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->LCID(); });
}

ZELKAR_API int32_t CultureInfo_get_KeyboardLayoutId(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->KeyboardLayoutId(); });
}

// The parent of the invariant culture is the invariant culture again, so a caller walking up the
// chain must stop at the empty name and not wait for a null handle.
ZELKAR_API ZelkarHandle CultureInfo_get_Parent(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->Parent(); });
}

ZELKAR_API ZelkarBool CultureInfo_get_IsNeutralCulture(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->IsNeutralCulture(); });
}

// The value is a set of flags, so test single bits rather than comparing the whole number.
ZELKAR_API int32_t CultureInfo_get_CultureTypes(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->CultureTypes(); });
}

ZELKAR_API ZelkarBool CultureInfo_get_UseUserOverride(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->UseUserOverride(); });
}

ZELKAR_API ZelkarBool CultureInfo_get_IsReadOnly(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->IsReadOnly(); });
}

// The other value may be any object: Equals checks its type at run time and answers false when it
// is not a culture.
ZELKAR_API ZelkarBool CultureInfo_Equals(ZelkarHandle culture, ZelkarHandle value, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->Equals(AnyArg(value)); });
}

// The hash is an unsigned value cast to int32_t, so it can be negative. Different cultures may
// share one.
ZELKAR_API int32_t CultureInfo_GetHashCode(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->GetHashCode(); });
}

ZELKAR_API ZelkarHandle CultureInfo_GetConsoleFallbackUICulture(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->GetConsoleFallbackUICulture(); });
}

// The culture builds its format on the first request and then keeps returning that same object, so
// a change made through this handle shows up in the culture itself.
ZELKAR_API ZelkarHandle CultureInfo_get_NumberFormat(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->NumberFormat(); });
}

// A null value is refused before the read-only test, so a null passed to a read-only culture is
// reported as the null argument.
ZELKAR_API void CultureInfo_set_NumberFormat(ZelkarHandle culture, ZelkarHandle value, char** error) {
    Export(__func__, error,
           [&] { InstanceArg<CultureInfo>(culture)->SetNumberFormat(ObjectArg<NumberFormatInfo>(value)); });
}

ZELKAR_API ZelkarHandle CultureInfo_get_DateTimeFormat(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->DateTimeFormat(); });
}

ZELKAR_API void CultureInfo_set_DateTimeFormat(ZelkarHandle culture, ZelkarHandle value, char** error) {
    Export(__func__, error,
           [&] { InstanceArg<CultureInfo>(culture)->SetDateTimeFormat(ObjectArg<DateTimeFormatInfo>(value)); });
}

// The comparison follows the culture's sort name, which is kept apart from its name.
ZELKAR_API ZelkarHandle CultureInfo_get_CompareInfo(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->GetCompareInfo(); });
}

ZELKAR_API ZelkarHandle CultureInfo_get_TextInfo(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->GetTextInfo(); });
}

// The format type is an instance, not a type name: a number format object asks for this culture's
// number format, a date-time format object for its date-time format, and other objects produce a
// null result.
ZELKAR_API ZelkarHandle CultureInfo_GetFormat(ZelkarHandle culture, ZelkarHandle formatType, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->GetFormat(AnyArg(formatType)); });
}

// The copy is writable even when the source is read-only, which makes this the way to get a
// culture whose formats can be replaced.
ZELKAR_API ZelkarHandle CultureInfo_Clone(ZelkarHandle culture, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CultureInfo>(culture)->Clone(); });
}

// ReadOnly is a static method and ci an ordinary argument, hence ObjectArg where the instance
// methods use InstanceArg. A culture that is already read-only comes back as the same object, not
// a copy.
ZELKAR_API ZelkarHandle CultureInfo_ReadOnly(ZelkarHandle ci, char** error) {
    return Export(__func__, error, [&] { return CultureInfo::ReadOnly(ObjectArg<CultureInfo>(ci)); });
}

ZELKAR_API void CultureInfo_ClearCachedData(ZelkarHandle culture, char** error) {
    // ClearCachedData is static, yet the handle is converted first: the comma orders the two
    // steps, so a conversion that throws leaves the cached data alone. The cast to void discards
    // the converted instance.
    Export(__func__, error,
           [&] { (static_cast<void>(InstanceArg<CultureInfo>(culture)), CultureInfo::ClearCachedData()); });
}

}  // extern "C"
