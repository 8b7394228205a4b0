// The font collection: the registry of installed faces, family lookup with
// substitutes, and the per-thread instances.
#include "fonts/font_collection.hpp"

#include <unicode/uchar.h>

#include <cstdlib>
#include <filesystem>
#include <shared_mutex>
#include <unordered_set>

#include "fonts/sfnt_font_reader.hpp"
#include "util/errors.hpp"
#include "util/helpers.hpp"
#include "util/text.hpp"

#include "fonts/font_substitutes.hpp"

namespace zelkar::fonts {

using detail::BuildSubstitutionMap;
using detail::FixedRename;
using detail::IsKeptWord;
using detail::NameMap;

namespace {

// White space is tested one UTF-16 unit at a time, which suffices because every Unicode white
// space character fits in one unit. The e > b guard ends the second loop on blank text, which
// comes back empty. For " Foo " the loops stop at b = 1 and e = 4, leaving three units.
std::u16string TrimWhiteSpace(const std::u16string& s) {
    size_t b = 0, e = s.size();
    while (b < e && u_isUWhiteSpace(s[b])) ++b;
    while (e > b && u_isUWhiteSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

using DescriptorList = std::vector<const FontFaceDescriptor*>;
using DescriptorIndex = std::unordered_map<std::u16string, DescriptorList, IgnoreCaseHash, IgnoreCaseEqual>;

// The process-wide registry state, built on first use.
struct RegistryState {
    NameMap substitutions;
    std::vector<FontFaceDescriptor> descriptors;
    // Both indexes hold pointers into descriptors, so that vector must not grow or be reassigned
    // once they are filled.
    DescriptorIndex byFamily;
    DescriptorIndex byFullName;
    std::shared_mutex cacheLock;  // guards familyCache
    std::mutex buildLock;         // held while one family's faces load
    std::unordered_map<std::u16string, std::shared_ptr<FontFamilyEntry>, IgnoreCaseHash, IgnoreCaseEqual> familyCache;

    RegistryState();
};

// Starts false on each thread. It turns true on the thread that builds the registry and on a
// thread that makes its instance through GetThreadInstance; FindFont requires it together with
// lastResortAllowed.
thread_local bool tLastResortEnabled = false;

// The function-local static lets the first caller build the registry while other threads wait.
// Code run by the constructor must not call State(), since re-entering the initialization is
// undefined.
RegistryState& State() {
    static RegistryState state;
    return state;
}

RegistryState::RegistryState() {
    tLastResortEnabled = true;
    substitutions = BuildSubstitutionMap();
    const std::vector<FontFolderSet> sets{FontFolderSet(0)};
    descriptors = FontCollection::ScanFolderSets(&sets);
    // A face is listed under each of its family names, in scan order; that order later settles
    // ties between otherwise equal faces.
    for (const auto& d : descriptors)
        for (const auto& name : d.familyNames) byFamily[name].push_back(&d);
    for (const auto& d : descriptors)
        for (const auto& name : d.fullNames) byFullName[name].push_back(&d);
}

// Keeps one descriptor per style, so only the winner of each style gets loaded. Styles 0, 1, 0
// give two entries: the third descriptor competes with the first and, even when it wins, takes
// over the first position.
std::vector<const FontFaceDescriptor*> GroupByStyle(const DescriptorList& descriptors) {
    std::vector<std::pair<int32_t, const FontFaceDescriptor*>> byStyle;  // in first-insertion order
    for (const auto* d : descriptors) {
        bool placed = false;
        for (auto& [style, held] : byStyle) {
            if (style == d->styleBits) {
                held = &FontCollection::ChooseDescriptor(*d, *held);
                placed = true;
                break;
            }
        }
        if (!placed) byStyle.emplace_back(d->styleBits, d);
    }
    std::vector<const FontFaceDescriptor*> out;
    for (const auto& entry : byStyle) out.push_back(entry.second);
    return out;
}

}  // namespace

const std::u16string& FontCollection::DefaultFamily() {
    static const std::u16string name = u"DejaVu Sans";
    return name;
}

const std::u16string& FontCollection::LastResortFamily() {
    static const std::u16string name = u"DejaVu Sans";
    return name;
}

bool FontCollection::ThreadLastResortEnabled() { return tLastResortEnabled; }

const std::u16string* FontCollection::FindRegistrySubstitute(const std::u16string& family) {
    const auto& map = State().substitutions;
    auto it = map.find(family);
    return it == map.end() ? nullptr : &it->second;
}

size_t FontCollection::RegistrySubstituteCount() { return State().substitutions.size(); }

const std::vector<FontFaceDescriptor>& FontCollection::AllDescriptors() { return State().descriptors; }

std::vector<FontFaceDescriptor> FontCollection::ScanFolderSets(const std::vector<FontFolderSet>* sets) {
    std::vector<FontFaceDescriptor> result;
    if (sets == nullptr) return result;
    SfntFontReader reader;
    for (const auto& set : *sets) {
        for (const auto& entry : set.ListFontFiles()) {
            // A fresh list per file means that when enumeration throws halfway, the faces already
            // read from that file are dropped too.
            std::vector<FontFaceDescriptor> faces;
            try {
                reader.EnumerateFaces(faces, entry, set.Priority());
            } catch (const std::exception&) {
                continue;  // an unreadable file is dropped
            }
            for (auto& f : faces) result.push_back(std::move(f));
        }
    }
    return result;
}

// Priority decides first, then a collection member wins, then a face without the optional table; a
// full tie goes to the newer one. Priority 1 thus beats priority 0 whatever the flags say.
const FontFaceDescriptor& FontCollection::ChooseDescriptor(const FontFaceDescriptor& newer,
                                                          const FontFaceDescriptor& older) {
    if (newer.priority != older.priority) return newer.priority > older.priority ? newer : older;
    if (newer.collectionMember != older.collectionMember) return newer.collectionMember ? newer : older;
    if (newer.hasOptionalTable != older.hasOptionalTable) return newer.hasOptionalTable ? older : newer;
    return newer;
}

std::optional<std::u16string> FontCollection::StripLastWord(const std::u16string& name) {
    const size_t p = name.rfind(u' ');
    // A space at the very start or end leaves no word to drop. "Abc Light" splits at p = 3 and
    // gives "Abc", unless "Light" is a kept word.
    if (p == std::u16string::npos || p == 0 || p + 1 == name.size()) return std::nullopt;
    if (IsKeptWord(name.substr(p + 1))) return std::nullopt;
    return name.substr(0, p);
}

// ---------------------------------------------------------------- instances

FontCollection::FontCollection() : folderSets_{FontFolderSet(0)} { State(); }

// The given sets are used only by GetFirstAvailableFont. Lookups by name go to the process-wide
// registry, which scans its own default set.
FontCollection::FontCollection(const std::vector<FontFolderSet>* folderSets) {
    if (folderSets == nullptr) ThrowArgumentNull("folderSets");
    folderSets_ = *folderSets;
    State();
}

FontCollection::~FontCollection() { Dispose(); }

FontCollection& FontCollection::GetThreadInstance() {
    State();
    thread_local std::unique_ptr<FontCollection> instance;
    if (!instance) {
        // The flag is set here as well because the registry may have been built on another thread,
        // which leaves this thread's copy false.
        instance = std::make_unique<FontCollection>();
        tLastResortEnabled = true;
    }
    return *instance;
}

// Drops only this instance's name cache. The process-wide family cache keeps its entries, so a
// later lookup refills this one without loading faces again.
void FontCollection::Dispose() {
    std::lock_guard<std::mutex> lock(nameLock_);
    nameCache_.clear();
}

// Returns the shared entry for a name and is never null: an unknown name gets an entry without
// faces, which is cached as well, so later misses stay cheap.
std::shared_ptr<FontFamilyEntry> FontCollection::GetFamilyEntry(const std::u16string& name) {
    RegistryState& state = State();
    {
        std::shared_lock<std::shared_mutex> read(state.cacheLock);
        auto it = state.familyCache.find(name);
        if (it != state.familyCache.end()) return it->second;
    }
    // Loading happens under buildLock alone, so families already cached stay readable meanwhile.
    // The cache is checked again because another thread may have loaded this family while we
    // waited for the lock.
    std::lock_guard<std::mutex> build(state.buildLock);
    {
        std::shared_lock<std::shared_mutex> read(state.cacheLock);
        auto it = state.familyCache.find(name);
        if (it != state.familyCache.end()) return it->second;
    }
    DescriptorList found;
    if (auto it = state.byFamily.find(name); it != state.byFamily.end()) found = it->second;
    // Full names count only when no family has the name, so a family is never mixed with faces
    // that merely share its name as their full name.
    if (found.empty())
        if (auto it = state.byFullName.find(name); it != state.byFullName.end()) found = it->second;
    std::vector<std::shared_ptr<FontFace>> faces;
    for (const auto* d : GroupByStyle(found)) {
        // A face that cannot be loaded is left out of its family (and so
        // stays out: the family is cached without it).
        try {
            SfntFontReader reader;
            if (auto face = reader.LoadFace(*d, d->fullName.value_or(u""))) faces.push_back(std::move(face));
        } catch (const std::exception&) {
        }
    }
    auto entry = std::make_shared<FontFamilyEntry>(name, faces);
    std::unique_lock<std::shared_mutex> write(state.cacheLock);
    state.familyCache.emplace(name, entry);
    return entry;
}

// Gives null only for an empty name or a family without faces, since the non-exact FindFace falls
// back to other styles. nameLock_ is released during GetFamilyEntry; threads racing here store the
// same shared entry.
std::shared_ptr<FontFace> FontCollection::LookupFamily(const std::u16string& name, int32_t style) {
    if (name.empty()) return nullptr;
    std::shared_ptr<FontFamilyEntry> entry;
    {
        std::lock_guard<std::mutex> lock(nameLock_);
        auto it = nameCache_.find(name);
        if (it != nameCache_.end()) entry = it->second;
    }
    if (!entry) {
        entry = GetFamilyEntry(name);
        std::lock_guard<std::mutex> lock(nameLock_);
        nameCache_[name] = entry;
    }
    return entry->FindFace(style, false);
}

// Tries ever looser forms of the name and stops at the first face: as given, trimmed without
// leading @ signs, substituted, renamed or shortened, then the last resort. Reordering the steps
// changes which font a document gets.
std::shared_ptr<FontFace> FontCollection::FindFont(const std::u16string* family, int32_t style) {
    if (family == nullptr || family->empty()) return nullptr;
    if (auto face = LookupFamily(*family, style)) return face;
    std::u16string name = TrimWhiteSpace(*family);
    size_t at = 0;
    while (at < name.size() && name[at] == u'@') ++at;
    name.erase(0, at);
    if (name.empty()) return nullptr;
    if (auto face = LookupFamily(name, style)) return face;
    if (const auto* sub = FindRegistrySubstitute(name))
        if (auto face = LookupFamily(*sub, style)) return face;
    // A fixed rename replaces the plain cut at the last space, which ignores kept words. The p > 0
    // test avoids an empty key for a name such as "@ Foo", which has become " Foo" by now.
    if (const auto* renamed = FixedRename(name)) {
        if (auto face = LookupFamily(*renamed, style)) return face;
    } else if (const size_t p = name.rfind(u' '); p != std::u16string::npos && p > 0) {
        if (auto face = LookupFamily(name.substr(0, p), style)) return face;
    }
    if (auto stripped = StripLastWord(name); stripped && !stripped->empty())
        if (auto face = LookupFamily(*stripped, style)) return face;
    if (lastResortAllowed && tLastResortEnabled) return LookupFamily(LastResortFamily(), style);
    return nullptr;
}

// Walks this instance's folder sets, scanned once and remembered, and asks for style 0 of each
// named face through FindFont. A face is therefore returned only if the registry lookup succeeds.
std::shared_ptr<FontFace> FontCollection::GetFirstAvailableFont() {
    std::vector<FontFaceDescriptor> faces;
    {
        std::lock_guard<std::mutex> lock(enumerateLock_);
        if (!enumerated_) enumerated_ = ScanFolderSets(&folderSets_);
        // Copied so that the lock is not held while FindFont loads faces.
        faces = *enumerated_;
    }
    for (const auto& d : faces) {
        if (!d.familyName) continue;
        if (auto face = FindFont(&*d.familyName, 0)) return face;
    }
    return nullptr;
}

// FindFont already includes the last resort, so for a usable family name the alternate is reached
// only when that step is disabled or finds nothing. A null or empty family moves on to the
// alternate at once.
std::shared_ptr<FontFace> FontCollection::GetFont(const std::u16string* family, int32_t style,
                                                  const std::u16string* alternate) {
    if (auto face = FindFont(family, style)) return face;
    if (alternate != nullptr && !alternate->empty())
        if (auto face = FindFont(alternate, style)) return face;
    // Still useful after the steps above, since the default family is looked up by name even where
    // the last-resort step is not allowed.
    if (auto face = FindFont(&DefaultFamily(), style)) return face;
    if (auto face = GetFirstAvailableFont()) return face;
    throw InvalidOperationException("No font face found for the family \"" +
                                    (family != nullptr ? Utf16ToUtf8(*family) : std::string()) + "\".");
}

}  // namespace zelkar::fonts
