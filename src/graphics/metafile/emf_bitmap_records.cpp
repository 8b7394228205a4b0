// The EMF bitmap records: EMR_BITBLT, EMR_STRETCHBLT, EMR_STRETCHDIBITS and
// EMR_ALPHABLEND, with the raster operations that are reproduced.

#include "graphics/bitmap_codec.hpp"
#include "graphics/image.hpp"
#include "graphics/image_attributes.hpp"
#include "graphics/metafile/dib_bitmaps.hpp"
#include "graphics/metafile/emf_record_player.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "graphics/metafile/gdi_record_codes.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics::metafile {

namespace {

RectangleF Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return RectangleF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(w), static_cast<float>(h)};
}

// Record start + offset of the record's bitmap parts.
struct BitmapFields {
    int32_t offBmi = 0, cbBmi = 0, offBits = 0, cbBits = 0;

    // The reads advance the cursor, so their order is the order of the fields in the record.
    static BitmapFields Read(ByteCursor& r) {
        BitmapFields f;
        f.offBmi = r.I32LE();
        f.cbBmi = r.I32LE();
        f.offBits = r.I32LE();
        f.cbBits = r.I32LE();
        return f;
    }
};

// The bitmap with every alpha value scaled by alpha / 255, as PNG bytes.
std::vector<uint8_t> WithConstantAlpha(const std::vector<uint8_t>& bmp, int32_t alpha) {
    std::shared_ptr<BitmapImage> image = BitmapImage::FromStream(MemoryStream::Fixed(bmp, false));
    // A bitmap that cannot be decoded shows up here as a null pointer and must be caught before it
    // is dereferenced below.
    if (image->GetBitmap() == nullptr) throw FormatException("The blended bitmap does not decode.");
    ImageAttributes attributes;
    ColorMatrix matrix = ColorMatrix::Identity();
    // Element (3, 3) scales alpha by itself and leaves the colours alone: a constant of 128 gives
    // about 0.502, so a pixel alpha of 200 becomes about 100.
    matrix.SetElement(3, 3, static_cast<float>(alpha) / 255.0f);
    attributes.colorMatrix = std::make_shared<ColorMatrix>(matrix);
    std::unique_ptr<raster::Bitmap> blended =
        ImageAttributesRenderer::ApplyAttributes(BitmapImage::ConvertToRgba(*image->GetBitmap()), attributes);
    return BitmapEncoder::ToPngBytes(*blended);
}

}  // namespace

// Returns false for a type that is not a bitmap record. The fields are read one after another, so
// the ones that are not used must still be read to reach those behind them.
bool EmfRecordPlayer::PlayBitmapRecord(int32_t type, ByteCursor& r) {
    using namespace EmfRecordReader;
    switch (type) {
        case 76:
        case 77: {  // EMR_BITBLT, EMR_STRETCHBLT
            ReadRectL(r);  // bounds
            const int32_t xDest = r.I32LE(), yDest = r.I32LE(), cxDest = r.I32LE(), cyDest = r.I32LE();
            const int32_t rop = r.I32LE();
            const int32_t xSrc = r.I32LE(), ySrc = r.I32LE();
            const AffineMatrix xform = ReadXForm(r);
            r.U32LE();  // crBkColorSrc
            r.U32LE();  // iUsageSrc
            const BitmapFields f = BitmapFields::Read(r);
            // EMR_BITBLT has no source size, so the destination size stands in for it and nothing
            // is stretched. EMR_STRETCHBLT stores its own size behind the bitmap fields, which is
            // why it is read last.
            int32_t cxSrc = cxDest, cySrc = cyDest;
            if (type == 77) {
                cxSrc = r.I32LE();
                cySrc = r.I32LE();
            }
            Blit(r, rop, xform, Rect(xSrc, ySrc, cxSrc, cySrc), Rect(xDest, yDest, cxDest, cyDest), f.offBmi,
                 f.offBits, f.cbBits);
            return true;
        }
        case 81: {  // EMR_STRETCHDIBITS
            ReadRectL(r);  // bounds
            // Here the destination origin comes early and its size last, behind the raster
            // operation. The record has no source transform, so a default matrix is passed on.
            const int32_t xDest = r.I32LE(), yDest = r.I32LE();
            const int32_t xSrc = r.I32LE(), ySrc = r.I32LE(), cxSrc = r.I32LE(), cySrc = r.I32LE();
            const BitmapFields f = BitmapFields::Read(r);
            r.U32LE();  // iUsageSrc
            const int32_t rop = r.I32LE();
            const int32_t cxDest = r.I32LE(), cyDest = r.I32LE();
            Blit(r, rop, AffineMatrix(), Rect(xSrc, ySrc, cxSrc, cySrc), Rect(xDest, yDest, cxDest, cyDest), f.offBmi,
                 f.offBits, f.cbBits);
            return true;
        }
        case 114: AlphaBlend(r); return true;  // EMR_ALPHABLEND
        default: return false;
    }
}

// Chooses the drawing call by raster operation. Operations that are merely approximated, or not
// drawn at all, set unsupported_, so the player knows that the result may differ from the record.
void EmfRecordPlayer::Blit(ByteCursor& r, int32_t rop, const AffineMatrix& sourceTransform, RectangleF source,
                           RectangleF destination, int64_t bitmapOffset, int64_t bitsOffset, int64_t bitsLength) {
    // The bitmap is read when a case calls this, not before, so pattern operations work on records
    // that carry no bitmap. The offsets count from the start of the record.
    auto bitmap = [&] {
        return std::make_shared<const std::vector<uint8_t>>(DibBitmaps::ReadAt(r, bitmapOffset, bitsOffset, bitsLength));
    };
    switch (rop) {
        case RasterOp::kSrcCopy:
            // A copy without bits draws nothing and is not marked as unsupported.
            if (bitsLength > 0) device_->DrawImage(sourceTransform, bitmap(), source, destination);
            return;
        case RasterOp::kPatCopy: device_->FillRectangle(destination, false); return;
        // This operation keeps the destination as it is, so there is nothing to draw.
        case RasterOp::kDestination: return;
        case RasterOp::kPatInvert:
        case RasterOp::kDPa:
            // Both operations combine the brush with what is already there. A plain fill comes
            // closest, and the flag records the difference.
            device_->FillRectangle(destination, false);
            unsupported_ = true;
            return;
        case RasterOp::kSrcPaint:
        case RasterOp::kSrcAnd:
        case RasterOp::kSrcInvert:
        case RasterOp::kSrcErase:
            if (bitsLength <= 0) return;
            // These four mix the source with the destination. With emulation on, the device is
            // given the operation; otherwise the source is drawn as a plain copy and the flag is
            // set.
            if (emulateRasterOps_) {
                device_->BlendImage(bitmap(), rop, source, destination);
            } else {
                device_->DrawImage(sourceTransform, bitmap(), source, destination);
                unsupported_ = true;
            }
            return;
        // Any other operation draws nothing.
        default: unsupported_ = true; return;
    }
}

// The blend function is four single bytes between the destination and the source fields. The first
// two are skipped, and the other two control the alpha handling below.
void EmfRecordPlayer::AlphaBlend(ByteCursor& r) {
    using namespace EmfRecordReader;
    ReadRectL(r);  // bounds
    const int32_t xDest = r.I32LE(), yDest = r.I32LE(), cxDest = r.I32LE(), cyDest = r.I32LE();
    r.U8();  // BlendOperation
    r.U8();  // BlendFlags
    const int32_t constantAlpha = r.U8();
    const int32_t alphaFormat = r.U8();
    const int32_t xSrc = r.I32LE(), ySrc = r.I32LE();
    const AffineMatrix xform = ReadXForm(r);
    r.U32LE();  // crBkColorSrc
    r.U32LE();  // iUsageSrc
    const BitmapFields f = BitmapFields::Read(r);
    const int32_t cxSrc = r.I32LE(), cySrc = r.I32LE();
    // Without a header or bits there is no source to blend, so the record is passed over. The test
    // comes before the bitmap is read.
    if (f.cbBmi <= 0 || f.cbBits <= 0) return;
    // An alpha format of 1 is AC_SRC_ALPHA, which says that the source pixels carry their own
    // alpha.
    std::vector<uint8_t> bmp = DibBitmaps::ReadAt(r, f.offBmi, f.offBits, f.cbBits, alphaFormat == 1);
    // A constant of 255 would leave each alpha value as it is, so decoding and encoding again is
    // skipped. Lower values multiply with the alpha the bitmap already has.
    if (constantAlpha != 255) bmp = WithConstantAlpha(bmp, constantAlpha);
    device_->DrawImage(xform, std::make_shared<const std::vector<uint8_t>>(std::move(bmp)),
                       Rect(xSrc, ySrc, cxSrc, cySrc), Rect(xDest, yDest, cxDest, cyDest));
}

}  // namespace zelkar::graphics::metafile
