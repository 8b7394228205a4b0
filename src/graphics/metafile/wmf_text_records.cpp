// The WMF text records: META_TEXTOUT and META_EXTTEXTOUT. Strings are 8-bit,
// decoded by the charset of the selected font, or 16-bit glyph indexes.

#include <optional>

#include "graphics/metafile/charset_text_decoder.hpp"
#include "graphics/metafile/gdi_record_codes.hpp"
#include "graphics/metafile/wmf_record_player.hpp"
#include "graphics/metafile/wmf_record_reader.hpp"
#include "util/unicode.hpp"

namespace zelkar::graphics::metafile {

namespace {

// The pad byte behind an 8-bit string of odd length.
void SkipPad(ByteCursor& r, size_t stringLength) {
    // Keeps the fields behind the string on a 16-bit boundary: a string of 5 bytes takes 6 in the
    // record.
    if (stringLength % 2 != 0) r.Skip(1);
}

}  // namespace

// False means the function is not a text record; the cursor has not moved then, so another group
// can still read the parameters.
bool WmfRecordPlayer::PlayTextRecord(uint16_t function, ByteCursor& r) {
    switch (function) {
        case 0x0521: TextOut(r); return true;     // META_TEXTOUT
        case 0x0A32: ExtTextOut(r); return true;  // META_EXTTEXTOUT
        default: return false;
    }
}

// The reference point follows the string here, so the pad must be skipped first or the coordinates
// would be read one byte off.
void WmfRecordPlayer::TextOut(ByteCursor& r) {
    const uint16_t length = r.U16LE();
    const std::span<const uint8_t> bytes = r.Bytes(length);
    SkipPad(r, length);
    const PointF reference = WmfRecordReader::ReadPointYX(r);
    DrawText(State().SelectedFont()->Decoder().Decode(bytes), nullptr, nullptr, reference);
}

void WmfRecordPlayer::ExtTextOut(ByteCursor& r) {
    const PointF reference = WmfRecordReader::ReadPointYX(r);
    const uint16_t length = r.U16LE();
    // The cast drops the sign extension, so a set top bit stays a plain flag: 0x8000 becomes
    // 32768, not -32768.
    const int32_t options = static_cast<uint16_t>(r.I16LE());
    RectangleF rectangle{};
    // The rectangle is in the record only when one of these flags is set; otherwise the string
    // begins right here.
    if ((options & (TextOption::kOpaque | TextOption::kClipped)) != 0) rectangle = WmfRecordReader::ReadRectLTRB(r);
    const bool glyphs = (options & TextOption::kGlyphIndex) != 0;
    std::u16string text;
    if (glyphs) {
        // 16-bit entries need no pad.
        text = GlyphIndexText(State().GetFont().get(), WmfRecordReader::ReadInt16Array(r, length));
    } else {
        text = State().SelectedFont()->Decoder().Decode(r.Bytes(length));
        SkipPad(r, length);
    }
    std::optional<std::vector<PointF>> advances = ReadSpacing(r, text, options, glyphs, length);
    // The background goes down before the text, which would be painted over in the other order.
    if ((options & TextOption::kOpaque) != 0) device_->FillRectangle(rectangle, true);
    std::unique_ptr<PathGeometry> clip;
    if ((options & TextOption::kClipped) != 0) {
        clip = PathGeometry::CreateRectangle(rectangle.X, rectangle.Y, rectangle.Width, rectangle.Height);
    }
    DrawText(text, advances ? &*advances : nullptr, std::move(clip), reference);
}

// Gives one advance per code point, although the record holds one entry per string byte. The
// entries of a multi-byte character are summed: a two-byte character with entries 6 and 7 advances
// by 13.
std::optional<std::vector<PointF>> WmfRecordPlayer::ReadSpacing(ByteCursor& r, const std::u16string& text,
                                                                int32_t options, bool glyphs, size_t stringLength) {
    const bool pdy = (options & TextOption::kPdy) != 0;
    const size_t entrySize = pdy ? 4 : 2;
    // Checked against the declared length before the text is walked: 10 bytes left at 2 bytes an
    // entry hold 5 entries, too few for a string of 6.
    if (r.Remaining() / entrySize < stringLength) return std::nullopt;
    const CharsetTextDecoder& decoder = State().SelectedFont()->Decoder();
    // Glyph indexes and symbol characters take a single entry each, so the byte count of the
    // charset must not be asked for them.
    const bool oneEach = glyphs || decoder.IsSymbol();
    std::vector<int32_t> counts;
    uint64_t entries = 0;
    CodePointEnumerator e(text);
    while (e.MoveNext()) {
        counts.push_back(oneEach ? 1 : decoder.ByteCount(e.Current()));
        entries += static_cast<uint64_t>(counts.back());
    }
    // A text that takes more entries than the record holds is drawn unspaced.
    if (entries > r.Remaining() / entrySize) return std::nullopt;
    // Right-to-left reading mirrors the horizontal advances only; the vertical ones keep their
    // sign rule.
    const float sign = (options & TextOption::kRtlReading) != 0 ? -1.0f : 1.0f;
    std::vector<PointF> advances;
    advances.reserve(counts.size());
    for (const int32_t n : counts) {
        PointF advance{};
        for (int32_t i = 0; i < n; ++i) {
            advance.X += sign * static_cast<float>(r.I16LE());
            // With the Pdy flag the entries are X and Y pairs, read alternately. Y is subtracted,
            // so a stored 4 advances by -4.
            if (pdy) advance.Y -= static_cast<float>(r.I16LE());
        }
        advances.push_back(advance);
    }
    return advances;
}

void WmfRecordPlayer::DrawText(const std::u16string& text, const std::vector<PointF>* advances,
                               std::unique_ptr<PathGeometry> clip, PointF reference) {
    DeviceContextState& s = State();
    device_->DrawText(text, advances, GraphicsMode::kCompatible, std::move(clip), reference.X, reference.Y,
                      s.SignOfM11(), s.SignOfM22());
}

}  // namespace zelkar::graphics::metafile
