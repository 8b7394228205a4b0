// The EMF text records: EMR_EXTTEXTOUTA/W, EMR_POLYTEXTOUTA/W and
// EMR_SMALLTEXTOUT. Strings and spacing arrays are found by offsets from
// the record's start and read only inside the record.

#include <algorithm>

#include "graphics/metafile/charset_text_decoder.hpp"
#include "graphics/metafile/emf_record_player.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "graphics/metafile/gdi_record_codes.hpp"
#include "util/errors.hpp"
#include "util/unicode.hpp"

namespace zelkar::graphics::metafile {

namespace {

// The size of an EMRTEXT structure.
constexpr int64_t kEmrTextSize = 40;

// One advance per code point; a code point above U+FFFF has two entries.
std::vector<PointF> ReadSpacing(ByteCursor& r, const std::u16string& text, bool pdy) {
    const size_t entrySize = pdy ? 8 : 4;
    // The result is dropped because only the exception matters. The array holds one entry per
    // UTF-16 unit, and the loop below takes at most that many, so this one check covers it.
    EmfRecordReader::CheckedCount(r, static_cast<int64_t>(text.size()), entrySize);
    auto entry = [&]() {
        const float dx = static_cast<float>(r.I32LE());
        // The vertical part is negated, so a positive value in the record becomes a negative Y
        // advance.
        const float dy = pdy ? -static_cast<float>(r.I32LE()) : 0.0f;
        return PointF{dx, dy};
    };
    std::vector<PointF> advances;
    CodePointEnumerator e(text);
    while (e.MoveNext()) {
        PointF advance = entry();
        // A surrogate pair is one code point with two entries, which are summed to keep one
        // advance per code point. For "A" followed by a character above U+FFFF, entries 10, 7 and
        // 5 give the advances 10 and 12.
        if (e.Current() > 0xFFFF) {
            const PointF second = entry();
            advance = PointF{advance.X + second.X, advance.Y + second.Y};
        }
        advances.push_back(advance);
    }
    return advances;
}

// Reverses by code point, not by UTF-16 unit, since swapping the halves of a surrogate pair would
// make it invalid. The order then matches the advances, which are also one per code point.
std::u16string ReverseCodePoints(const std::u16string& text) {
    std::vector<int32_t> codes;
    CodePointEnumerator e(text);
    while (e.MoveNext()) codes.push_back(e.Current());
    std::u16string reversed;
    reversed.reserve(text.size());
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) reversed += SurrogateHelper::CodePointToString(*it);
    return reversed;
}

// Bounds, graphics mode and scales, as the text-out records begin.
struct TextOutHeader {
    int32_t graphicsMode = 0;
    float xScale = 0, yScale = 0;

    // The bounds are read only to move past their 16 bytes; the fields that follow depend on that
    // position.
    static TextOutHeader Read(ByteCursor& r) {
        EmfRecordReader::ReadRectL(r);  // bounds
        TextOutHeader h;
        h.graphicsMode = r.I32LE();
        h.xScale = r.F32LE();
        h.yScale = r.F32LE();
        return h;
    }
};

}  // namespace

bool EmfRecordPlayer::PlayTextRecord(int32_t type, ByteCursor& r) {
    switch (type) {
        case 83:
        case 84: {  // EMR_EXTTEXTOUTA, EMR_EXTTEXTOUTW
            const TextOutHeader h = TextOutHeader::Read(r);
            ExtTextOut(r, type == 83, h.graphicsMode, h.xScale, h.yScale);
            return true;
        }
        case 96:
        case 97: {  // EMR_POLYTEXTOUTA, EMR_POLYTEXTOUTW
            const TextOutHeader h = TextOutHeader::Read(r);
            const int32_t strings = r.I32LE();
            // Makes sure that all the 40-byte structures fit before the first string is drawn, so
            // a count that is too large or negative draws nothing.
            EmfRecordReader::CheckedCount(r, strings, kEmrTextSize);
            const size_t first = r.Position();
            for (int32_t i = 0; i < strings; ++i) {
                // Drawing a string moves the cursor away to its characters and spacing, so each
                // structure is sought afresh from the first one: i = 2 starts at first + 80.
                r.Seek(first + static_cast<size_t>(kEmrTextSize * i));
                ExtTextOut(r, type == 96, h.graphicsMode, h.xScale, h.yScale);
            }
            return true;
        }
        case 108: SmallTextOut(r); return true;  // EMR_SMALLTEXTOUT
        default: return false;
    }
}

// The option bits decide the format before ansi does: glyph indices win over one-byte characters,
// and both win over the ANSI or UTF-16 choice. Glyph indices and ANSI bytes are turned into text
// through the font of the current state, so the font must be selected before the text record is
// played.
std::u16string EmfRecordPlayer::ReadString(ByteCursor& r, int64_t count, int32_t options, bool ansi) {
    if ((options & TextOption::kGlyphIndex) != 0) {
        const size_t n = EmfRecordReader::CheckedCount(r, count, 2);
        std::vector<int32_t> glyphs(n);
        for (auto& g : glyphs) g = r.U16LE();
        return GlyphIndexText(State().GetFont().get(), glyphs);
    }
    if ((options & TextOption::kSmallChars) != 0) return EmfRecordReader::ReadByteText(r, count);
    if (ansi) {
        // Here count is a number of bytes. The spacing array is later sized from the decoded text,
        // not from this count.
        const std::span<const uint8_t> bytes = r.Bytes(EmfRecordReader::CheckedCount(r, count, 1));
        return State().SelectedFont()->Decoder().Decode(bytes);
    }
    return EmfRecordReader::ReadUtf16Text(r, count);
}

// Expects the cursor at the start of a text structure, while the offsets inside it count from the
// start of the record. That lets the single-string and multi-string records share this method.
void EmfRecordPlayer::ExtTextOut(ByteCursor& r, bool ansi, int32_t graphicsMode, float xScale, float yScale) {
    const PointF reference = EmfRecordReader::ReadPointL(r);
    const uint32_t chars = r.U32LE();
    // An empty string ends here, so its offsets are never checked.
    if (chars == 0) return;
    const uint32_t offString = r.U32LE();
    const int32_t options = r.I32LE();
    const RectangleF rectangle = EmfRecordReader::ReadRectL(r);
    const uint32_t offDx = r.U32LE();
    // The fixed fields, offDx included, must be read before this seek, because it leaves the
    // structure.
    EmfRecordReader::SeekToOffset(r, offString);
    std::u16string text = ReadString(r, chars, options, ansi);
    // Offset 0 (the record header) is how writers say there is no spacing array.
    std::vector<PointF> advances;
    if (offDx != 0) {
        EmfRecordReader::SeekToOffset(r, offDx);
        advances = ReadSpacing(r, text, (options & TextOption::kPdy) != 0);
    }
    DrawText(std::move(text), offDx != 0 ? &advances : nullptr, options, rectangle, graphicsMode, reference, xScale,
             yScale);
}

// Unlike ExtTextOut, this record has no offsets: the characters follow the fixed fields directly,
// and no spacing array is passed on.
void EmfRecordPlayer::SmallTextOut(ByteCursor& r) {
    const PointF reference = EmfRecordReader::ReadPointL(r);
    const int32_t chars = r.I32LE();
    if (chars == 0) return;
    const int32_t options = r.I32LE();
    const int32_t graphicsMode = r.I32LE();
    const float xScale = r.F32LE();
    const float yScale = r.F32LE();
    // With the no-rectangle bit set the record holds no rectangle, and reading one would consume
    // the first 16 bytes of the string.
    const RectangleF rectangle = (options & TextOption::kNoRect) != 0 ? RectangleF{} : EmfRecordReader::ReadRectL(r);
    std::u16string text = ReadString(r, chars, options, false);
    DrawText(std::move(text), nullptr, options, rectangle, graphicsMode, reference, xScale, yScale);
}

// The last step for both kinds of text record. The advances may be null, and otherwise are
// reversed in place, so the caller must not rely on their order afterwards.
void EmfRecordPlayer::DrawText(std::u16string text, std::vector<PointF>* advances, int32_t options,
                               RectangleF rectangle, int32_t graphicsMode, PointF reference, float xScale,
                               float yScale) {
    if ((options & TextOption::kRtlReading) != 0) {
        // Text and advances must be reversed together, or each advance would go to the wrong
        // character.
        text = ReverseCodePoints(text);
        if (advances) std::reverse(advances->begin(), advances->end());
    }
    // The background is filled before the text is drawn, as it would otherwise cover the glyphs.
    if ((options & TextOption::kOpaque) != 0) device_->FillRectangle(rectangle, true);
    std::unique_ptr<PathGeometry> clip;
    if ((options & TextOption::kClipped) != 0) {
        clip = PathGeometry::CreateRectangle(rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height);
    }
    // The clip is null when the clipping bit is not set; ownership passes to the device.
    device_->DrawText(text, advances, graphicsMode, std::move(clip), reference.X, reference.Y, xScale, yScale);
}

}  // namespace zelkar::graphics::metafile
