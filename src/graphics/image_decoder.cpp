/*
 * Turns the bytes of a seekable stream into a raster bitmap, choosing the route by format code:
 * metafiles are converted to a display list and rendered, TIFF goes through libtiff, and the rest
 * through the raster codecs. Both entry points refuse an unknown code or a null stream, rewind,
 * dispatch, and replace a missing bitmap with the placeholder. Empty metafiles and TIFFs without
 * dimensions surface as exceptions instead. The TIFF callbacks work on the caller's stream, which
 * they leave open. Resizing, region copying and format names are helpers that do not depend on the
 * decoding.
 */
#include "graphics/image_decoder.hpp"

#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "graphics/binary_helpers.hpp"
#include "graphics/bitmap_codec.hpp"
#include "graphics/image.hpp"
#include "graphics/metafile/metafile_player.hpp"
#include "platform/raster/canvas.hpp"
#include "platform/raster/codec.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/text.hpp"

namespace zelkar::graphics {

namespace {

// libtiff callbacks over a Stream; failures of the stream read as errors.
struct TiffClient {
    Stream* stream;
};

tmsize_t TiffRead(thandle_t h, void* buffer, tmsize_t size) {
    auto* c = static_cast<TiffClient*>(h);
    if (size <= 0) return 0;
    try {
        return static_cast<tmsize_t>(c->stream->ReadFully(std::span<uint8_t>(static_cast<uint8_t*>(buffer),
                                                                              static_cast<size_t>(size))));
    } catch (...) {
        // No exception may pass through libtiff's C frames, so a failure becomes its error value.
        return -1;
    }
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t TiffSeek(thandle_t h, toff_t offset, int whence) {
    auto* c = static_cast<TiffClient*>(h);
    try {
        int64_t base = 0;
        if (whence == SEEK_CUR) base = c->stream->Position();
        else if (whence == SEEK_END) base = c->stream->Length();
        // A negative offset arrives wrapped in the unsigned type and the cast restores it: from
        // the end of a 1000-byte stream, -8 leads to position 992.
        const int64_t off = static_cast<int64_t>(offset);
        // Offsets above 2147483647 are refused whatever the base, as is a target before the start;
        // the stream is not moved then.
        if (off > std::numeric_limits<int32_t>::max() || base + off < 0) return static_cast<toff_t>(-1);
        c->stream->SetPosition(base + off);
        return static_cast<toff_t>(c->stream->Position());
    } catch (...) {
        return static_cast<toff_t>(-1);
    }
}

// The stream belongs to the caller, so closing the TIFF leaves it open.
int TiffClose(thandle_t) { return 0; }

toff_t TiffSize(thandle_t h) {
    try {
        return static_cast<toff_t>(static_cast<TiffClient*>(h)->stream->Length());
    } catch (...) {
        return 0;
    }
}

// Zero reports that no mapping is available, which makes libtiff fetch its data through TiffRead.
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// A non-zero result marks the message as handled, so libtiff does not pass it on to its global
// handlers.
int TiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffHandle {
    TIFF* tif = nullptr;
    ~TiffHandle() {
        if (tif) TIFFClose(tif);
    }
};

void ReleasePixels(void* pixels, void*) { delete[] static_cast<uint32_t*>(pixels); }

// Capped so that neither side exceeds the limit, keeping the aspect ratio;
// the other side is cap * side / longer side, truncated (exact in integers).
void CapMetafileSize(int32_t& w, int32_t& h, bool& reduced) {
    const int64_t cap = ImageDecoder::kMaxMetafileSide;
    if (w > cap) {
        // The height is derived from the old width, so this must come before the width is
        // overwritten. The 64-bit cap keeps the product from overflowing.
        h = static_cast<int32_t>(cap * h / w);
        w = static_cast<int32_t>(cap);
        reduced = true;
    }
    // Still possible after the first step: for a cap of 1000, 2000 x 3000 becomes 1000 x 1500 and
    // then 666 x 1000.
    if (h > cap) {
        w = static_cast<int32_t>(cap * w / h);
        h = static_cast<int32_t>(cap);
        reduced = true;
    }
    // A very thin picture keeps one pixel across.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
}

}  // namespace

DecodedPicture ImageDecoder::Decode(const std::shared_ptr<Stream>& stream, int32_t code, bool flag) {
    if (code == ImageFormatCode::kUnknown) ThrowArgument("code", "The picture format is not known.");
    if (!stream) ThrowArgumentNull("stream");
    DecodedPicture result;
    stream->SetPosition(0);
    if (code == ImageFormatCode::kEmf || code == ImageFormatCode::kWmf) {
        auto document = std::make_shared<MetafileDocument>(stream);
        result = RasteriseMetafile(document, code, flag);
    } else if (code == ImageFormatCode::kTiff) {
        result.bitmap = DecodeTiff(*stream);
    } else {
        result.bitmap = DecodeWithSkia(stream.get(), code);
    }
    // Catches the null that DecodeTiff returns; the metafile route throws instead, and
    // DecodeWithSkia substitutes the placeholder itself.
    if (!result.bitmap) result.bitmap = DecodePlaceholder();
    return result;
}

std::unique_ptr<raster::Bitmap> ImageDecoder::DecodeUnreduced(const std::shared_ptr<Stream>& stream, int32_t code) {
    if (code == ImageFormatCode::kUnknown) ThrowArgument("code", "The picture format is not known.");
    if (!stream) ThrowArgumentNull("stream");
    std::unique_ptr<raster::Bitmap> bitmap;
    stream->SetPosition(0);
    if (code == ImageFormatCode::kEmf || code == ImageFormatCode::kWmf) {
        auto document = std::make_shared<MetafileDocument>(stream);
        // The size cap applies here too; the mark that tells of it is dropped with the rest of the
        // result.
        bitmap = RasteriseMetafile(document, code, true).bitmap;
    } else if (code == ImageFormatCode::kTiff) {
        bitmap = DecodeTiff(*stream);
    } else {
        try {
            bitmap = BitmapLoader::Load(stream.get());
        } catch (const Error&) {
            // Only Error leads to the placeholder here; other exceptions go on to the caller.
            bitmap = nullptr;
        }
    }
    if (!bitmap) bitmap = DecodePlaceholder();
    return bitmap;
}

DecodedPicture ImageDecoder::RasteriseMetafile(const std::shared_ptr<MetafileDocument>& document, int32_t code,
                                               bool flag) {
    if (!document) ThrowArgumentNull("document");
    DecodedPicture result;
    MetafileConversionContext context;
    context.fontSystem = SharedMetafileFontSystem();
    auto converter = MetafileConverter::Create(document, context);
    int32_t w = document->Bounds().Width;
    int32_t h = document->Bounds().Height;
    // Must precede CapMetafileSize, which would raise a zero side to 1 and hide the empty bounds.
    if (w <= 0 || h <= 0) ThrowArgument("document", "The metafile bounds are empty: " + CodeName(code));
    MetafilePlaybackOptions options;
    options.renderMode = 1;
    options.firstFlag = true;
    options.secondFlag = flag;
    // Runs before the conversion so that the display list, the bitmap and the fitted rendering
    // share the same capped size.
    CapMetafileSize(w, h, result.reduced);
    auto group = converter->ConvertToSize(options, w, h);
    if (!group) ThrowArgument("document", "The metafile converts to nothing: " + CodeName(code));
    auto rasterizer = DisplayListRasterizer::Installed();
    if (!rasterizer) throw NotSupportedException("No display-list renderer is available.");
    auto bitmap = raster::Bitmap::Make(raster::ImageInfo::Make(w, h, raster::kNative32, raster::AlphaType::Premul));
    if (!bitmap) throw InvalidOperationException("The metafile bitmap cannot be created.");
    {
        raster::Canvas canvas(*bitmap);
        canvas.Clear(0);
        MetafilePlaybackOptions renderOptions;
        renderOptions.fontSystem = context.fontSystem;
        renderOptions.renderMode = 1;
        renderOptions.firstFlag = true;
        renderOptions.secondFlag = true;
        rasterizer->RenderFitted(*group, canvas, renderOptions, w, h,
                                 {0, 0, static_cast<float>(w), static_cast<float>(h)});
    }
    result.bitmap = std::move(bitmap);
    return result;
}

std::unique_ptr<raster::Bitmap> ImageDecoder::DecodeWithSkia(Stream* stream, int32_t code) {
    try {
        if (stream == nullptr || stream->Length() == 0) return DecodePlaceholder();
        const std::vector<uint8_t> data = StreamHelpers::ToArray(stream);
        stream->SetPosition(0);
        std::unique_ptr<raster::Bitmap> bitmap =
            code == ImageFormatCode::kJpeg ? DecodeJpegWithCodec(data) : raster::DecodeBitmap(data);
        return bitmap ? std::move(bitmap) : DecodePlaceholder();
    } catch (const Error&) {
        return DecodePlaceholder();
    } catch (const std::bad_alloc&) {
        return DecodePlaceholder();
    }
}

std::unique_ptr<raster::Bitmap> ImageDecoder::DecodeJpegWithCodec(std::span<const uint8_t> data) {
    // The decoded bitmap itself, tagged as the codec's sRGB copy of it would
    // be: a copy to the same size and colour type keeps every stored word (an
    // opaque picture as it is, a cut-short one's words under the
    // unpremultiplied tag), so the copy is skipped.
    auto bitmap = raster::DecodeBitmap(data);
    if (!bitmap) return nullptr;
    if (!bitmap->IsOpaque()) bitmap->SetAlphaType(raster::AlphaType::Unpremul);
    bitmap->SetSrgb(true);
    return bitmap;
}

std::unique_ptr<raster::Bitmap> ImageDecoder::DecodeTiff(Stream& stream) {
    TiffClient client{&stream};
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (opts == nullptr) return nullptr;
    TIFFOpenOptionsSetErrorHandlerExtR(opts, TiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, TiffQuiet, nullptr);
    // Declared after client so that it is destroyed first: closing the TIFF can still call back
    // into client.
    TiffHandle handle;
    handle.tif = TIFFClientOpenExt("picture", "rm", &client, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize,
                                   TiffMap, TiffUnmap, opts);
    // The handlers have been taken over by now, so the options can go whether or not the opening
    // succeeded.
    TIFFOpenOptionsFree(opts);
    if (handle.tif == nullptr) return nullptr;

    uint32_t width = 0, height = 0;
    if (TIFFGetField(handle.tif, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(handle.tif, TIFFTAG_IMAGELENGTH, &height) != 1) {
        throw FormatException("The TIFF picture has no width or length.");
    }
    const int64_t w = width, h = height;
    // Tested before the array is allocated, since the size comes from the file. The sides are
    // widened to 64 bits so that their product cannot wrap at 32 bits.
    if (!limits::DecodeSizeAllowed(w, h)) return nullptr;
    const size_t count = static_cast<size_t>(w * h);
    // Zero-filled, so pixels that libtiff does not reach stay transparent; nothrow turns a lack of
    // memory into a null result.
    auto* pixels = new (std::nothrow) uint32_t[count]();
    if (pixels == nullptr) return nullptr;
    // Rows are requested top first. The final 0 tells libtiff to carry on after a read error, so
    // damaged data can still give a partial picture.
    if (TIFFReadRGBAImageOriented(handle.tif, width, height, pixels, ORIENTATION_TOPLEFT, 0) != 1) {
        delete[] pixels;
        return nullptr;
    }
    // Uses the array in place, with rows w * 4 bytes apart and no padding; ReleasePixels frees it
    // when the bitmap lets go.
    auto bitmap = raster::Bitmap::InstallPixels(
        raster::ImageInfo::Make(static_cast<int32_t>(w), static_cast<int32_t>(h), raster::kNative32,
                                raster::AlphaType::Premul),
        pixels, static_cast<size_t>(w) * 4, ReleasePixels, nullptr);
    if (!bitmap) {
        delete[] pixels;
        return nullptr;
    }
    // libtiff delivers R, G, B, A in byte order; the native type is B, G, R, A.
    if (raster::kNative32 == raster::ColorType::Bgra8888) bitmap->SwapRedBlue();
    return bitmap;
}

std::unique_ptr<raster::Bitmap> ImageDecoder::DecodePlaceholder() { return PlaceholderPicture::Decode(); }

std::unique_ptr<raster::Bitmap> ImageDecoder::Resize(std::unique_ptr<raster::Bitmap> bitmap, int32_t width,
                                                     int32_t height) {
    if (!bitmap) ThrowArgumentNull("bitmap");
    // Negative sides count by their magnitude, without mirroring: -200 x 100 gives 200 x 100.
    // Widening first keeps the lowest 32-bit value from overflowing.
    const int64_t w = std::llabs(int64_t{width});
    const int64_t h = std::llabs(int64_t{height});
    // A zero side means no resize, so the same bitmap goes back, as it does when it already has
    // the size.
    if (w == 0 || h == 0 || (w == bitmap->Width() && h == bitmap->Height())) return bitmap;
    if (!limits::PictureSizeAllowed(w, h)) ThrowArgumentOutOfRange("width", "The size exceeds the picture limits.");
    auto resized = raster::Bitmap::Make(raster::ImageInfo::Make(static_cast<int32_t>(w), static_cast<int32_t>(h),
                                                                bitmap->GetColorType(), bitmap->GetAlphaType()));
    if (!resized) throw InvalidOperationException("The resized bitmap cannot be created.");
    if (!bitmap->ScalePixels(*resized, {raster::FilterMode::Linear, raster::MipmapMode::Linear})) {
        throw InvalidOperationException("The bitmap could not be scaled.");
    }
    return resized;
}

std::unique_ptr<raster::Bitmap> ImageDecoder::CopyRegion(const raster::Bitmap& source, Rectangle s,
                                                         std::unique_ptr<raster::Bitmap> target, Rectangle d,
                                                         std::optional<uint32_t> background) {
    if (!target) {
        target = raster::Bitmap::Make(
            raster::ImageInfo::Make(d.Width, d.Height, source.GetColorType(), source.GetAlphaType()));
        if (!target) ThrowArgument("destination", "The destination size is not allowed.");
    }
    raster::Canvas canvas(*target);
    raster::Paint paint;
    paint.antiAlias = true;
    // Clears the whole target, not just the destination rectangle; a background of 0 counts as
    // none and keeps the existing pixels.
    if (background && *background != 0) canvas.Clear(*background);
    const auto f = [](int64_t v) { return static_cast<float>(v); };
    // Rectangles are passed as edges: X 10 with Width 30 spans 10 to 40. The sums use 64 bits
    // because X + Width can exceed 32.
    canvas.DrawImageRect(source, {f(s.X), f(s.Y), f(int64_t{s.X} + s.Width), f(int64_t{s.Y} + s.Height)},
                         {f(d.X), f(d.Y), f(int64_t{d.X} + d.Width), f(int64_t{d.Y} + d.Height)}, raster::Sampling{},
                         &paint);
    return target;
}

raster::ColorType ImageDecoder::ColorTypeForPixelFormat(int32_t pixelFormat) {
    // The qualifier selects the free function; without it the member would call itself.
    return graphics::ColorTypeForPixelFormat(pixelFormat);
}

std::u16string ImageDecoder::FormatName(int32_t code) {
    static constexpr const char16_t* kNames[] = {u"Unknown", u"Undefined", u"Emf", u"Wmf", u"Pict",
                                                 u"Jpeg",    u"Png",       u"Bmp", u"Tiff", u"Gif"};
    // The bound must follow the table, whose index is the code: 5 gives Jpeg. Larger codes get
    // their names in CodeName.
    if (code < 0 || code > 9) ThrowArgumentOutOfRange("code", "No format name for this code.");
    return kNames[code];
}

std::string ImageDecoder::CodeName(int32_t code) {
    switch (code) {
        case ImageFormatCode::kPdf: return "Pdf";
        case ImageFormatCode::kMarkedText: return "MarkedText";
        case ImageFormatCode::kTaggedBinary: return "TaggedBinary";
        case ImageFormatCode::kIcon: return "Icon";
        default: break;
    }
    // Tested before FormatName, which would throw: error messages are built from this text, so 12
    // gives "Code 12" instead of a second failure.
    if (code < 0 || code > 9) return "Code " + std::to_string(code);
    return Utf16ToUtf8(FormatName(code));
}

}  // namespace zelkar::graphics
