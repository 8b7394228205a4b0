// Multi-byte and stateful code pages through ICU converters, with the fallbacks.
#include <unicode/ucnv.h>

#include <algorithm>
#include <string_view>

#include "util/encoding.hpp"
#include "util/encoding_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::detail {

namespace {

// Multi-byte pages (and stateful ones) go through an ICU converter per call.
class IcuEncoding final : public TextEncoding {
public:
    // The number is the one asked for, not that of the converter: page 10001 reports 10001 here
    // although its name is ibm-943_P15A-2003.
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
        // A first guess of four bytes per unit plus 16, so 10 units get 56 bytes. The loop below
        // doubles it when it is too small.
        std::vector<uint8_t> out(text.size() * 4 + 16);
        const UChar* source = reinterpret_cast<const UChar*>(text.data());
        const UChar* sourceEnd = source + text.size();
        size_t written = 0;
        while (true) {
            char* base = reinterpret_cast<char*>(out.data());
            char* target = base + written;
            status = U_ZERO_ERROR;
            // The flush argument is true because the whole text is given at once; it makes a
            // stateful page write its closing sequence. After an overflow the same converter and
            // the advanced source pointer let the next call resume where this one stopped.
            ucnv_fromUnicode(c.converter, &target, base + out.size(), &source, sourceEnd, nullptr, true, &status);
            // Must come before the overflow check: the bytes written so far have to be counted,
            // and the resize may move the buffer, so the next pass rebuilds its pointers from this
            // count.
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
    // A converter carries conversion state, so each call gets its own and the shared const
    // encoding keeps just the name. The caller owns the result, which closes the converter when it
    // goes out of scope.
    IcuConverter Open() const {
        IcuConverter c(icuName_.c_str());
        if (!c.converter) throw NotSupportedException("No converter for code page " + std::to_string(codePage_) + ".");
        return c;
    }
    int32_t codePage_;
    std::string icuName_;
};

// ---- Fallback-driven conversion through ICU -------------------------------

}  // namespace

[[noreturn]] void ThrowRecursiveFallback(char16_t unit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string hex = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) hex += kHex[(unit >> shift) & 0xF];
    throw ArgumentException("Recursive fallback not allowed for character " + hex + ".");
}
namespace {


// These statuses mean that the input itself was refused and can go to a fallback. Other failures,
// such as lack of memory, are not a matter of one character and end the conversion.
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
        // Trims the spare room after each pass, so the output holds just real bytes, on an
        // overflow too; the next pass then adds fresh room behind them.
        out.resize(static_cast<size_t>(target - base));
        consumed = static_cast<size_t>(source - begin);
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        return status;
    }
}

// Converts up to a refused character, writes the fallback's replacement, then goes on behind it.
// With three units of which the second is refused, the first run consumes 2, the fallback is told
// index 2 - 1 = 1, and the next run starts at the third.
std::vector<uint8_t> IcuEncoding::Encode(std::u16string_view text, const EncoderFallbackHandler& fallback) const {
    IcuConverter c = Open();
    UErrorCode status = U_ZERO_ERROR;
    // Makes the converter stop at an unmappable character. With its default callback it would
    // write its own substitute and the fallback would not be asked.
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
            // The replacement goes through the same converter without a flush, so the shift state
            // carries on into the text that follows. If the page refuses the replacement too, that
            // is an error and not a second fallback, which could go on without end.
            const UErrorCode rs = FromUnicode(c.converter, replacement, used, false, out);
            // The used count includes the refused unit, so it can equal the length: a refused
            // one-unit replacement gives 1, and the limit brings the index back to 0.
            if (U_FAILURE(rs)) ThrowRecursiveFallback(replacement[std::min(used, replacement.size() - 1)]);
        }
        // The refused character was the last of the text, so no further run over the text will
        // flush. The empty run with flush set does it, for instance to leave a double-byte mode of
        // page 50220.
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
    // Takes over the converter and makes it stop on bad bytes, which is what lets Decode hand them
    // to the caller's fallback.
    explicit IcuDecoder(IcuConverter converter) : c_(std::move(converter)) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_setToUCallBack(c_.converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    // Appends to the output. Without flush, an incomplete sequence at the end stays in the
    // converter and is completed by the next call; with flush it counts as truncated and goes to
    // the fallback.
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
            // The offset counts from the start of this call's bytes and can be negative: if a bad
            // two-byte sequence began in the previous call and one byte was consumed here, it is 1
            // - 2 = -1.
            out += fallback.Replace(std::span<const uint8_t>(unknown, static_cast<size_t>(length)),
                                    static_cast<int64_t>(source - begin) - length);
        }
    }
    void Reset() override { ucnv_resetToUnicode(c_.converter); }
    // The clone carries the converter's state, so a partial sequence waiting in this decoder waits
    // in the copy as well. The two then run independently.
    std::unique_ptr<TextDecoder> Clone() const override {
        UErrorCode status = U_ZERO_ERROR;
        // A null name opens nothing, which leaves an empty owner to receive the clone and close it
        // if a later step throws.
        IcuConverter copy(nullptr);
        copy.converter = ucnv_clone(c_.converter, &status);
        if (U_FAILURE(status) || !copy.converter) throw InvalidOperationException("The decoder could not be copied.");
        return std::make_unique<IcuDecoder>(std::move(copy));
    }

private:
    IcuConverter c_;
};

std::unique_ptr<TextDecoder> IcuEncoding::CreateDecoder() const { return std::make_unique<IcuDecoder>(Open()); }

}  // namespace

// The built-in encodings are chosen before the table is read, so 12000 and 12001 do not reach
// their ICU entries there. Null means that the page is unsupported; GetEncoding turns it into an
// exception.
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
    // Opened just to learn whether ICU has this converter, and closed on return. Without the test,
    // a missing converter would show up only at the first conversion.
    IcuConverter probe(page->icuName);
    if (!probe.converter) return nullptr;
    return std::make_shared<IcuEncoding>(codePage, page->icuName);
}

}  // namespace zelkar::detail
