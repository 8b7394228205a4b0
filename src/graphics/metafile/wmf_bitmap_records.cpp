// The WMF bitmap records: META_PATBLT, META_DIBBITBLT, META_DIBSTRETCHBLT and
// META_STRETCHDIB, with the raster operations that are reproduced.

#include "graphics/metafile/dib_bitmaps.hpp"
#include "graphics/metafile/gdi_record_codes.hpp"
#include "graphics/metafile/wmf_record_player.hpp"
#include "graphics/metafile/wmf_record_reader.hpp"

namespace zelkar::graphics::metafile {

namespace {

// Record sizes in 16-bit words of the forms without a bitmap.
constexpr int64_t kDibBitBltWithoutBitmap = 12 * 2;
// Both sizes include the record header, as header.size does, so they can be compared with it
// directly.
constexpr int64_t kDibStretchBltWithoutBitmap = 14 * 2;

}  // namespace

// Reads the operation and rectangles of a bitmap record and leaves the cursor at the bitmap for
// Blit. The length handed on is what remains of the parameters after the fixed fields; -1 says
// that the record has no bitmap. A function of another group returns false with nothing read.
bool WmfRecordPlayer::PlayBitmapRecord(uint16_t function, const WmfRecordHeader& header, ByteCursor& r) {
    using namespace WmfRecordReader;
    const int64_t parameters = header.size - WmfRecordHeader::kSize;
    switch (function) {
        case 0x0F43: {  // META_STRETCHDIB
            const int32_t rop = r.I32LE();
            r.U16LE();  // colour usage
            const RectangleF source = ReadRectReversed(r);
            const RectangleF destination = ReadRectReversed(r);
            // The fixed fields take 22 bytes: 4 for the operation, 2 for the colour usage and 8
            // for each rectangle.
            Blit(r, rop, source, destination, parameters - 22);
            return true;
        }
        case 0x0B41: {  // META_DIBSTRETCHBLT
            const int32_t rop = r.I32LE();
            const RectangleF source = ReadRectReversed(r);
            // The form is told by the record's size alone. The short form has 2 reserved bytes
            // before the destination, and not skipping them would shift all four of its values.
            const bool bitmap = header.size != kDibStretchBltWithoutBitmap;
            if (!bitmap) r.I16LE();  // reserved
            const RectangleF destination = ReadRectReversed(r);
            Blit(r, rop, source, destination, bitmap ? parameters - 20 : -1);
            return true;
        }
        case 0x0940: {  // META_DIBBITBLT
            const int32_t rop = r.I32LE();
            const float ySource = r.I16LE();
            const float xSource = r.I16LE();
            const bool bitmap = header.size != kDibBitBltWithoutBitmap;
            if (!bitmap) r.I16LE();  // reserved
            const RectangleF destination = ReadRectReversed(r);
            // This record gives only a source origin. The copy is unscaled, so the source takes
            // the destination's width and height.
            const RectangleF source{xSource, ySource, destination.Width, destination.Height};
            Blit(r, rop, source, destination, bitmap ? parameters - 16 : -1);
            return true;
        }
        default: return false;
    }
}

void WmfRecordPlayer::PatBlt(ByteCursor& r) {
    const int32_t rop = r.I32LE();
    const RectangleF destination = WmfRecordReader::ReadRectReversed(r);
    auto fill = [&](uint32_t argb) {
        // Blackness and whiteness use a fixed opaque colour and ignore the brush selected in the
        // state.
        device_->FillRegionRects({destination}, nullptr, std::make_shared<SolidBrush>(ArgbColor::FromArgb(argb)));
    };
    switch (rop) {
        case RasterOp::kBlackness: fill(0xFF000000u); return;
        case RasterOp::kWhiteness: fill(0xFFFFFFFFu); return;
        default:
            if (!PatternOperation(rop, destination)) MarkUnsupported();
            return;
    }
}

// Handles the operations that need no source bitmap and returns true when nothing is left to do.
// The two that mix the brush with the destination are drawn as a plain fill and marked as
// unsupported.
bool WmfRecordPlayer::PatternOperation(int32_t rop, RectangleF destination) {
    switch (rop) {
        case RasterOp::kPatCopy: device_->FillRectangle(destination, false); return true;
        case RasterOp::kDestination: return true;
        case RasterOp::kPatInvert:
        case RasterOp::kDPa:
            device_->FillRectangle(destination, false);
            MarkUnsupported();
            return true;
        default: return false;
    }
}

void WmfRecordPlayer::Blit(ByteCursor& r, int32_t rop, RectangleF source, RectangleF destination,
                           int64_t dibLength) {
    // This comes before the test for a bitmap, because brush operations are valid in records
    // without one.
    if (PatternOperation(rop, destination)) return;
    const bool withSource = dibLength >= 0;
    if (rop != RasterOp::kSrcCopy && !RasterOp::IsBlend(rop)) {
        MarkUnsupported();
        return;
    }
    if (!withSource) {
        MarkUnsupported();
        return;
    }
    if (bounds_) {
        // Measuring needs the destination only.
        bounds_->IncludeRect(destination);
    } else if (rop != RasterOp::kSrcCopy && emulateRasterOps_) {
        device_->BlendImage(ReadBitmap(r, dibLength), rop, source, destination);
    } else {
        // With emulation off, a blend operation also ends up here and is drawn as a plain copy;
        // the check after the branches then marks it.
        device_->DrawImage(AffineMatrix(), ReadBitmap(r, dibLength), source, destination);
    }
    if (rop != RasterOp::kSrcCopy && !emulateRasterOps_) MarkUnsupported();
}

PlaybackDevice::ImageBytes WmfRecordPlayer::ReadBitmap(ByteCursor& r, int64_t dibLength) {
    const size_t dibStart = r.Position();
    const DibHeader header = DibBitmaps::ReadHeader(r);
    std::vector<uint8_t> bmp;
    // Two colours of 4 bytes each make a palette of 8 bytes. Such a bitmap is built with the
    // current text and background colours from the state.
    if (header.bitCount == 1 && header.GetPaletteSize() == 8) {
        const DeviceContextState& s = State();
        // The pixel length is what remains after header and palette: a length of 100 with a
        // 40-byte header leaves 52.
        bmp = DibBitmaps::BuildTwoColour(header, s.textColor, s.GetEffectiveBackgroundColour(), r,
                                         dibLength - static_cast<int64_t>(header.headerSize) - 8);
    } else {
        // Reading the header moved the cursor, and Read has to start at the header again.
        r.Seek(dibStart);
        bmp = DibBitmaps::Read(r, dibLength);
    }
    return std::make_shared<const std::vector<uint8_t>>(std::move(bmp));
}

}  // namespace zelkar::graphics::metafile
