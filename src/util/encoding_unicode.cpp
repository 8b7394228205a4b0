// The Unicode encodings: UTF-8, UTF-16 and UTF-32 in either byte order, and ASCII.
#include "util/encoding.hpp"

#include <string_view>

#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar {

namespace {

// Converts between UTF-16 text and bytes in UTF-8, UTF-16, UTF-32 and ASCII, either a whole string
// at a time or one code point at a time. DecodeStep is the common contract for the latter: a
// positive result is the number of bytes used, with the code point set; zero asks for more bytes;
// a negative result is the number of bytes to reject. It needs a position inside the data. The
// encodings hold no state between calls, which is why one shared instance of each, created on
// first use, serves all callers.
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
    // Picks the shortest form by range, then splits the value into groups of six bits from the low
    // end. U+20AC takes three bytes: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C, which is E2 82 AC. The
    // caller must pass a valid scalar value.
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
        // 80 to BF cannot start a sequence, C0 and C1 could only start overlong forms, and F5
        // upwards would pass U+10FFFF.
        if (b0 < 0xC2 || b0 > 0xF4) return -1;
        const int need = b0 < 0xE0 ? 1 : b0 < 0xF0 ? 2 : 3;
        // The second byte has a narrower range after four lead bytes. E0 and F0 raise the lower
        // bound to bar overlong forms, ED lowers the upper one to bar surrogates, and F4 lowers it
        // to stay within U+10FFFF.
        uint8_t lo = 0x80, hi = 0xBF;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
        char32_t v = b0 & (need == 1 ? 0x1F : need == 2 ? 0x0F : 0x07);
        for (int k = 1; k <= need; ++k) {
            // The data ends inside a sequence that is valid so far. For E2 82 the loop stops at k
            // = 2: at the end of the input both bytes are rejected, otherwise the caller is asked
            // for more.
            if (pos + k >= d.size()) return atEnd ? -k : 0;
            const uint8_t b = d[pos + k];
            // The offending byte is not counted, so it is decoded afresh in the next step: E2 41
            // rejects one byte and the 41 still comes out as a letter.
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
        // Stops before a trailing odd byte: five bytes give two units here and one replacement
        // character at the end.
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
            // Only a complete pair passes unchanged; the index moves past its second half so that
            // this is not then taken for a lone surrogate.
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

    // Above U+FFFF the value less 0x10000 is split into two halves of ten bits. U+1F600 leaves
    // 0xF600, whose halves 0x3D and 0x200 give D83D and DE00.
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
        // A high surrogate needs its partner before anything can be decided. At the end of the
        // input just its own two bytes are rejected, and a single byte left behind it is rejected
        // by the next step.
        if (d.size() - pos < 4) return atEnd ? -2 : 0;
        const char16_t next = Unit(d, pos + 2);
        // Rejects the high surrogate alone, because the unit after it may be a good character and
        // has to be decoded for itself.
        if (!IsLowSurrogate(next)) return -2;
        // Undoes the split in EncodeScalar: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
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
            // Skips the second half of a pair, while u still holds the first half. That is above
            // 0x7F, so the whole pair becomes one question mark and not two.
            if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
            out.push_back(u < 0x80 ? static_cast<uint8_t>(u) : '?');
        }
        return out;
    }
    bool IsSingleByte() const override { return true; }
    // On false nothing has been written, so the caller can put something else in the character's
    // place.
    bool EncodeScalar(char32_t cp, std::vector<uint8_t>& out) const override {
        if (cp >= 0x80) return false;
        out.push_back(static_cast<uint8_t>(cp));
        return true;
    }
    // The end-of-input flag is ignored because a single byte is always complete; this step does
    // not ask for more.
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
            // Big-endian shifts run 24, 16, 8, 0 and little-endian ones 0, 8, 16, 24. U+1F600 is
            // thus written as 00 01 F6 00 or 00 F6 01 00.
            const int shift = bigEndian_ ? 24 - 8 * k : 8 * k;
            out.push_back(static_cast<uint8_t>(cp >> shift));
        }
        return true;
    }
    int DecodeStep(std::span<const uint8_t> d, size_t pos, bool atEnd, char32_t& cp) const override {
        const size_t left = d.size() - pos;
        // An incomplete group at the end is rejected in one step, so three left-over bytes give
        // -3. As the position lies inside the data, the result cannot be zero here and be taken
        // for a request for more.
        if (left < 4) return atEnd ? -static_cast<int>(left) : 0;
        char32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const int shift = bigEndian_ ? 24 - 8 * k : 8 * k;
            v |= static_cast<char32_t>(d[pos + k]) << shift;
        }
        // Rejects the full group of four, which keeps the following groups aligned.
        if (v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return -4;
        cp = v;
        return 4;
    }

private:
    bool bigEndian_;
};

}  // namespace

// This and the functions below return a reference to a static pointer. Its creation is
// thread-safe, and a caller that copies it shares the same object.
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

}  // namespace zelkar
