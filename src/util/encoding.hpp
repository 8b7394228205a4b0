#pragma once
// Text encodings by code page: UTF-8, UTF-16, UTF-32, ASCII and the legacy
// code pages (through ICU converters), the byte-order marks, and the map from
// font character sets to code pages.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/errors.hpp"

namespace zelkar {

// Failures of the exception fallbacks: a character that a code page cannot
// hold, bytes that do not decode.
class EncoderFallbackException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
    const char* Kind() const noexcept override { return "EncoderFallbackException"; }
};
class DecoderFallbackException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
    const char* Kind() const noexcept override { return "DecoderFallbackException"; }
};

// What an encoder writes for a character that its code page cannot hold.
class EncoderFallbackHandler {
public:
    virtual ~EncoderFallbackHandler() = default;
    // The text to encode in place of `unknown` (one unit, or a surrogate
    // pair) at `index` of the text; may throw instead.
    virtual std::u16string Replace(std::u16string_view unknown, int64_t index) const = 0;
};

// What a decoder gives for bytes that do not decode.
class DecoderFallbackHandler {
public:
    virtual ~DecoderFallbackHandler() = default;
    // The text in place of `unknown` at `index` of the bytes of the current
    // call (negative for bytes kept from an earlier call); may throw instead.
    virtual std::u16string Replace(std::span<const uint8_t> unknown, int64_t index) const = 0;
};

// A decoder that keeps incomplete sequences between calls.
class TextDecoder {
public:
    virtual ~TextDecoder() = default;
    // Appends the text of the bytes to `out`. Without `flush` a sequence cut
    // at the end is kept for the next call; with it, it goes to the fallback.
    virtual void Decode(std::span<const uint8_t> bytes, bool flush, const DecoderFallbackHandler& fallback,
                        std::u16string& out) = 0;
    virtual void Reset() = 0;
    virtual std::unique_ptr<TextDecoder> Clone() const = 0;
};

// A text encoding: bytes to UTF-16 text and back. Bytes that cannot be
// decoded become U+FFFD; characters that cannot be encoded become '?'.
class TextEncoding {
public:
    virtual ~TextEncoding() = default;
    virtual int32_t CodePage() const = 0;
    // The name of the converter behind the encoding.
    virtual std::string Name() const = 0;
    virtual std::u16string GetString(std::span<const uint8_t> bytes) const = 0;
    virtual std::vector<uint8_t> GetBytes(std::u16string_view text) const = 0;

    // One byte per character.
    virtual bool IsSingleByte() const { return false; }
    // The bytes of the text; characters that the code page cannot hold (and
    // unpaired surrogates) go to the fallback, whose text must encode.
    virtual std::vector<uint8_t> Encode(std::u16string_view text, const EncoderFallbackHandler& fallback) const;
    // A new decoder whose undecodable bytes go to the caller's fallback.
    virtual std::unique_ptr<TextDecoder> CreateDecoder() const;
    // All bytes through a new decoder, flushed.
    std::u16string Decode(std::span<const uint8_t> bytes, const DecoderFallbackHandler& fallback) const;

    // Encodes one scalar value (never a surrogate); false when the code page
    // cannot hold it. The base Encode and CreateDecoder work through these.
    virtual bool EncodeScalar(char32_t codePoint, std::vector<uint8_t>& out) const;
    // Decodes at data[pos]: > 0 bytes taken with `codePoint` set; < 0 that
    // many bytes do not decode; 0 the data end inside a sequence (only when
    // `atEnd` is false).
    virtual int DecodeStep(std::span<const uint8_t> data, size_t pos, bool atEnd, char32_t& codePoint) const;
};

namespace Encodings {
const std::shared_ptr<const TextEncoding>& Utf8();
const std::shared_ptr<const TextEncoding>& Utf16LE();
const std::shared_ptr<const TextEncoding>& Utf16BE();
const std::shared_ptr<const TextEncoding>& Ascii();
const std::shared_ptr<const TextEncoding>& Utf32LE();
const std::shared_ptr<const TextEncoding>& Utf32BE();
}  // namespace Encodings

namespace CodePageEncodings {
// The encoding of code page 1252. Every legacy code page is available from
// the start; the call remains for the readers that make it before decoding.
std::shared_ptr<const TextEncoding> GetWindows1252();
// The encoding of a code page number (built once per page). Pages without a
// converter of their own are served by the nearest one; an unknown page is
// a not-supported failure.
std::shared_ptr<const TextEncoding> GetEncoding(int32_t codePage);
// Whether GetEncoding would succeed.
bool IsSupported(int32_t codePage);
}  // namespace CodePageEncodings

// The ANSI code page of the current culture (LC_ALL, else LANG); 1252 for
// the invariant culture.
int32_t CultureCodePage();

namespace EncodingTables {
std::span<const uint8_t> Utf7Bom();
std::span<const uint8_t> Utf8Bom();
std::span<const uint8_t> Utf16LEBom();
std::span<const uint8_t> Utf16BEBom();
std::span<const uint8_t> Utf32LEBom();
std::span<const uint8_t> Utf32BEBom();
// The code page of a font character set, or the default when it has none.
int32_t CodePageForCharset(int32_t charset, int32_t defaultCodePage);
}  // namespace EncodingTables

}  // namespace zelkar
