// Reading cultures: names in several forms, parents, kinds, equality, the
// console fallback, and the companion objects and copies of a culture.
#include "interop/value_types/culture.hpp"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <map>
#include <set>

#include "interop/value_types/culture_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop {

using detail::FromIcu;
using detail::Make;
using detail::ResolveOrThrow;
using detail::SpecificOf;

namespace {

// Languages whose text a console shows poorly: their console culture is English.
bool ComplexScriptLanguage(const std::string& language) {
    // The entries are bare language codes, so the script plays no part: "pa" counts however it is
    // written.
    static const std::set<std::string> languages = {"ar", "fa", "he", "ur", "ps", "sd", "ug", "yi", "dv", "syr",
                                                    "hi", "mr", "ne", "bn", "pa", "gu", "or", "ta", "te", "kn",
                                                    "ml", "si", "th", "lo", "km", "my", "am", "ti", "bo", "dz"};
    return languages.count(language) != 0;
}

int32_t AnsiCodePageOf(const std::string& language, const std::string& script) {
    static const std::map<std::string, int32_t> pages = {
        {"cs", 1250}, {"pl", 1250}, {"hu", 1250}, {"sk", 1250}, {"sl", 1250}, {"hr", 1250}, {"ro", 1250},
        {"sq", 1250}, {"bs", 1250}, {"ru", 1251}, {"uk", 1251}, {"bg", 1251}, {"be", 1251}, {"mk", 1251},
        {"kk", 1251}, {"ky", 1251}, {"mn", 1251}, {"tt", 1251}, {"el", 1253}, {"tr", 1254}, {"az", 1254},
        {"uz", 1254}, {"he", 1255}, {"yi", 1255}, {"ar", 1256}, {"fa", 1256}, {"ur", 1256}, {"lt", 1257},
        {"lv", 1257}, {"et", 1257}, {"vi", 1258}, {"th", 874},  {"ja", 932},  {"ko", 949}};
    if (language == "zh") return script == "Hant" ? 950 : 936;
    // Serbian is written in two scripts, so a table keyed by language alone cannot hold it.
    // Without a script it counts as Cyrillic, 1251.
    if (language == "sr") return script == "Latn" ? 1250 : 1251;
    const auto it = pages.find(language);
    // Languages missing from the table, such as "en" or "de", get the Western European page 1252.
    return it == pages.end() ? 1252 : it->second;
}

// This is 32-bit FNV-1a, except that it mixes in whole UTF-16 units instead of bytes. The hash
// parameter lets a caller continue from an earlier result, and the multiplication wraps around by
// design of unsigned arithmetic.
uint32_t Fnv1a(std::u16string_view text, uint32_t hash = 2166136261u) {
    for (char16_t c : text) {
        hash ^= static_cast<uint32_t>(c >= u'A' && c <= u'Z' ? c + 32 : c);
        hash *= 16777619u;
    }
    return hash;
}

std::u16string DisplayNameIn(const CultureInfo& culture, const icu::Locale& language) {
    // The invariant culture has an empty name and no locale for ICU to describe, so its text is
    // fixed whatever the language.
    if (culture.Name().empty()) return u"Invariant Language (Invariant Country)";
    icu::UnicodeString name;
    icu::Locale(culture.IcuLocale().c_str()).getDisplayName(language, name);
    return FromIcu(name);
}

}  // namespace

std::u16string CultureInfo::DisplayName() const {
    // Holding the pointer keeps the UI culture alive while its locale name is read. When that
    // culture is the invariant one, English stands in.
    const auto ui = CurrentUI();
    return DisplayNameIn(*this,
                         ui->IcuLocale().empty() ? icu::Locale::getEnglish() : icu::Locale(ui->IcuLocale().c_str()));
}

std::u16string CultureInfo::NativeName() const { return DisplayNameIn(*this, icu::Locale(icuLocale_.c_str())); }
std::u16string CultureInfo::EnglishName() const { return DisplayNameIn(*this, icu::Locale::getEnglish()); }

std::u16string CultureInfo::TwoLetterISOLanguageName() const {
    if (name_.empty()) return u"iv";
    return Latin1ToUtf16(icu::Locale(icuLocale_.c_str()).getLanguage());
}

std::u16string CultureInfo::ThreeLetterISOLanguageName() const {
    // The invariant culture has no ISO code, so fixed text takes its place here and in the two
    // neighbouring getters.
    if (name_.empty()) return u"ivl";
    return Latin1ToUtf16(icu::Locale(icuLocale_.c_str()).getISO3Language());
}

std::u16string CultureInfo::ThreeLetterWindowsLanguageName() const {
    if (name_.empty()) return u"IVL";
    static const std::map<std::u16string, const char*> names = {
        {u"en", "ENU"},    {u"en-US", "ENU"},   {u"en-GB", "ENG"}, {u"en-AU", "ENA"},   {u"en-CA", "ENC"},
        {u"en-NZ", "ENZ"}, {u"en-IE", "ENI"},   {u"en-ZA", "ENS"}, {u"en-IN", "ENN"},   {u"de-AT", "DEA"},
        {u"de-CH", "DES"}, {u"fr-CA", "FRC"},   {u"fr-BE", "FRB"}, {u"fr-CH", "FRS"},   {u"es", "ESN"},
        {u"es-ES", "ESN"}, {u"es-MX", "ESM"},   {u"pt-PT", "PTG"}, {u"pt", "PTB"},      {u"pt-BR", "PTB"},
        {u"zh", "CHS"},    {u"zh-Hans", "CHS"}, {u"zh-CN", "CHS"}, {u"zh-Hant", "CHT"}, {u"zh-TW", "CHT"},
        {u"zh-HK", "ZHH"}, {u"zh-SG", "ZHI"},   {u"ja", "JPN"},    {u"ja-JP", "JPN"},   {u"ko", "KOR"},
        {u"ko-KR", "KOR"}, {u"nl-BE", "NLB"},   {u"it-CH", "ITS"}, {u"sv-FI", "SVF"},   {u"nb", "NOR"},
        {u"nb-NO", "NOR"}, {u"da", "DAN"},      {u"cs", "CSY"},    {u"cs-CZ", "CSY"},   {u"sl", "SLV"},
        {u"sk", "SKY"},    {u"el", "ELL"},      {u"et", "ETI"},    {u"lv", "LVI"},      {u"lt", "LTH"},
    };
    // The exact name is tried first because regions differ: "en-GB" gives "ENG" while "en-US"
    // gives "ENU".
    if (auto it = names.find(name_); it != names.end()) return Latin1ToUtf16(it->second);
    // Searching backwards from position 0 is a starts-with test, so "zh-Hant-HK" gives "CHT"
    // although the table lists "zh-HK" as "ZHH".
    if (name_.rfind(u"zh-Hant", 0) == 0 || name_ == u"zh-CHT") return u"CHT";
    if (name_.rfind(u"zh-Hans", 0) == 0 || name_ == u"zh-CHS") return u"CHS";
    const size_t hyphen = name_.find(u'-');
    if (auto it = names.find(name_.substr(0, hyphen)); it != names.end() && hyphen == std::u16string::npos)
        return Latin1ToUtf16(it->second);
    // Names the table lacks use the ISO code in upper case: "fr-FR" gives "fra" and then "FRA".
    std::string iso3 = icu::Locale(icuLocale_.c_str()).getISO3Language();
    for (char& c : iso3) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return Latin1ToUtf16(iso3);
}

std::u16string CultureInfo::IetfLanguageTag() const {
    if (name_ == u"zh-CHT") return u"zh-Hant";
    if (name_ == u"zh-CHS") return u"zh-Hans";
    return name_;
}

// The last part of the name is cut off at each step: "zh-Hant-TW" leads to "zh-Hant", then "zh",
// then the invariant culture.
std::shared_ptr<CultureInfo> CultureInfo::Parent() const {
    if (name_.empty()) return Invariant();
    const size_t hyphen = name_.rfind(u'-');
    if (hyphen == std::u16string::npos || name_ == u"zh-CHS" || name_ == u"zh-CHT") {
        if (name_ == u"zh-CHS" || name_ == u"zh-CHT") return GetCultureInfo(u"zh");
        return Invariant();
    }
    // A shortened name may not resolve. That failure means the invariant culture is the parent;
    // exceptions of other types pass through.
    try {
        return GetCultureInfo(std::u16string_view(name_).substr(0, hyphen));
    } catch (const ArgumentException&) {
        return Invariant();
    }
}

int32_t CultureInfo::CultureTypes() const {
    int32_t types = neutral_ ? kNeutralCultures : kSpecificCultures;
    // Either of the two custom numbers means the culture has no number of its own, and the flag is
    // added to the neutral or specific one.
    if (lcid_ == kCustomDefaultLcid || lcid_ == kCustomLcid) types |= kUserCustomCulture;
    return types;
}

// The sort name counts too, so one culture with two sort orders makes two unequal values. The
// read-only state does not count, so a read-only copy equals its source. A null argument fails the
// cast and gives false.
bool CultureInfo::Equals(const std::shared_ptr<Object>& other) const {
    if (other.get() == this) return true;
    auto* culture = dynamic_cast<const CultureInfo*>(other.get());
    return culture && culture->name_ == name_ && culture->sortName_ == sortName_;
}

// The hash of the name seeds the hash of the sort name, so both take part, as in Equals. Fnv1a
// ignores ASCII case and is therefore coarser than Equals, which still gives equal cultures equal
// hashes.
int32_t CultureInfo::GetHashCode() const { return static_cast<int32_t>(Fnv1a(sortName_, Fnv1a(name_))); }

std::shared_ptr<CultureInfo> CultureInfo::GetConsoleFallbackUICulture() {
    std::lock_guard lock(mutex_);
    if (!consoleFallback_) {
        // The language is copied into a string because the temporary locale that owns the
        // characters is gone after this statement.
        const std::string language = name_.empty() ? "" : icu::Locale(icuLocale_.c_str()).getLanguage();
        const Data data =
            ComplexScriptLanguage(language) ? ResolveOrThrow(u"en") : Data{name_, icuLocale_, neutral_, lcid_};
        // The stored culture goes to every later caller, so it is made read-only. For "ar-EG" the
        // data is that of "en", which SpecificOf turns into "en-US"; for "fr" it is "fr-FR".
        consoleFallback_ = Make(SpecificOf(data), true, false);
    }
    return consoleFallback_;
}

// ---- Companion objects and copies -------------------------------------------

std::shared_ptr<NumberFormatInfo> CultureInfo::NumberFormat() {
    // The lock covers both the test and the creation, so threads asking at the same time get one
    // object.
    std::lock_guard lock(mutex_);
    if (!numberFormat_) {
        numberFormat_ = NumberFormatInfo::ForLocale(icuLocale_);
        numberFormat_->isReadOnly = readOnly_;
    }
    return numberFormat_;
}

void CultureInfo::SetNumberFormat(std::shared_ptr<NumberFormatInfo> format) {
    if (!format) ThrowArgumentNull("value");
    if (readOnly_) throw InvalidOperationException("Instance is read-only.");
    std::lock_guard lock(mutex_);
    // The caller's object itself is stored, not a copy, and its own isReadOnly flag is left as it
    // was.
    numberFormat_ = std::move(format);
}

std::shared_ptr<DateTimeFormatInfo> CultureInfo::DateTimeFormat() {
    std::lock_guard lock(mutex_);
    if (!dateTimeFormat_) {
        // The format data is const behind a shared pointer, so it can be handed out separately
        // from this object, as CurrentDateTimeFormatData does.
        dateTimeFormat_ = std::make_shared<DateTimeFormatInfo>(std::make_shared<const datetime::DateTimeFormatData>(
            datetime::DateTimeFormatData::ForCulture(Latin1ToUtf16(icuLocale_))));
        dateTimeFormat_->isReadOnly = readOnly_;
    }
    return dateTimeFormat_;
}

void CultureInfo::SetDateTimeFormat(std::shared_ptr<DateTimeFormatInfo> format) {
    if (!format) ThrowArgumentNull("value");
    if (readOnly_) throw InvalidOperationException("Instance is read-only.");
    std::lock_guard lock(mutex_);
    // Only the culture's pointer changes; a format handed out earlier stays valid for whoever
    // holds it.
    dateTimeFormat_ = std::move(format);
}

std::shared_ptr<CompareInfo> CultureInfo::GetCompareInfo() {
    std::lock_guard lock(mutex_);
    // The sort name and sort locale are used rather than the culture's own, so an alternate sort
    // order takes effect here.
    if (!compareInfo_) compareInfo_ = std::make_shared<CompareInfo>(sortName_, sortLocale_);
    return compareInfo_;
}

std::shared_ptr<TextInfo> CultureInfo::GetTextInfo() {
    std::lock_guard lock(mutex_);
    if (!textInfo_) {
        // The object is filled in a local and stored last, so an exception on the way leaves
        // textInfo_ empty and the next call starts again.
        auto info = std::make_shared<TextInfo>();
        info->cultureName = sortName_;
        info->icuLocale = sortLocale_;
        info->isReadOnly = readOnly_;
        // With an empty sort locale the direction, code page and list separator keep the defaults
        // of TextInfo.
        if (!sortLocale_.empty()) {
            const icu::Locale locale(sortLocale_.c_str());
            info->isRightToLeft = locale.isRightToLeft();
            info->ansiCodePage = AnsiCodePageOf(locale.getLanguage(), locale.getScript());
            // A list separator that cannot be the decimal separator.
            UErrorCode status = U_ZERO_ERROR;
            icu::DecimalFormatSymbols symbols(locale, status);
            // German writes 3,14, so its list separator becomes ";". English uses "." and keeps
            // the default, as does a locale whose symbols ICU cannot load.
            if (U_SUCCESS(status) &&
                FromIcu(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol)) == u",")
                info->listSeparator = u";";
        }
        textInfo_ = std::move(info);
    }
    return textInfo_;
}

// The object passed in serves only as a type marker; its contents are not read. A null or any
// other type gives null.
std::shared_ptr<Object> CultureInfo::GetFormat(const std::shared_ptr<Object>& type) {
    if (dynamic_cast<const NumberFormatInfo*>(type.get())) return NumberFormat();
    if (dynamic_cast<const DateTimeFormatInfo*>(type.get())) return DateTimeFormat();
    return nullptr;
}

// Building the copy first needs no lock on it, since no other thread can see it yet. The lock
// taken afterwards guards this culture's companions while they are read.
std::shared_ptr<CultureInfo> CultureInfo::Copy(bool readOnly) {
    auto copy = std::make_shared<CultureInfo>(Data{name_, icuLocale_, neutral_, lcid_}, sortName_, sortLocale_,
                                              readOnly, useUserOverride_);
    std::lock_guard lock(mutex_);
    // A read-only copy of a neutral culture holds the very same format objects as its source. Any
    // other copy gets clones carrying the requested flag, so later edits do not cross over.
    const bool share = readOnly && neutral_;
    // A format not built yet stays empty in the copy, which builds its own on demand with its own
    // read-only state.
    if (numberFormat_) copy->numberFormat_ = share ? numberFormat_ : numberFormat_->Clone(readOnly);
    if (dateTimeFormat_) copy->dateTimeFormat_ = share ? dateTimeFormat_ : dateTimeFormat_->Clone(readOnly);
    if (textInfo_) {
        // TextInfo carries a read-only flag, so it must be copied before the flag is set, or the
        // source would change too.
        copy->textInfo_ = std::make_shared<TextInfo>(*textInfo_);
        copy->textInfo_->isReadOnly = readOnly;
    }
    copy->compareInfo_ = compareInfo_;
    return copy;
}

std::shared_ptr<CultureInfo> CultureInfo::Clone() { return Copy(false); }

std::shared_ptr<CultureInfo> CultureInfo::ReadOnly(const std::shared_ptr<CultureInfo>& culture) {
    if (!culture) ThrowArgumentNull("ci");
    // Returning the same object avoids stacking copies. For a writable culture the result is a
    // separate copy, and the original stays writable.
    if (culture->readOnly_) return culture;
    return culture->Copy(true);
}

std::shared_ptr<const datetime::DateTimeFormatData> CurrentDateTimeFormatData() {
    // The returned pointer keeps the data alive even if the current culture or its date-time
    // format is replaced afterwards.
    return CultureInfo::Current()->DateTimeFormat()->data;
}

}  // namespace zelkar::interop
