#include "interop/value_types/encoding.hpp"

#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>

#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar {

// ---- Code-page data -----------------------------------------------------------

enum class PageKind { Utf8, Utf16, Utf32, Utf7, Ascii, Latin1, SingleByte, DoubleByte, Gb18030, Iso2022 };

// Browser and mail flags.
constexpr uint8_t kBrowserDisplay = 1, kBrowserSave = 2, kMailDisplay = 4, kMailSave = 8;
constexpr uint8_t kAll = kBrowserDisplay | kBrowserSave | kMailDisplay | kMailSave;
constexpr uint8_t kMail = kMailDisplay | kMailSave;

struct CodePageData {
    int32_t codePage;
    const char* webName;
    const char* bodyName;    // nullptr: the web name
    const char* headerName;  // nullptr: the web name
    const char* displayName;
    int32_t windowsCodePage;
    uint8_t flags;
    PageKind kind;
    const char* aliases;  // further names, separated by blanks
};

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

const CodePageData* FindData(int32_t codePage) {
    for (const auto& d : kData) {
        if (d.codePage == codePage) return &d;
    }
    return nullptr;
}

const CodePageData& DataOf(int32_t codePage) { return *FindData(codePage); }

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return out;
}

// Name or alias (lower case) to code page. Web names first, then aliases,
// then the mail names, so that a page's mail name never hides the page whose
// web name it is.
const std::unordered_map<std::string, int32_t>& NameMap() {
    static const std::unordered_map<std::string, int32_t> map = [] {
        std::unordered_map<std::string, int32_t> m;
        for (const auto& d : kData) m.emplace(LowerAscii(d.webName), d.codePage);
        for (const auto& d : kData) {
            std::string_view rest = d.aliases;
            while (!rest.empty()) {
                const size_t cut = rest.find(' ');
                const std::string_view name = rest.substr(0, cut);
                if (!name.empty()) m.emplace(LowerAscii(name), d.codePage);
                if (cut == std::string_view::npos) break;
                rest = rest.substr(cut + 1);
            }
        }
        for (const auto& d : kData) {
            if (d.bodyName) m.emplace(LowerAscii(d.bodyName), d.codePage);
            if (d.headerName) m.emplace(LowerAscii(d.headerName), d.codePage);
        }
        return m;
    }();
    return map;
}

std::string Hex4(uint32_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
    return buf;
}

std::string Hex2(uint8_t v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v);
    return buf;
}

int32_t TextHash(std::u16string_view s) {
    uint32_t h = 2166136261u;
    for (char16_t u : s) {
        h ^= u;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

void CheckNoLoneSurrogate(std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            ++i;
        } else if (IsSurrogate(s[i])) {
            ThrowArgument("replacement", "String contains invalid Unicode code points.");
        }
    }
}

// Checks index and count against a buffer of `size` elements.
void CheckRange(size_t size, int32_t index, int32_t count, const char* indexName, const char* countName,
                const char* bufferName) {
    if (index < 0) ThrowArgumentOutOfRange(indexName, "Non-negative number required.");
    if (count < 0) ThrowArgumentOutOfRange(countName, "Non-negative number required.");
    if (static_cast<uint64_t>(index) + static_cast<uint64_t>(count) > size) {
        ThrowArgumentOutOfRange(bufferName, "Index and count must refer to a location within the buffer.");
    }
}

int32_t ToCount(size_t n, const char* parameter) {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) ThrowArgumentOutOfRange(parameter);
    return static_cast<int32_t>(n);
}

}  // namespace

// ---- Fallbacks ----------------------------------------------------------------

const std::shared_ptr<EncoderFallback>& EncoderFallback::ReplacementFallback() {
    static const std::shared_ptr<EncoderFallback> f = std::make_shared<EncoderReplacementFallback>();
    return f;
}
const std::shared_ptr<EncoderFallback>& EncoderFallback::ExceptionFallback() {
    static const std::shared_ptr<EncoderFallback> f = std::make_shared<EncoderExceptionFallback>();
    return f;
}

EncoderReplacementFallback::EncoderReplacementFallback(std::u16string replacement)
    : replacement_(std::move(replacement)) {
    CheckNoLoneSurrogate(replacement_);
}

std::u16string EncoderReplacementFallback::Replace(std::u16string_view, int64_t) const { return replacement_; }

bool EncoderReplacementFallback::Equals(const Object* other) const {
    const auto* that = dynamic_cast<const EncoderReplacementFallback*>(other);
    return that && that->replacement_ == replacement_;
}

int32_t EncoderReplacementFallback::GetHashCode() const { return TextHash(replacement_); }

std::u16string EncoderExceptionFallback::Replace(std::u16string_view unknown, int64_t index) const {
    std::string units;
    for (char16_t u : unknown) units += "\\u" + Hex4(u);
    throw EncoderFallbackException("Unable to translate Unicode character " + units + " at index " +
                                   std::to_string(index) + " to specified code page.");
}

bool EncoderExceptionFallback::Equals(const Object* other) const {
    return dynamic_cast<const EncoderExceptionFallback*>(other) != nullptr;
}

const std::shared_ptr<DecoderFallback>& DecoderFallback::ReplacementFallback() {
    static const std::shared_ptr<DecoderFallback> f = std::make_shared<DecoderReplacementFallback>();
    return f;
}
const std::shared_ptr<DecoderFallback>& DecoderFallback::ExceptionFallback() {
    static const std::shared_ptr<DecoderFallback> f = std::make_shared<DecoderExceptionFallback>();
    return f;
}

DecoderReplacementFallback::DecoderReplacementFallback(std::u16string replacement)
    : replacement_(std::move(replacement)) {
    CheckNoLoneSurrogate(replacement_);
}

std::u16string DecoderReplacementFallback::Replace(std::span<const uint8_t>, int64_t) const { return replacement_; }

bool DecoderReplacementFallback::Equals(const Object* other) const {
    const auto* that = dynamic_cast<const DecoderReplacementFallback*>(other);
    return that && that->replacement_ == replacement_;
}

int32_t DecoderReplacementFallback::GetHashCode() const { return TextHash(replacement_); }

std::u16string DecoderExceptionFallback::Replace(std::span<const uint8_t> unknown, int64_t index) const {
    std::string bytes;
    for (uint8_t b : unknown) bytes += "[" + Hex2(b) + "]";
    throw DecoderFallbackException("Unable to translate bytes " + bytes + " at index " + std::to_string(index) +
                                   " from specified code page to Unicode.");
}

bool DecoderExceptionFallback::Equals(const Object* other) const {
    return dynamic_cast<const DecoderExceptionFallback*>(other) != nullptr;
}

namespace {
// The Unicode encodings replace with U+FFFD, the others write '?'; every
// decoder gives U+FFFD for bytes that do not decode.
const std::shared_ptr<EncoderFallback>& EncoderUnicodeReplacement() {
    static const std::shared_ptr<EncoderFallback> f = std::make_shared<EncoderReplacementFallback>(u"\uFFFD");
    return f;
}
const std::shared_ptr<DecoderFallback>& DecoderUnicodeReplacement() {
    static const std::shared_ptr<DecoderFallback> f = std::make_shared<DecoderReplacementFallback>(u"\uFFFD");
    return f;
}
}  // namespace

// ---- Decoder ------------------------------------------------------------------

Decoder::Decoder(std::shared_ptr<const TextEncoding> codec, std::shared_ptr<DecoderFallback> fallback)
    : codec_(std::move(codec)), state_(codec_->CreateDecoder()), fallback_(std::move(fallback)) {}

std::u16string Decoder::GetChars(std::span<const uint8_t> bytes, bool flush) {
    std::u16string out;
    state_->Decode(bytes, flush, *fallback_, out);
    return out;
}

std::u16string Decoder::GetChars(std::span<const uint8_t> bytes, int32_t index, int32_t count, bool flush) {
    CheckRange(bytes.size(), index, count, "byteIndex", "byteCount", "bytes");
    return GetChars(bytes.subspan(static_cast<size_t>(index), static_cast<size_t>(count)), flush);
}

int32_t Decoder::GetCharCount(std::span<const uint8_t> bytes, bool flush) const {
    auto copy = state_->Clone();
    std::u16string out;
    copy->Decode(bytes, flush, *fallback_, out);
    return ToCount(out.size(), "bytes");
}

void Decoder::Reset() { state_->Reset(); }

std::shared_ptr<DecoderFallback> Decoder::GetFallback() const { return fallback_; }

void Decoder::SetFallback(std::shared_ptr<DecoderFallback> fallback) {
    if (!fallback) ThrowArgumentNull("value");
    fallback_ = std::move(fallback);
}

// ---- Encoding -----------------------------------------------------------------

Encoding::Encoding(const CodePageData& data, std::shared_ptr<const TextEncoding> codec, bool preamble)
    : data_(&data), codec_(std::move(codec)), preamble_(preamble) {
    const bool unicode = data.kind == PageKind::Utf8 || data.kind == PageKind::Utf16 || data.kind == PageKind::Utf32 ||
                         data.kind == PageKind::Utf7;
    encoderFallback_ = unicode ? EncoderUnicodeReplacement() : EncoderFallback::ReplacementFallback();
    decoderFallback_ = DecoderUnicodeReplacement();
}

Encoding::Encoding(const Encoding& other)
    : Object(other), data_(other.data_), codec_(other.codec_), preamble_(other.preamble_), readOnly_(other.readOnly_) {
    std::lock_guard<std::mutex> guard(other.lock_);
    encoderFallback_ = other.encoderFallback_;
    decoderFallback_ = other.decoderFallback_;
}

std::shared_ptr<Encoding> Encoding::MakeShared(int32_t codePage, bool preamble) {
    const CodePageData& data = DataOf(codePage);
    std::shared_ptr<const TextEncoding> codec;
    switch (codePage) {
        case 65001: codec = Encodings::Utf8(); break;
        case 1200: codec = Encodings::Utf16LE(); break;
        case 1201: codec = Encodings::Utf16BE(); break;
        case 12000: codec = Encodings::Utf32LE(); break;
        case 12001: codec = Encodings::Utf32BE(); break;
        case 20127: codec = Encodings::Ascii(); break;
        default: codec = CodePageEncodings::GetEncoding(codePage); break;
    }
    return std::make_shared<Encoding>(data, std::move(codec), preamble);
}

const std::shared_ptr<Encoding>& Encoding::Default() {
    static const std::shared_ptr<Encoding> e = MakeShared(65001, false);
    return e;
}
const std::shared_ptr<Encoding>& Encoding::ASCII() {
    static const std::shared_ptr<Encoding> e = MakeShared(20127, false);
    return e;
}
const std::shared_ptr<Encoding>& Encoding::UTF8() {
    static const std::shared_ptr<Encoding> e = MakeShared(65001, true);
    return e;
}
const std::shared_ptr<Encoding>& Encoding::Unicode() {
    static const std::shared_ptr<Encoding> e = MakeShared(1200, true);
    return e;
}
const std::shared_ptr<Encoding>& Encoding::BigEndianUnicode() {
    static const std::shared_ptr<Encoding> e = MakeShared(1201, true);
    return e;
}
const std::shared_ptr<Encoding>& Encoding::UTF32() {
    static const std::shared_ptr<Encoding> e = MakeShared(12000, true);
    return e;
}
const std::shared_ptr<Encoding>& Encoding::UTF32BigEndian() {
    static const std::shared_ptr<Encoding> e = MakeShared(12001, true);
    return e;
}
const std::shared_ptr<Encoding>& Encoding::UTF7() {
    static const std::shared_ptr<Encoding> e = MakeShared(65000, false);
    return e;
}
const std::shared_ptr<Encoding>& Encoding::Latin1() {
    static const std::shared_ptr<Encoding> e = MakeShared(28591, false);
    return e;
}

std::shared_ptr<Encoding> Encoding::GetEncoding(int32_t codePage) {
    if (codePage < 0 || codePage > 65535) {
        ThrowArgumentOutOfRange("codepage", "Valid values are between 0 and 65535, inclusive.");
    }
    switch (codePage) {
        case 0: return Default();
        case 1200: return Unicode();
        case 1201: return BigEndianUnicode();
        case 12000: return UTF32();
        case 12001: return UTF32BigEndian();
        case 20127: return ASCII();
        case 28591: return Latin1();
        case 65001: return UTF8();
        case 65000: throw NotSupportedException("Support for UTF-7 is disabled.");
        case 1:
        case 2:
        case 3:
        case 42: ThrowArgument("codepage", std::to_string(codePage) + " is not a supported code page.");
        default: break;
    }
    // Legacy pages: one shared encoding per page.
    static std::mutex lock;
    static std::map<int32_t, std::shared_ptr<Encoding>> cache;
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = cache.find(codePage); it != cache.end()) return it->second;
    if (!FindData(codePage) || !CodePageEncodings::IsSupported(codePage)) {
        throw NotSupportedException("No data is available for encoding " + std::to_string(codePage) + ".");
    }
    auto e = MakeShared(codePage, false);
    cache.emplace(codePage, e);
    return e;
}

std::shared_ptr<Encoding> Encoding::GetEncoding(std::u16string_view name) {
    const std::string utf8 = Utf16ToUtf8(name);
    const auto& map = NameMap();
    const auto it = map.find(LowerAscii(utf8));
    if (it == map.end()) ThrowArgument("name", "'" + utf8 + "' is not a supported encoding name.");
    return GetEncoding(it->second);
}

std::shared_ptr<Encoding> Encoding::Clone() const {
    auto copy = std::make_shared<Encoding>(*this);
    copy->readOnly_ = false;
    return copy;
}

int32_t Encoding::CodePage() const { return data_->codePage; }
int32_t Encoding::WindowsCodePage() const { return data_->windowsCodePage; }
std::u16string Encoding::WebName() const { return Latin1ToUtf16(data_->webName); }
std::u16string Encoding::BodyName() const { return Latin1ToUtf16(data_->bodyName ? data_->bodyName : data_->webName); }
std::u16string Encoding::HeaderName() const {
    return Latin1ToUtf16(data_->headerName ? data_->headerName : data_->webName);
}
std::u16string Encoding::EncodingName() const { return Latin1ToUtf16(data_->displayName); }
bool Encoding::IsBrowserDisplay() const { return (data_->flags & kBrowserDisplay) != 0; }
bool Encoding::IsBrowserSave() const { return (data_->flags & kBrowserSave) != 0; }
bool Encoding::IsMailNewsDisplay() const { return (data_->flags & kMailDisplay) != 0; }
bool Encoding::IsMailNewsSave() const { return (data_->flags & kMailSave) != 0; }
bool Encoding::IsSingleByte() const { return codec_->IsSingleByte(); }

bool Encoding::IsAlwaysNormalized(int32_t form) const {
    // ASCII text is in every form; Latin-1 holds no combining marks, so it is
    // always composed. Nothing is promised for the other pages.
    if (data_->kind == PageKind::Ascii) return form == 1 || form == 2 || form == 5 || form == 6;
    if (data_->kind == PageKind::Latin1) return form == 1;
    return false;
}

std::vector<uint8_t> Encoding::GetPreamble() const {
    if (!preamble_) return {};
    std::span<const uint8_t> bom;
    switch (data_->codePage) {
        case 65001: bom = EncodingTables::Utf8Bom(); break;
        case 1200: bom = EncodingTables::Utf16LEBom(); break;
        case 1201: bom = EncodingTables::Utf16BEBom(); break;
        case 12000: bom = EncodingTables::Utf32LEBom(); break;
        case 12001: bom = EncodingTables::Utf32BEBom(); break;
        default: break;
    }
    return std::vector<uint8_t>(bom.begin(), bom.end());
}

bool Encoding::Equals(const Object* other) const {
    const auto* that = dynamic_cast<const Encoding*>(other);
    if (!that) return false;
    if (that == this) return true;
    if (that->CodePage() != CodePage() || that->preamble_ != preamble_) return false;
    const auto ef = GetEncoderFallback();
    const auto df = GetDecoderFallback();
    const auto oef = that->GetEncoderFallback();
    const auto odf = that->GetDecoderFallback();
    return ef->Equals(oef.get()) && df->Equals(odf.get());
}

int32_t Encoding::GetHashCode() const {
    uint32_t h = static_cast<uint32_t>(CodePage());
    h += static_cast<uint32_t>(GetEncoderFallback()->GetHashCode());
    h += static_cast<uint32_t>(GetDecoderFallback()->GetHashCode());
    h += preamble_ ? 1u : 0u;
    return static_cast<int32_t>(h);
}

int32_t Encoding::GetByteCount(std::u16string_view text) const { return ToCount(GetBytes(text).size(), "s"); }

std::vector<uint8_t> Encoding::GetBytes(std::u16string_view text) const {
    const auto fallback = GetEncoderFallback();
    return codec_->Encode(text, *fallback);
}

std::vector<uint8_t> Encoding::GetBytes(std::u16string_view text, int32_t index, int32_t count) const {
    CheckRange(text.size(), index, count, "charIndex", "charCount", "s");
    return GetBytes(text.substr(static_cast<size_t>(index), static_cast<size_t>(count)));
}

int32_t Encoding::GetCharCount(std::span<const uint8_t> bytes) const {
    return ToCount(GetString(bytes).size(), "bytes");
}

std::u16string Encoding::GetString(std::span<const uint8_t> bytes) const {
    const auto fallback = GetDecoderFallback();
    return codec_->Decode(bytes, *fallback);
}

std::u16string Encoding::GetString(std::span<const uint8_t> bytes, int32_t index, int32_t count) const {
    CheckRange(bytes.size(), index, count, "index", "count", "bytes");
    return GetString(bytes.subspan(static_cast<size_t>(index), static_cast<size_t>(count)));
}

int32_t Encoding::GetMaxByteCount(int32_t charCount) const {
    if (charCount < 0) ThrowArgumentOutOfRange("charCount", "Non-negative number required.");
    const int64_t n = charCount;
    const int64_t fb = std::max<int64_t>(GetEncoderFallback()->MaxCharCount(), 1);
    int64_t bytes = 0;
    switch (data_->kind) {
        case PageKind::Utf8: bytes = (n + 1) * fb * 3; break;
        case PageKind::Utf16: bytes = (n + 1) * fb * 2; break;
        case PageKind::Utf32: bytes = (n + 1) * fb * 4; break;
        case PageKind::Utf7: bytes = n * 3 + 2; break;
        case PageKind::Ascii:
        case PageKind::Latin1:
        case PageKind::SingleByte: bytes = (n + 1) * fb; break;
        case PageKind::DoubleByte: bytes = (n + 1) * 2 * fb; break;
        case PageKind::Gb18030: bytes = (n + 1) * 4 * fb; break;
        case PageKind::Iso2022: bytes = (n * 5 + 3) * fb; break;
    }
    if (bytes > std::numeric_limits<int32_t>::max()) {
        ThrowArgumentOutOfRange("charCount",
                                "Too many characters. The resulting number of bytes is larger than what can be "
                                "returned as an int.");
    }
    return static_cast<int32_t>(bytes);
}

int32_t Encoding::GetMaxCharCount(int32_t byteCount) const {
    if (byteCount < 0) ThrowArgumentOutOfRange("byteCount", "Non-negative number required.");
    const int64_t n = byteCount;
    const int64_t fb = std::max<int64_t>(GetDecoderFallback()->MaxCharCount(), 1);
    int64_t chars = 0;
    switch (data_->kind) {
        case PageKind::Utf8: chars = (n + 1) * fb; break;
        case PageKind::Utf16: chars = ((n >> 1) + (n & 1) + 1) * fb; break;
        case PageKind::Utf32: chars = (n / 2 + 2) * fb; break;
        case PageKind::Utf7: chars = n == 0 ? 1 : n; break;
        case PageKind::Ascii:
        case PageKind::Latin1:
        case PageKind::SingleByte: chars = n * fb; break;
        case PageKind::DoubleByte:
        case PageKind::Iso2022: chars = (n + 1) * fb; break;
        case PageKind::Gb18030: chars = (n + 3) * fb; break;
    }
    if (chars > std::numeric_limits<int32_t>::max()) {
        ThrowArgumentOutOfRange("byteCount",
                                "Too many bytes. The resulting number of chars is larger than what can be returned "
                                "as an int.");
    }
    return static_cast<int32_t>(chars);
}

std::vector<uint8_t> Encoding::Convert(const Encoding* source, const Encoding* destination,
                                       std::span<const uint8_t> bytes) {
    return Convert(source, destination, bytes, 0, ToCount(bytes.size(), "bytes"));
}

std::vector<uint8_t> Encoding::Convert(const Encoding* source, const Encoding* destination,
                                       std::span<const uint8_t> bytes, int32_t index, int32_t count) {
    if (!source) ThrowArgumentNull("srcEncoding");
    if (!destination) ThrowArgumentNull("dstEncoding");
    return destination->GetBytes(source->GetString(bytes, index, count));
}

std::shared_ptr<EncoderFallback> Encoding::GetEncoderFallback() const {
    std::lock_guard<std::mutex> guard(lock_);
    return encoderFallback_;
}

void Encoding::SetEncoderFallback(std::shared_ptr<EncoderFallback> fallback) {
    if (readOnly_) throw InvalidOperationException("Instance is read-only.");
    if (!fallback) ThrowArgumentNull("value");
    std::lock_guard<std::mutex> guard(lock_);
    encoderFallback_ = std::move(fallback);
}

std::shared_ptr<DecoderFallback> Encoding::GetDecoderFallback() const {
    std::lock_guard<std::mutex> guard(lock_);
    return decoderFallback_;
}

void Encoding::SetDecoderFallback(std::shared_ptr<DecoderFallback> fallback) {
    if (readOnly_) throw InvalidOperationException("Instance is read-only.");
    if (!fallback) ThrowArgumentNull("value");
    std::lock_guard<std::mutex> guard(lock_);
    decoderFallback_ = std::move(fallback);
}

std::shared_ptr<Decoder> Encoding::GetDecoder() const { return std::make_shared<Decoder>(codec_, GetDecoderFallback()); }

}  // namespace zelkar
