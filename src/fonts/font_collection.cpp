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

namespace zelkar::fonts {

namespace fs = std::filesystem;

// ------------------------------------------------------------------ folders

std::string FontFolderLocator::GetUserFontFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') return {};
    return (fs::path(home) / ".local/share/fonts").string();
}

std::string FontFolderLocator::GetWindowsFontFolder() {
    const char* root = std::getenv("WINDIR");
    if (root == nullptr || *root == '\0') return {};
    return (fs::path(root) / "Fonts").string();
}

std::vector<std::string> FontFolderLocator::GetFontFolders() {
    switch (PlatformInfo::GetPlatform()) {
        case 0: {
            const std::string w = GetWindowsFontFolder();
            return w.empty() ? std::vector<std::string>{} : std::vector<std::string>{w};
        }
        case 1:
            return {GetUserFontFolder(),
                    "/usr/share/fonts",
                    "/usr/local/share/fonts",
                    "/usr/share/X11/fonts",
                    "/usr/X11R6/lib/X11/fonts",
                    "/usr/lib/X11/fonts",
                    "/opt/X11/share/fonts",
                    "/var/lib/fonts"};
        case 2:
            return {"/Library/Fonts"};
        default:
            return {};
    }
}

void DirectoryLister::CollectFilesRecursive(std::vector<std::string>& files, const std::string& folder) {
    std::vector<std::string> subfolders;
    std::error_code ec;
    fs::directory_iterator it(fs::u8path(folder), ec);
    if (ec) return;  // an unreadable folder contributes nothing
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::directory_entry& e = *it;
        std::error_code sec;
        const fs::file_status link = e.symlink_status(sec);
        if (sec) continue;
        const bool isLink = fs::is_symlink(link);
        const fs::file_status target = isLink ? e.status(sec) : link;
        if (sec) continue;
        if (fs::is_directory(target)) {
            if (!isLink) subfolders.push_back(e.path().string());
        } else if (fs::is_regular_file(target)) {
            files.push_back(e.path().string());
        }
    }
    for (const auto& sub : subfolders) CollectFilesRecursive(files, sub);
}

std::vector<FontFileEntry> FontFolderSet::ListFontFilesIn(const std::vector<std::string>& folders) {
    std::vector<FontFileEntry> result;
    try {
        std::unordered_set<std::u16string, IgnoreCaseHash, IgnoreCaseEqual> seen;
        for (const auto& folder : folders) {
            if (folder.empty()) continue;
            std::error_code ec;
            if (!fs::is_directory(fs::u8path(folder), ec)) continue;
            std::vector<std::string> files;
            DirectoryLister::CollectFilesRecursive(files, folder);
            for (auto& f : files)
                if (seen.insert(Utf8ToUtf16(f)).second) result.push_back(FontFileEntry{std::move(f)});
        }
    } catch (const std::exception&) {
        result.clear();
    }
    return result;
}

std::vector<FontFileEntry> FontFolderSet::ListFontFiles() const { return ListFontFilesIn(FontFolderLocator::GetFontFolders()); }

// ------------------------------------------------------------- fixed names

namespace {

std::u16string TrimWhiteSpace(const std::u16string& s) {
    size_t b = 0, e = s.size();
    while (b < e && u_isUWhiteSpace(s[b])) ++b;
    while (e > b && u_isUWhiteSpace(s[e - 1])) --e;
    return s.substr(b, e - b);
}

using NameMap = std::unordered_map<std::u16string, std::u16string, IgnoreCaseHash, IgnoreCaseEqual>;

// Installed Debian families standing in for the common commercial ones.
NameMap BuildSubstitutionMap() {
    static constexpr std::pair<const char16_t*, const char16_t*> kUnix[] = {
        // Metric-compatible Liberation faces.
        {u"Arial", u"Liberation Sans"},
        {u"Helvetica", u"Liberation Sans"},
        {u"Helvetica Neue", u"Liberation Sans"},
        {u"Arial Unicode MS", u"Liberation Sans"},
        {u"Microsoft Sans Serif", u"Liberation Sans"},
        {u"MS Sans Serif", u"Liberation Sans"},
        {u"Verdana", u"Liberation Sans"},
        {u"Tahoma", u"Liberation Sans"},
        {u"Segoe UI", u"Liberation Sans"},
        {u"Calibri", u"Liberation Sans"},
        {u"Candara", u"Liberation Sans"},
        {u"Corbel", u"Liberation Sans"},
        {u"Trebuchet MS", u"Liberation Sans"},
        {u"Century Gothic", u"Liberation Sans"},
        {u"Franklin Gothic Medium", u"Liberation Sans"},
        {u"Gill Sans MT", u"Liberation Sans"},
        {u"Lucida Sans", u"Liberation Sans"},
        {u"Lucida Grande", u"Liberation Sans"},
        {u"Geneva", u"Liberation Sans"},
        {u"Times New Roman", u"Liberation Serif"},
        {u"Times", u"Liberation Serif"},
        {u"Georgia", u"Liberation Serif"},
        {u"Cambria", u"Liberation Serif"},
        {u"Garamond", u"Liberation Serif"},
        {u"Book Antiqua", u"Liberation Serif"},
        {u"Palatino Linotype", u"Liberation Serif"},
        {u"Palatino", u"Liberation Serif"},
        {u"Constantia", u"Liberation Serif"},
        {u"Century Schoolbook", u"Liberation Serif"},
        {u"Bookman Old Style", u"Liberation Serif"},
        {u"MS Serif", u"Liberation Serif"},
        {u"Courier New", u"Liberation Mono"},
        {u"Courier", u"Liberation Mono"},
        {u"Consolas", u"Liberation Mono"},
        {u"Lucida Console", u"Liberation Mono"},
        {u"Lucida Sans Typewriter", u"Liberation Mono"},
        {u"Monaco", u"Liberation Mono"},
        {u"Menlo", u"Liberation Mono"},
        {u"Andale Mono", u"Liberation Mono"},
        // Generic and older free families.
        {u"sans-serif", u"DejaVu Sans"},
        {u"serif", u"DejaVu Serif"},
        {u"monospace", u"DejaVu Sans Mono"},
        {u"Bitstream Vera Sans", u"DejaVu Sans"},
        {u"Bitstream Vera Serif", u"DejaVu Serif"},
        {u"Bitstream Vera Sans Mono", u"DejaVu Sans Mono"},
        {u"Arial Black", u"DejaVu Sans"},
        {u"Symbol", u"DejaVu Sans"},
        // CJK families.
        {u"SimSun", u"WenQuanYi Zen Hei"},
        {u"NSimSun", u"WenQuanYi Zen Hei Mono"},
        {u"SimHei", u"WenQuanYi Zen Hei"},
        {u"Microsoft YaHei", u"WenQuanYi Zen Hei"},
        {u"Microsoft JhengHei", u"WenQuanYi Zen Hei"},
        {u"PMingLiU", u"WenQuanYi Zen Hei"},
        {u"MingLiU", u"WenQuanYi Zen Hei Mono"},
        {u"MS Gothic", u"WenQuanYi Zen Hei Mono"},
        {u"MS PGothic", u"WenQuanYi Zen Hei"},
        {u"MS Mincho", u"WenQuanYi Zen Hei"},
        {u"Malgun Gothic", u"WenQuanYi Zen Hei"},
    };
    static_assert(std::size(kUnix) == 58);
    // Elsewhere the free families map to the commercial ones.
    static constexpr std::pair<const char16_t*, const char16_t*> kOther[] = {
        {u"Liberation Sans", u"Arial"},
        {u"Liberation Serif", u"Times New Roman"},
        {u"Liberation Mono", u"Courier New"},
        {u"Liberation Sans Narrow", u"Arial Narrow"},
        {u"DejaVu Sans", u"Verdana"},
        {u"DejaVu Serif", u"Georgia"},
        {u"DejaVu Sans Mono", u"Consolas"},
        {u"Bitstream Vera Sans", u"Verdana"},
        {u"Bitstream Vera Serif", u"Georgia"},
        {u"Bitstream Vera Sans Mono", u"Consolas"},
        {u"Helvetica", u"Arial"},
        {u"Helvetica Neue", u"Arial"},
        {u"Times", u"Times New Roman"},
        {u"Courier", u"Courier New"},
        {u"Nimbus Sans", u"Arial"},
        {u"Nimbus Roman", u"Times New Roman"},
        {u"Nimbus Mono PS", u"Courier New"},
        {u"FreeSans", u"Arial"},
        {u"FreeSerif", u"Times New Roman"},
        {u"FreeMono", u"Courier New"},
        {u"sans-serif", u"Arial"},
        {u"serif", u"Times New Roman"},
        {u"monospace", u"Courier New"},
        {u"Lucida Grande", u"Segoe UI"},
        {u"Geneva", u"Tahoma"},
        {u"Monaco", u"Consolas"},
        {u"Menlo", u"Consolas"},
        {u"WenQuanYi Zen Hei", u"Microsoft YaHei"},
        {u"WenQuanYi Zen Hei Mono", u"NSimSun"},
    };
    static_assert(std::size(kOther) == 29);
    NameMap map;
    auto fill = [&map](const auto& pairs) {
        for (const auto& [key, value] : pairs)
            if (!map.emplace(key, value).second) throw ArgumentException("Duplicate substitution key.");
    };
    if (PlatformInfo::GetPlatform() == 1)
        fill(kUnix);
    else
        fill(kOther);
    return map;
}

// Names renamed before their last word is dropped.
const std::u16string* FixedRename(const std::u16string& name) {
    static const std::pair<std::u16string, std::u16string> kRenames[] = {
        {u"Arial Narrow", u"Liberation Sans"},
        {u"Segoe UI Symbol", u"DejaVu Sans"},
        {u"Segoe UI Emoji", u"DejaVu Sans"},
        {u"Lucida Sans Unicode", u"DejaVu Sans"},
        {u"MS Reference Sans Serif", u"DejaVu Sans"},
    };
    for (const auto& [from, to] : kRenames)
        if (name == from) return &to;
    return nullptr;
}

bool IsKeptWord(const std::u16string& word) {
    static const std::unordered_set<std::u16string> kKept = {u"Sans", u"Serif", u"Mono", u"Narrow",
                                                             u"Condensed", u"Std", u"Pro"};
    return kKept.count(word) != 0;
}

using DescriptorList = std::vector<const FontFaceDescriptor*>;
using DescriptorIndex = std::unordered_map<std::u16string, DescriptorList, IgnoreCaseHash, IgnoreCaseEqual>;

// The process-wide registry state, built on first use.
struct RegistryState {
    NameMap substitutions;
    std::vector<FontFaceDescriptor> descriptors;
    DescriptorIndex byFamily;
    DescriptorIndex byFullName;
    std::shared_mutex cacheLock;  // guards familyCache
    std::mutex buildLock;         // held while one family's faces load
    std::unordered_map<std::u16string, std::shared_ptr<FontFamilyEntry>, IgnoreCaseHash, IgnoreCaseEqual> familyCache;

    RegistryState();
};

thread_local bool tLastResortEnabled = false;

RegistryState& State() {
    static RegistryState state;
    return state;
}

RegistryState::RegistryState() {
    tLastResortEnabled = true;
    substitutions = BuildSubstitutionMap();
    const std::vector<FontFolderSet> sets{FontFolderSet(0)};
    descriptors = FontCollection::ScanFolderSets(&sets);
    for (const auto& d : descriptors)
        for (const auto& name : d.familyNames) byFamily[name].push_back(&d);
    for (const auto& d : descriptors)
        for (const auto& name : d.fullNames) byFullName[name].push_back(&d);
}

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

const FontFaceDescriptor& FontCollection::ChooseDescriptor(const FontFaceDescriptor& newer,
                                                          const FontFaceDescriptor& older) {
    if (newer.priority != older.priority) return newer.priority > older.priority ? newer : older;
    if (newer.collectionMember != older.collectionMember) return newer.collectionMember ? newer : older;
    if (newer.hasOptionalTable != older.hasOptionalTable) return newer.hasOptionalTable ? older : newer;
    return newer;
}

std::optional<std::u16string> FontCollection::StripLastWord(const std::u16string& name) {
    const size_t p = name.rfind(u' ');
    if (p == std::u16string::npos || p == 0 || p + 1 == name.size()) return std::nullopt;
    if (IsKeptWord(name.substr(p + 1))) return std::nullopt;
    return name.substr(0, p);
}

// ---------------------------------------------------------------- instances

FontCollection::FontCollection() : folderSets_{FontFolderSet(0)} { State(); }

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
        instance = std::make_unique<FontCollection>();
        tLastResortEnabled = true;
    }
    return *instance;
}

void FontCollection::Dispose() {
    std::lock_guard<std::mutex> lock(nameLock_);
    nameCache_.clear();
}

std::shared_ptr<FontFamilyEntry> FontCollection::GetFamilyEntry(const std::u16string& name) {
    RegistryState& state = State();
    {
        std::shared_lock<std::shared_mutex> read(state.cacheLock);
        auto it = state.familyCache.find(name);
        if (it != state.familyCache.end()) return it->second;
    }
    std::lock_guard<std::mutex> build(state.buildLock);
    {
        std::shared_lock<std::shared_mutex> read(state.cacheLock);
        auto it = state.familyCache.find(name);
        if (it != state.familyCache.end()) return it->second;
    }
    DescriptorList found;
    if (auto it = state.byFamily.find(name); it != state.byFamily.end()) found = it->second;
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

std::shared_ptr<FontFace> FontCollection::GetFirstAvailableFont() {
    std::vector<FontFaceDescriptor> faces;
    {
        std::lock_guard<std::mutex> lock(enumerateLock_);
        if (!enumerated_) enumerated_ = ScanFolderSets(&folderSets_);
        faces = *enumerated_;
    }
    for (const auto& d : faces) {
        if (!d.familyName) continue;
        if (auto face = FindFont(&*d.familyName, 0)) return face;
    }
    return nullptr;
}

std::shared_ptr<FontFace> FontCollection::GetFont(const std::u16string* family, int32_t style,
                                                  const std::u16string* alternate) {
    if (auto face = FindFont(family, style)) return face;
    if (alternate != nullptr && !alternate->empty())
        if (auto face = FindFont(alternate, style)) return face;
    if (auto face = FindFont(&DefaultFamily(), style)) return face;
    if (auto face = GetFirstAvailableFont()) return face;
    throw InvalidOperationException("No font face found for the family \"" +
                                    (family != nullptr ? Utf16ToUtf8(*family) : std::string()) + "\".");
}

}  // namespace zelkar::fonts
