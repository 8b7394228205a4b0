// Cultures by name and number, the list of cultures, and the current and default cultures.
#include "interop/value_types/culture.hpp"

#include <unicode/locid.h>
#include <unicode/uloc.h>

#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "interop/value_types/culture_internal.hpp"
#include "interop/value_types/time_zone.hpp"
#include "util/current_culture.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop {

namespace detail {

// Finds cultures by name, by a pair of names or by number, and keeps track of the current and
// default ones. Lookups search a process-wide store under its mutex, resolve a miss with the mutex
// free, then lock again and keep whichever entry was stored first, so threads share one object per
// key. The current culture is held per thread, with the process default and then the machine's
// default behind it. Clearing drops the lookup tables and machine defaults but leaves cultures
// that were explicitly set.
std::shared_ptr<CultureInfo> Make(const CultureInfo::Data& data, bool readOnly, bool useUserOverride) {
    return std::make_shared<CultureInfo>(data, data.name, data.icuLocale, readOnly, useUserOverride);
}

}  // namespace detail

using detail::Lower;
using detail::Make;
using detail::NameOf;
using detail::Resolve;
using detail::ResolveOrThrow;
using detail::SpecificOf;
using detail::ThrowNotFound;

namespace {

// The mutex guards every other member. It is not recursive, so code that holds it must not call a
// function that locks it again, such as GetCultureInfo.
struct Store {
    std::mutex mutex;
    // Keys are lower-cased. Several keys can lead to one object, and pairs of names are kept here
    // too under a joined key.
    std::unordered_map<std::u16string, std::shared_ptr<CultureInfo>> byName;
    std::map<int32_t, std::shared_ptr<CultureInfo>> byLcid;
    // Filled on first use by UserDefault, unlike the two defaults below, which stay null until a
    // caller sets them.
    std::shared_ptr<CultureInfo> userDefault, userDefaultUI;
    std::shared_ptr<CultureInfo> defaultThread, defaultThreadUI;
};

Store& TheStore() {
    // Built on first call, which C++ makes thread-safe, so it is ready even for callers running
    // during static initialisation.
    static Store store;
    return store;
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
        // Runs with the mutex held, so just one object is made per slot; Resolve must therefore
        // not lock the store.
        const auto data = Resolve(DefaultCultureName());
        // Empty data means the invariant culture, but as a new writable object, not the read-only
        // one that Invariant() shares.
        slot = Make(data ? *data : CultureInfo::Data{}, false, true);
    }
    return slot;
}

}  // namespace

// The sort name and locale are separate from the culture's own, so a culture can carry one name
// and sort by the rules of another.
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

// Lives outside the store, so ClearCachedData does not replace it.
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
    // An unknown name throws here, before anything is stored. Two threads may both get this far
    // with the same name; the emplace below settles which object is kept.
    auto culture = Make(ResolveOrThrow(name), true, false);
    std::lock_guard lock(store.mutex);
    // Stored under its own name; a second thread's entry made first stays.
    const auto stored = store.byName.emplace(Lower(culture->Name()), culture).first->second;
    // Adds the spelling that was asked for as a second key to the same object. If it equals the
    // culture's own lower-cased name, this does nothing.
    store.byName.emplace(key, stored);
    return stored;
}

std::shared_ptr<CultureInfo> CultureInfo::GetCultureInfo(std::u16string_view name, std::u16string_view altName) {
    // The separator keeps pairs distinct: without it "ab" with "c" and "a" with "bc" would share a
    // key, and a pair could match a single name.
    const std::u16string key = Lower(name) + u'\u0001' + Lower(altName);
    Store& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (auto it = store.byName.find(key); it != store.byName.end()) return it->second;
    }
    const Data data = ResolveOrThrow(name);
    const Data alt = ResolveOrThrow(altName);
    // Name, number and locale come from the first culture, sorting from the second.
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
    // These two numbers are shared by cultures without one of their own, so they identify no
    // locale and end as not found.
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
                // Pads to at least four digits: 4242 is reported as "4242 (0x1092)", and 9 as "9
                // (0x0009)".
                std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(lcid));
                return std::string(hex);
            }() + ")");
    // The culture reports the number it was asked for, even if resolving its name gave another. It
    // is stored by number only, so a lookup by name can return a different object.
    data->lcid = lcid;
    auto culture = Make(*data, true, false);
    std::lock_guard lock(store.mutex);
    return store.byLcid.emplace(lcid, culture).first->second;
}

std::shared_ptr<CultureInfo> CultureInfo::GetCultureInfoByIetfLanguageTag(std::u16string_view name) {
    const std::u16string lower = Lower(name);
    // Refused before the lookup, in any letter case, whether or not GetCultureInfo would accept
    // them.
    if (lower == u"zh-chs" || lower == u"zh-cht") ThrowNotFound("name", Utf16ToUtf8(std::u16string(name)));
    auto culture = GetCultureInfo(name);
    if (culture->LCID() > 0xFFFF || culture->LCID() == 1034) ThrowNotFound("name", Utf16ToUtf8(std::u16string(name)));
    return culture;
}

std::shared_ptr<CultureInfo> CultureInfo::CreateSpecificCulture(std::u16string_view name) {
    // Makes a new writable culture on each call and does not store it, so a caller's changes stay
    // out of the shared ones.
    return Make(SpecificOf(ResolveOrThrow(name)), false, true);
}

std::vector<std::shared_ptr<CultureInfo>> CultureInfo::GetCultures(int32_t types) {
    if (types <= 0 || types > 127)
        ThrowArgumentOutOfRange(
            "types", "Valid values are between " + std::to_string(1) + " and " + std::to_string(127) + ", inclusive.");
    // With types = 32 nothing is left after this, so all three flags below are false and the list
    // comes back empty.
    types &= ~kWindowsOnlyCultures;
    const bool neutrals = (types & (kNeutralCultures | kFrameworkCultures)) != 0;
    const bool specifics = (types & (kSpecificCultures | kInstalledWin32Cultures | kFrameworkCultures)) != 0;
    const bool custom = (types & (kUserCustomCulture | kReplacementCultures)) != 0;
    std::set<std::u16string> names;
    int32_t count = 0;
    const icu::Locale* locales = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        // Locales with a variant are left out, and their parents are not added on their account.
        if (*locales[i].getVariant()) continue;
        const std::u16string name = NameOf(locales[i]);
        names.insert(name);
        // The neutral parents of specific cultures are cultures too.
        std::string parent = locales[i].getLanguage();
        // A locale with language zh, script Hans and a region adds "zh-Hans" here and "zh" below.
        // The set drops the repeats that many regions produce and keeps the names in order.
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
            // A name that cannot be resolved is skipped, so one such locale does not fail the
            // whole list.
            continue;
        }
        const bool isCustom = culture->LCID() == kCustomLcid || culture->LCID() == kCustomDefaultLcid;
        // One test joined by "or", so a culture that fits several of the requested kinds is still
        // listed once.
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
    // The current name decides. The thread's object is used only while its name still matches,
    // because the name is kept elsewhere. Objects that callers set are tried before a stored
    // culture of the same name, since they may differ from it.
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
    // Must come before the move on the next line, which leaves culture empty.
    SetCurrentCultureName(culture->Name());
    t_current = std::move(culture);
}

std::shared_ptr<CultureInfo> CultureInfo::CurrentUI() {
    // No separate name is kept for the UI culture, so the thread's object wins without a
    // comparison.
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
    // Null clears the default. Name and object are changed under one lock, so two setters cannot
    // leave them mismatched, and the name is read before the move below.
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
    // Comes before the slots are reset, so a machine default rebuilt afterwards starts from the
    // fresh name.
    RefreshDefaultCultureName();
    datetime::LocalZone::Refresh();
    CurrentTimeZone::Drop();
    Store& store = TheStore();
    std::lock_guard lock(store.mutex);
    // The next call to UserDefault refills these. Cultures already handed out live on through
    // their shared pointers, but a later lookup of the same name gives a new object, so pointers
    // must not be compared across this call.
    store.userDefault.reset();
    store.userDefaultUI.reset();
    store.byName.clear();
    store.byLcid.clear();
}

}  // namespace zelkar::interop
