/*
 * Reads brush records into GDI brush objects and turns those objects into display brushes. The
 * readers run once per record, while CreateDisplayBrush takes the device-context state at drawing
 * time, so hatch and pattern brushes follow later changes of colour, mode or transform. Two-colour
 * patterns link both stages: readers store them in two reference colours, which are remapped to
 * the state's colours when the brush is made. The EMF readers also set the object's index from the
 * record.
 */
#include "graphics/metafile/gdi_brush_objects.hpp"

#include "graphics/metafile/device_context_state.hpp"
#include "graphics/metafile/dib_bitmaps.hpp"
#include "graphics/metafile/emf_record_reader.hpp"

namespace zelkar::graphics::metafile {

namespace {

constexpr int32_t kOpaque = 2;

// The readers build pictures with these two colours and colorRemap looks for them at drawing time,
// so both sides must keep using the same values.
const ArgbColor kColorA = ArgbColor::FromArgb(GdiMonoPatternBrushObject::kReferenceA);
const ArgbColor kColorB = ArgbColor::FromArgb(GdiMonoPatternBrushObject::kReferenceB);

// The fields of the DIB brush records after their header.
struct DibBrushFields {
    int32_t index = 0, offBmi = 0, offBits = 0, cbBits = 0;

    // Reads six 4-byte fields in record order. The offsets are not checked here; ReadEmfMonoBrush
    // checks them when it seeks.
    static DibBrushFields Read(ByteCursor& r) {
        DibBrushFields f;
        f.index = r.I32LE();
        r.I32LE();  // iUsage
        f.offBmi = r.I32LE();
        r.I32LE();  // cbBmi: the colour table follows the header's own rules
        f.offBits = r.I32LE();
        f.cbBits = r.I32LE();
        return f;
    }
};

}  // namespace

std::shared_ptr<Brush> GdiHatchBrushObject::CreateDisplayBrush(const DeviceContextState& state) const {
    // Outside opaque mode the background is ARGB 0, whose alpha is 0, so the gaps between the
    // lines stay transparent.
    const ArgbColor background =
        state.backgroundMode == kOpaque ? state.GetEffectiveBackgroundColour() : ArgbColor::FromArgb(0);
    return std::make_shared<HatchBrush>(hatch_, color_, background);
}

// Makes a new brush on each call, since the transform comes from the state passed in; the picture
// itself is shared.
std::shared_ptr<Brush> GdiPatternBrushObject::CreateDisplayBrush(const DeviceContextState& state) const {
    auto brush = std::make_shared<TextureBrush>(picture_, 0);
    brush->SetTransform(state.PatternTransform());
    return brush;
}

std::shared_ptr<Brush> GdiMonoPatternBrushObject::CreateDisplayBrush(const DeviceContextState& state) const {
    std::shared_ptr<Brush> brush = GdiPatternBrushObject::CreateDisplayBrush(state);
    // The list holds pairs of an old colour and its replacement. The cast relies on the base
    // method returning a TextureBrush.
    static_cast<TextureBrush&>(*brush).colorRemap =
        std::vector<ArgbColor>{kColorA, state.textColor, kColorB, state.GetEffectiveBackgroundColour()};
    return brush;
}

namespace GdiBrushObjects {

std::shared_ptr<GdiBrushObject> FromLogBrush(int32_t style, ArgbColor color, int32_t hatch) {
    switch (style) {
        case BrushStyle::kSolid: return std::make_shared<GdiSolidBrushObject>(color);
        case BrushStyle::kNull: return std::make_shared<GdiNullBrushObject>();
        case BrushStyle::kHatched: return std::make_shared<GdiHatchBrushObject>(hatch, color);
        // Pattern styles end up here too, because a plain log brush carries no picture.
        default: return std::make_shared<GdiSolidBrushObject>(ArgbColor::FromArgb(0xFF000000u));
    }
}

std::shared_ptr<GdiBrushObject> ReadWmfLogBrush(ByteCursor& r) {
    const int16_t style = r.I16LE();
    const ArgbColor color = EmfRecordReader::ReadColorRef(r);
    const int16_t hatch = r.I16LE();
    return FromLogBrush(style, color, hatch);
}

std::shared_ptr<GdiBrushObject> ReadEmfLogBrush(ByteCursor& r) {
    const int32_t index = r.I32LE();
    const uint32_t style = r.U32LE();
    const ArgbColor color = EmfRecordReader::ReadColorRef(r);
    const int32_t hatch = r.I32LE();
    // A style above 0x7FFFFFFF does not fit int32_t, so it is passed as -1, which matches no style
    // and gives the black brush.
    auto brush = FromLogBrush(style > 0x7FFFFFFFu ? -1 : static_cast<int32_t>(style), color, hatch);
    brush->SetIndex(index);
    return brush;
}

std::shared_ptr<GdiBrushObject> ReadEmfDibPatternBrush(ByteCursor& r) {
    const DibBrushFields f = DibBrushFields::Read(r);
    auto brush = std::make_shared<GdiPatternBrushObject>(DibBitmaps::ReadAt(r, f.offBmi, f.offBits, f.cbBits));
    brush->SetIndex(f.index);
    return brush;
}

std::shared_ptr<GdiBrushObject> ReadEmfMonoBrush(ByteCursor& r) {
    const DibBrushFields f = DibBrushFields::Read(r);
    // The header must be read first, since its bit count decides whether the bits are read at all.
    EmfRecordReader::SeekToOffset(r, f.offBmi);
    const DibHeader header = DibBitmaps::ReadHeader(r);
    std::shared_ptr<GdiBrushObject> brush;
    if (header.bitCount == 1) {
        EmfRecordReader::SeekToOffset(r, f.offBits);
        // The record's own colour table is not used: the reference colours stand in for it so that
        // the state's colours can replace them later.
        const ArgbColor palette[] = {kColorA, kColorB};
        brush = std::make_shared<GdiMonoPatternBrushObject>(DibBitmaps::Build(header, palette, r, f.cbBits));
    } else {
        brush = std::make_shared<GdiSolidBrushObject>(ArgbColor::FromArgb(0xFFFFFFFFu));
    }
    brush->SetIndex(f.index);
    return brush;
}

std::shared_ptr<GdiBrushObject> ReadWmfPatternBrush(ByteCursor& r) {
    const std::span<const uint8_t> rest = r.Bytes(r.Remaining());
    // The span does not own its bytes, so they are copied into a vector that the brush object
    // keeps.
    return std::make_shared<GdiPatternBrushObject>(std::vector<uint8_t>(rest.begin(), rest.end()));
}

std::shared_ptr<GdiBrushObject> ReadWmfDibPatternBrush(ByteCursor& r, int64_t parameterBytes) {
    const int16_t style = r.I16LE();
    r.I16LE();  // colour usage
    const size_t dibStart = r.Position();
    const DibHeader header = DibBitmaps::ReadHeader(r);
    // Only a 1-bit pattern with a palette of exactly 8 bytes, two 4-byte entries, takes the
    // state's colours; other DIBs keep their own.
    if (style == BrushStyle::kPattern && header.bitCount == 1 && header.GetPaletteSize() == 8) {
        // What is left for the pixels after the two leading 16-bit fields, the header and the
        // palette: 84 parameter bytes with a 40-byte header give 84 - 4 - 40 - 8 = 32.
        const int64_t bits = parameterBytes - 4 - static_cast<int64_t>(header.headerSize) - 8;
        return std::make_shared<GdiMonoPatternBrushObject>(DibBitmaps::BuildTwoColour(header, kColorA, kColorB, r, bits));
    }
    // ReadHeader has moved past the header, so the cursor goes back for Read to start at the
    // beginning of the DIB.
    r.Seek(dibStart);
    return std::make_shared<GdiPatternBrushObject>(DibBitmaps::Read(r, parameterBytes - 4));
}

}  // namespace GdiBrushObjects

}  // namespace zelkar::graphics::metafile
