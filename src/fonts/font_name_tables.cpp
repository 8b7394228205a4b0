/*
 * Supplies the name and code tables that font lookup relies on, together with the case folding
 * that makes family names comparable. Folding feeds both the equality test and the hash, and the
 * substitution map depends on the two agreeing. Substitutes are filled in by the constructor for
 * one platform, can be extended later, and are tried in order through a finder passed in by the
 * caller. The code mappers share a single append routine and differ only in the table given to
 * their base class; each is a constant singleton built on first use.
 */
#include "fonts/font_name_tables.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

namespace zelkar::fonts {

// Decided at compile time. A build without _WIN32, macOS included, gets 1 and with it the first
// set of substitutes in FontSubstitutionTable.
int32_t CurrentPlatformCode() {
#ifdef _WIN32
    return 0;
#else
    return 1;
#endif
}

namespace {

// Code points of a UTF-16 text; a lone surrogate is its own code point.
template <class F>
void ForEachCodePoint(std::u16string_view text, F&& f) {
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Only a high surrogate directly followed by a low one forms a pair. The length test comes
        // before the look ahead, so a high surrogate at the end of the text is passed on alone.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Worked example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra
            // increment then steps over the low half.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        f(c);
    }
}

// The inverse of the decoding above: 0x1F600 less 0x10000 is 0xF600, which splits into 0x3D and
// 0x200 and is written as D83D DE00. Lower values, lone surrogates among them, are written as one
// unit, so malformed text survives folding.
void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

using Names = std::vector<std::u16string>;

}  // namespace

// Uses ICU's simple folding, which maps one code point to one code point and does not depend on
// the locale. Sharp s is therefore not expanded: "Straße" and "STRASSE" stay different.
std::u16string FoldCase(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) {
        AppendCodePoint(out, static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT)));
    });
    return out;
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) {
    // Identical texts are settled here without building two folded copies.
    if (a == b) return true;
    return FoldCase(a) == FoldCase(b);
}

// Hashes the folded text, since names that EqualsIgnoreCase calls equal must have the same hash. A
// change to one has to be made to the other, or map lookups will miss entries.
size_t IgnoreCaseHash::operator()(const std::u16string& s) const { return std::hash<std::u16string>{}(FoldCase(s)); }

// ---------------------------------------------------------------- substitutes

FontSubstitutionTable::FontSubstitutionTable(int32_t platformCode) {
    // The first name in each group matters: off platform 1 it becomes the substitute for the rest
    // of its group, so reordering a group changes the result there.
    const Names groupA = {u"Arial", u"Helvetica", u"Verdana", u"Tahoma", u"Microsoft Sans Serif", u"Segoe UI",
                          u"Calibri"};
    const Names groupB = {u"Times New Roman", u"Times", u"Georgia", u"Cambria", u"Garamond", u"Book Antiqua"};
    const Names groupC = {u"Courier New", u"Courier",  u"Consolas",
                          u"Lucida Console", u"Monaco", u"Menlo", u"Lucida Sans Typewriter"};
    // Here the three groups point to freely available families, best choice first: "Helvetica"
    // leads to Liberation Sans, then DejaVu Sans, then WenQuanYi Zen Hei.
    if (platformCode == 1) {
        const Names listA = {u"Liberation Sans", u"DejaVu Sans", u"WenQuanYi Zen Hei"};
        const Names listB = {u"Liberation Serif", u"DejaVu Serif", u"Liberation Sans", u"DejaVu Sans"};
        const Names listC = {u"Liberation Mono", u"DejaVu Sans Mono", u"WenQuanYi Zen Hei Mono"};
        for (const auto& n : groupA) AddSubstitutes(n, &listA);
        for (const auto& n : groupB) AddSubstitutes(n, &listB);
        for (const auto& n : groupC) AddSubstitutes(n, &listC);
        const std::pair<const char16_t*, const char16_t*> singles[] = {
            {u"sans-serif", u"DejaVu Sans"},
            {u"serif", u"DejaVu Serif"},
            {u"monospace", u"DejaVu Sans Mono"},
            {u"DejaVu LGC Sans", u"DejaVu Sans"},
            {u"DejaVu LGC Serif", u"DejaVu Serif"},
            {u"DejaVu LGC Sans Mono", u"DejaVu Sans Mono"},
            {u"Arial Narrow", u"Liberation Sans Narrow"},
            {u"Bitstream Vera Sans", u"DejaVu Sans"},
            {u"Bitstream Vera Serif", u"DejaVu Serif"},
            {u"Bitstream Vera Sans Mono", u"DejaVu Sans Mono"},
            {u"Symbol", u"DejaVu Sans"},
            {u"SimSun", u"WenQuanYi Zen Hei"},
            {u"NSimSun", u"WenQuanYi Zen Hei Mono"},
            {u"SimHei", u"WenQuanYi Zen Hei"},
            {u"Microsoft YaHei", u"WenQuanYi Zen Hei"},
            {u"MS Gothic", u"WenQuanYi Zen Hei Mono"},
            {u"MS PGothic", u"WenQuanYi Zen Hei"},
            {u"MS Mincho", u"WenQuanYi Zen Hei"},
            {u"Meiryo", u"WenQuanYi Zen Hei"},
            {u"Malgun Gothic", u"WenQuanYi Zen Hei"},
            {u"Gulim", u"WenQuanYi Zen Hei"},
            {u"PMingLiU", u"WenQuanYi Zen Hei"},
            {u"MingLiU", u"WenQuanYi Zen Hei Mono"},
        };
        for (const auto& [name, target] : singles) {
            const Names list = {target};
            AddSubstitutes(name, &list);
        }
        // The two tables are alternatives. Without this return the reverse mappings below would be
        // added as well.
        return;
    }
    // Maps the members from index skip onwards to the group's first name. A skip of 1 keeps the
    // first name from being listed as its own substitute.
    auto toHead = [this](const Names& group, size_t skip) {
        const Names head = {group.front()};
        for (size_t i = skip; i < group.size(); ++i) AddSubstitutes(group[i], &head);
    };
    toHead(groupA, 1);
    toHead(groupB, 1);
    const Names headB = {groupB.front()};
    for (const char16_t* n : {u"Liberation Serif", u"DejaVu Serif", u"Bitstream Vera Serif", u"serif"})
        AddSubstitutes(n, &headB);
    toHead(groupC, 1);
    const std::pair<const char16_t*, const char16_t*> further[] = {
        {u"Liberation Sans Narrow", u"Arial Narrow"},
        {u"DejaVu Sans", u"Verdana"},
        {u"Bitstream Vera Sans", u"Verdana"},
        {u"sans-serif", u"Microsoft Sans Serif"},
        {u"monospace", u"Consolas"},
        {u"DejaVu Sans Mono", u"Consolas"},
        {u"WenQuanYi Zen Hei", u"Microsoft YaHei"},
        {u"WenQuanYi Zen Hei Mono", u"NSimSun"},
        {u"WenQuanYi Micro Hei", u"Microsoft YaHei"},
        {u"Droid Sans Fallback", u"SimSun"},
        {u"Noto Sans CJK SC", u"SimHei"},
    };
    // These run the other way from the platform 1 table, from names common on Linux to names
    // common on Windows.
    for (const auto& [name, target] : further) {
        const Names list = {target};
        AddSubstitutes(name, &list);
    }
}

// Tries the names in list order with the style unchanged and returns the first face found, or null
// when the family has no entry, the finder is empty or no name resolves. Only one level is
// followed here: off platform 1, "sans-serif" leads to Microsoft Sans Serif, and that name's own
// substitute, Arial, is not tried.
std::shared_ptr<FontFace> FontSubstitutionTable::FindSubstitute(const std::u16string& family, int32_t style,
                                                                const FontFinder& finder) const {
    const auto* list = Find(family);
    if (list == nullptr || !finder) return nullptr;
    for (const auto& name : *list)
        if (auto face = finder(name, style)) return face;
    return nullptr;
}

// A null or empty list is ignored, so it can neither create an entry nor clear one.
void FontSubstitutionTable::AddSubstitutes(const std::u16string& family, const std::vector<std::u16string>* list) {
    if (list == nullptr || list->empty()) return;
    const auto it = map_.find(family);
    if (it != map_.end() && !it->second.empty()) {
        // Older names stay in front, so a later addition is tried only after the substitutes
        // already present.
        it->second = MergeLists(it->second, *list);
        return;
    }
    map_[family] = *list;
}

// Keeps the first occurrence of each name: {A, B} and {B, C} give {A, B, C}. Names are compared
// exactly here, unlike the map's keys, so "Arial" and "arial" would both stay.
std::vector<std::u16string> FontSubstitutionTable::MergeLists(const std::vector<std::u16string>& older,
                                                              const std::vector<std::u16string>& newer) {
    std::vector<std::u16string> out;
    for (const auto* list : {&older, &newer})
        for (const auto& name : *list)
            if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
    return out;
}

// The pointer leads into the map, so it must not outlive the table. A later AddSubstitutes for the
// same family changes the list behind it.
const std::vector<std::u16string>* FontSubstitutionTable::Find(const std::u16string& family) const {
    const auto it = map_.find(family);
    return it == map_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- face names

bool FontCharsetTables::IsFixedPitchFamily(std::u16string_view family) {
    // The comparison is exact, case included: "courier new" is not recognised.
    static constexpr std::u16string_view kFixed[] = {u"Courier New", u"DejaVu Sans Mono", u"Liberation Mono",
                                                     u"WenQuanYi Zen Hei Mono"};
    for (auto name : kFixed)
        if (family == name) return true;
    return false;
}

std::optional<std::u16string> FontCharsetTables::MapLegacyFaceName(const std::optional<std::u16string>& faceName) {
    // An absent name stays absent and is not turned into an empty one.
    if (!faceName) return faceName;
    static constexpr std::u16string_view kReplacements[] = {u"Times New Roman", u"Arial", u"Courier New", u"Symbol"};
    // The number is an index into kReplacements, so "Helv" with 1 becomes Arial. Matching is
    // exact, and both arrays have to be changed together.
    static constexpr std::pair<std::u16string_view, int> kNames[] = {
        {u"Tms Rmn", 0}, {u"Helv", 1}, {u"MS Sans Serif", 1}, {u"Courier", 2}, {u"Symbol Set", 3}, {u"Helvetica", 1},
    };
    for (const auto& [name, replacement] : kNames)
        if (*faceName == name) return std::u16string(kReplacements[replacement]);
    return faceName;
}

// ---------------------------------------------------------------- alternate codes

void AlternateCodeMapper::AddAlternates(std::vector<int32_t>& codes) const {
    // The original length is fixed before anything is appended, so added codes are not looked up
    // themselves. With SymbolTwinMapper, whose table maps both ways, a loop over the growing list
    // would never end. For example, {0x41} becomes {0x41, 0xF041}.
    const size_t n = codes.size();
    for (size_t i = 0; i < n; ++i) {
        const auto it = table_.find(codes[i]);
        // Originals keep their places at the front, and an alternate is appended even if the list
        // already holds it.
        if (it != table_.end()) codes.push_back(it->second);
    }
}

namespace {

// Pairs of Unicode code point and Windows-1252 byte. Only the range 0x80 to 0x9F needs entries, as
// from 0xA0 to 0xFF byte and code point are equal; 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no
// character.
constexpr std::pair<int32_t, int32_t> kCp1252High[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87},
    {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x017D, 0x8E}, {0x2018, 0x91},
    {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
    {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};

}  // namespace

Windows1252Mapper::Windows1252Mapper()
    : AlternateCodeMapper(std::unordered_map<int32_t, int32_t>(std::begin(kCp1252High), std::end(kCp1252High))) {}

// The instance is created on the first call and handed out as const, so callers can share it
// without locking.
const Windows1252Mapper& Windows1252Mapper::Instance() {
    static const Windows1252Mapper instance;
    return instance;
}

namespace {

std::unordered_map<int32_t, int32_t> Cp1255Table() {
    std::unordered_map<int32_t, int32_t> t;
    for (const auto& [u, b] : kCp1252High) {
        // Windows-1255 has no characters at the positions these seven letters take in
        // Windows-1252, so they are left out.
        if (u == 0x0160 || u == 0x0152 || u == 0x017D || u == 0x0161 || u == 0x0153 || u == 0x017E || u == 0x0178)
            continue;
        t.emplace(u, b);
    }
    t.emplace(0x20AA, 0xA4);
    t.emplace(0x00D7, 0xAA);
    t.emplace(0x00F7, 0xBA);
    // The offsets run in parallel and the end is inclusive: U+05B0 to U+05C3 become 0xC0 to 0xD3.
    // The next two loops give 0xD4 to 0xD8 and 0xE0 to 0xFA.
    for (int32_t i = 0; i <= 0x05C3 - 0x05B0; ++i) t.emplace(0x05B0 + i, 0xC0 + i);
    for (int32_t i = 0; i <= 0x05F4 - 0x05F0; ++i) t.emplace(0x05F0 + i, 0xD4 + i);
    for (int32_t i = 0; i <= 0x05EA - 0x05D0; ++i) t.emplace(0x05D0 + i, 0xE0 + i);
    t.emplace(0x200E, 0xFD);
    t.emplace(0x200F, 0xFE);
    return t;
}

// Links each code from 0x20 to 0xFF with its counterpart 0xF000 higher, in both directions: 0x41
// finds 0xF041 and 0xF041 finds 0x41. The two ranges do not overlap, so no entry displaces
// another.
std::unordered_map<int32_t, int32_t> SymbolTwinTable() {
    std::unordered_map<int32_t, int32_t> t;
    for (int32_t c = 32; c <= 255; ++c) {
        t.emplace(c, c + 0xF000);
        t.emplace(c + 0xF000, c);
    }
    return t;
}

// One direction only: U+2000 to U+200A lead to the ordinary space, but 0x20 leads to none of them.
std::unordered_map<int32_t, int32_t> SpaceVariantTable() {
    std::unordered_map<int32_t, int32_t> t;
    for (int32_t c = 0x2000; c <= 0x200A; ++c) t.emplace(c, 0x20);
    return t;
}

}  // namespace

Windows1255Mapper::Windows1255Mapper() : AlternateCodeMapper(Cp1255Table()) {}
const Windows1255Mapper& Windows1255Mapper::Instance() {
    static const Windows1255Mapper instance;
    return instance;
}

SymbolTwinMapper::SymbolTwinMapper() : AlternateCodeMapper(SymbolTwinTable()) {}
const SymbolTwinMapper& SymbolTwinMapper::Instance() {
    static const SymbolTwinMapper instance;
    return instance;
}

SpaceVariantMapper::SpaceVariantMapper() : AlternateCodeMapper(SpaceVariantTable()) {}
const SpaceVariantMapper& SpaceVariantMapper::Instance() {
    static const SpaceVariantMapper instance;
    return instance;
}

// Four single mappings, none of them reversed: U+22C5 adds U+2219, while U+2219 adds nothing.
PlatformGlyphMapper::PlatformGlyphMapper()
    : AlternateCodeMapper({{0xF0B7, 0x2022}, {0x0000, 0x0020}, {0x22C3, 0x222A}, {0x22C5, 0x2219}}) {}
const PlatformGlyphMapper& PlatformGlyphMapper::Instance() {
    static const PlatformGlyphMapper instance;
    return instance;
}

}  // namespace zelkar::fonts
