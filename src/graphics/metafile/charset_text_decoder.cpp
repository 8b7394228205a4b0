/*
 * Turns the byte strings and glyph indexes of text records into UTF-16 text. Create picks the
 * decoder from the font's charset, and the caller then uses it through the base class;
 * GlyphIndexText works without a decoder, from the font's character map alone. The decoders hold
 * no state that changes while decoding, so one can serve many strings.
 */
#include "graphics/metafile/charset_text_decoder.hpp"

#include "util/unicode.hpp"

namespace zelkar::graphics::metafile {

std::shared_ptr<CharsetTextDecoder> CharsetTextDecoder::Create(int32_t charset) {
    if (charset == kSymbolCharset) return std::make_shared<SymbolTextDecoder>();
    int32_t codePage = EncodingTables::CodePageForCharset(charset, 1252);
    if (!CodePageEncodings::IsSupported(codePage)) codePage = 1252;
    return std::make_shared<CodePageTextDecoder>(codePage);
}

std::u16string SymbolTextDecoder::Decode(std::span<const uint8_t> bytes) const {
    std::u16string text(bytes.size(), u'\0');
    // The byte 0x41 becomes U+F041, for example, so text and bytes have the same length.
    for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<char16_t>(0xF000 + bytes[i]);
    return text;
}

CodePageTextDecoder::CodePageTextDecoder(int32_t codePage) : encoding_(CodePageEncodings::GetEncoding(codePage)) {}

std::u16string CodePageTextDecoder::Decode(std::span<const uint8_t> bytes) const {
    std::u16string text = encoding_->GetString(bytes);
    // Decoding again as 1252 would only repeat the same result.
    if (encoding_->CodePage() == 1252) return text;
    // The marker is no byte value, so it never stands in the bytes themselves.
    if (text.find(kMarker) == std::u16string::npos) return text;
    static const std::shared_ptr<const TextEncoding> windows1252 = CodePageEncodings::GetWindows1252();
    // The whole string is decoded again, not just the bytes that failed, so one bad byte changes
    // how its neighbours are read too.
    return windows1252->GetString(bytes);
}

int32_t CodePageTextDecoder::ByteCount(int32_t codePoint) const {
    const std::vector<uint8_t> bytes = encoding_->GetBytes(SurrogateHelper::CodePointToString(codePoint));
    // A code point that encodes to nothing still counts as one byte.
    return bytes.empty() ? 1 : static_cast<int32_t>(bytes.size());
}

std::u16string GlyphIndexText(const Font* font, std::span<const int32_t> glyphIndexes) {
    if (font == nullptr || !font->Face().characterMap) return {};
    const fonts::CharacterMap& map = *font->Face().characterMap;
    std::u16string text;
    for (const int32_t glyph : glyphIndexes) {
        const fonts::GlyphEntry* entry = map.GlyphById(glyph);
        const int32_t codePoint = (entry ? *entry : map.GetDefaultGlyph()).GetFirstCharacter();
        // A code point above U+FFFF adds two UTF-16 units, so the text can be longer than the
        // index list.
        text += SurrogateHelper::CodePointToString(codePoint);
    }
    return text;
}

}  // namespace zelkar::graphics::metafile
