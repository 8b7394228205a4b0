#include "interop/value_types/culture.hpp"

#include <unicode/coll.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uloc.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "interop/value_types/time_zone.hpp"
#include "util/current_culture.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop {

namespace {

std::u16string FromIcu(const icu::UnicodeString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

icu::UnicodeString ToIcu(std::u16string_view s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.data()), static_cast<int32_t>(s.size()));
}

std::u16string Lower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return out;
}

[[noreturn]] void ThrowNotFound(const char* parameter, const std::string& what) {
    const std::string named = *parameter ? " (Parameter '" + std::string(parameter) + "')" : "";
    throw ArgumentException("Culture is not supported." + named + " " + what + " is an invalid culture identifier.");
}

// The languages and regions ICU has data for, read once.
const std::set<std::string>& KnownLanguages() {
    static const std::set<std::string> languages = [] {
        std::set<std::string> out;
        int32_t count = 0;
        const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
        for (int32_t i = 0; i < count; ++i) out.insert(locales[i].getLanguage());
        return out;
    }();
    return languages;
}

bool KnownRegion(const std::string& region) {
    if (region.size() == 3 && std::all_of(region.begin(), region.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    for (const char* const* r = uloc_getISOCountries(); *r; ++r)
        if (region == *r) return true;
    return false;
}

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

std::u16string NameOf(const icu::Locale& locale) {
    std::string name = locale.getLanguage();
    if (*locale.getScript()) name += std::string("-") + locale.getScript();
    if (*locale.getCountry()) name += std::string("-") + locale.getCountry();
    return Latin1ToUtf16(name);
}

int32_t LcidOf(const std::string& icuLocale) {
    const uint32_t lcid = uloc_getLCID(icuLocale.c_str());
    return lcid == 0 ? kCustomLcid : static_cast<int32_t>(lcid);
}

// The culture data of a name; none when ICU has no data for it.
std::optional<CultureInfo::Data> Resolve(std::u16string_view name) {
    CultureInfo::Data data;
    if (name.empty()) return data;  // the invariant culture
    if (!WellFormedName(name)) return std::nullopt;
    const std::u16string lower = Lower(name);
    std::u16string tag(name);
    if (lower == u"zh-chs" || lower == u"zh-cht") tag = lower == u"zh-chs" ? u"zh-Hans" : u"zh-Hant";
    std::string ascii = Utf16ToUtf8(tag);
    std::replace(ascii.begin(), ascii.end(), '_', '-');
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(ascii, status);
    if (U_FAILURE(status) || locale.isBogus() || *locale.getVariant() || !KnownLanguages().count(locale.getLanguage()))
        return std::nullopt;
    if (*locale.getCountry() && !KnownRegion(locale.getCountry())) return std::nullopt;
    // A tag with extensions or private parts that the name cannot hold is refused.
    if (Lower(NameOf(locale)) != Lower(Utf8ToUtf16(ascii))) return std::nullopt;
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
    full.addLikelySubtags(status);
    if (U_FAILURE(status) || !*full.getCountry()) return neutral;
    // Without the script when the region alone implies it.
    icu::Locale plain(full.getLanguage(), full.getCountry());
    icu::Locale plainFull(plain);
    status = U_ZERO_ERROR;
    plainFull.addLikelySubtags(status);
    const icu::Locale& chosen =
        (U_SUCCESS(status) && std::string(plainFull.getScript()) == full.getScript()) ? plain : full;
    auto data = Resolve(NameOf(chosen));
    return data ? *data : neutral;
}

struct Store {
    std::mutex mutex;
    std::unordered_map<std::u16string, std::shared_ptr<CultureInfo>> byName;
    std::map<int32_t, std::shared_ptr<CultureInfo>> byLcid;
    std::shared_ptr<CultureInfo> userDefault, userDefaultUI;
    std::shared_ptr<CultureInfo> defaultThread, defaultThreadUI;
};

Store& TheStore() {
    static Store store;
    return store;
}

std::shared_ptr<CultureInfo> Make(const CultureInfo::Data& data, bool readOnly, bool useUserOverride) {
    return std::make_shared<CultureInfo>(data, data.name, data.icuLocale, readOnly, useUserOverride);
}

thread_local std::shared_ptr<CultureInfo> t_current;
thread_local std::shared_ptr<CultureInfo> t_currentUI;

// The machine's default culture as a writable culture; the invariant
// culture when the environment names none that ICU knows.
std::shared_ptr<CultureInfo> UserDefault(bool ui) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    auto& slot = ui ? store.userDefaultUI : store.userDefault;
    if (!slot) {
        const auto data = Resolve(DefaultCultureName());
        slot = Make(data ? *data : CultureInfo::Data{}, false, true);
    }
    return slot;
}

// Languages whose text a console shows poorly: their console culture is English.
bool ComplexScriptLanguage(const std::string& language) {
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
    if (language == "sr") return script == "Latn" ? 1250 : 1251;
    const auto it = pages.find(language);
    return it == pages.end() ? 1252 : it->second;
}

uint32_t Fnv1a(std::u16string_view text, uint32_t hash = 2166136261u) {
    for (char16_t c : text) {
        hash ^= static_cast<uint32_t>(c >= u'A' && c <= u'Z' ? c + 32 : c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

// ---- Companion objects ------------------------------------------------------

std::shared_ptr<NumberFormatInfo> NumberFormatInfo::ForLocale(const std::string& icuLocale) {
    auto info = std::make_shared<NumberFormatInfo>();
    if (icuLocale.empty()) return info;
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale(icuLocale.c_str()), status);
    if (U_FAILURE(status)) return info;
    using S = icu::DecimalFormatSymbols;
    auto get = [&](S::ENumberFormatSymbol symbol) { return FromIcu(symbols.getSymbol(symbol)); };
    info->decimalSeparator = get(S::kDecimalSeparatorSymbol);
    info->groupSeparator = get(S::kGroupingSeparatorSymbol);
    info->currencySymbol = get(S::kCurrencySymbol);
    info->currencyDecimalSeparator = get(S::kMonetarySeparatorSymbol);
    info->currencyGroupSeparator = get(S::kMonetaryGroupingSeparatorSymbol);
    info->percentSymbol = get(S::kPercentSymbol);
    info->perMilleSymbol = get(S::kPerMillSymbol);
    info->positiveSign = get(S::kPlusSignSymbol);
    info->negativeSign = get(S::kMinusSignSymbol);
    info->nanSymbol = get(S::kNaNSymbol);
    info->positiveInfinitySymbol = get(S::kInfinitySymbol);
    info->negativeInfinitySymbol = info->negativeSign + info->positiveInfinitySymbol;
    return info;
}

std::shared_ptr<NumberFormatInfo> NumberFormatInfo::Clone(bool readOnly) const {
    auto copy = std::make_shared<NumberFormatInfo>(*this);
    copy->isReadOnly = readOnly;
    return copy;
}

std::shared_ptr<DateTimeFormatInfo> DateTimeFormatInfo::Clone(bool readOnly) const {
    auto copy = std::make_shared<DateTimeFormatInfo>(data);
    copy->isReadOnly = readOnly;
    return copy;
}

CompareInfo::CompareInfo(std::u16string name, std::string icuLocale)
    : name_(std::move(name)), icuLocale_(std::move(icuLocale)) {}
CompareInfo::~CompareInfo() = default;

int32_t CompareInfo::Compare(std::u16string_view a, std::u16string_view b, int32_t options) const {
    auto sign = [](int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    if (options & kOrdinal) return sign(a.compare(b));
    if (options & kOrdinalIgnoreCase) {
        icu::UnicodeString x = ToIcu(a), y = ToIcu(b);
        return sign(x.caseCompare(y, U_FOLD_CASE_DEFAULT));
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(icuLocale_.c_str()), status));
    if (U_FAILURE(status)) return sign(a.compare(b));
    if (options & kIgnoreNonSpace)
        collator->setStrength(icu::Collator::PRIMARY);
    else if (options & kIgnoreCase)
        collator->setStrength(icu::Collator::SECONDARY);
    if (options & kIgnoreSymbols) collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, status);
    status = U_ZERO_ERROR;
    return static_cast<int32_t>(collator->compare(ToIcu(a), ToIcu(b), status));
}

std::u16string TextInfo::ToUpper(std::u16string_view text) const {
    icu::UnicodeString s = ToIcu(text);
    return FromIcu(s.toUpper(icu::Locale(icuLocale.empty() ? "en" : icuLocale.c_str())));
}

std::u16string TextInfo::ToLower(std::u16string_view text) const {
    icu::UnicodeString s = ToIcu(text);
    return FromIcu(s.toLower(icu::Locale(icuLocale.empty() ? "en" : icuLocale.c_str())));
}

std::u16string TextInfo::ToTitleCase(std::u16string_view text) const {
    icu::UnicodeString s = ToIcu(text);
    return FromIcu(s.toTitle(nullptr, icu::Locale(icuLocale.empty() ? "en" : icuLocale.c_str())));
}

// ---- Cultures ---------------------------------------------------------------

CultureInfo::CultureInfo(Data data, std::u16string sortName, std::string sortLocale, bool readOnly,
                         bool useUserOverride)
    : name_(std::move(data.name)),
      icuLocale_(std::move(data.icuLocale)),
      sortName_(std::move(sortName)),
      sortLocale_(std::move(sortLocale)),
      neutral_(data.neutral),
      lcid_(data.lcid),
      readOnly_(readOnly),
      useUserOverride_(useUserOverride) {}

std::shared_ptr<CultureInfo> CultureInfo::Invariant() {
    static const std::shared_ptr<CultureInfo> invariant = Make(Data{}, true, false);
    return invariant;
}

std::shared_ptr<CultureInfo> CultureInfo::GetCultureInfo(std::u16string_view name) {
    if (name.empty()) return Invariant();
    const std::u16string key = Lower(name);
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (auto it = store.byName.find(key); it != store.byName.end()) return it->second;
    }
    auto culture = Make(ResolveOrThrow(name), true, false);
    std::lock_guard lock(store.mutex);
    // Stored under its own name; a second thread's entry made first stays.
    const auto stored = store.byName.emplace(Lower(culture->Name()), culture).first->second;
    store.byName.emplace(key, stored);
    return stored;
}

std::shared_ptr<CultureInfo> CultureInfo::GetCultureInfo(std::u16string_view name, std::u16string_view altName) {
    const std::u16string key = Lower(name) + u'\u0001' + Lower(altName);
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (auto it = store.byName.find(key); it != store.byName.end()) return it->second;
    }
    const Data data = ResolveOrThrow(name);
    const Data alt = ResolveOrThrow(altName);
    auto culture = std::make_shared<CultureInfo>(data, alt.name, alt.icuLocale, true, false);
    std::lock_guard lock(store.mutex);
    return store.byName.emplace(key, culture).first->second;
}

std::shared_ptr<CultureInfo> CultureInfo::GetCultureInfo(int32_t lcid) {
    if (lcid <= 0) ThrowArgumentOutOfRange("culture", "Positive number required.");
    if (lcid == kInvariantLcid) return Invariant();
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (auto it = store.byLcid.find(lcid); it != store.byLcid.end()) return it->second;
    }
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    std::optional<Data> data;
    if (lcid != kCustomLcid && lcid != kCustomDefaultLcid) {
        uloc_getLocaleForLCID(static_cast<uint32_t>(lcid), buffer, sizeof buffer, &status);
        if (U_SUCCESS(status) && buffer[0]) {
            icu::Locale locale(buffer);
            data = Resolve(NameOf(locale));
        }
    }
    if (!data)
        ThrowNotFound(
            "culture", std::to_string(lcid) + " (0x" + [&] {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(lcid));
                return std::string(hex);
            }() + ")");
    data->lcid = lcid;
    auto culture = Make(*data, true, false);
    std::lock_guard lock(store.mutex);
    return store.byLcid.emplace(lcid, culture).first->second;
}

std::shared_ptr<CultureInfo> CultureInfo::GetCultureInfoByIetfLanguageTag(std::u16string_view name) {
    const std::u16string lower = Lower(name);
    if (lower == u"zh-chs" || lower == u"zh-cht") ThrowNotFound("name", Utf16ToUtf8(std::u16string(name)));
    auto culture = GetCultureInfo(name);
    if (culture->LCID() > 0xFFFF || culture->LCID() == 1034) ThrowNotFound("name", Utf16ToUtf8(std::u16string(name)));
    return culture;
}

std::shared_ptr<CultureInfo> CultureInfo::CreateSpecificCulture(std::u16string_view name) {
    return Make(SpecificOf(ResolveOrThrow(name)), false, true);
}

std::vector<std::shared_ptr<CultureInfo>> CultureInfo::GetCultures(int32_t types) {
    if (types <= 0 || types > 127)
        ThrowArgumentOutOfRange(
            "types", "Valid values are between " + std::to_string(1) + " and " + std::to_string(127) + ", inclusive.");
    types &= ~kWindowsOnlyCultures;
    const bool neutrals = (types & (kNeutralCultures | kFrameworkCultures)) != 0;
    const bool specifics = (types & (kSpecificCultures | kInstalledWin32Cultures | kFrameworkCultures)) != 0;
    const bool custom = (types & (kUserCustomCulture | kReplacementCultures)) != 0;
    std::set<std::u16string> names;
    int32_t count = 0;
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        if (*locales[i].getVariant()) continue;
        const std::u16string name = NameOf(locales[i]);
        names.insert(name);
        // The neutral parents of specific cultures are cultures too.
        std::string parent = locales[i].getLanguage();
        if (*locales[i].getScript()) names.insert(Latin1ToUtf16(parent + "-" + locales[i].getScript()));
        names.insert(Latin1ToUtf16(parent));
    }
    std::vector<std::shared_ptr<CultureInfo>> out;
    if (neutrals) out.push_back(Invariant());
    for (const auto& name : names) {
        std::shared_ptr<CultureInfo> culture;
        try {
            culture = GetCultureInfo(name);
        } catch (const ArgumentException&) {
            continue;
        }
        const bool isCustom = culture->LCID() == kCustomLcid || culture->LCID() == kCustomDefaultLcid;
        if ((culture->IsNeutralCulture() && neutrals) || (!culture->IsNeutralCulture() && specifics) ||
            (isCustom && custom))
            out.push_back(culture);
    }
    return out;
}

std::shared_ptr<CultureInfo> CultureInfo::InstalledUICulture() {
    const auto data = Resolve(DefaultCultureName());
    return data ? GetCultureInfo(data->name) : Invariant();
}

// ---- Current and default cultures -------------------------------------------

std::shared_ptr<CultureInfo> CultureInfo::Current() {
    const std::u16string name = CurrentCultureName();
    if (t_current && t_current->Name() == name) return t_current;
    if (auto d = DefaultThreadCurrent(); d && d->Name() == name) return d;
    if (auto u = UserDefault(false); u->Name() == name) return u;
    try {
        return GetCultureInfo(name);
    } catch (const ArgumentException&) {
        return UserDefault(false);
    }
}

void CultureInfo::SetCurrent(std::shared_ptr<CultureInfo> culture) {
    if (!culture) ThrowArgumentNull("value");
    SetCurrentCultureName(culture->Name());
    t_current = std::move(culture);
}

std::shared_ptr<CultureInfo> CultureInfo::CurrentUI() {
    if (t_currentUI) return t_currentUI;
    if (auto d = DefaultThreadCurrentUI()) return d;
    return UserDefault(true);
}

void CultureInfo::SetCurrentUI(std::shared_ptr<CultureInfo> culture) {
    if (!culture) ThrowArgumentNull("value");
    t_currentUI = std::move(culture);
}

std::shared_ptr<CultureInfo> CultureInfo::DefaultThreadCurrent() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return store.defaultThread;
}

void CultureInfo::SetDefaultThreadCurrent(std::shared_ptr<CultureInfo> culture) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    SetDefaultThreadCultureName(culture ? std::optional<std::u16string>(culture->Name()) : std::nullopt);
    store.defaultThread = std::move(culture);
}

std::shared_ptr<CultureInfo> CultureInfo::DefaultThreadCurrentUI() {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    return store.defaultThreadUI;
}

void CultureInfo::SetDefaultThreadCurrentUI(std::shared_ptr<CultureInfo> culture) {
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.defaultThreadUI = std::move(culture);
}

void CultureInfo::ClearCachedData() {
    RefreshDefaultCultureName();
    datetime::LocalZone::Refresh();
    CurrentTimeZone::Drop();
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.userDefault.reset();
    store.userDefaultUI.reset();
    store.byName.clear();
    store.byLcid.clear();
}

// ---- Reading ----------------------------------------------------------------

namespace {

std::u16string DisplayNameIn(const CultureInfo& culture, const icu::Locale& language) {
    if (culture.Name().empty()) return u"Invariant Language (Invariant Country)";
    icu::UnicodeString name;
    icu::Locale(culture.IcuLocale().c_str()).getDisplayName(language, name);
    return FromIcu(name);
}

}  // namespace

std::u16string CultureInfo::DisplayName() const {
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
    if (auto it = names.find(name_); it != names.end()) return Latin1ToUtf16(it->second);
    if (name_.rfind(u"zh-Hant", 0) == 0 || name_ == u"zh-CHT") return u"CHT";
    if (name_.rfind(u"zh-Hans", 0) == 0 || name_ == u"zh-CHS") return u"CHS";
    const size_t hyphen = name_.find(u'-');
    if (auto it = names.find(name_.substr(0, hyphen)); it != names.end() && hyphen == std::u16string::npos)
        return Latin1ToUtf16(it->second);
    std::string iso3 = icu::Locale(icuLocale_.c_str()).getISO3Language();
    for (char& c : iso3) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return Latin1ToUtf16(iso3);
}

std::u16string CultureInfo::IetfLanguageTag() const {
    if (name_ == u"zh-CHT") return u"zh-Hant";
    if (name_ == u"zh-CHS") return u"zh-Hans";
    return name_;
}

std::shared_ptr<CultureInfo> CultureInfo::Parent() const {
    if (name_.empty()) return Invariant();
    const size_t hyphen = name_.rfind(u'-');
    if (hyphen == std::u16string::npos || name_ == u"zh-CHS" || name_ == u"zh-CHT") {
        if (name_ == u"zh-CHS" || name_ == u"zh-CHT") return GetCultureInfo(u"zh");
        return Invariant();
    }
    try {
        return GetCultureInfo(std::u16string_view(name_).substr(0, hyphen));
    } catch (const ArgumentException&) {
        return Invariant();
    }
}

int32_t CultureInfo::CultureTypes() const {
    int32_t types = neutral_ ? kNeutralCultures : kSpecificCultures;
    if (lcid_ == kCustomDefaultLcid || lcid_ == kCustomLcid) types |= kUserCustomCulture;
    return types;
}

bool CultureInfo::Equals(const std::shared_ptr<Object>& other) const {
    if (other.get() == this) return true;
    auto* culture = dynamic_cast<const CultureInfo*>(other.get());
    return culture && culture->name_ == name_ && culture->sortName_ == sortName_;
}

int32_t CultureInfo::GetHashCode() const { return static_cast<int32_t>(Fnv1a(sortName_, Fnv1a(name_))); }

std::shared_ptr<CultureInfo> CultureInfo::GetConsoleFallbackUICulture() {
    std::lock_guard lock(mutex_);
    if (!consoleFallback_) {
        const std::string language = name_.empty() ? "" : icu::Locale(icuLocale_.c_str()).getLanguage();
        const Data data =
            ComplexScriptLanguage(language) ? ResolveOrThrow(u"en") : Data{name_, icuLocale_, neutral_, lcid_};
        consoleFallback_ = Make(SpecificOf(data), true, false);
    }
    return consoleFallback_;
}

// ---- Companion objects and copies -------------------------------------------

std::shared_ptr<NumberFormatInfo> CultureInfo::NumberFormat() {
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
    numberFormat_ = std::move(format);
}

std::shared_ptr<DateTimeFormatInfo> CultureInfo::DateTimeFormat() {
    std::lock_guard lock(mutex_);
    if (!dateTimeFormat_) {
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
    dateTimeFormat_ = std::move(format);
}

std::shared_ptr<CompareInfo> CultureInfo::GetCompareInfo() {
    std::lock_guard lock(mutex_);
    if (!compareInfo_) compareInfo_ = std::make_shared<CompareInfo>(sortName_, sortLocale_);
    return compareInfo_;
}

std::shared_ptr<TextInfo> CultureInfo::GetTextInfo() {
    std::lock_guard lock(mutex_);
    if (!textInfo_) {
        auto info = std::make_shared<TextInfo>();
        info->cultureName = sortName_;
        info->icuLocale = sortLocale_;
        info->isReadOnly = readOnly_;
        if (!sortLocale_.empty()) {
            const icu::Locale locale(sortLocale_.c_str());
            info->isRightToLeft = locale.isRightToLeft();
            info->ansiCodePage = AnsiCodePageOf(locale.getLanguage(), locale.getScript());
            // A list separator that cannot be the decimal separator.
            UErrorCode status = U_ZERO_ERROR;
            icu::DecimalFormatSymbols symbols(locale, status);
            if (U_SUCCESS(status) &&
                FromIcu(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol)) == u",")
                info->listSeparator = u";";
        }
        textInfo_ = std::move(info);
    }
    return textInfo_;
}

std::shared_ptr<Object> CultureInfo::GetFormat(const std::shared_ptr<Object>& type) {
    if (dynamic_cast<const NumberFormatInfo*>(type.get())) return NumberFormat();
    if (dynamic_cast<const DateTimeFormatInfo*>(type.get())) return DateTimeFormat();
    return nullptr;
}

std::shared_ptr<CultureInfo> CultureInfo::Copy(bool readOnly) {
    auto copy = std::make_shared<CultureInfo>(Data{name_, icuLocale_, neutral_, lcid_}, sortName_, sortLocale_,
                                              readOnly, useUserOverride_);
    std::lock_guard lock(mutex_);
    const bool share = readOnly && neutral_;
    if (numberFormat_) copy->numberFormat_ = share ? numberFormat_ : numberFormat_->Clone(readOnly);
    if (dateTimeFormat_) copy->dateTimeFormat_ = share ? dateTimeFormat_ : dateTimeFormat_->Clone(readOnly);
    if (textInfo_) {
        copy->textInfo_ = std::make_shared<TextInfo>(*textInfo_);
        copy->textInfo_->isReadOnly = readOnly;
    }
    copy->compareInfo_ = compareInfo_;
    return copy;
}

std::shared_ptr<CultureInfo> CultureInfo::Clone() { return Copy(false); }

std::shared_ptr<CultureInfo> CultureInfo::ReadOnly(const std::shared_ptr<CultureInfo>& culture) {
    if (!culture) ThrowArgumentNull("ci");
    if (culture->readOnly_) return culture;
    return culture->Copy(true);
}

std::shared_ptr<const datetime::DateTimeFormatData> CurrentDateTimeFormatData() {
    return CultureInfo::Current()->DateTimeFormat()->data;
}

}  // namespace zelkar::interop
