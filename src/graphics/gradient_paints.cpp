// Colour blends, tile modes, and the linear gradient and texture paints.
#include "graphics/gradient_paints.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/bitmap_codec.hpp"
#include "graphics/bmp_headers.hpp"
#include "graphics/clip_region.hpp"
#include "graphics/image.hpp"
#include "graphics/image_attributes.hpp"
#include "graphics/image_decoder.hpp"
#include "platform/raster/canvas.hpp"
#include "platform/raster/codec.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics {

// ---- ColorBlend

ColorBlend::ColorBlend(const std::vector<float>* positions, const std::vector<Color>* colors) {
    if (positions == nullptr) throw ArgumentNullException("The blend positions are required.");
    if (colors == nullptr) throw ArgumentNullException("The blend colours are required.");
    if (positions->size() != colors->size()) ThrowArgument("positions", "Positions and colours differ in count.");
    if (positions->size() < 2) ThrowArgument("positions", "A blend needs at least two stops.");
    for (float p : *positions) {
        // Written as a negated range test so that NaN is rejected too.
        if (!(p >= 0 && p <= 1)) ThrowArgument("positions", "A blend position lies outside 0..1: " + std::to_string(p));
    }
    const size_t n = positions->size();
    // The blend has to cover 0 to 1, so a missing end repeats the nearest colour: stops at 0.2 and
    // 0.8 become 0, 0.2, 0.8 and 1.
    if ((*positions)[0] != 0) {
        positions_.push_back(0);
        colors_.push_back((*colors)[0]);
    }
    positions_.insert(positions_.end(), positions->begin(), positions->end());
    colors_.insert(colors_.end(), colors->begin(), colors->end());
    if ((*positions)[n - 1] != 1) {
        positions_.push_back(1);
        colors_.push_back((*colors)[n - 1]);
    }
}

// ---- Tile modes

void GradientTileModes::Texture(int32_t wrapMode, raster::TileMode& x, raster::TileMode& y) {
    using raster::TileMode;
    // Mode 1 mirrors across x only, 2 across y only, 3 across both. Each case sets both outputs,
    // which callers may pass in uninitialised.
    switch (wrapMode) {
        case 0: x = TileMode::Repeat, y = TileMode::Repeat; break;
        case 1: x = TileMode::Mirror, y = TileMode::Repeat; break;
        case 2: x = TileMode::Repeat, y = TileMode::Mirror; break;
        case 3: x = TileMode::Mirror, y = TileMode::Mirror; break;
        default: x = TileMode::Clamp, y = TileMode::Clamp; break;
    }
}

raster::TileMode GradientTileModes::Linear(int32_t wrapMode) {
    // Mode 4 repeats here, although it clamps in Texture and Distance.
    return wrapMode == 0 || wrapMode == 4 ? raster::TileMode::Repeat : raster::TileMode::Mirror;
}

raster::TileMode GradientTileModes::Distance(int32_t wrapMode) {
    switch (wrapMode) {
        case 1:
        case 2:
        case 3: return raster::TileMode::Mirror;
        case 4: return raster::TileMode::Clamp;
        default: return raster::TileMode::Repeat;
    }
}

// ---- Linear gradient

LinearGradientPaint::LinearGradientPaint(LinearGradientBrush& brush) {
    rectangle = brush.GetRectangle();
    const float x = rectangle.X, w = rectangle.Width, h = rectangle.Height;
    // The gradient line runs left to right across the rectangle's width; any other direction comes
    // from the brush's transform, passed to the shader as its local matrix. A width of 0 makes
    // both ends equal and is refused.
    start = {x, h / 2};
    end = {x + w, h / 2};
    if (start == end) ThrowArgument("brush", "The gradient starts where it ends.");

    const ArgbColor sc = brush.GetStartColor(), ec = brush.GetEndColor();
    // Stops come from the first source present: explicit colour stops, then blend positions with
    // factors, then the plain start and end colours.
    if (brush.colorStops && !brush.colorStops->empty()) {
        for (const ColorStop& s : *brush.colorStops) {
            positions.push_back(s.position);
            colors.push_back(s.color.Value());
        }
    } else if (brush.blendPositions) {
        // Without factors only two positions can be served; a third runs past the end and throws.
        static const std::vector<float> kDefaultFactors = {0, 1};
        const std::vector<float>& factors = brush.blendFactors ? *brush.blendFactors : kDefaultFactors;
        for (size_t j = 0; j < brush.blendPositions->size(); ++j) {
            if (j >= factors.size()) throw IndexOutOfRangeException();
            const float f = factors[j];
            // A factor of 0 gives the start colour and 1 the end colour: 0.25 between 100 and 200
            // gives 0.75 * 100 + 0.25 * 200 = 125. The mask keeps a channel from spilling into its
            // neighbour.
            auto mix = [f](uint8_t a, uint8_t b) {
                return static_cast<uint32_t>(SaturatingCast<int32_t>(f * b + (1 - f) * a)) & 0xFF;
            };
            // Blended stops are always opaque; the alpha of the start and end colours is not used
            // on this path.
            colors.push_back(0xFF000000u | (mix(sc.R(), ec.R()) << 16) | (mix(sc.G(), ec.G()) << 8) |
                             mix(sc.B(), ec.B()));
            positions.push_back((*brush.blendPositions)[j]);
        }
    } else {
        positions = {0, 1};
        colors = {sc.Value(), ec.Value()};
    }
    // An empty list of blend positions ends up here, and has to be stopped before front() and
    // back() are read.
    if (positions.empty()) ThrowArgument("brush", "The gradient has no stops.");
    // As in ColorBlend, the end colours are repeated so that the stops reach from 0 to 1.
    if (positions.front() != 0) {
        positions.insert(positions.begin(), 0.0f);
        colors.insert(colors.begin(), colors.front());
    }
    if (positions.back() != 1) {
        positions.push_back(1);
        colors.push_back(colors.back());
    }
    const raster::Matrix local = MatrixConverter::ToRasterMatrix(brush.GetTransform());
    shader_ = raster::MakeLinearGradient({start.X, start.Y}, {end.X, end.Y}, colors, positions,
                                         GradientTileModes::Linear(brush.GetWrapMode()), &local);
    paint_.shader = shader_;
}

// ---- Texture

std::unique_ptr<raster::Bitmap> TexturePicture::Build(const TextureBrush& brush) {
    if (brush.Kind() != BrushKind::kTexture) ThrowArgument("brush", "The brush is not a texture brush.");
    if (!brush.imageBytes) ThrowArgumentNull("imageBytes");
    const std::vector<uint8_t>& bytes = *brush.imageBytes;
    const int32_t code = ImageFormatSniffer::DetectFormat(std::span<const uint8_t>(bytes));
    if (!ImageFormatSniffer::IsLoadable(code)) {
        ThrowArgument("brush", "The texture picture cannot be loaded: " + ImageDecoder::CodeName(code));
    }
    // Header and pixels are read through separate streams, so that each read starts at the first
    // byte.
    const ImageHeaderInfo header =
        ImageFormatSniffer::ReadHeaderInfo(std::make_shared<MemoryStream>(bytes, false, false), code);
    std::unique_ptr<raster::Bitmap> bitmap =
        ImageDecoder::DecodeUnreduced(std::make_shared<MemoryStream>(bytes, false, false), code);
    if (!bitmap) throw InvalidOperationException("The texture picture cannot be decoded.");
    // A metafile can be rasterised at a size other than its header gives. It is brought to the
    // header's size before the source rectangle is applied to its pixels.
    if ((code == ImageFormatCode::kEmf || code == ImageFormatCode::kWmf) &&
        (bitmap->Width() != header.Width() || bitmap->Height() != header.Height())) {
        bitmap = ImageDecoder::Resize(std::move(bitmap), header.Width(), header.Height());
    }
    const RectangleF src = brush.sourceRectangle;
    // An all-zero rectangle means the whole picture. Otherwise the edges are rounded to whole
    // pixels, and a size for which no bitmap can be made is an argument failure.
    if (src.X != 0 || src.Y != 0 || src.Width != 0 || src.Height != 0) {
        const Rectangle r{RoundToInt32(src.X), RoundToInt32(src.Y), RoundToInt32(src.Width), RoundToInt32(src.Height)};
        auto target = raster::Bitmap::Make(
            raster::ImageInfo::Make(r.Width, r.Height, raster::ColorType::Rgba8888, raster::AlphaType::Premul));
        if (!target) ThrowArgument("brush", "The texture source rectangle is not a picture size.");
        bitmap = ImageDecoder::CopyRegion(*bitmap, r, std::move(target), Rectangle{0, 0, r.Width, r.Height},
                                          std::nullopt);
    }
    if (brush.colorRemap) {
        bitmap = ImageAttributesRenderer::RemapColors(*brush.colorRemap, std::move(bitmap));
    } else {
        bitmap = ImageAttributesRenderer::RemapColors({}, std::move(bitmap));
    }
    return ImageAttributesRenderer::ApplyOpacity(std::move(bitmap), brush.opacity);
}

TexturePaint::TexturePaint(TextureBrush& brush) {
    std::vector<uint8_t> bytes;
    // A picture that fails to load, decode or encode must not stop the drawing, so the
    // placeholder's bytes take its place. Both cases then go through the same decoding step.
    try {
        auto picture = TexturePicture::Build(brush);
        if (!picture) throw InvalidOperationException("The texture picture is empty.");
        bytes = BitmapEncoder::ToPngBytes(*picture);
    } catch (const std::exception&) {
        bytes = PlaceholderPicture::Bytes();
    }
    bitmap_ = raster::DecodeBitmap(bytes);
    // This lies outside the try block: if even these bytes give no bitmap, the constructor throws.
    if (!bitmap_) ThrowArgumentNull("bitmap");
    raster::TileMode tx, ty;
    GradientTileModes::Texture(brush.GetWrapMode(), tx, ty);
    const raster::Matrix local = MatrixConverter::ToRasterMatrix(brush.GetTransform());
    // The shader is given a bare pointer, so the bitmap is kept in a member instead of a local
    // that would end with the constructor.
    shader_ = raster::MakeBitmapShader(bitmap_.get(), tx, ty, raster::Sampling{}, &local);
    paint_.shader = shader_;
}
}  // namespace zelkar::graphics
