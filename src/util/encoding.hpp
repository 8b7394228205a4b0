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

namespace zelkar {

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
};

namespace Encodings {
const std::shared_ptr<const TextEncoding>& Utf8();
const std::shared_ptr<const TextEncoding>& Utf16LE();
const std::shared_ptr<const TextEncoding>& Utf16BE();
const std::shared_ptr<const TextEncoding>& Ascii();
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
