// The fixed family names of the font collection: substitutes for common
// commercial families, renames, and the words a family name keeps.
#include "fonts/font_substitutes.hpp"

#include <unordered_set>

#include "util/errors.hpp"
#include "util/helpers.hpp"

namespace zelkar::fonts::detail {

// Installed Debian families standing in for the common commercial ones.
NameMap BuildSubstitutionMap() {
    // Each row maps a requested family to the one used in its place, and this table is used when
    // PlatformInfo::GetPlatform() returns 1. No value here is also a key, so one lookup gives the
    // final name: "Courier" leads to "Liberation Mono", which has no row of its own. A new row
    // should keep this, because a value that is also a key would need a second lookup.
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
    // The build stops if a row is added or removed without changing this number.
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
    // The same row count guard for the second table. Its values are not keys of this table either,
    // so one lookup is enough here too.
    static_assert(std::size(kOther) == 29);
    // Keys are hashed and compared through IgnoreCaseHash and IgnoreCaseEqual, so two rows whose
    // keys differ only in case count as the same key.
    NameMap map;
    // The lambda is generic because the two tables have different lengths and so different array
    // types. emplace leaves an existing entry alone and reports false, so a repeated key throws
    // here instead of the later row being silently lost.
    auto fill = [&map](const auto& pairs) {
        for (const auto& [key, value] : pairs)
            if (!map.emplace(key, value).second) throw ArgumentException("Duplicate substitution key.");
    };
    // Exactly one table goes in. They point in opposite directions, "Arial" to "Liberation Sans"
    // in kUnix and "Liberation Sans" to "Arial" in kOther, so filling the map from both would
    // create cycles and also throw on shared keys such as "Helvetica".
    if (PlatformInfo::GetPlatform() == 1)
        fill(kUnix);
    else
        fill(kOther);
    // Each call builds a new map that belongs to the caller; nothing is cached here.
    return map;
}

// Names renamed before their last word is dropped.
const std::u16string* FixedRename(const std::u16string& name) {
    // Built on the first call and kept until the program ends, which is what lets the function
    // hand out pointers to its strings. The results are the same on every platform, and both of
    // them are also keys of kOther.
    static const std::pair<std::u16string, std::u16string> kRenames[] = {
        {u"Arial Narrow", u"Liberation Sans"},
        {u"Segoe UI Symbol", u"DejaVu Sans"},
        {u"Segoe UI Emoji", u"DejaVu Sans"},
        {u"Lucida Sans Unicode", u"DejaVu Sans"},
        {u"MS Reference Sans Serif", u"DejaVu Sans"},
    };
    // The comparison is exact, unlike a NameMap lookup: "arial narrow" does not match. The binding
    // has to stay a reference, since with a copy the returned pointer would refer to a loop
    // variable that is gone after the return.
    for (const auto& [from, to] : kRenames)
        if (name == from) return &to;
    // Null means that the name has no fixed rename, so callers must test the result before they
    // dereference it.
    return nullptr;
}

// Matching is case-sensitive and covers the whole word: "Mono" is kept, "mono" and "Monospace" are
// not.
bool IsKeptWord(const std::u16string& word) {
    // Created once on the first call and only read afterwards. "Narrow" is in the set although
    // FixedRename replaces "Arial Narrow" as a whole, so it matters for other families, such as
    // "Liberation Sans Narrow".
    static const std::unordered_set<std::u16string> kKept = {u"Sans", u"Serif", u"Mono", u"Narrow",
                                                             u"Condensed", u"Std", u"Pro"};
    return kKept.count(word) != 0;
}
}  // namespace zelkar::fonts::detail
