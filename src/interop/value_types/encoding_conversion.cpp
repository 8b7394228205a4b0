// An encoding's names, flags and preamble, equality, and conversion between
// text and bytes.
#include "interop/value_types/encoding.hpp"

#include <limits>

#include "interop/value_types/encoding_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar {

using detail::CheckRange;
using detail::ToCount;

// Answers questions about an encoding from its code-page record, and turns text into bytes and
// back through its codec. The encoder and decoder fallbacks are handed to the codec to supply a
// result for what it can't translate. They can be replaced at run time, so lock_ guards them and
// conversions first take their own pointer copy through the getters. Overloads with an index and
// count check the range, then call the plain ones. Counting runs a full conversion, while the
// maximum sizes are arithmetic on the kind of page.
int32_t Encoding::CodePage() const { return data_->codePage; }
int32_t Encoding::WindowsCodePage() const { return data_->windowsCodePage; }
std::u16string Encoding::WebName() const { return Latin1ToUtf16(data_->webName); }
std::u16string Encoding::BodyName() const { return Latin1ToUtf16(data_->bodyName ? data_->bodyName : data_->webName); }
// A null mail name falls back to the web name, separately for body and header: page 1250 gives
// iso-8859-2 as body name but windows-1250 as header name.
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

// preamble_ decides whether there is a mark at all, the code page which one. A page with no case
// leaves bom empty, so the result is an empty vector even with preamble_ set.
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
    // Each getter locks just long enough to copy one pointer, so no two locks are held together
    // and a.Equals(b) can't deadlock against b.Equals(a).
    const auto ef = GetEncoderFallback();
    const auto df = GetDecoderFallback();
    const auto oef = that->GetEncoderFallback();
    const auto odf = that->GetDecoderFallback();
    return ef->Equals(oef.get()) && df->Equals(odf.get());
}

// Sums the same four parts that Equals compares, so equal encodings hash alike. Unsigned addition
// wraps where signed overflow would be undefined. Setting another fallback can change the hash, so
// an encoding used as a key must keep its fallbacks.
int32_t Encoding::GetHashCode() const {
    uint32_t h = static_cast<uint32_t>(CodePage());
    h += static_cast<uint32_t>(GetEncoderFallback()->GetHashCode());
    h += static_cast<uint32_t>(GetDecoderFallback()->GetHashCode());
    h += preamble_ ? 1u : 0u;
    return static_cast<int32_t>(h);
}

int32_t Encoding::GetByteCount(std::u16string_view text) const { return ToCount(GetBytes(text).size(), "s"); }

std::vector<uint8_t> Encoding::GetBytes(std::u16string_view text) const {
    // Holding a copy keeps the fallback alive through Encode even if another thread sets a new one
    // meanwhile.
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
    // Must come before the casts: -1 would turn into a huge size_t, and subspan does no bounds
    // check that could be relied on.
    CheckRange(bytes.size(), index, count, "index", "count", "bytes");
    return GetString(bytes.subspan(static_cast<size_t>(index), static_cast<size_t>(count)));
}

int32_t Encoding::GetMaxByteCount(int32_t charCount) const {
    if (charCount < 0) ThrowArgumentOutOfRange("charCount", "Non-negative number required.");
    const int64_t n = charCount;
    // A fallback reporting 0 characters counts as 1, or the bound would drop to zero even for text
    // that encodes normally.
    const int64_t fb = std::max<int64_t>(GetEncoderFallback()->MaxCharCount(), 1);
    int64_t bytes = 0;
    switch (data_->kind) {
        // Worked in 64 bits, so n + 1 can't overflow. Ten characters with a one-character fallback
        // give 11 * 1 * 3 = 33 bytes here, and 10 * 5 + 3 = 53 in the Iso2022 case.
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
    // For UTF-8 with a one-character fallback, 715827881 characters still fit (2147483646 bytes);
    // one more gives 2147483649 and throws.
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
        // An odd last byte counts as a unit of its own: 5 bytes give 2 + 1 + 1 = 4.
        case PageKind::Utf16: chars = ((n >> 1) + (n & 1) + 1) * fb; break;
        // Four bytes can become a surrogate pair, hence n / 2: 8 bytes give 4 + 2 = 6.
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
    // Goes through UTF-16, so two fallbacks can act: the source's for bytes that don't decode,
    // then the destination's for characters it can't encode. The range is checked inside
    // GetString, after both null tests.
    return destination->GetBytes(source->GetString(bytes, index, count));
}

// Returns a pointer copy made under the lock; a reference would let a caller read it while a
// setter writes.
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

// The decoder shares the codec but builds its own state, so decoders from one encoding don't
// disturb each other.
std::shared_ptr<Decoder> Encoding::GetDecoder() const { return std::make_shared<Decoder>(codec_, GetDecoderFallback()); }

}  // namespace zelkar
