#include "util/encoding.hpp"

#include <unicode/ucnv.h>

#include <array>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

#include "util/errors.hpp"
#include "util/lists.hpp"
#include "util/text.hpp"

namespace zelkar {

namespace {

class Utf8Encoding final : public TextEncoding {
public:
    int32_t CodePage() const override { return 65001; }
    std::string Name() const override { return "UTF-8"; }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        return Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        const std::string s = Utf16ToUtf8(text);
        return std::vector<uint8_t>(s.begin(), s.end());
    }
};

class Utf16Encoding final : public TextEncoding {
public:
    explicit Utf16Encoding(bool bigEndian) : bigEndian_(bigEndian) {}
    int32_t CodePage() const override { return bigEndian_ ? 1201 : 1200; }
    std::string Name() const override { return bigEndian_ ? "UTF-16BE" : "UTF-16LE"; }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        std::u16string out;
        out.reserve(bytes.size() / 2 + 1);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            out.push_back(bigEndian_ ? static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])
                                     : static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
        }
        // Lone surrogates and a trailing odd byte are replaced.
        for (size_t i = 0; i < out.size(); ++i) {
            if (IsHighSurrogate(out[i]) && i + 1 < out.size() && IsLowSurrogate(out[i + 1])) {
                ++i;
            } else if (IsSurrogate(out[i])) {
                out[i] = 0xFFFD;
            }
        }
        if (bytes.size() % 2 != 0) out.push_back(0xFFFD);
        return out;
    }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        std::vector<uint8_t> out;
        out.reserve(text.size() * 2);
        for (size_t i = 0; i < text.size(); ++i) {
            char16_t u = text[i];
            if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
                Put(out, u);
                Put(out, text[++i]);
                continue;
            }
            if (IsSurrogate(u)) u = 0xFFFD;
            Put(out, u);
        }
        return out;
    }

private:
    void Put(std::vector<uint8_t>& out, char16_t u) const {
        if (bigEndian_) {
            out.push_back(static_cast<uint8_t>(u >> 8));
            out.push_back(static_cast<uint8_t>(u));
        } else {
            out.push_back(static_cast<uint8_t>(u));
            out.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
    bool bigEndian_;
};

class AsciiEncoding final : public TextEncoding {
public:
    int32_t CodePage() const override { return 20127; }
    std::string Name() const override { return "US-ASCII"; }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        std::u16string out(bytes.size(), u'\0');
        for (size_t i = 0; i < bytes.size(); ++i) out[i] = bytes[i] < 0x80 ? bytes[i] : 0xFFFD;
        return out;
    }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        std::vector<uint8_t> out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t u = text[i];
            if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
            out.push_back(u < 0x80 ? static_cast<uint8_t>(u) : '?');
        }
        return out;
    }
};

struct IcuConverter {
    UConverter* converter = nullptr;
    IcuConverter(const char* name) {
        UErrorCode status = U_ZERO_ERROR;
        converter = ucnv_open(name, &status);
        if (U_FAILURE(status)) converter = nullptr;
    }
    ~IcuConverter() {
        if (converter) ucnv_close(converter);
    }
    IcuConverter(IcuConverter&& o) noexcept : converter(o.converter) { o.converter = nullptr; }
    IcuConverter(const IcuConverter&) = delete;
    IcuConverter& operator=(const IcuConverter&) = delete;
};

// A single-byte page: a 256-entry decoding table taken from ICU once, with
// the mends that make it agree with the published Microsoft tables, and its
// reverse for encoding.
class SingleByteEncoding final : public TextEncoding {
public:
    SingleByteEncoding(int32_t codePage, std::string name, const std::array<char16_t, 256>& table)
        : codePage_(codePage), name_(std::move(name)), table_(table) {
        for (int b = 255; b >= 0; --b) {
            if (table_[b] != 0xFFFD) reverse_[table_[b]] = static_cast<uint8_t>(b);
        }
    }
    int32_t CodePage() const override { return codePage_; }
    std::string Name() const override { return name_; }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        std::u16string out(bytes.size(), u'\0');
        for (size_t i = 0; i < bytes.size(); ++i) out[i] = table_[bytes[i]];
        return out;
    }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        std::vector<uint8_t> out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t u = text[i];
            if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
                ++i;
                out.push_back('?');
                continue;
            }
            const auto it = reverse_.find(u);
            out.push_back(it != reverse_.end() ? it->second : static_cast<uint8_t>('?'));
        }
        return out;
    }

private:
    int32_t codePage_;
    std::string name_;
    std::array<char16_t, 256> table_;
    std::map<char16_t, uint8_t> reverse_;
};

// Multi-byte pages (and stateful ones) go through an ICU converter per call.
class IcuEncoding final : public TextEncoding {
public:
    IcuEncoding(int32_t codePage, std::string icuName) : codePage_(codePage), icuName_(std::move(icuName)) {}
    int32_t CodePage() const override { return codePage_; }
    std::string Name() const override { return icuName_; }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        IcuConverter c = Open();
        std::u16string out(bytes.size() * 2 + 16, u'\0');
        const char* source = reinterpret_cast<const char*>(bytes.data());
        const char* sourceEnd = source + bytes.size();
        size_t written = 0;
        while (true) {
            UChar* base = reinterpret_cast<UChar*>(out.data());
            UChar* target = base + written;
            UErrorCode status = U_ZERO_ERROR;
            ucnv_toUnicode(c.converter, &target, base + out.size(), &source, sourceEnd, nullptr, true, &status);
            written = static_cast<size_t>(target - base);
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                out.resize(out.size() * 2);
                continue;
            }
            if (U_FAILURE(status)) throw FormatException("The bytes could not be decoded.");
            break;
        }
        out.resize(written);
        return out;
    }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        IcuConverter c = Open();
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setSubstChars(c.converter, "?", 1, &status);
        std::vector<uint8_t> out(text.size() * 4 + 16);
        const UChar* source = reinterpret_cast<const UChar*>(text.data());
        const UChar* sourceEnd = source + text.size();
        size_t written = 0;
        while (true) {
            char* base = reinterpret_cast<char*>(out.data());
            char* target = base + written;
            status = U_ZERO_ERROR;
            ucnv_fromUnicode(c.converter, &target, base + out.size(), &source, sourceEnd, nullptr, true, &status);
            written = static_cast<size_t>(target - base);
            if (status == U_BUFFER_OVERFLOW_ERROR) {
                out.resize(out.size() * 2);
                continue;
            }
            if (U_FAILURE(status)) throw FormatException("The text could not be encoded.");
            break;
        }
        out.resize(written);
        return out;
    }

private:
    IcuConverter Open() const {
        IcuConverter c(icuName_.c_str());
        if (!c.converter) throw NotSupportedException("No converter for code page " + std::to_string(codePage_) + ".");
        return c;
    }
    int32_t codePage_;
    std::string icuName_;
};

struct PageInfo {
    int32_t codePage;
    const char* icuName;
    bool singleByte;
};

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
    {28603, "ibm-921_P100-1995", true},
    {28605, "ibm-923_P100-1998", true},
    {50220, "ISO_2022,locale=ja,version=0", false},
    {51932, "ibm-33722_P12A_P12A-2009_U2", false},
    {51949, "ibm-970_P110_P110-2006_U2", false},
    {54936, "gb18030", false},
    {65000, "UTF-7", false},
    {12000, "UTF-32LE", false},
    {12001, "UTF-32BE", false},
};

const PageInfo* FindPage(int32_t codePage) {
    for (const auto& p : kPages) {
        if (p.codePage == codePage) return &p;
    }
    return nullptr;
}

bool IsIbmPcPage(int32_t codePage) { return codePage >= 437 && codePage <= 869; }
bool IsWindowsAnsiPage(int32_t codePage) { return codePage == 874 || (codePage >= 1250 && codePage <= 1258); }

std::shared_ptr<const TextEncoding> BuildSingleByte(const PageInfo& page) {
    IcuConverter c(page.icuName);
    if (!c.converter) return nullptr;
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        UChar out[4] = {};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(c.converter, out, 4, &in, 1, &status);
        char16_t u = (U_FAILURE(status) || n != 1) ? char16_t(0xFFFD) : static_cast<char16_t>(out[0]);
        // ICU's IBM PC tables move the controls 1A, 1C and 7F; the Microsoft
        // tables keep 00-7F as ASCII.
        if (IsIbmPcPage(page.codePage) && b < 0x80) u = static_cast<char16_t>(b);
        // Slots the Windows pages leave undefined: ICU fills them with C1
        // controls or private-use code points.
        if (IsWindowsAnsiPage(page.codePage) && b >= 0x80 && ((u >= 0x80 && u <= 0x9F) || (u >= 0xE000 && u <= 0xF8FF))) {
            u = 0xFFFD;
        }
        if (u == 0x1A && b != 0x1A) u = 0xFFFD;  // ICU's substitution character
        table[b] = u;
    }
    if (page.codePage == 437) table[0xE6] = 0x00B5;  // MICRO SIGN in the Microsoft table
    return std::make_shared<SingleByteEncoding>(page.codePage, page.icuName, table);
}

std::shared_ptr<const TextEncoding> BuildEncoding(int32_t codePage) {
    switch (codePage) {
        case 65001: return Encodings::Utf8();
        case 1200: return Encodings::Utf16LE();
        case 1201: return Encodings::Utf16BE();
        case 20127: return Encodings::Ascii();
        default: break;
    }
    const PageInfo* page = FindPage(codePage);
    if (!page) return nullptr;
    if (page->singleByte) return BuildSingleByte(*page);
    IcuConverter probe(page->icuName);
    if (!probe.converter) return nullptr;
    return std::make_shared<IcuEncoding>(codePage, page->icuName);
}

struct EncodingCache {
    std::mutex lock;
    std::map<int32_t, std::shared_ptr<const TextEncoding>> encodings;
};

EncodingCache& Cache() {
    static EncodingCache cache;
    return cache;
}

}  // namespace

const std::shared_ptr<const TextEncoding>& Encodings::Utf8() {
    static const std::shared_ptr<const TextEncoding> e = std::make_shared<Utf8Encoding>();
    return e;
}
const std::shared_ptr<const TextEncoding>& Encodings::Utf16LE() {
    static const std::shared_ptr<const TextEncoding> e = std::make_shared<Utf16Encoding>(false);
    return e;
}
const std::shared_ptr<const TextEncoding>& Encodings::Utf16BE() {
    static const std::shared_ptr<const TextEncoding> e = std::make_shared<Utf16Encoding>(true);
    return e;
}
const std::shared_ptr<const TextEncoding>& Encodings::Ascii() {
    static const std::shared_ptr<const TextEncoding> e = std::make_shared<AsciiEncoding>();
    return e;
}

std::shared_ptr<const TextEncoding> CodePageEncodings::GetEncoding(int32_t codePage) {
    auto& cache = Cache();
    std::lock_guard<std::mutex> guard(cache.lock);
    auto it = cache.encodings.find(codePage);
    if (it == cache.encodings.end()) {
        it = cache.encodings.emplace(codePage, BuildEncoding(codePage)).first;
    }
    if (!it->second) throw NotSupportedException("Code page " + std::to_string(codePage) + " is not supported.");
    return it->second;
}

bool CodePageEncodings::IsSupported(int32_t codePage) {
    try {
        GetEncoding(codePage);
        return true;
    } catch (const NotSupportedException&) {
        return false;
    }
}

std::shared_ptr<const TextEncoding> CodePageEncodings::GetWindows1252() { return GetEncoding(1252); }

// ---------------------------------------------------------------------------

namespace {

int32_t AnsiCodePageForLocale(std::string_view name) {
    const size_t cut = name.find_first_of(".@");
    if (cut != std::string_view::npos) name = name.substr(0, cut);
    if (name.empty() || name == "C" || name == "POSIX") return 1252;
    std::string lang, region;
    const size_t sep = name.find_first_of("_-");
    lang.assign(name.substr(0, sep));
    if (sep != std::string_view::npos) region.assign(name.substr(sep + 1));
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
constexpr uint8_t kUtf32LEBom[] = {0xFF, 0xFE, 0x00, 0x00};
constexpr uint8_t kUtf32BEBom[] = {0x00, 0x00, 0xFE, 0xFF};

const IntSortedList<int32_t>& CharsetMap() {
    static const IntSortedList<int32_t> map = [] {
        IntSortedList<int32_t> m;
        constexpr int32_t kPairs[][2] = {
            {1, 1252},     {77, 10000},  {78, 10001},  {79, 10003},  {80, 10008},  {81, 10002},  {83, 10005},
            {84, 10004},   {85, 10006},  {86, 10081},  {87, 10021},  {88, 10029},  {89, 10007},  {128, 932},
            {129, 949},    {130, 1361},  {134, 936},   {136, 950},   {161, 1253},  {162, 1254},  {163, 1258},
            {177, 1255},   {178, 1256},  {186, 1257},  {204, 1251},  {222, 874},   {238, 1250},  {254, 437},
            {255, 850},    {65535, 1200}};
        m.Add(0, CultureCodePage());
        for (const auto& p : kPairs) m.Add(p[0], p[1]);
        return m;
    }();
    return map;
}
}  // namespace

std::span<const uint8_t> EncodingTables::Utf7Bom() { return kUtf7Bom; }
std::span<const uint8_t> EncodingTables::Utf8Bom() { return kUtf8Bom; }
std::span<const uint8_t> EncodingTables::Utf16LEBom() { return kUtf16LEBom; }
std::span<const uint8_t> EncodingTables::Utf16BEBom() { return kUtf16BEBom; }
std::span<const uint8_t> EncodingTables::Utf32LEBom() { return kUtf32LEBom; }
std::span<const uint8_t> EncodingTables::Utf32BEBom() { return kUtf32BEBom; }

int32_t EncodingTables::CodePageForCharset(int32_t charset, int32_t defaultCodePage) {
    const auto& map = CharsetMap();
    const int32_t i = map.IndexOfKey(charset);
    return i >= 0 ? map.GetValueAt(i) : defaultCodePage;
}

}  // namespace zelkar
