#pragma once
// The code-page data of encodings and the helpers shared by the encoding sources.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "interop/value_types/encoding.hpp"

namespace zelkar {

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

namespace detail {

// The data of a code page; null when the page is not listed.
const CodePageData* FindData(int32_t codePage);
// The data of a listed code page.
const CodePageData& DataOf(int32_t codePage);
std::string LowerAscii(std::string_view s);
// Name or alias (lower case) to code page.
const std::unordered_map<std::string, int32_t>& NameMap();

// Checks index and count against a buffer of `size` elements.
void CheckRange(size_t size, int32_t index, int32_t count, const char* indexName, const char* countName,
                const char* bufferName);
int32_t ToCount(size_t n, const char* parameter);

// The Unicode encodings replace with U+FFFD, the others write '?'; every
// decoder gives U+FFFD for bytes that do not decode.
const std::shared_ptr<EncoderFallback>& EncoderUnicodeReplacement();
const std::shared_ptr<DecoderFallback>& DecoderUnicodeReplacement();

}  // namespace detail

}  // namespace zelkar
