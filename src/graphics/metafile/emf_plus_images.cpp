/*
 * Turns EMF+ image data into display items in two stages. Read copies the picture out of the
 * record when the object is defined: raw pixels are decoded and re-encoded as PNG, while encoded
 * pictures and metafiles keep their stored bytes. The first draw calls Item, which has the
 * subclass build the item from those bytes and keeps the outcome, null included, for later draws.
 * A metafile image runs a whole nested conversion, so a per-thread depth counter limits metafiles
 * that contain metafiles.
 */
#include "graphics/metafile/emf_plus_images.hpp"

#include "graphics/bitmap_codec.hpp"
#include "graphics/bmp_headers.hpp"
#include "graphics/font.hpp"
#include "graphics/image.hpp"
#include "graphics/metafile/emf_plus_playback_context.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "graphics/metafile/metafile_converter.hpp"

namespace zelkar::graphics::metafile {

namespace {

// The one metafile type whose header is stored apart from its data; the others are taken as a
// single block.
constexpr int32_t kPlaceableWmfType = 2;

// Copies the bytes, because the span views the assembler's buffer, which is emptied as soon as the
// object has been parsed.
EmfPlusImageObject::Bytes Shared(std::span<const uint8_t> bytes) {
    return std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
}

std::shared_ptr<EmfPlusImageObject> ReadBitmap(ByteCursor& r) {
    const int32_t width = r.I32LE();
    const int32_t height = r.I32LE();
    const int32_t stride = r.I32LE();
    const int32_t format = r.I32LE();
    const int32_t type = r.I32LE();
    // An encoded picture has no length field here: it is everything left in the cursor, so the
    // cursor must end where the object ends. The width, height, stride and format just read are
    // not used for it.
    if (type == 1) return std::make_shared<EmfPlusBitmapImage>(Shared(r.Bytes(r.Remaining())));
    if (type != 0) ThrowArgumentOutOfRange("type", "Unknown EMF+ bitmap type " + std::to_string(type) + ".");
    std::vector<ArgbColor> palette;
    // The palette lies between the fields and the pixels, so it has to be consumed before the
    // pixel span is taken. It stays empty for formats that are not indexed.
    if (EmfPlusPixels::IsIndexed(format)) {
        r.U32LE();  // palette flags
        const size_t count = EmfRecordReader::CheckedCount(r, r.I32LE(), 4);
        palette.reserve(count);
        for (size_t i = 0; i < count; ++i) palette.push_back(EmfRecordReader::ReadArgb(r));
    }
    // The signs are tested before multiplying, since two negatives give a plausible size: -4 x -10
    // = 40 would pass the check against the remaining bytes.
    if (stride < 0 || height < 0) throw FormatException("The EMF+ bitmap declares a negative size.");
    // Multiplied in 64 bits: 65536 x 65536 is 2^32, which does not fit 32 bits and could slip
    // under the remaining byte count.
    const int64_t size = int64_t{stride} * height;
    if (static_cast<uint64_t>(size) > r.Remaining()) {
        throw FormatException("The EMF+ bitmap holds fewer pixels than it declares.");
    }
    const std::span<const uint8_t> pixels = r.Bytes(static_cast<size_t>(size));
    const std::unique_ptr<raster::Bitmap> bitmap = EmfPlusPixels::Decode(width, height, stride, format, pixels, palette);
    return std::make_shared<EmfPlusBitmapImage>(
        std::make_shared<const std::vector<uint8_t>>(BitmapEncoder::ToPngBytes(*bitmap)));
}

std::shared_ptr<EmfPlusImageObject> ReadMetafile(ByteCursor& r) {
    const int32_t type = r.I32LE();
    const uint32_t size = r.U32LE();
    if (type != kPlaceableWmfType) return std::make_shared<EmfPlusMetafileImage>(Shared(r.Bytes(size)));
    // The size counts only the data after the header and the two skipped bytes. With a size of 100
    // the cursor advances 124 bytes and 122 are kept, header and data joined into one contiguous
    // picture.
    const std::span<const uint8_t> header = r.Bytes(22);
    r.Skip(2);
    const std::span<const uint8_t> data = r.Bytes(size);
    auto bytes = std::make_shared<std::vector<uint8_t>>(header.begin(), header.end());
    bytes->insert(bytes->end(), data.begin(), data.end());
    return std::make_shared<EmfPlusMetafileImage>(std::move(bytes));
}

// Appending applies the shift after the group's own matrix, so the matrix does not scale it: with
// a scale of 2 and dx = 10, x = 5 goes to 20, where prepending would give 30.
void AppendTranslation(GroupItem& group, float dx, float dy) {
    AffineMatrix m = group.Matrix() ? *group.Matrix() : AffineMatrix();
    m.Translate(MatrixOrder::Append, dx, dy);
    group.SetMatrix(m);
}

// How deep metafile images are being played on this thread.
thread_local int nesting = 0;

}  // namespace

std::shared_ptr<EmfPlusImageObject> EmfPlusImageReader::Read(ByteCursor& r, EmfPlusPlaybackContext&) {
    r.U32LE();  // version
    const int32_t type = r.I32LE();
    switch (type) {
        case 0: return nullptr;
        case 1: return ReadBitmap(r);
        case 2: return ReadMetafile(r);
        default: ThrowArgumentOutOfRange("type", "Unknown EMF+ image type " + std::to_string(type) + ".");
    }
}

std::shared_ptr<DrawingItem> EmfPlusImageObject::Item(EmfPlusPlaybackContext& context) {
    if (!made_) {
        // Set before the attempt, so there is only one. A null result is remembered as well, and
        // an image that cannot be drawn is reported once however many records draw it.
        made_ = true;
        item_ = CreateItem(context);
        if (!item_) context.ReportUnsupported();
    }
    return item_;
}

std::shared_ptr<DrawingItem> EmfPlusBitmapImage::CreateItem(EmfPlusPlaybackContext&) {
    const std::vector<uint8_t>& bytes = *GetBytes();
    // A metafile stored as a bitmap would play itself without end.
    const int32_t format = ImageFormatSniffer::DetectFormat(bytes);
    if (format == ImageFormatCode::kEmf || format == ImageFormatCode::kWmf) return nullptr;
    try {
        // Decoded only to learn the pixel size; the item itself is built over the stored bytes. It
        // starts at (0, 0) in pixels, the space into which the item builder converts source
        // rectangles.
        const std::shared_ptr<BitmapImage> bitmap = BitmapImage::FromStream(std::make_shared<MemoryStream>(bytes));
        const Size size = bitmap->GetSize();
        bitmap->Dispose();
        return std::make_shared<ImageItem>(GetBytes(), 0.0f, 0.0f, static_cast<float>(size.Width),
                                           static_cast<float>(size.Height));
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<DrawingItem> EmfPlusMetafileImage::CreateItem(EmfPlusPlaybackContext& context) {
    // Each level creates its own conversion context, so the depth is counted per thread instead.
    // Levels 0 to 15 play and the next returns null, which Item reports as unsupported.
    if (nesting >= kMaxNesting) return nullptr;
    ++nesting;
    // Lowers the counter on every way out, exceptions and early returns included; a missed
    // decrement would permanently use up a level on this thread.
    struct Leave {
        ~Leave() { --nesting; }
    } leave;
    try {
        auto document = std::make_shared<MetafileDocument>(std::make_shared<MemoryStream>(*GetBytes()));
        auto nested = std::make_shared<ConversionContext>(context.Typefaces(), nullptr);
        MetafilePlaybackOptions options;
        options.fontSystem = std::dynamic_pointer_cast<FontSystem>(context.Typefaces());
        options.reserved = 1;
        options.renderMode = 1;
        options.firstFlag = true;
        options.secondFlag = context.emulateRasterOps;
        const Rectangle b = document->Bounds();
        std::shared_ptr<GroupItem> group = MetafileConverter::Create(document, nested)
                                               ->ConvertToSize(options, static_cast<float>(b.Width),
                                                               static_cast<float>(b.Height));
        // The nested conversion records failures in its own context, so they are passed on here. A
        // group that was still produced is drawn all the same.
        if (nested->Failed()) context.ReportUnsupported();
        if (!group) return nullptr;
        // Puts the group at the origin of the metafile's bounds: with bounds starting at (-10,
        // 20), a point the group had at (0, 0) ends at (-10, 20).
        AppendTranslation(*group, static_cast<float>(b.X), static_cast<float>(b.Y));
        return group;
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace zelkar::graphics::metafile
