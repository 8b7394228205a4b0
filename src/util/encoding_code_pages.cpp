// The code page table and the encodings by code page number, built once each.
#include <map>
#include <mutex>

#include "util/encoding.hpp"
#include "util/encoding_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar {

namespace detail {

// Code pages by number. Pages without an ICU converter of their own are
// served by the nearest page ICU has (see docs/decisions.md).
constexpr PageInfo kPages[] = {
    {37, "ibm-37_P100-1995", true},
    {437, "ibm-437_P100-1995", true},
    {500, "ibm-500_P100-1995", true},
    {708, "ibm-1089_P100-1995", true},
    {720, "ibm-720_P100-1997", true},
    {737, "ibm-737_P100-1997", true},
    {775, "ibm-775_P100-1996", true},
    {850, "ibm-850_P100-1995", true},
    {852, "ibm-852_P100-1995", true},
    {855, "ibm-855_P100-1995", true},
    {857, "ibm-857_P100-1995", true},
    {858, "ibm-858_P100-1997", true},
    {860, "ibm-860_P100-1995", true},
    {861, "ibm-861_P100-1995", true},
    {862, "ibm-862_P100-1995", true},
    {863, "ibm-863_P100-1995", true},
    {864, "ibm-864_X110-1999", true},
    {865, "ibm-865_P100-1995", true},
    {866, "ibm-866_P100-1995", true},
    {869, "ibm-869_P100-1995", true},
    {874, "windows-874-2000", true},
    {932, "ibm-943_P15A-2003", false},
    {936, "windows-936-2000", false},
    {949, "windows-949-2000", false},
    {950, "windows-950-2000", false},
    {1250, "ibm-5346_P100-1998", true},
    {1251, "ibm-5347_P100-1998", true},
    {1252, "ibm-5348_P100-1997", true},
    {1253, "ibm-5349_P100-1998", true},
    {1254, "ibm-5350_P100-1998", true},
    {1255, "ibm-9447_P100-2002", true},
    {1256, "ibm-9448_X100-2005", true},
    {1257, "ibm-9449_P100-2002", true},
    {1258, "ibm-5354_P100-1998", true},
    {1361, "windows-949-2000", false},     // Johab: nearest Korean page
    {10000, "macos-0_2-10.2", true},
    {10001, "ibm-943_P15A-2003", false},   // Mac Japanese: Shift-JIS
    {10002, "windows-950-2000", false},    // Mac Traditional Chinese: Big5
    {10003, "windows-949-2000", false},    // Mac Korean: Unified Hangul
    {10004, "ibm-1089_P100-1995", true},   // Mac Arabic: ISO 8859-6 letter layout
    {10005, "ibm-9447_P100-2002", true},   // Mac Hebrew: Windows Hebrew letter layout
    {10006, "macos-6_2-10.4", true},
    {10007, "macos-7_3-10.2", true},
    {10008, "windows-936-2000", false},    // Mac Simplified Chinese: GBK
    {10021, "windows-874-2000", true},     // Mac Thai: Windows Thai
    {10029, "macos-29-10.2", true},
    {10081, "macos-35-10.2", true},
    {20866, "ibm-878_P100-1996", true},
    {21866, "ibm-1168_P100-2002", true},
    {28591, "ISO-8859-1", true},
    {28592, "ibm-912_P100-1995", true},
    {28593, "ibm-913_P100-2000", true},
    {28594, "ibm-914_P100-1995", true},
    {28595, "ibm-915_P100-1995", true},
    {28596, "ibm-1089_P100-1995", true},
    {28597, "ibm-9005_X110-2007", true},
    {28598, "ibm-5012_P100-1999", true},
    {28599, "ibm-920_P100-1995", true},
    {28600, "iso-8859_10-1998", true},
    {28601, "iso-8859_11-2001", true},
    {28603, "ibm-921_P100-1995", true},
    {28604, "iso-8859_14-1998", true},
    {28605, "ibm-923_P100-1998", true},
    {50220, "ISO_2022,locale=ja,version=0", false},
    {51932, "ibm-33722_P12A_P12A-2009_U2", false},
    {51949, "ibm-970_P110_P110-2006_U2", false},
    {54936, "gb18030", false},
    {65000, "UTF-7", false},
    {12000, "UTF-32LE", false},
    {12001, "UTF-32BE", false},
};

// Scans from the start because the table is not in number order: 12000 and 12001 stand after
// 65000, so a binary search would miss entries. The returned pointer leads into the constant table
// and stays valid for the whole run; a number without an entry gives null.
const PageInfo* FindPage(int32_t codePage) {
    for (const auto& p : kPages) {
        if (p.codePage == codePage) return &p;
    }
    return nullptr;
}

}  // namespace detail

using detail::BuildEncoding;

namespace {

// The mutex guards the map, which gains one entry per number asked for. A null value is a valid
// entry: it records that the page could not be built, so the work is not repeated.
struct EncodingCache {
    std::mutex lock;
    std::map<int32_t, std::shared_ptr<const TextEncoding>> encodings;
};

// The cache is a local static, so it is created on first use, even when that comes from another
// file's static initializer, and the language makes this first creation thread-safe.
EncodingCache& Cache() {
    static EncodingCache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const TextEncoding> CodePageEncodings::GetEncoding(int32_t codePage) {
    auto& cache = Cache();
    // The lock is held while the encoding is built, so two threads asking for the same page get
    // one object. The mutex is not recursive: nothing that BuildEncoding calls may come back into
    // GetEncoding.
    std::lock_guard<std::mutex> guard(cache.lock);
    auto it = cache.encodings.find(codePage);
    if (it == cache.encodings.end()) {
        // BuildEncoding runs before anything is inserted. If it throws, the map is unchanged and
        // the next call tries again; if it returns null, the null is stored.
        it = cache.encodings.emplace(codePage, BuildEncoding(codePage)).first;
    }
    // A page number such as 1 has no table entry, so null is cached on the first call and this
    // line throws on that call and on later ones.
    if (!it->second) throw NotSupportedException("Code page " + std::to_string(codePage) + " is not supported.");
    return it->second;
}

// Answers by fetching the encoding, so the first query for a page pays for building it and leaves
// it cached. Exceptions other than NotSupportedException pass through to the caller.
bool CodePageEncodings::IsSupported(int32_t codePage) {
    try {
        GetEncoding(codePage);
        return true;
    } catch (const NotSupportedException&) {
        return false;
    }
}

std::shared_ptr<const TextEncoding> CodePageEncodings::GetWindows1252() { return GetEncoding(1252); }

}  // namespace zelkar
