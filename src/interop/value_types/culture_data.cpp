// The culture data of names, read from ICU: well-formed names, known languages
// and regions, and the specific culture of a neutral one.
#include "interop/value_types/culture.hpp"

#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <set>

#include "interop/value_types/culture_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop::detail {

// The length is passed along because ICU's buffer need not end in a null character; nulls inside
// the text survive as well.
std::u16string FromIcu(const icu::UnicodeString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

// ICU copies the characters, so the result may outlive the view. The length must fit int32_t,
// ICU's length type.
icu::UnicodeString ToIcu(std::u16string_view s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()));
}

std::u16string Lower(std::u16string_view s) {
    std::u16string out(s);
    // Only ASCII letters change ('A' is 65, and 65 + 32 is 97, 'a'), which keeps name comparisons
    // independent of any locale.
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}

// An empty parameter drops the parenthesised part, but a null one is not allowed because it is
// dereferenced. With "name" and "xx" the text is "Culture is not supported. (Parameter 'name') xx
// is an invalid culture identifier."
[[noreturn]] void ThrowNotFound(const char* parameter, const std::string& what) {
    const std::string named = *parameter ? " (Parameter '" + std::string(parameter) + "')" : "";
    throw ArgumentException("Culture is not supported." + named + " " + what + " is an invalid culture identifier.");
}

namespace {

// The languages and regions ICU has data for, read once.
const std::set<std::string>& KnownLanguages() {
    static const std::set<std::string> languages = [] {
        std::set<std::string> out;
        int32_t count = 0;
        const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
        // Locales that share a language, such as en_US and en_GB, collapse into one entry. The
        // array belongs to ICU and is not freed.
        for (int32_t i = 0; i < count; ++i) out.insert(locales[i].getLanguage());
        return out;
    }();
    return languages;
}

// Three digits pass as an area code without a lookup, as in "es-419". Letter codes must match
// ICU's null-terminated country list exactly, in upper case, which is how ICU locales store them.
bool KnownRegion(const std::string& region) {
    if (region.size() == 3 && std::all_of(region.begin(), region.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    for (const char* const* r = uloc_getISOCountries(); *r; ++r)
        if (region == *r) return true;
    return false;
}

// A well-formed name has parts of one to eight ASCII letters or digits, split by single hyphens or
// underscores. A separator that finds run at 0 is leading or doubled, so "en--US" fails at the
// second hyphen; a trailing one leaves run at 0 for the final test.
bool WellFormedName(std::u16string_view name) {
    if (name.size() > 85) return false;
    size_t run = 0;
    for (char16_t c : name) {
        if (c == u'-' || c == u'_') {
            if (run == 0) return false;
            run = 0;
            continue;
        }
        const bool alnum = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!alnum || ++run > 8) return false;
    }
    return run > 0;
}

int32_t LcidOf(const std::string& icuLocale) {
    const uint32_t lcid = uloc_getLCID(icuLocale.c_str());
    return lcid == 0 ? kCustomLcid : static_cast<int32_t>(lcid);
}

}  // namespace

std::u16string NameOf(const icu::Locale& locale) {
    std::string name = locale.getLanguage();
    if (*locale.getScript()) name += std::string("-") + locale.getScript();
    if (*locale.getCountry()) name += std::string("-") + locale.getCountry();
    return Latin1ToUtf16(name);
}

// The culture data of a name; none when ICU has no data for it.
std::optional<CultureInfo::Data> Resolve(std::u16string_view name) {
    CultureInfo::Data data;
    if (name.empty()) return data;  // the invariant culture
    if (!WellFormedName(name)) return std::nullopt;
    const std::u16string lower = Lower(name);
    std::u16string tag(name);
    // The two legacy Chinese names are looked up by their script tags, and data.name gets the
    // legacy spelling back further down.
    if (lower == u"zh-chs" || lower == u"zh-cht") tag = lower == u"zh-chs" ? u"zh-Hans" : u"zh-Hant";
    std::string ascii = Utf16ToUtf8(tag);
    std::replace(ascii.begin(), ascii.end(), '_', '-');
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(ascii, status);
    // A variant is refused because NameOf has no place for one.
    if (U_FAILURE(status) || locale.isBogus() || *locale.getVariant() || !KnownLanguages().count(locale.getLanguage()))
        return std::nullopt;
    if (*locale.getCountry() && !KnownRegion(locale.getCountry())) return std::nullopt;
    // A tag with extensions or private parts that the name cannot hold is refused.
    if (Lower(NameOf(locale)) != Lower(Utf8ToUtf16(ascii))) return std::nullopt;
    // NameOf yields ICU's casing, so "EN-us" is stored as "en-US".
    data.name = lower == u"zh-chs" ? u"zh-CHS" : (lower == u"zh-cht" ? u"zh-CHT" : NameOf(locale));
    data.icuLocale = locale.getName();
    data.neutral = *locale.getCountry() == '\0';
    data.lcid = LcidOf(data.icuLocale);
    return data;
}

CultureInfo::Data ResolveOrThrow(std::u16string_view name) {
    auto data = Resolve(name);
    if (!data) ThrowNotFound("name", Utf16ToUtf8(std::u16string(name)));
    return *data;
}

// The specific culture ICU names for a neutral one.
CultureInfo::Data SpecificOf(const CultureInfo::Data& neutral) {
    if (!neutral.neutral) return neutral;
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale full(neutral.icuLocale.c_str());
    // ICU fills in the likely script and region, so "en" becomes en_Latn_US. If there is still no
    // region, the neutral data goes back unchanged, so callers cannot count on a specific result.
    full.addLikelySubtags(status);
    if (U_FAILURE(status) || !*full.getCountry()) return neutral;
    // Without the script when the region alone implies it.
    icu::Locale plain(full.getLanguage(), full.getCountry());
    icu::Locale plainFull(plain);
    status = U_ZERO_ERROR;
    plainFull.addLikelySubtags(status);
    // For zh_Hant the full form is zh_Hant_TW; zh_TW expands to the same script, so "zh-TW" is
    // chosen. For sr_Latn the full form is sr_Latn_RS, but sr_RS expands to Cyrillic, so the
    // script stays and the name is "sr-Latn-RS".
    const icu::Locale& chosen =
        (U_SUCCESS(status) && std::string(plainFull.getScript()) == full.getScript()) ? plain : full;
    auto data = Resolve(NameOf(chosen));
    return data ? *data : neutral;
}

}  // namespace zelkar::interop::detail
