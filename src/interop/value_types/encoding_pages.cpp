// The code pages of encodings: their names, flags and kinds, and lookup by name.
#include "interop/value_types/encoding_internal.hpp"

#include <string>
#include <unordered_map>

namespace zelkar::detail {

namespace {

using K = PageKind;

// The names are the registered (IANA and Windows) names of each page.
constexpr CodePageData kData[] = {
    {1200, "utf-16", nullptr, nullptr, "Unicode", 1200, kBrowserSave, K::Utf16, "unicode ucs-2 iso-10646-ucs-2 utf-16le"},
    {1201, "utf-16BE", nullptr, nullptr, "Unicode (Big-Endian)", 1200, 0, K::Utf16, "unicodefffe"},
    {12000, "utf-32", nullptr, nullptr, "Unicode (UTF-32)", 1200, 0, K::Utf32, "utf-32le"},
    {12001, "utf-32BE", nullptr, nullptr, "Unicode (UTF-32 Big-Endian)", 1200, 0, K::Utf32, ""},
    {20127, "us-ascii", nullptr, nullptr, "US-ASCII", 1252, kMail, K::Ascii,
     "ascii us ansi_x3.4-1968 ansi_x3.4-1986 cp367 csascii ibm367 iso-ir-6 iso646-us iso_646.irv:1991"},
    {28591, "iso-8859-1", nullptr, nullptr, "Western European (ISO)", 1252, kAll, K::Latin1,
     "latin1 l1 cp819 csisolatin1 ibm819 iso-ir-100 iso8859-1 iso_8859-1 iso_8859-1:1987"},
    {65000, "utf-7", nullptr, nullptr, "Unicode (UTF-7)", 1200, kMail, K::Utf7,
     "csunicode11utf7 unicode-1-1-utf-7 unicode-2-0-utf-7 x-unicode11utf7 x-unicode20utf7"},
    {65001, "utf-8", nullptr, nullptr, "Unicode (UTF-8)", 1200, kAll, K::Utf8,
     "utf8 unicode-1-1-utf-8 unicode-2-0-utf-8 x-unicode20utf8"},
    // Legacy pages.
    {37, "IBM037", nullptr, nullptr, "IBM EBCDIC (US-Canada)", 1252, 0, K::SingleByte,
     "cp037 ebcdic-cp-us ebcdic-cp-ca ebcdic-cp-wt ebcdic-cp-nl csibm037"},
    {437, "IBM437", nullptr, nullptr, "OEM United States", 1252, 0, K::SingleByte, "cp437 437 cspc8codepage437"},
    {500, "IBM500", nullptr, nullptr, "IBM EBCDIC (International)", 1252, 0, K::SingleByte,
     "cp500 ebcdic-cp-be ebcdic-cp-ch csibm500"},
    {708, "ASMO-708", nullptr, nullptr, "Arabic (ASMO 708)", 1256, 0, K::SingleByte, ""},
    {720, "DOS-720", nullptr, nullptr, "Arabic (DOS)", 1256, 0, K::SingleByte, "cp720"},
    {737, "ibm737", nullptr, nullptr, "Greek (DOS)", 1253, 0, K::SingleByte, "cp737"},
    {775, "ibm775", nullptr, nullptr, "Baltic (DOS)", 1257, 0, K::SingleByte, "cp775"},
    {850, "ibm850", nullptr, nullptr, "Western European (DOS)", 1252, 0, K::SingleByte, "cp850"},
    {852, "ibm852", nullptr, nullptr, "Central European (DOS)", 1250, 0, K::SingleByte, "cp852"},
    {855, "IBM855", nullptr, nullptr, "OEM Cyrillic", 1251, 0, K::SingleByte, "cp855"},
    {857, "ibm857", nullptr, nullptr, "Turkish (DOS)", 1254, 0, K::SingleByte, "cp857"},
    {858, "IBM00858", nullptr, nullptr, "OEM Multilingual Latin I", 1252, 0, K::SingleByte,
     "ccsid00858 cp00858 cp858 pc-multilingual-850+euro"},
    {860, "IBM860", nullptr, nullptr, "Portuguese (DOS)", 1252, 0, K::SingleByte, "cp860"},
    {861, "ibm861", nullptr, nullptr, "Icelandic (DOS)", 1252, 0, K::SingleByte, "cp861"},
    {862, "DOS-862", nullptr, nullptr, "Hebrew (DOS)", 1255, 0, K::SingleByte, "ibm862 cp862"},
    {863, "IBM863", nullptr, nullptr, "French Canadian (DOS)", 1252, 0, K::SingleByte, "cp863"},
    {864, "IBM864", nullptr, nullptr, "Arabic (864)", 1256, 0, K::SingleByte, "cp864"},
    {865, "IBM865", nullptr, nullptr, "Nordic (DOS)", 1252, 0, K::SingleByte, "cp865"},
    {866, "cp866", nullptr, nullptr, "Cyrillic (DOS)", 1251, 0, K::SingleByte, "ibm866"},
    {869, "ibm869", nullptr, nullptr, "Greek, Modern (DOS)", 1253, 0, K::SingleByte, "cp869"},
    {874, "windows-874", nullptr, nullptr, "Thai (Windows)", 874, kAll, K::SingleByte,
     "cp874 dos-874 tis-620 iso-8859-11"},
    {932, "shift_jis", "iso-2022-jp", "iso-2022-jp", "Japanese (Shift-JIS)", 932, kAll, K::DoubleByte,
     "shift-jis sjis ms_kanji csshiftjis cswindows31j x-ms-cp932 x-sjis cp932 windows-31j"},
    {936, "gb2312", nullptr, nullptr, "Chinese Simplified (GB2312)", 936, kAll, K::DoubleByte,
     "gbk cp936 chinese cn-gb csgb2312 csgb231280 csiso58gb231280 gb2312-80 gb231280 gb_2312-80 iso-ir-58"},
    {949, "ks_c_5601-1987", nullptr, nullptr, "Korean", 949, kAll, K::DoubleByte,
     "cp949 korean csksc56011987 iso-ir-149 ks_c_5601 ks_c_5601_1987 ks_c_5601-1989 ksc5601 ksc_5601"},
    {950, "big5", nullptr, nullptr, "Chinese Traditional (Big5)", 950, kAll, K::DoubleByte,
     "cp950 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {1250, "windows-1250", "iso-8859-2", nullptr, "Central European (Windows)", 1250, kAll, K::SingleByte,
     "cp1250 x-cp1250"},
    {1251, "windows-1251", "koi8-r", nullptr, "Cyrillic (Windows)", 1251, kAll, K::SingleByte, "cp1251 x-cp1251"},
    {1252, "Windows-1252", "iso-8859-1", nullptr, "Western European (Windows)", 1252, kAll, K::SingleByte,
     "cp1252 x-ansi"},
    {1253, "windows-1253", "iso-8859-7", nullptr, "Greek (Windows)", 1253, kAll, K::SingleByte, "cp1253"},
    {1254, "windows-1254", "iso-8859-9", nullptr, "Turkish (Windows)", 1254, kAll, K::SingleByte, "cp1254"},
    {1255, "windows-1255", nullptr, nullptr, "Hebrew (Windows)", 1255, kAll, K::SingleByte, "cp1255"},
    {1256, "windows-1256", nullptr, nullptr, "Arabic (Windows)", 1256, kAll, K::SingleByte, "cp1256"},
    {1257, "windows-1257", nullptr, nullptr, "Baltic (Windows)", 1257, kAll, K::SingleByte, "cp1257"},
    {1258, "windows-1258", nullptr, nullptr, "Vietnamese (Windows)", 1258, kAll, K::SingleByte, "cp1258"},
    {1361, "Johab", nullptr, nullptr, "Korean (Johab)", 949, 0, K::DoubleByte, "cp1361"},
    {10000, "macintosh", nullptr, nullptr, "Western European (Mac)", 1252, 0, K::SingleByte, "x-mac-roman"},
    {10001, "x-mac-japanese", nullptr, nullptr, "Japanese (Mac)", 932, 0, K::DoubleByte, ""},
    {10002, "x-mac-chinesetrad", nullptr, nullptr, "Chinese Traditional (Mac)", 950, 0, K::DoubleByte, ""},
    {10003, "x-mac-korean", nullptr, nullptr, "Korean (Mac)", 949, 0, K::DoubleByte, ""},
    {10004, "x-mac-arabic", nullptr, nullptr, "Arabic (Mac)", 1256, 0, K::SingleByte, ""},
    {10005, "x-mac-hebrew", nullptr, nullptr, "Hebrew (Mac)", 1255, 0, K::SingleByte, ""},
    {10006, "x-mac-greek", nullptr, nullptr, "Greek (Mac)", 1253, 0, K::SingleByte, ""},
    {10007, "x-mac-cyrillic", nullptr, nullptr, "Cyrillic (Mac)", 1251, 0, K::SingleByte, ""},
    {10008, "x-mac-chinesesimp", nullptr, nullptr, "Chinese Simplified (Mac)", 936, 0, K::DoubleByte, ""},
    {10021, "x-mac-thai", nullptr, nullptr, "Thai (Mac)", 874, 0, K::SingleByte, ""},
    {10029, "x-mac-ce", nullptr, nullptr, "Central European (Mac)", 1250, 0, K::SingleByte, ""},
    {10081, "x-mac-turkish", nullptr, nullptr, "Turkish (Mac)", 1254, 0, K::SingleByte, ""},
    {20866, "koi8-r", nullptr, nullptr, "Cyrillic (KOI8-R)", 1251, kAll, K::SingleByte, "cskoi8r koi koi8 koi8r"},
    {21866, "koi8-u", nullptr, nullptr, "Cyrillic (KOI8-U)", 1251, kAll, K::SingleByte, "koi8-ru"},
    {28592, "iso-8859-2", nullptr, nullptr, "Central European (ISO)", 1250, kAll, K::SingleByte,
     "latin2 l2 csisolatin2 iso-ir-101 iso8859-2 iso_8859-2 iso_8859-2:1987"},
    {28593, "iso-8859-3", nullptr, nullptr, "Latin 3 (ISO)", 1254, kAll, K::SingleByte,
     "latin3 l3 csisolatin3 iso-ir-109 iso_8859-3 iso_8859-3:1988"},
    {28594, "iso-8859-4", nullptr, nullptr, "Baltic (ISO)", 1257, kAll, K::SingleByte,
     "latin4 l4 csisolatin4 iso-ir-110 iso_8859-4 iso_8859-4:1988"},
    {28595, "iso-8859-5", nullptr, nullptr, "Cyrillic (ISO)", 1251, kAll, K::SingleByte,
     "cyrillic csisolatincyrillic iso-ir-144 iso_8859-5 iso_8859-5:1988"},
    {28596, "iso-8859-6", nullptr, nullptr, "Arabic (ISO)", 1256, kAll, K::SingleByte,
     "arabic csisolatinarabic ecma-114 iso-ir-127 iso_8859-6 iso_8859-6:1987"},
    {28597, "iso-8859-7", nullptr, nullptr, "Greek (ISO)", 1253, kAll, K::SingleByte,
     "greek greek8 csisolatingreek ecma-118 elot_928 iso-ir-126 iso_8859-7 iso_8859-7:1987"},
    {28598, "iso-8859-8", nullptr, nullptr, "Hebrew (ISO-Visual)", 1255, kAll, K::SingleByte,
     "hebrew visual csisolatinhebrew iso-ir-138 iso_8859-8 iso_8859-8:1988 logical"},
    {28599, "iso-8859-9", nullptr, nullptr, "Turkish (ISO)", 1254, kAll, K::SingleByte,
     "latin5 l5 csisolatin5 iso-ir-148 iso_8859-9 iso_8859-9:1989"},
    {28603, "iso-8859-13", nullptr, nullptr, "Estonian (ISO)", 1257, kAll, K::SingleByte, ""},
    {28605, "iso-8859-15", nullptr, nullptr, "Latin 9 (ISO)", 1252, kAll, K::SingleByte,
     "latin9 latin-9 l9 csisolatin9 iso_8859-15"},
    {50220, "iso-2022-jp", nullptr, nullptr, "Japanese (JIS)", 932, kMail, K::Iso2022, "csiso2022jp"},
    {51932, "euc-jp", nullptr, nullptr, "Japanese (EUC)", 932, kAll, K::DoubleByte,
     "cseucpkdfmtjapanese extended_unix_code_packed_format_for_japanese x-euc x-euc-jp"},
    {51949, "euc-kr", nullptr, nullptr, "Korean (EUC)", 949, kAll, K::DoubleByte, "cseuckr"},
    {54936, "GB18030", nullptr, nullptr, "Chinese Simplified (GB18030)", 936, kAll, K::Gb18030, ""},
};

}  // namespace

// Walks the table from the top and returns the first match, or null for a number no entry has. The
// entries aren't in numeric order (1200 comes before 37), so a binary search would not work. The
// pointer leads into the constant table itself: it stays valid for the whole run and must not be
// freed. Each code page is listed once; a second entry with the same number would not be found
// here, though NameMap would still go through its names.
const CodePageData* FindData(int32_t codePage) {
    // d must be a reference, as the address of a loop copy would dangle after the return.
    for (const auto& d : kData) {
        if (d.codePage == codePage) return &d;
    }
    return nullptr;
}

// codePage must be one the table lists, because the result of FindData is dereferenced untested. A
// number not known to be listed needs FindData and a null test instead.
const CodePageData& DataOf(int32_t codePage) { return *FindData(codePage); }

// Changes just the letters A to Z and leaves other bytes as they are, whatever the locale, so
// Windows-1252 becomes windows-1252. The keys of NameMap are built with it, so a name must be
// lowered the same way before it is looked up, or a spelling with capitals finds nothing.
std::string LowerAscii(std::string_view s) {
    std::string out(s);
    // The sum is an int, hence the cast back: 'A' is 65 and becomes 97, while '-' and digits pass
    // unchanged.
    for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
}

// Name or alias (lower case) to code page. Web names first, then aliases,
// then the mail names, so that a page's mail name never hides the page whose
// web name it is.
const std::unordered_map<std::string, int32_t>& NameMap() {
    // The lambda runs once, on the first call, and the language makes other threads wait until it
    // is done. After that the map is const, so it can be read without a lock.
    static const std::unordered_map<std::string, int32_t> map = [] {
        std::unordered_map<std::string, int32_t> m;
        // emplace leaves an existing key alone, so whichever loop stores a name first keeps it.
        // The order of the three loops rests on this; assigning with operator[] would let the last
        // one win instead.
        for (const auto& d : kData) m.emplace(LowerAscii(d.webName), d.codePage);
        // Kept apart from the loop above so that the web names of pages further down the table are
        // stored before any alias is tried. An alias equal to some page's web name thus has no
        // effect.
        for (const auto& d : kData) {
            // Views the literal without copying it. The alias text may be empty, which skips the
            // loop, but must not be null, since a string_view can't be built from a null pointer.
            // The mail names differ in this and are tested for null.
            std::string_view rest = d.aliases;
            while (!rest.empty()) {
                // For page 65001 the first cut is 4, so the name is utf8 and rest goes on from
                // position 5. At the last name find gives npos, and substr then takes all that
                // remains.
                const size_t cut = rest.find(' ');
                const std::string_view name = rest.substr(0, cut);
                // Two blanks in a row give an empty name, which must not become a key.
                if (!name.empty()) m.emplace(LowerAscii(name), d.codePage);
                // Has to come before cut + 1: npos + 1 wraps to 0, so rest would stay the same and
                // the loop would never end.
                if (cut == std::string_view::npos) break;
                // After a trailing blank, cut + 1 equals the length, which substr allows; rest is
                // then empty and the loop stops.
                rest = rest.substr(cut + 1);
            }
        }
        // Page 1250 has the body name iso-8859-2 and stands above page 28592, whose web name that
        // is. In a single loop 1250 would take the name; here 28592 already holds it and keeps it.
        // In the same way iso-2022-jp stays with 50220 and does not go to 932.
        for (const auto& d : kData) {
            // Null stands for the web name, which the first loop has already stored.
            if (d.bodyName) m.emplace(LowerAscii(d.bodyName), d.codePage);
            if (d.headerName) m.emplace(LowerAscii(d.headerName), d.codePage);
        }
        // The keys are strings of their own, made by LowerAscii, not views into the table.
        return m;
    }();
    return map;
}

}  // namespace zelkar::detail
