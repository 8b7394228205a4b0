// Encoding and decoding through a text encoding's own steps, with fallbacks.
#include "util/encoding.hpp"

#include <algorithm>

#include "util/encoding_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar {

using detail::ThrowRecursiveFallback;

namespace {

// Writes a code point as one UTF-16 unit or as a surrogate pair. For U+1F600 the remainder 0xF600
// splits into 0x3D and 0x200, giving D83D DE00.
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
        // Indexes passed to the fallback count from the start of the current call. With two bytes
        // kept from before, the first of them has index -2 and the first new byte has index 0.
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
                // Limits the reported length to the bytes that remain, so the subspan stays within
                // the data.
                const size_t n = std::min(static_cast<size_t>(-r), data.size() - pos);
                out += fallback.Replace(data.subspan(pos, n), base + static_cast<int64_t>(pos));
                pos += n;
            } else {
                keep.assign(data.begin() + static_cast<std::ptrdiff_t>(pos), data.end());
                break;
            }
        }
        // The kept bytes are replaced only at the end. If the fallback throws, pending_ still
        // holds what it held before the call, although text already appended to out remains.
        pending_ = std::move(keep);
    }
    void Reset() override { pending_.clear(); }
    // The copy includes the kept bytes, so both decoders can continue from the same point
    // independently.
    std::unique_ptr<TextDecoder> Clone() const override { return std::make_unique<StepDecoder>(*this); }

private:
    const TextEncoding& encoding_;  // the encodings live for the process
    std::vector<uint8_t> pending_;
};

}  // namespace

// Encodes one scalar value at a time, joining surrogate pairs first. Unpaired surrogates and
// values that EncodeScalar refuses are replaced by the fallback's text, which is encoded in place.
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
                    // The replacement gets no fallback of its own: if it cannot be encoded either,
                    // the call throws instead of replacing without end.
                    if (!EncodeScalar(rc, out)) ThrowRecursiveFallback(r);
                    k += 2;
                    continue;
                }
                // The surrogate test comes first because EncodeScalar must not be given a
                // surrogate.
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
    // Flushing sends a sequence cut off at the end to the fallback, since this decoder gets no
    // further bytes.
    CreateDecoder()->Decode(bytes, true, fallback, out);
    return out;
}

// This base version goes through GetBytes and always reports success. An encoding has to override
// it for characters it cannot hold to reach the caller's fallback.
bool TextEncoding::EncodeScalar(char32_t codePoint, std::vector<uint8_t>& out) const {
    std::u16string one;
    AppendCodePoint(one, codePoint);
    const auto bytes = GetBytes(one);
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

// This base version decodes each byte alone, which suits encodings with one byte per character. A
// byte that does not give exactly one unit, or gives U+FFFD, counts as undecodable. It never
// returns 0, so no bytes are kept between calls; multi-byte encodings need their own version.
int TextEncoding::DecodeStep(std::span<const uint8_t> data, size_t pos, bool, char32_t& codePoint) const {
    const std::u16string one = GetString(data.subspan(pos, 1));
    if (one.size() != 1 || one[0] == 0xFFFD) return -1;
    codePoint = one[0];
    return 1;
}

}  // namespace zelkar
