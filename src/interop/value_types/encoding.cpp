// Encodings: construction, the known encodings, and lookup by code page and name.
#include "interop/value_types/encoding.hpp"

#include <map>
#include <string>
#include <unordered_map>

#include "interop/value_types/encoding_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar {

using detail::DataOf;
using detail::DecoderUnicodeReplacement;
using detail::EncoderUnicodeReplacement;
using detail::FindData;
using detail::LowerAscii;
using detail::NameMap;

// The data is kept as a pointer to the caller's object, so the record must outlive this encoding
// and all its copies.
Encoding::Encoding(const CodePageData& data, std::shared_ptr<const TextEncoding> codec, bool preamble)
    : data_(&data), codec_(std::move(codec)), preamble_(preamble) {
    const bool unicode = data.kind == PageKind::Utf8 || data.kind == PageKind::Utf16 || data.kind == PageKind::Utf32 ||
                         data.kind == PageKind::Utf7;
    // Legacy pages get the shared "?" fallback for characters they cannot encode. Decoding uses
    // the Unicode replacement for both groups, since decoded text is UTF-16 whatever the page.
    encoderFallback_ = unicode ? EncoderUnicodeReplacement() : EncoderFallback::ReplacementFallback();
    decoderFallback_ = DecoderUnicodeReplacement();
}

// Written out because a mutex cannot be copied: the copy gets its own lock_. The fallbacks are
// assigned in the body, not in the initializer list, so that they are read as a pair under the
// other object's lock.
Encoding::Encoding(const Encoding& other)
    : Object(other), data_(other.data_), codec_(other.codec_), preamble_(other.preamble_), readOnly_(other.readOnly_) {
    std::lock_guard<std::mutex> guard(other.lock_);
    encoderFallback_ = other.encoderFallback_;
    decoderFallback_ = other.decoderFallback_;
}

// Builds a new object on each call; sharing is the work of the callers, which keep the result in a
// static or in the cache.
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
        // Latin-1 (28591) and UTF-7 (65000) also take this branch, together with the legacy pages.
        default: codec = CodePageEncodings::GetEncoding(codePage); break;
    }
    return std::make_shared<Encoding>(data, std::move(codec), preamble);
}

// A local static is built once, on the first call, even with several threads, and the returned
// reference stays valid afterwards. The accessors below work alike. This one shares page 65001
// with UTF8() but is a separate object without a preamble.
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
// GetEncoding refuses page 65000, so this object is not reachable by lookup.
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
    // These pages return the accessors' objects, so lookup and accessor give the same instance.
    // Page 0 gives UTF-8 without a preamble, 65001 the one with it.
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
    // Held until the return, so two threads asking for the same new page cannot build two objects
    // for it.
    std::lock_guard<std::mutex> guard(lock);
    if (auto it = cache.find(codePage); it != cache.end()) return it->second;
    // Both the page's record and a codec are needed. A failure leaves before the cache is filled,
    // so it is tested again next time.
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
    // The name is lowered before the search, so the map's keys must be lower case: "UTF-8" is
    // looked up as "utf-8". The failure text keeps the caller's spelling.
    const auto it = map.find(LowerAscii(utf8));
    if (it == map.end()) ThrowArgument("name", "'" + utf8 + "' is not a supported encoding name.");
    // Going on by number applies the same refusals and sharing as a lookup by code page.
    return GetEncoding(it->second);
}

std::shared_ptr<Encoding> Encoding::Clone() const {
    auto copy = std::make_shared<Encoding>(*this);
    // The copy constructor carried the flag over, so it is cleared on the copy alone, before
    // anyone else can see that object; the shared original stays read-only.
    copy->readOnly_ = false;
    return copy;
}

}  // namespace zelkar
