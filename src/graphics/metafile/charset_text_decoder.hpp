#pragma once
// Text of the 8-bit and glyph-index strings of GDI text records: bytes
// decoded by the charset of the selected font, glyph indexes turned back
// into the characters the current font maps to them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "graphics/font.hpp"
#include "util/encoding.hpp"

namespace zelkar::graphics::metafile {

class CharsetTextDecoder {
public:
    static constexpr int32_t kSymbolCharset = 2;

    virtual ~CharsetTextDecoder() = default;
    // SYMBOL_CHARSET gives the symbol decoder; any other charset the code
    // page of that charset (1252 when it has none or none is available).
    static std::shared_ptr<CharsetTextDecoder> Create(int32_t charset);

    virtual std::u16string Decode(std::span<const uint8_t> bytes) const = 0;
    // The bytes the code point takes in this decoder's encoding (at least 1).
    virtual int32_t ByteCount(int32_t codePoint) const = 0;
    virtual bool IsSymbol() const { return false; }
};

// Each byte b becomes U+F000 + b, the private-use range of symbol fonts.
class SymbolTextDecoder final : public CharsetTextDecoder {
public:
    std::u16string Decode(std::span<const uint8_t> bytes) const override;
    int32_t ByteCount(int32_t) const override { return 1; }
    bool IsSymbol() const override { return true; }
};

class CodePageTextDecoder final : public CharsetTextDecoder {
public:
    // The replacement character of undecodable bytes: when the decoded text
    // holds it, the bytes are decoded again as code page 1252.
    static constexpr char16_t kMarker = u'\uFFFD';

    explicit CodePageTextDecoder(int32_t codePage);
    std::u16string Decode(std::span<const uint8_t> bytes) const override;
    int32_t ByteCount(int32_t codePoint) const override;
    int32_t CodePage() const { return encoding_->CodePage(); }

private:
    std::shared_ptr<const TextEncoding> encoding_;
};

// Each glyph index as the first character its glyph maps to in the font's
// face (0 when it maps none); an index the face lacks takes its default
// glyph. No font, or a face without character map, gives the empty text.
std::u16string GlyphIndexText(const Font* font, std::span<const int32_t> glyphIndexes);

}  // namespace zelkar::graphics::metafile
