// Brush and pen objects of EMF+ records, with the line caps of pens.

#include <algorithm>

#include "graphics/line_caps.hpp"
#include "graphics/metafile/emf_plus_images.hpp"
#include "graphics/metafile/emf_plus_objects.hpp"
#include "graphics/metafile/emf_plus_path_reader.hpp"
#include "graphics/metafile/emf_plus_playback_context.hpp"
#include "graphics/metafile/emf_record_reader.hpp"

namespace zelkar::graphics::metafile::EmfPlusObjectParser {

namespace {

using namespace EmfRecordReader;

// Brush data flags.
constexpr uint32_t kBrushPath = 0x01;
// These bits describe which optional parts the brush data contains; ReadGradientOptions,
// ReadTexture and ReadPathGradient test them in the order in which the parts are stored, not in
// the order of their values.
constexpr uint32_t kBrushTransform = 0x02;
constexpr uint32_t kBrushPresetColors = 0x04;
constexpr uint32_t kBrushBlendFactorsH = 0x08;
constexpr uint32_t kBrushBlendFactorsV = 0x10;
constexpr uint32_t kBrushFocusScales = 0x40;

// Pen data flags.
constexpr uint32_t kPenTransform = 0x0001;
constexpr uint32_t kPenStartCap = 0x0002;
constexpr uint32_t kPenEndCap = 0x0004;
constexpr uint32_t kPenJoin = 0x0008;
constexpr uint32_t kPenMiterLimit = 0x0010;
constexpr uint32_t kPenLineStyle = 0x0020;
constexpr uint32_t kPenDashedLineCap = 0x0040;
constexpr uint32_t kPenDashOffset = 0x0080;
constexpr uint32_t kPenDashPattern = 0x0100;
constexpr uint32_t kPenAlignment = 0x0200;
constexpr uint32_t kPenCompoundLine = 0x0400;
constexpr uint32_t kPenCustomStartCap = 0x0800;
constexpr uint32_t kPenCustomEndCap = 0x1000;

// Reads an int32 count and then that many floats. The count is taken while the arguments are
// evaluated, so the cursor already stands on the first float when ReadSingleArray starts.
std::shared_ptr<const std::vector<float>> Floats(ByteCursor& r) {
    return std::make_shared<const std::vector<float>>(ReadSingleArray(r, r.I32LE()));
}

// Seeks to `from` plus a size read from the data.
void SkipTo(ByteCursor& r, size_t from, int32_t size) {
    // Without this check a size of -4 at from = 100 would wrap around in size_t to 96 and move the
    // cursor backwards.
    if (size < 0) throw FormatException("An EMF+ object declares a negative size.");
    r.Seek(from + static_cast<size_t>(size));
}

// Carries either stops or the pair of positions and factors, never both; all three stay empty when
// the flags ask for neither.
struct Blend {
    std::optional<std::vector<ColorStop>> stops;
    std::optional<std::vector<float>> positions;
    std::optional<std::vector<float>> factors;
};

// The optional data of the gradient brushes; the transform goes to the brush.
Blend ReadGradientOptions(ByteCursor& r, uint32_t flags, TransformableBrush& brush) {
    Blend blend;
    if ((flags & kBrushTransform) != 0) brush.SetTransform(ReadXForm(r));
    // Preset colours take precedence: with this bit set, the blend factor bits are not looked at.
    if ((flags & kBrushPresetColors) != 0) {
        const int32_t count = r.I32LE();
        const std::vector<float> positions = ReadSingleArray(r, count);
        // The colours form a second array behind all the positions, 4 bytes each, so the count is
        // checked again with that element size before the loop reads them.
        CheckedCount(r, count, 4);
        std::vector<ColorStop> stops;
        stops.reserve(positions.size());
        // Pairs by index: positions 0 and 1 followed by colours A and B give the stops {A, 0} and
        // {B, 1}. Braced initialisation evaluates from left to right.
        for (const float position : positions) stops.push_back(ColorStop{ReadArgb(r), position});
        blend.stops = std::move(stops);
    } else if ((flags & (kBrushBlendFactorsH | kBrushBlendFactorsV)) != 0) {
        // One count serves both arrays: a count of 3 is followed by three positions and then three
        // factors.
        const int32_t count = r.I32LE();
        blend.positions = ReadSingleArray(r, count);
        blend.factors = ReadSingleArray(r, count);
    }
    return blend;
}

// The transform is stored in front of the image, but the brush can only be made from the image's
// bytes, so the transform waits in a local. The result is null when the reader yields no image.
std::shared_ptr<Brush> ReadTexture(ByteCursor& r, EmfPlusPlaybackContext& context) {
    const uint32_t flags = r.U32LE();
    const int32_t wrap = r.I32LE();
    std::optional<AffineMatrix> transform;
    if ((flags & kBrushTransform) != 0) transform = ReadXForm(r);
    const std::shared_ptr<EmfPlusImageObject> image = EmfPlusImageReader::Read(r, context);
    if (!image) return nullptr;
    auto brush = std::make_shared<TextureBrush>(image->GetBytes(), wrap);
    if (transform) brush->SetTransform(*transform);
    return brush;
}

// Reads all its fields into locals first and fills the brush at the end. The result is null when
// the boundary cannot be drawn, so callers have to expect that.
std::shared_ptr<Brush> ReadPathGradient(ByteCursor& r, EmfPlusPlaybackContext& context) {
    const uint32_t flags = r.U32LE();
    const int32_t wrap = r.I32LE();
    const ArgbColor centre = ReadArgb(r);
    const PointF centrePoint = ReadPointF(r);
    const size_t surrounding = CheckedCount(r, r.I32LE(), 4);
    std::vector<ArgbColor> colours;
    colours.reserve(surrounding);
    for (size_t i = 0; i < surrounding; ++i) colours.push_back(ReadArgb(r));

    std::shared_ptr<PathGeometry> boundary;
    if ((flags & kBrushPath) != 0) {
        const int32_t size = r.I32LE();
        // The size counts from behind its own field. With size 40 and from = 200 the options are
        // read at 240, however many bytes ReadPath consumed.
        const size_t from = r.Position();
        boundary = EmfPlusPathReader::ReadPath(r, context.Conversion());
        SkipTo(r, from, size);
    } else {
        boundary = EmfPlusPathReader::ReadBoundaryPoints(r);
    }
    auto brush = std::make_shared<PathGradientBrush>();
    // The paint of path gradients takes colour stops but no blend factors.
    Blend blend = ReadGradientOptions(r, flags, *brush);
    // The count and the two scales are read past and not kept.
    if ((flags & kBrushFocusScales) != 0) {
        r.I32LE();
        r.F32LE();
        r.F32LE();
    }
    // Tested only after the last field, so the cursor stands behind the brush data even when null
    // is returned.
    if (!IsDrawableGradientBoundary(boundary.get())) return nullptr;
    brush->boundary = std::move(boundary);
    brush->centerPoint = centrePoint;
    brush->surroundColors = std::move(colours);
    brush->centerColor = centre;
    brush->colorStops = std::move(blend.stops);
    brush->SetWrapMode(wrap);
    return brush;
}

std::shared_ptr<Brush> ReadLinearGradient(ByteCursor& r) {
    const uint32_t flags = r.U32LE();
    const int32_t wrap = r.I32LE();
    const RectangleF rect = ReadRectF(r);
    const ArgbColor start = ReadArgb(r);
    const ArgbColor end = ReadArgb(r);
    // Two fields that are dropped; they must still be consumed because the gradient options start
    // right behind them.
    r.I32LE();
    r.I32LE();
    auto brush = std::make_shared<LinearGradientBrush>(&start, &end, rect.X, rect.Y, rect.Width, rect.Height);
    Blend blend = ReadGradientOptions(r, flags, *brush);
    // Whatever the flags did not ask for arrives here as an empty optional, so at most the stops
    // or the positions and factors are set.
    brush->colorStops = std::move(blend.stops);
    brush->blendPositions = std::move(blend.positions);
    brush->blendFactors = std::move(blend.factors);
    brush->SetWrapMode(wrap);
    return brush;
}

// Custom cap data for one end of the pen; an adjustable arrow is not drawn.
void ReadCustomCap(ByteCursor& r, EmfPlusPlaybackContext& context, EmfPlusPenObject& pen, bool start) {
    // The size lets SkipTo put the cursor behind the cap data whichever branch ran. That matters
    // because the other cap or the pen's brush follows directly.
    const int32_t size = r.I32LE();
    const size_t from = r.Position();
    r.U32LE();  // version
    const int32_t type = r.I32LE();
    if (type == 1) {
        // Nothing of the arrow's data is read; the pen is only marked, and the final SkipTo jumps
        // over the rest.
        pen.unsupportedCap = true;
    } else if (type == 0) {
        const uint32_t flags = r.U32LE();
        r.I32LE();  // base cap
        const float baseInset = r.F32LE();
        r.Skip(12 + 4);  // stroke start cap, end cap, join; miter limit
        const float widthScale = r.F32LE();
        r.Skip(16);  // fill and stroke hot spots
        std::shared_ptr<PathGeometry> fill, line;
        if ((flags & 0x01) != 0) {
            // The int32 in front of each path is dropped, so ReadPath has to find the end of the
            // path itself: the line path, if present, starts right there.
            r.I32LE();
            fill = EmfPlusPathReader::ReadPath(r, context.Conversion());
        }
        if ((flags & 0x02) != 0) {
            r.I32LE();
            line = EmfPlusPathReader::ReadPath(r, context.Conversion());
        }
        auto cap = std::make_shared<CustomLineCap>();
        cap->widthScale = widthScale;
        // The line path wins when both are present, and the cap counts as filled only when the
        // fill path is the one used. With neither path the geometry is null and fill is false.
        cap->geometry = line ? line : fill;
        cap->fill = fill && !line;
        cap->baseInset = baseInset;
        // Only the shape is stored here. That the end uses a custom cap at all is set by
        // ApplyLineCap, from the cap value read earlier in ReadPen.
        LineCapRecord& record = *pen.pen->GetLineCaps();
        (start ? record.start : record.end).customCap = std::move(cap);
    } else {
        throw InvalidOperationException("Unknown EMF+ custom line cap type " + std::to_string(type) + ".");
    }
    SkipTo(r, from, size);
}

}  // namespace

// Splits one cap value into two settings: the pen's own cap and the arrowhead kind in its line cap
// record. Both are written on each call, so an anchor such as kArrowAnchor resets the cap to 0,
// and a plain cap resets the arrowhead to kNone. Triangle caps become round ones and square
// anchors become diamonds.
void ApplyLineCap(Pen& pen, bool start, int32_t value, float referenceWidth) {
    int32_t cap = 0, anchor = LineEndKind::kNone;
    switch (value) {
        case LineCap::kFlat: break;
        case LineCap::kSquare: cap = LineCap::kSquare; break;
        case LineCap::kRound:
        case LineCap::kTriangle: cap = LineCap::kRound; break;
        case LineCap::kNoAnchor: cap = LineCap::kNoAnchor; break;
        case LineCap::kSquareAnchor:
        case LineCap::kDiamondAnchor: anchor = LineEndKind::kDiamond; break;
        case LineCap::kRoundAnchor: anchor = LineEndKind::kCircle; break;
        case LineCap::kArrowAnchor: anchor = LineEndKind::kTriangle; break;
        case LineCap::kAnchorMask: cap = LineCap::kAnchorMask; break;
        case LineCap::kCustom: anchor = LineEndKind::kCustom; break;
        default: ThrowArgumentOutOfRange("cap", "Unknown EMF+ line cap " + std::to_string(value) + ".");
    }
    LineCapRecord& record = *pen.GetLineCaps();
    (start ? pen.startCap : pen.endCap) = cap;
    (start ? record.start : record.end).arrowheadKind = anchor;
    // The record has one width for both ends, so the last call decides; ReadPen passes the same
    // width for each end.
    record.capWidth = referenceWidth;
}

// Picks the reader by the type field behind the version. Texture and path gradient brushes can
// come back null, while an unknown type throws.
std::shared_ptr<Brush> ReadBrush(ByteCursor& r, EmfPlusPlaybackContext& context) {
    r.U32LE();  // version
    const int32_t type = r.I32LE();
    switch (type) {
        case 0: return std::make_shared<SolidBrush>(ReadArgb(r));
        case 1: {
            const int32_t style = r.I32LE();
            // The two colours are read in separate statements because C++ leaves the evaluation
            // order of function arguments open; inside the make_shared call they could be swapped.
            const ArgbColor foreground = ReadArgb(r);
            const ArgbColor background = ReadArgb(r);
            return std::make_shared<HatchBrush>(style, foreground, background);
        }
        case 2: return ReadTexture(r, context);
        case 3: return ReadPathGradient(r, context);
        case 4: return ReadLinearGradient(r);
        default: ThrowArgumentOutOfRange("type", "Unknown EMF+ brush type " + std::to_string(type) + ".");
    }
}

// The optional fields carry no tags: the flags alone tell which are present, so the reads must
// keep this order, and a missing one would shift all that follow. With flags 0x0022, for example,
// a start cap and a line style of 4 bytes each come directly before the brush.
std::shared_ptr<EmfPlusPenObject> ReadPen(ByteCursor& r, EmfPlusPlaybackContext& context) {
    r.U32LE();  // version
    r.U32LE();  // pen type
    const uint32_t flags = r.U32LE();
    const int32_t unit = r.I32LE();
    const float width = r.F32LE();
    auto object = std::make_shared<EmfPlusPenObject>();
    object->pen = std::make_shared<Pen>();
    Pen& pen = *object->pen;
    // The width is stored in pixels: 0.5 inch at a dpiX of 96 gives 48.
    pen.width = static_cast<float>(context.Units().ToPixels(unit, width));
    // The transform is read only to reach the next field; its value is not applied to the pen.
    if ((flags & kPenTransform) != 0) ReadXForm(r);
    if ((flags & kPenStartCap) != 0) ApplyLineCap(pen, true, r.I32LE(), width);
    if ((flags & kPenEndCap) != 0) ApplyLineCap(pen, false, r.I32LE(), width);
    if ((flags & kPenJoin) != 0) pen.lineJoin = r.I32LE();
    if ((flags & kPenMiterLimit) != 0) pen.miterLimit = r.F32LE();
    if ((flags & kPenLineStyle) != 0) pen.SetDashStyle(r.I32LE());
    if ((flags & kPenDashedLineCap) != 0) pen.dashCap = r.I32LE();
    if ((flags & kPenDashOffset) != 0) pen.dashOffset = r.F32LE();
    if ((flags & kPenDashPattern) != 0) pen.SetDashPattern(Floats(r));
    if ((flags & kPenAlignment) != 0) pen.alignment = r.I32LE();
    if ((flags & kPenCompoundLine) != 0) pen.SetCompoundArray(Floats(r));
    if ((flags & kPenCustomStartCap) != 0) ReadCustomCap(r, context, *object, true);
    if ((flags & kPenCustomEndCap) != 0) ReadCustomCap(r, context, *object, false);
    // The brush has no flag and ends the pen data, so it is read for every pen; it may be null.
    pen.brush = ReadBrush(r, context);
    return object;
}

}  // namespace zelkar::graphics::metafile::EmfPlusObjectParser
