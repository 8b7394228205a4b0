#include "util/encoding.hpp"

#include <unicode/ucnv.h>

#include <algorithm>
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
    bool EncodeScalar(char32_t cp, std::vector<uint8_t>& out) const override {
        if (cp < 0x80) {
            out.push_back(static_cast<uint8_t>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<uint8_t>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<uint8_t>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<uint8_t>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<uint8_t>(0x80 | (cp & 0x3F)));
        }
        return true;
    }
    // Well-formed sequences as the Unicode standard's table lists them; a
    // broken one is rejected as its maximal valid prefix.
    int DecodeStep(std::span<const uint8_t> d, size_t pos, bool atEnd, char32_t& cp) const override {
        const uint8_t b0 = d[pos];
        if (b0 < 0x80) {
            cp = b0;
            return 1;
        }
        if (b0 < 0xC2 || b0 > 0xF4) return -1;
        const int need = b0 < 0xE0 ? 1 : b0 < 0xF0 ? 2 : 3;
        uint8_t lo = 0x80, hi = 0xBF;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
        char32_t v = b0 & (need == 1 ? 0x1F : need == 2 ? 0x0F : 0x07);
        for (int k = 1; k <= need; ++k) {
            if (pos + k >= d.size()) return atEnd ? -k : 0;
            const uint8_t b = d[pos + k];
            if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF)) return -k;
            v = (v << 6) | (b & 0x3F);
        }
        cp = v;
        return need + 1;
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

    bool EncodeScalar(char32_t cp, std::vector<uint8_t>& out) const override {
        if (cp >= 0x10000) {
            Put(out, static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            Put(out, static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            Put(out, static_cast<char16_t>(cp));
        }
        return true;
    }
    int DecodeStep(std::span<const uint8_t> d, size_t pos, bool atEnd, char32_t& cp) const override {
        if (d.size() - pos < 2) return atEnd ? -1 : 0;
        const char16_t u = Unit(d, pos);
        if (!IsSurrogate(u)) {
            cp = u;
            return 2;
        }
        if (IsLowSurrogate(u)) return -2;
        if (d.size() - pos < 4) return atEnd ? -2 : 0;
        const char16_t next = Unit(d, pos + 2);
        if (!IsLowSurrogate(next)) return -2;
        cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (next - 0xDC00);
        return 4;
    }

private:
    char16_t Unit(std::span<const uint8_t> d, size_t i) const {
        return bigEndian_ ? static_cast<char16_t>((d[i] << 8) | d[i + 1]) : static_cast<char16_t>(d[i] | (d[i + 1] << 8));
    }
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
    bool IsSingleByte() const override { return true; }
    bool EncodeScalar(char32_t cp, std::vector<uint8_t>& out) const override {
        if (cp >= 0x80) return false;
        out.push_back(static_cast<uint8_t>(cp));
        return true;
    }
    int DecodeStep(std::span<const uint8_t> d, size_t pos, bool, char32_t& cp) const override {
        if (d[pos] >= 0x80) return -1;
        cp = d[pos];
        return 1;
    }
};

// UTF-32 in either byte order; values above U+10FFFF and surrogates do not
// decode.
class Utf32Encoding final : public TextEncoding {
public:
    explicit Utf32Encoding(bool bigEndian) : bigEndian_(bigEndian) {}
    int32_t CodePage() const override { return bigEndian_ ? 12001 : 12000; }
    std::string Name() const override { return bigEndian_ ? "UTF-32BE" : "UTF-32LE"; }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        struct Replacement final : DecoderFallbackHandler {
            std::u16string Replace(std::span<const uint8_t>, int64_t) const override { return u"\uFFFD"; }
        };
        return Decode(bytes, Replacement{});
    }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        struct Replacement final : EncoderFallbackHandler {
            std::u16string Replace(std::u16string_view, int64_t) const override { return u"\uFFFD"; }
        };
        return Encode(text, Replacement{});
    }
    bool EncodeScalar(char32_t cp, std::vector<uint8_t>& out) const override {
        for (int k = 0; k < 4; ++k) {
            const int shift = bigEndian_ ? 24 - 8 * k : 8 * k;
            out.push_back(static_cast<uint8_t>(cp >> shift));
        }
        return true;
    }
    int DecodeStep(std::span<const uint8_t> d, size_t pos, bool atEnd, char32_t& cp) const override {
        const size_t left = d.size() - pos;
        if (left < 4) return atEnd ? -static_cast<int>(left) : 0;
        char32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const int shift = bigEndian_ ? 24 - 8 * k : 8 * k;
            v |= static_cast<char32_t>(d[pos + k]) << shift;
        }
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return -4;
        cp = v;
        return 4;
    }

private:
    bool bigEndian_;
};

struct IcuConverter {
    UConverter* converter = nullptr;
    IcuConverter(const char* name) {
        if (!name) return;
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
    bool IsSingleByte() const override { return true; }
    bool EncodeScalar(char32_t cp, std::vector<uint8_t>& out) const override {
        if (cp > 0xFFFF) return false;
        const auto it = reverse_.find(static_cast<char16_t>(cp));
        if (it == reverse_.end()) return false;
        out.push_back(it->second);
        return true;
    }
    int DecodeStep(std::span<const uint8_t> d, size_t pos, bool, char32_t& cp) const override {
        const char16_t u = table_[d[pos]];
        if (u == 0xFFFD) return -1;
        cp = u;
        return 1;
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
    // Undecodable bytes become U+FFFD (ICU's own substitute is U+001A for
    // some pages, a control character that would pass for data).
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        struct Replacement final : DecoderFallbackHandler {
            std::u16string Replace(std::span<const uint8_t>, int64_t) const override { return u"\uFFFD"; }
        };
        return Decode(bytes, Replacement{});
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

    std::vector<uint8_t> Encode(std::u16string_view text, const EncoderFallbackHandler& fallback) const override;
    std::unique_ptr<TextDecoder> CreateDecoder() const override;

private:
    IcuConverter Open() const {
        IcuConverter c(icuName_.c_str());
        if (!c.converter) throw NotSupportedException("No converter for code page " + std::to_string(codePage_) + ".");
        return c;
    }
    int32_t codePage_;
    std::string icuName_;
};

// ---- Fallback-driven conversion through ICU -------------------------------

[[noreturn]] void ThrowRecursiveFallback(char16_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) hex += kHex[(unit >> shift) & 0xF];
    throw ArgumentException("Recursive fallback not allowed for character " + hex + ".");
}

bool IsConversionError(UErrorCode status) {
    return status == U_INVALID_CHAR_FOUND || status == U_ILLEGAL_CHAR_FOUND || status == U_TRUNCATED_CHAR_FOUND;
}

// Runs ucnv_fromUnicode over the units, growing the output; stops at the
// first unit that the converter refuses (the status says so).
UErrorCode FromUnicode(UConverter* c, std::u16string_view units, size_t& consumed, bool flush, std::vector<uint8_t>& out) {
    const UChar* begin = reinterpret_cast<const UChar*>(units.data());
    const UChar* source = begin;
    const UChar* sourceEnd = begin + units.size();
    while (true) {
        const size_t had = out.size();
        out.resize(had + units.size() * 4 + 16);
        char* base = reinterpret_cast<char*>(out.data());
        char* target = base + had;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(c, &target, base + out.size(), &source, sourceEnd, nullptr, flush, &status);
        out.resize(static_cast<size_t>(target - base));
        consumed = static_cast<size_t>(source - begin);
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        return status;
    }
}

std::vector<uint8_t> IcuEncoding::Encode(std::u16string_view text, const EncoderFallbackHandler& fallback) const {
    IcuConverter c = Open();
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(c.converter, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    std::vector<uint8_t> out;
    size_t pos = 0;
    while (true) {
        size_t consumed = 0;
        status = FromUnicode(c.converter, text.substr(pos), consumed, true, out);
        pos += consumed;
        if (U_SUCCESS(status)) break;
        if (!IsConversionError(status)) throw FormatException("The text could not be encoded.");
        UChar bad[8];
        int8_t length = 8;
        UErrorCode st = U_ZERO_ERROR;
        ucnv_getInvalidUChars(c.converter, bad, &length, &st);
        if (U_FAILURE(st) || length <= 0) throw FormatException("The text could not be encoded.");
        const std::u16string unknown(reinterpret_cast<const char16_t*>(bad), static_cast<size_t>(length));
        const std::u16string replacement = fallback.Replace(unknown, static_cast<int64_t>(pos) - length);
        if (!replacement.empty()) {
            size_t used = 0;
            const UErrorCode rs = FromUnicode(c.converter, replacement, used, false, out);
            if (U_FAILURE(rs)) ThrowRecursiveFallback(replacement[std::min(used, replacement.size() - 1)]);
        }
        if (pos >= text.size()) {
            // Close any shift state.
            size_t none = 0;
            FromUnicode(c.converter, std::u16string_view(), none, true, out);
            break;
        }
    }
    return out;
}

// A decoder over its own ICU converter, which keeps partial sequences.
class IcuDecoder final : public TextDecoder {
public:
    explicit IcuDecoder(IcuConverter converter) : c_(std::move(converter)) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setToUCallBack(c_.converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    void Decode(std::span<const uint8_t> bytes, bool flush, const DecoderFallbackHandler& fallback,
                std::u16string& out) override {
        const char* begin = reinterpret_cast<const char*>(bytes.data());
        const char* source = begin;
        const char* sourceEnd = begin + bytes.size();
        while (true) {
            const size_t had = out.size();
            out.resize(had + static_cast<size_t>(sourceEnd - source) * 2 + 16);
            UChar* base = reinterpret_cast<UChar*>(out.data());
            UChar* target = base + had;
            UErrorCode status = U_ZERO_ERROR;
            ucnv_toUnicode(c_.converter, &target, base + out.size(), &source, sourceEnd, nullptr, flush, &status);
            out.resize(static_cast<size_t>(target - base));
            if (status == U_BUFFER_OVERFLOW_ERROR) continue;
            if (U_SUCCESS(status)) break;
            if (!IsConversionError(status)) throw FormatException("The bytes could not be decoded.");
            char bad[32];
            int8_t length = 32;
            UErrorCode st = U_ZERO_ERROR;
            ucnv_getInvalidChars(c_.converter, bad, &length, &st);
            if (U_FAILURE(st) || length <= 0) throw FormatException("The bytes could not be decoded.");
            const auto* unknown = reinterpret_cast<const uint8_t*>(bad);
            out += fallback.Replace(std::span<const uint8_t>(unknown, static_cast<size_t>(length)),
                                    static_cast<int64_t>(source - begin) - length);
        }
    }
    void Reset() override { ucnv_resetToUnicode(c_.converter); }
    std::unique_ptr<TextDecoder> Clone() const override {
        UErrorCode status = U_ZERO_ERROR;
        IcuConverter copy(nullptr);
        copy.converter = ucnv_clone(c_.converter, &status);
        if (U_FAILURE(status) || !copy.converter) throw InvalidOperationException("The decoder could not be copied.");
        return std::make_unique<IcuDecoder>(std::move(copy));
    }

private:
    IcuConverter c_;
};

std::unique_ptr<TextDecoder> IcuEncoding::CreateDecoder() const { return std::make_unique<IcuDecoder>(Open()); }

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
        case 12000: return Encodings::Utf32LE();
        case 12001: return Encodings::Utf32BE();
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

const std::shared_ptr<const TextEncoding>& Encodings::Utf32LE() {
    static const std::shared_ptr<const TextEncoding> e = std::make_shared<Utf32Encoding>(false);
    return e;
}
const std::shared_ptr<const TextEncoding>& Encodings::Utf32BE() {
    static const std::shared_ptr<const TextEncoding> e = std::make_shared<Utf32Encoding>(true);
    return e;
}

// ---- Encoding and decoding with fallbacks ---------------------------------

namespace {

void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp >= 0x10000) {
        out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

// Decodes through the encoding's DecodeStep, keeping a cut sequence.
class StepDecoder final : public TextDecoder {
public:
    explicit StepDecoder(const TextEncoding& encoding) : encoding_(encoding) {}
    void Decode(std::span<const uint8_t> bytes, bool flush, const DecoderFallbackHandler& fallback,
                std::u16string& out) override {
        std::vector<uint8_t> joined;
        std::span<const uint8_t> data = bytes;
        const int64_t base = -static_cast<int64_t>(pending_.size());
        if (!pending_.empty()) {
            joined = pending_;
            joined.insert(joined.end(), bytes.begin(), bytes.end());
            data = joined;
        }
        std::vector<uint8_t> keep;
        size_t pos = 0;
        while (pos < data.size()) {
            char32_t cp = 0;
            const int r = encoding_.DecodeStep(data, pos, flush, cp);
            if (r > 0) {
                AppendCodePoint(out, cp);
                pos += static_cast<size_t>(r);
            } else if (r < 0) {
                const size_t n = std::min(static_cast<size_t>(-r), data.size() - pos);
                out += fallback.Replace(data.subspan(pos, n), base + static_cast<int64_t>(pos));
                pos += n;
            } else {
                keep.assign(data.begin() + static_cast<std::ptrdiff_t>(pos), data.end());
                break;
            }
        }
        pending_ = std::move(keep);
    }
    void Reset() override { pending_.clear(); }
    std::unique_ptr<TextDecoder> Clone() const override { return std::make_unique<StepDecoder>(*this); }

private:
    const TextEncoding& encoding_;  // the encodings live for the process
    std::vector<uint8_t> pending_;
};

}  // namespace

std::vector<uint8_t> TextEncoding::Encode(std::u16string_view text, const EncoderFallbackHandler& fallback) const {
    std::vector<uint8_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char16_t u = text[i];
        size_t n = 1;
        char32_t cp = u;
        bool lone = false;
        if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            n = 2;
        } else if (IsSurrogate(u)) {
            lone = true;
        }
        if (lone || !EncodeScalar(cp, out)) {
            const std::u16string replacement = fallback.Replace(text.substr(i, n), static_cast<int64_t>(i));
            for (size_t k = 0; k < replacement.size();) {
                const char16_t r = replacement[k];
                if (IsHighSurrogate(r) && k + 1 < replacement.size() && IsLowSurrogate(replacement[k + 1])) {
                    const char32_t rc = 0x10000 + ((static_cast<char32_t>(r) - 0xD800) << 10) + (replacement[k + 1] - 0xDC00);
                    if (!EncodeScalar(rc, out)) ThrowRecursiveFallback(r);
                    k += 2;
                    continue;
                }
                if (IsSurrogate(r) || !EncodeScalar(r, out)) ThrowRecursiveFallback(r);
                ++k;
            }
        }
        i += n;
    }
    return out;
}

std::unique_ptr<TextDecoder> TextEncoding::CreateDecoder() const { return std::make_unique<StepDecoder>(*this); }

std::u16string TextEncoding::Decode(std::span<const uint8_t> bytes, const DecoderFallbackHandler& fallback) const {
    std::u16string out;
    CreateDecoder()->Decode(bytes, true, fallback, out);
    return out;
}

bool TextEncoding::EncodeScalar(char32_t codePoint, std::vector<uint8_t>& out) const {
    std::u16string one;
    AppendCodePoint(one, codePoint);
    const auto bytes = GetBytes(one);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

int TextEncoding::DecodeStep(std::span<const uint8_t> data, size_t pos, bool, char32_t& codePoint) const {
    const std::u16string one = GetString(data.subspan(pos, 1));
    if (one.size() != 1 || one[0] == 0xFFFD) return -1;
    codePoint = one[0];
    return 1;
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
