// The culture's ANSI code page, byte-order marks and the code pages of font charsets.
#include "util/encoding.hpp"

#include <cstdlib>
#include <string>
#include <string_view>

#include "util/lists.hpp"

namespace zelkar {

namespace {

// Picks code pages from the environment and from font charset numbers, and hands out the
// byte-order marks. A locale name is reduced to language and region, and the language decides the
// page, with the region counting just for Chinese and Serbian. The result for the environment's
// locale also becomes the entry for charset 0 in a map that is built on the first charset lookup,
// so later changes to the environment do not reach that entry.
int32_t AnsiCodePageForLocale(std::string_view name) {
    const size_t cut = name.find_first_of(".@");
    // Cuts off the encoding and modifier, which play no part in the choice: ja_JP.UTF-8 becomes
    // ja_JP, then language ja, and so 932.
    if (cut != std::string_view::npos) name = name.substr(0, cut);
    if (name.empty() || name == "C" || name == "POSIX") return 1252;
    std::string lang, region;
    const size_t sep = name.find_first_of("_-");
    lang.assign(name.substr(0, sep));
    if (sep != std::string_view::npos) region.assign(name.substr(sep + 1));
    // Folds ASCII letters by hand, so the result does not depend on the C locale in force.
    for (auto& ch : lang) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
    for (auto& ch : region) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
    if (lang == "ja") return 932;
    if (lang == "ko") return 949;
    if (lang == "zh") {
        if (region == "TW" || region == "HK" || region == "MO" || region == "HANT") return 950;
        return 936;
    }
    if (lang == "th") return 874;
    if (lang == "vi") return 1258;
    if (lang == "he" || lang == "iw" || lang == "yi") return 1255;
    if (lang == "ar" || lang == "fa" || lang == "ur" || lang == "ps" || lang == "ug") return 1256;
    if (lang == "el") return 1253;
    if (lang == "tr" || lang == "az" || lang == "uz") return 1254;
    if (lang == "et" || lang == "lv" || lang == "lt") return 1257;
    static constexpr std::string_view kCyrillic[] = {"ru", "uk", "be", "bg", "mk", "kk", "ky", "tt", "mn", "ba", "sah", "tg"};
    for (auto l : kCyrillic) if (lang == l) return 1251;
    if (lang == "sr") return region == "LATN" ? 1250 : 1251;
    static constexpr std::string_view kCentral[] = {"pl", "cs", "sk", "hu", "hr", "sl", "ro", "sq", "bs", "hsb", "dsb", "tk"};
    for (auto l : kCentral) if (lang == l) return 1250;
    return 1252;
}

}  // namespace

// An empty variable counts as unset. A non-empty LC_ALL settles the matter even when its name is
// not recognized: with LC_ALL=C and LANG=ja_JP the result is 1252.
int32_t CultureCodePage() {
    const char* all = std::getenv("LC_ALL");
    if (all && *all) return AnsiCodePageForLocale(all);
    const char* lang = std::getenv("LANG");
    if (lang && *lang) return AnsiCodePageForLocale(lang);
    return 1252;
}

// ---------------------------------------------------------------------------

namespace {
constexpr uint8_t kUtf7Bom[] = {0x2B, 0x2F, 0x76, 0x38, 0x2D};
constexpr uint8_t kUtf8Bom[] = {0xEF, 0xBB, 0xBF};
constexpr uint8_t kUtf16LEBom[] = {0xFF, 0xFE};
constexpr uint8_t kUtf16BEBom[] = {0xFE, 0xFF};
// Starts with the same two bytes as the UTF-16LE mark, so code that compares marks must try this
// longer one first.
constexpr uint8_t kUtf32LEBom[] = {0xFF, 0xFE, 0x00, 0x00};
constexpr uint8_t kUtf32BEBom[] = {0x00, 0x00, 0xFE, 0xFF};

// Built once, on first use, under the language's thread-safe static initialization, and only read
// afterwards.
const IntSortedList<int32_t>& CharsetMap() {
    static const IntSortedList<int32_t> map = [] {
        IntSortedList<int32_t> m;
        constexpr int32_t kPairs[][2] = {
            {1, 1252},     {77, 10000},  {78, 10001},  {79, 10003},  {80, 10008},  {81, 10002},  {83, 10005},
            {84, 10004},   {85, 10006},  {86, 10081},  {87, 10021},  {88, 10029},  {89, 10007},  {128, 932},
            {129, 949},    {130, 1361},  {134, 936},   {136, 950},   {161, 1253},  {162, 1254},  {163, 1258},
            {177, 1255},   {178, 1256},  {186, 1257},  {204, 1251},  {222, 874},   {238, 1250},  {254, 437},
            {255, 850},    {65535, 1200}};
        // Charset 0 is absent from the pairs because its page depends on the locale.
        m.Add(0, CultureCodePage());
        for (const auto& p : kPairs) m.Add(p[0], p[1]);
        return m;
    }();
    return map;
}
}  // namespace

// The spans from these functions view static arrays, so they stay valid for the whole run and
// callers must not free them.
std::span<const uint8_t> EncodingTables::Utf7Bom() { return kUtf7Bom; }
std::span<const uint8_t> EncodingTables::Utf8Bom() { return kUtf8Bom; }
std::span<const uint8_t> EncodingTables::Utf16LEBom() { return kUtf16LEBom; }
std::span<const uint8_t> EncodingTables::Utf16BEBom() { return kUtf16BEBom; }
std::span<const uint8_t> EncodingTables::Utf32LEBom() { return kUtf32LEBom; }
std::span<const uint8_t> EncodingTables::Utf32BEBom() { return kUtf32BEBom; }

int32_t EncodingTables::CodePageForCharset(int32_t charset, int32_t defaultCodePage) {
    const auto& map = CharsetMap();
    // A negative index means that the charset is not listed. Charset 128 gives 932, while 2 has no
    // entry and gives the caller's default.
    const int32_t i = map.IndexOfKey(charset);
    return i >= 0 ? map.GetValueAt(i) : defaultCodePage;
}

}  // namespace zelkar
