// The encoder and decoder fallbacks, and decoders that keep state between calls.
#include "interop/value_types/encoding.hpp"

#include <cstdio>
#include <limits>
#include <string>

#include "interop/value_types/encoding_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar {

namespace detail {

// Checks index and count against a buffer of `size` elements.
void CheckRange(size_t size, int32_t index, int32_t count, const char* indexName, const char* countName,
                const char* bufferName) {
    if (index < 0) ThrowArgumentOutOfRange(indexName, "Non-negative number required.");
    if (count < 0) ThrowArgumentOutOfRange(countName, "Non-negative number required.");
    // The sign tests must come first: index -1 cast to uint64_t plus count 1 would wrap to 0 and
    // pass. The 64-bit sum of two non-negative int32_t values can't overflow. An index equal to
    // size with count 0 is accepted; 3 + 3 on a buffer of 5 throws.
    if (static_cast<uint64_t>(index) + static_cast<uint64_t>(count) > size) {
        ThrowArgumentOutOfRange(bufferName, "Index and count must refer to a location within the buffer.");
    }
}

int32_t ToCount(size_t n, const char* parameter) {
    // 2147483647 itself still fits; a larger size throws rather than turning negative in the cast.
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max())) ThrowArgumentOutOfRange(parameter);
    return static_cast<int32_t>(n);
}

// The function-local static is built once, on first use, even with several threads, so all callers
// share one object.
const std::shared_ptr<EncoderFallback>& EncoderUnicodeReplacement() {
    static const std::shared_ptr<EncoderFallback> f = std::make_shared<EncoderReplacementFallback>(u"\uFFFD");
    return f;
}
const std::shared_ptr<DecoderFallback>& DecoderUnicodeReplacement() {
    static const std::shared_ptr<DecoderFallback> f = std::make_shared<DecoderReplacementFallback>(u"\uFFFD");
    return f;
}

}  // namespace detail

using detail::CheckRange;
using detail::ToCount;

namespace {

// Pads to four digits, so 0x41 gives 0041; the mask keeps the result within buf.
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

// Xor, then multiply, for each UTF-16 unit, so the order of the units counts. The arithmetic is
// unsigned because it relies on wrapping.
int32_t TextHash(std::u16string_view s) {
    uint32_t h = 2166136261u;
    for (char16_t u : s) {
        h ^= u;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

// A high surrogate followed by a low one passes as a pair and both units are skipped: D83D DE00 is
// accepted. Either one alone throws, as does the reversed order DE00 D83D. Empty text passes, so a
// replacement may be nothing at all.
void CheckNoLoneSurrogate(std::u16string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsHighSurrogate(s[i]) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            ++i;
        } else if (IsSurrogate(s[i])) {
            ThrowArgument("replacement", "String contains invalid Unicode code points.");
        }
    }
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
    // Tests the member, since the parameter has been moved from. A throw here means the fallback
    // is never created with broken text.
    CheckNoLoneSurrogate(replacement_);
}

std::u16string EncoderReplacementFallback::Replace(std::u16string_view, int64_t) const { return replacement_; }

// Compares text, not identity, so encodings with separately made fallbacks of the same replacement
// can still be equal. Null or another kind of fallback fails the cast and gives false.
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

// There is no replacement to compare, so any two objects of this type are equal.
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

// Throws on every call, listing the bytes in brackets: C3 28 becomes [C3][28].
std::u16string DecoderExceptionFallback::Replace(std::span<const uint8_t> unknown, int64_t index) const {
    std::string bytes;
    for (uint8_t b : unknown) bytes += "[" + Hex2(b) + "]";
    throw DecoderFallbackException("Unable to translate bytes " + bytes + " at index " + std::to_string(index) +
                                   " from specified code page to Unicode.");
}

bool DecoderExceptionFallback::Equals(const Object* other) const {
    return dynamic_cast<const DecoderExceptionFallback*>(other) != nullptr;
}

// ---- Decoder ------------------------------------------------------------------

Decoder::Decoder(std::shared_ptr<const TextEncoding> codec, std::shared_ptr<DecoderFallback> fallback)
    : codec_(std::move(codec)), state_(codec_->CreateDecoder()), fallback_(std::move(fallback)) {}

// Decoding goes on from the state the last call left, so pieces must come in stream order. Nothing
// is locked here, so calls on one decoder mustn't overlap.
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
    // Decoding on a clone leaves the real state untouched, so GetChars with the same bytes and
    // flush afterwards starts from the same point. A throwing fallback throws here too.
    auto copy = state_->Clone();
    std::u16string out;
    copy->Decode(bytes, flush, *fallback_, out);
    return ToCount(out.size(), "bytes");
}

// Acts on the carried state alone; the fallback stays as set.
void Decoder::Reset() { state_->Reset(); }

std::shared_ptr<DecoderFallback> Decoder::GetFallback() const { return fallback_; }

void Decoder::SetFallback(std::shared_ptr<DecoderFallback> fallback) {
    // Null is refused because GetChars and GetCharCount dereference the fallback without a test.
    if (!fallback) ThrowArgumentNull("value");
    fallback_ = std::move(fallback);
}

}  // namespace zelkar
