/*
 * Turns brushes and pens into paints of the raster library. A brush goes through the factory,
 * which picks a paint class by its kind and keeps brush and paint together; hatch brushes draw on
 * a process-wide cache of encoded 8 x 8 tiles. A pen starts from the paint of its brush and has
 * width, joins, caps and dashes laid over it. The paints hold shared references to their shaders,
 * so a stroke paint can outlive the factory it was copied from.
 */
#include "graphics/paints.hpp"

#include <array>
#include <cstdio>

#include "graphics/bitmap_codec.hpp"
#include "graphics/gradient_paints.hpp"
#include "graphics/image.hpp"
#include "platform/raster/codec.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {

namespace {

// Eight bytes a style, byte 0 the bottom row, bit 0x80 the left column.
constexpr std::array<uint8_t, HatchPatternCache::kStyleCount * 8> kHatchPatterns = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF,  // 0
        0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,  // 1
        0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80,  // 2
        0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,  // 3
        0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0xFF,  // 4
        0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81,  // 5
        0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x80,  // 6
        0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00, 0x80,  // 7
        0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00, 0x88,  // 8
        0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88,  // 9
        0x11, 0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA,  // 10
        0x15, 0xAA, 0x55, 0xAA, 0x51, 0xAA, 0x55, 0xAA,  // 11
        0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA,  // 12
        0x55, 0xBB, 0x55, 0xEE, 0x55, 0xBB, 0x55, 0xEE,  // 13
        0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77, 0xDD, 0x77,  // 14
        0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF, 0x77,  // 15
        0xFF, 0xFE, 0xFF, 0xEF, 0xFF, 0xFE, 0xFF, 0xEF,  // 16
        0x7F, 0xFF, 0xFF, 0xFF, 0xF7, 0xFF, 0xFF, 0xFF,  // 17
        0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88,  // 18
        0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11,  // 19
        0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66, 0xCC,  // 20
        0x99, 0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33,  // 21
        0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70, 0xE0, 0xC1,  // 22
        0xC1, 0xE0, 0x70, 0x38, 0x1C, 0x0E, 0x07, 0x83,  // 23
        0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88,  // 24
        0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,  // 25
        0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55,  // 26
        0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF,  // 27
        0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC,  // 28
        0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF,  // 29
        0x00, 0x00, 0x11, 0x22, 0x44, 0x88, 0x00, 0x00,  // 30
        0x00, 0x00, 0x88, 0x44, 0x22, 0x11, 0x00, 0x00,  // 31
        0x00, 0x00, 0x00, 0x0F, 0x00, 0x00, 0x00, 0xF0,  // 32
        0x08, 0x08, 0x08, 0x08, 0x80, 0x80, 0x80, 0x80,  // 33
        0x04, 0x20, 0x01, 0x10, 0x02, 0x40, 0x08, 0x80,  // 34
        0x8D, 0x0C, 0xC0, 0xD8, 0x1B, 0x03, 0x30, 0xB1,  // 35
        0x18, 0x24, 0x42, 0x81, 0x18, 0x24, 0x42, 0x81,  // 36
        0xC0, 0x25, 0x18, 0x00, 0xC0, 0x25, 0x18, 0x00,  // 37
        0x81, 0x42, 0x24, 0x18, 0x08, 0x04, 0x02, 0x01,  // 38
        0x08, 0x08, 0x08, 0xFF, 0x80, 0x80, 0x80, 0xFF,  // 39
        0x51, 0x22, 0x14, 0x88, 0x45, 0x22, 0x54, 0x88,  // 40
        0xF0, 0xF0, 0xF0, 0xF0, 0x55, 0xAA, 0x55, 0xAA,  // 41
        0x80, 0x01, 0x80, 0x00, 0x10, 0x08, 0x10, 0x00,  // 42
        0x00, 0x80, 0x00, 0x80, 0x00, 0x80, 0x00, 0xAA,  // 43
        0x00, 0x22, 0x00, 0x08, 0x00, 0x22, 0x00, 0x80,  // 44
        0x01, 0x01, 0x02, 0x0C, 0x30, 0x48, 0x84, 0x03,  // 45
        0x99, 0xFF, 0x66, 0xFF, 0x99, 0xFF, 0x66, 0xFF,  // 46
        0xF8, 0xF8, 0x98, 0x77, 0x8F, 0x8F, 0x89, 0x77,  // 47
        0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88, 0xFF,  // 48
        0x99, 0x66, 0x66, 0x99, 0x99, 0x66, 0x66, 0x99,  // 49
        0x0F, 0x0F, 0x0F, 0x0F, 0xF0, 0xF0, 0xF0, 0xF0,  // 50
        0x01, 0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82,  // 51
        0x00, 0x10, 0x38, 0x7C, 0xFE, 0x7C, 0x38, 0x10,  // 52
};

}  // namespace

// The arguments go row by row: the factors and offset that make x, then those that make y. This
// puts m21 before m12; swapping them would transpose the matrix and turn rotations the other way.
raster::Matrix MatrixConverter::ToRasterMatrix(const AffineMatrix& m) {
    return raster::Matrix::Make(m.m11, m.m21, m.dx, m.m12, m.m22, m.dy);
}

// ---- Brush paints

BrushPaint::BrushPaint() {
    // Common ground for the brush paints, which add a colour or a shader. The pen builder copies
    // such a paint and replaces the fill style with a stroke.
    paint_.antiAlias = true;
    paint_.style = raster::PaintStyle::Fill;
}

// The paint's reference to the shader goes first, then the member's, and the bitmap last, since
// the shader was made from it. Copies of the paint keep their own references.
void BrushPaint::Dispose() {
    paint_.shader.reset();
    paint_.pathEffect.reset();
    shader_.reset();
    bitmap_.reset();
}

SolidPaint::SolidPaint(const SolidBrush& brush) { paint_.color = brush.GetColor().Value(); }

// Two fallbacks keep a hatch from failing the drawing: a tile that cannot be built is replaced by
// the placeholder's bytes, and bytes that do not decode by the decoded placeholder.
HatchPaint::HatchPaint(const HatchBrush& brush) {
    std::vector<uint8_t> bytes;
    try {
        bytes = *HatchPatternCache::Instance().Get(brush);
    } catch (const std::exception&) {
        bytes = PlaceholderPicture::Bytes();
    }
    bitmap_ = raster::DecodeBitmap(bytes);
    if (!bitmap_) bitmap_ = PlaceholderPicture::Decode();
    // Shrinks the tile in the shader's own space, so the 8 pixels of a pattern repeat every 6
    // units.
    const raster::Matrix local = raster::Matrix::Scale(0.75f, 0.75f);
    shader_ = raster::MakeBitmapShader(bitmap_.get(), raster::TileMode::Repeat, raster::TileMode::Repeat,
                                       raster::Sampling{}, &local);
    paint_.shader = shader_;
}

// The paint is made before the brush is moved into its member, because the parameter is null after
// the move. A brush that gives no paint throws, and no factory comes into being.
BrushPaintFactory::BrushPaintFactory(std::shared_ptr<Brush> brush) {
    if (!brush) ThrowArgument("brush", "A brush is required.");
    paint_ = MakePaint(*brush);
    brush_ = std::move(brush);
}

// A missing brush gives null here, while the constructor throws for it; callers with an optional
// brush come this way.
std::unique_ptr<BrushPaintFactory> BrushPaintFactory::Create(std::shared_ptr<Brush> brush) {
    if (!brush) return nullptr;
    return std::make_unique<BrushPaintFactory>(std::move(brush));
}

// The kind selects the case and the cast confirms the class. When the two disagree, the case
// breaks out of the switch to the exception at the end, so null is not returned.
std::unique_ptr<BrushPaint> BrushPaintFactory::MakePaint(const Brush& brush) {
    switch (brush.Kind()) {
        case BrushKind::kSolid:
            if (auto* solid = dynamic_cast<const SolidBrush*>(&brush)) return std::make_unique<SolidPaint>(*solid);
            break;
        case BrushKind::kHatch:
            if (auto* hatch = dynamic_cast<const HatchBrush*>(&brush)) return std::make_unique<HatchPaint>(*hatch);
            break;
        // Asking a transformable brush for its transform creates the identity
        // on first use, the one change a paint makes to its brush.
        case BrushKind::kTexture:
            if (auto* texture = dynamic_cast<const TextureBrush*>(&brush)) {
                return std::make_unique<TexturePaint>(const_cast<TextureBrush&>(*texture));
            }
            break;
        case BrushKind::kLinearGradient:
            if (auto* linear = dynamic_cast<const LinearGradientBrush*>(&brush)) {
                return std::make_unique<LinearGradientPaint>(const_cast<LinearGradientBrush&>(*linear));
            }
            break;
        case BrushKind::kPathGradient:
            if (auto* path = dynamic_cast<const PathGradientBrush*>(&brush)) {
                return std::make_unique<PathGradientPaint>(const_cast<PathGradientBrush&>(*path));
            }
            break;
        default: ThrowArgument("brush", "Unknown brush kind " + std::to_string(brush.Kind()) + ".");
    }
    throw InvalidCastException("The brush kind does not match its class.");
}

// ---- Hatch patterns

HatchPatternCache& HatchPatternCache::Instance() {
    // Built on the first call, which the language makes thread-safe; the entries themselves are
    // guarded by the cache's lock.
    static HatchPatternCache cache;
    return cache;
}

const uint8_t* HatchPatternCache::PatternBytes(int32_t style) {
    // The style comes from the brush unchecked, so this test keeps the pointer inside the table.
    // Style 2 starts at byte 16, and the caller may read 8 bytes from there.
    if (style < 0 || style >= kStyleCount) throw IndexOutOfRangeException();
    return kHatchPatterns.data() + static_cast<size_t>(style) * 8;
}

std::vector<uint8_t> HatchPatternCache::Build(int32_t style, ArgbColor background, ArgbColor foreground) {
    const uint8_t* rows = PatternBytes(style);
    BitmapImage image(8, 8, raster::ColorType::Rgba8888, 96, 96);
    std::vector<uint32_t> pixels(64);
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const bool set = (rows[i] & (0x80 >> j)) != 0;
            // The table runs from the bottom row up and the bitmap from the top down, hence 7 - i.
            // A byte 0x80 in row 0 is set at j = 0 and lands at index 56, the left pixel of the
            // bottom row.
            pixels[static_cast<size_t>(7 - i) * 8 + j] = set ? foreground.Value() : background.Value();
        }
    }
    image.GetBitmap()->WritePixels(pixels);
    MemoryStream stream;
    image.Save(stream, ImageFormatCode::kPng);
    image.Dispose();
    return stream.ToArray();
}

// The key holds everything the tile depends on: the style and both colours as eight hex digits
// each. Even the longest int leaves it at 29 characters, within the buffer.
std::shared_ptr<const std::vector<uint8_t>> HatchPatternCache::Get(const HatchBrush& brush) {
    char key[48];
    std::snprintf(key, sizeof key, "%d:%08X:%08X", brush.GetHatchStyle(), brush.GetBackgroundColor().Value(),
                  brush.GetForegroundColor().Value());
    // Held while the tile is built too, so threads asking for the same pattern build it once. If
    // building throws, the lock is released and nothing is stored, so the next call tries again.
    std::lock_guard<std::mutex> guard(lock_);
    auto found = patterns_.find(key);
    if (found != patterns_.end()) return found->second;
    auto bytes = std::make_shared<const std::vector<uint8_t>>(
        Build(brush.GetHatchStyle(), brush.GetBackgroundColor(), brush.GetForegroundColor()));
    patterns_.emplace(key, bytes);
    return bytes;
}

size_t HatchPatternCache::Count() {
    std::lock_guard<std::mutex> guard(lock_);
    return patterns_.size();
}

// ---- Stroke paints

raster::StrokeCap PenPaintBuilder::CapOf(int32_t lineCap) {
    switch (lineCap) {
        case LineCap::kSquare:
        case LineCap::kSquareAnchor: return raster::StrokeCap::Square;
        case LineCap::kRound:
        case LineCap::kRoundAnchor: return raster::StrokeCap::Round;
        // Line caps without a case above, other anchors included, end flat.
        default: return raster::StrokeCap::Butt;
    }
}

raster::StrokeCap PenPaintBuilder::DashCapOf(int32_t dashCap) {
    return dashCap == 2 ? raster::StrokeCap::Round : raster::StrokeCap::Butt;
}

// Builds the stroke in layers: brush paint, then width and join, then dashes and cap. The optional
// output receives the dash data behind the paint, for callers that need the intervals themselves.
raster::Paint PenPaintBuilder::CreateStrokePaint(const Pen* pen, float scale, PenStrokeSettings* out) {
    if (pen == nullptr) ThrowArgument("pen", "A pen is required.");
    raster::Paint paint;
    // A pen without a brush, or with a kind outside 0 to 4, keeps the default paint; the factory
    // would throw for a kind it does not know.
    if (pen->brush && pen->brush->Kind() >= 0 && pen->brush->Kind() <= 4) {
        auto factory = BrushPaintFactory::Create(pen->brush);
        paint = factory->GetPaint().Paint();  // shares shader and pixels
    }
    const float strokeWidth = pen->width * scale;
    // Widths that scale to less than 1 are set to 0: a width of 0.5 at scale 1.5 gives 0.75 and so
    // 0, while a width of 2 gives 3.
    paint.strokeWidth = strokeWidth < 1 ? 0 : strokeWidth;
    // Join codes other than 0 and 1 become round.
    paint.join = pen->lineJoin == 0   ? raster::StrokeJoin::Miter
                 : pen->lineJoin == 1 ? raster::StrokeJoin::Bevel
                                      : raster::StrokeJoin::Round;
    paint.miterLimit = pen->miterLimit;
    paint.style = raster::PaintStyle::Stroke;

    PenStrokeSettings settings;
    // A plain pointer, so the pen must outlive the settings handed to the caller.
    settings.pen = pen;
    const std::vector<float> pattern = *pen->GetDashPattern();
    // Fewer than two entries cannot form a dash and a gap, so the line stays solid.
    if (pattern.size() >= 2) {
        settings.dashed = true;
        const bool round = DashCapOf(pen->dashCap) == raster::StrokeCap::Round;
        // Pattern entries are multiples of the pen width, and pens thinner than 1 count as 1 so
        // that their dashes do not shrink away.
        const float w = pen->width <= 1 ? 1.0f : pen->width;
        for (size_t i = 0; i < pattern.size(); ++i) {
            float v = pattern[i];
            if (i % 2 == 0) {
                // Round caps add half a width at each end of a dash, so dashes lose one unit and
                // gaps gain one. The pattern 3, 1 at width 2 gives intervals 4, 4 instead of 6, 2;
                // the period stays 8.
                v = round ? v - 1 : v;
                // A dash of 1 with round caps comes to 0 here; the tiny length keeps it as a dot
                // made of its caps.
                if (v == 0) v = 0.01f;
            } else {
                v = round ? v + 1 : v;
            }
            settings.intervals.push_back(v * w);
        }
        settings.phase = pen->dashOffset * w;
        // The settings stay marked as dashed even when no effect comes back, and the dash cap is
        // then still used.
        if (auto dash = raster::MakeDashEffect(settings.intervals, settings.phase)) {
            settings.pathEffects.push_back(std::move(dash));
        }
    }
    // The paint has a single cap for both ends: the dash cap for dashed lines, the pen's start cap
    // for solid ones.
    paint.cap = settings.dashed ? DashCapOf(pen->dashCap) : CapOf(pen->startCap);
    std::shared_ptr<raster::PathEffect> effect;
    // The first effect is taken as it is and later ones are summed onto it; with none, the paint's
    // path effect is cleared.
    for (const auto& e : settings.pathEffects) effect = effect ? raster::MakeSumEffect(effect, e) : e;
    paint.pathEffect = std::move(effect);
    if (out) *out = std::move(settings);
    return paint;
}

}  // namespace zelkar::graphics
