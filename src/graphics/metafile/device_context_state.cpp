/*
 * Keeps what GDI records draw with and turns the selected objects into display pens, brushes and
 * fonts. Selecting a pen or font drops the one made from its predecessor, and GetPen or GetFont
 * makes a new one on the next request; brushes have no such cache. The text and clip methods work
 * from the current transform of the mapping state, so the mapping must be up to date before they
 * are called. Snapshot and Restore carry cached pens and fonts along with the objects they belong
 * to.
 */
#include "graphics/metafile/device_context_state.hpp"

#include <cmath>

#include "graphics/display_list_renderer.hpp"
#include "graphics/metafile/metafile_document.hpp"
#include "graphics/paints.hpp"
#include "util/errors.hpp"
#include "util/unicode.hpp"

namespace zelkar::graphics::metafile {

namespace {

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
// A zero scale would divide by zero in GlyphMatrix, and its Sign of 0 would flatten the matrix.
float NonZero(float v) { return v == 0 ? 1.0f : v; }

// Reset puts this pen straight into the pen cache, where it lasts until a pen is selected or the
// ROP2 changes; GetPen then builds from the pen object.
std::shared_ptr<Pen> DefaultPen() {
    auto pen = Pen::FromBrush(std::make_shared<SolidBrush>(ArgbColor::FromArgb(0xFF000000u)), 1);
    pen->startCap = pen->endCap = LineCap::kRound;
    pen->lineJoin = 2;
    return pen;
}

}  // namespace

// path_ is built on *mapping_, so mapping_ has to stay declared before it in the class. Reset
// comes last because its font object needs typefaces_.
DeviceContextState::DeviceContextState(GdiObjectTable& table, const MetafileDocument& document, bool emf,
                                       std::shared_ptr<TypefaceSource> typefaces)
    : table_(table),
      document_(document),
      typefaces_(std::move(typefaces)),
      clip_(std::make_unique<GdiClipState>(document.BoundsF())),
      mapping_(document.CreateMappingState()),
      path_(*mapping_),
      emf_(emf) {
    Reset();
}

void DeviceContextState::Reset() {
    backgroundMode = BackgroundMode::kOpaque;
    backgroundColor = ArgbColor::FromArgb(0xFFFFFFFFu);
    textColor = ArgbColor::FromArgb(0xFF000000u);
    textAlign = 0;
    characterExtra = 0;
    polyFillMode = PolyFillMode::kAlternate;
    rop2_ = Rop2::kCopyPen;
    fontObject_ = std::make_shared<GdiFontObject>(typefaces_);
    font_.reset();
    penObject_ = std::make_shared<GdiPenObject>();
    pen_ = DefaultPen();
    brush_ = std::make_shared<GdiSolidBrushObject>(ArgbColor::FromArgb(0xFFFFFFFFu));
}

// The initialiser is positional and must follow the field order of SavedDeviceContext. Five
// int32_t modes stand side by side, so two swapped ones would still compile.
SavedDeviceContext DeviceContextState::Snapshot() const {
    return SavedDeviceContext{clip_->Snapshot(), mapping_->Snapshot(), backgroundColor, textColor, brush_,
                              fontObject_,       font_,                penObject_,      pen_,      path_.Snapshot(),
                              backgroundMode,    rop2_,                characterExtra,  textAlign, polyFillMode,
                              currentPosition};
}

// Each cache comes back with its object; restoring penObject_ without pen_ would let GetPen return
// a pen made from another object.
void DeviceContextState::Restore(const SavedDeviceContext& s) {
    clip_->Restore(s.clip);
    mapping_->Restore(s.mapping);
    backgroundColor = s.backgroundColor;
    textColor = s.textColor;
    brush_ = s.brush;
    fontObject_ = s.fontObject;
    font_ = s.font;
    penObject_ = s.penObject;
    pen_ = s.pen;
    path_.Restore(s.path);
    backgroundMode = s.backgroundMode;
    rop2_ = s.rop2;
    characterExtra = s.characterExtra;
    textAlign = s.textAlign;
    polyFillMode = s.polyFillMode;
    currentPosition = s.currentPosition;
}

void DeviceContextState::SelectObject(int32_t index) {
    std::shared_ptr<GdiObject> object = table_.Get(index);
    if (!object) return;
    switch (object->GetKind()) {
        case GdiObjectKind::kBrush:
            brush_ = std::dynamic_pointer_cast<GdiBrushObject>(object);
            if (!brush_) throw InvalidCastException("The selected brush is no brush object.");
            break;
        case GdiObjectKind::kPen:
            penObject_ = std::dynamic_pointer_cast<GdiPenObject>(object);
            if (!penObject_) throw InvalidCastException("The selected pen is no pen object.");
            pen_.reset();
            break;
        case GdiObjectKind::kFont:
            fontObject_ = std::dynamic_pointer_cast<GdiFontObject>(object);
            if (!fontObject_) throw InvalidCastException("The selected font is no font object.");
            font_.reset();
            break;
        case GdiObjectKind::kRegion:
        case GdiObjectKind::kPalette:
        case GdiObjectKind::kDcStock: break;
        default: throw InvalidOperationException("The selected object is of no known kind.");
    }
}

// An empty slot fails the cast just like an object of another kind, so both throw, whereas
// SelectObject ignores an empty slot.
std::shared_ptr<Brush> DeviceContextState::GetObjectBrush(int32_t index) const {
    auto brush = std::dynamic_pointer_cast<GdiBrushObject>(table_.Get(index));
    if (!brush) throw InvalidOperationException("The object is no brush.");
    return brush->CreateDisplayBrush(*this);
}

std::shared_ptr<Font> DeviceContextState::GetFont() {
    if (!font_) font_ = fontObject_->CreateFont();
    return font_;
}

// R2_NOP is tested before the cache, so a pen made earlier is not returned. A pen object that
// yields no pen is asked again on the next call.
std::shared_ptr<Pen> DeviceContextState::GetPen() {
    if (rop2_ == Rop2::kNop) return nullptr;
    if (!pen_) pen_ = penObject_->CreatePen(GetEffectiveBackgroundColour());
    return pen_;
}

std::shared_ptr<Brush> DeviceContextState::GetBrush() const { return brush_->CreateDisplayBrush(*this); }

void DeviceContextState::SetRop2(int32_t rop2) {
    if (rop2 == rop2_) return;
    rop2_ = rop2;
    pen_.reset();
}

ArgbColor DeviceContextState::GetEffectiveBackgroundColour() const {
    if (backgroundMode != BackgroundMode::kTransparent) return backgroundColor;
    return ArgbColor(0, backgroundColor.R(), backgroundColor.G(), backgroundColor.B());
}

int32_t DeviceContextState::GetArcBuilderDirection() const {
    // ArcBuilder: 0 increasing angles (clockwise on a y-down device), 1 decreasing.
    if (!emf_) return 1;
    return arcDirection == ArcDirection::kClockwise ? 0 : 1;
}

// The extra counts code points, not UTF-16 units: a letter and one surrogate pair with
// characterExtra 3 add 2 * 3 = 6, though the text holds three units.
SizeF DeviceContextState::MeasureText(std::u16string_view text) {
    bool kerned = false;
    const Font::TextSize size = GetFont()->MeasureText(text, true, -1, kerned);
    const float extra = static_cast<float>(characterExtra) * CodePointEnumerator::CountCodePoints(text);
    return SizeF{size.width + extra, size.height};
}

bool DeviceContextState::IsFlipped() const {
    const AffineMatrix m = CurrentTransform();
    return m.m11 < 0 || m.m22 < 0;
}

float DeviceContextState::SignOfM11() const { return Sign(CurrentTransform().m11); }
float DeviceContextState::SignOfM22() const { return Sign(CurrentTransform().m22); }

// The inverse cancels the current transform for the pattern. The resolution scale is prepended and
// so acts on pattern points first: at 144 dpi a step of 2 becomes 3.
AffineMatrix DeviceContextState::PatternTransform() const {
    AffineMatrix m = CurrentTransform().Inverted();
    m.ScalePrepend(document_.GetDpiX() / 96.0f, document_.GetDpiY() / 96.0f);
    return m;
}

// The steps are appended in a fixed order: alignment shift, move to (x, y), current transform,
// then the turn about h, the mapped reference point. Moving by -h and back keeps that point in
// place. Escapement counts tenths of a degree and is negated: 900 gives Rotate(-90).
AffineMatrix DeviceContextState::TextPlacementMatrix(int32_t graphicsMode, float x, float y, float extentWidth,
                                                     float xScale, float yScale) {
    xScale = NonZero(xScale);
    yScale = NonZero(yScale);
    FontMetrics& metrics = GetFont()->GetMetrics();
    float ax = 0, ay = 0;
    switch (textAlign & TextAlign::kHorizontalMask) {
        case TextAlign::kRight: ax = -extentWidth; break;
        case TextAlign::kCenter: ax = -extentWidth / 2; break;
        default: break;
    }
    // With 0 the reference point is the top of the cell, so the run moves by the ascent to reach
    // its baseline; baseline alignment needs no shift.
    switch (textAlign & TextAlign::kVerticalMask) {
        case 0: ay = metrics.GetAscent(); break;
        case TextAlign::kBottom: ay = -metrics.GetDescent(); break;
        default: break;
    }
    const AffineMatrix transform = CurrentTransform();
    AffineMatrix m;
    m.Translate(MatrixOrder::Append, ax, ay);
    m.Translate(MatrixOrder::Append, x, y);
    m.Multiply(transform, MatrixOrder::Append);
    const PointF h = transform.TransformPoint(x, y);
    m.Translate(MatrixOrder::Append, -h.X, -h.Y);
    m.Rotate(MatrixOrder::Append, -static_cast<float>(fontObject_->escapement) / 10.0f);
    if (graphicsMode == GraphicsMode::kCompatible && IsFlipped()) {
        m.Scale(MatrixOrder::Append, Sign(xScale), Sign(yScale));
    }
    m.Translate(MatrixOrder::Append, h.X, h.Y);
    return m;
}

// In compatible mode the width is scaled by |yScale / xScale|: scales 2 and 1 give 0.5, which
// offsets a horizontal stretch. When the transform is flipped the signs are left out here, because
// TextPlacementMatrix already applies them and a second mirroring would cancel the first. The
// advance is appended last, so it is not scaled.
AffineMatrix DeviceContextState::GlyphMatrix(int32_t graphicsMode, float advanceX, float advanceY, float xScale,
                                             float yScale) {
    xScale = NonZero(xScale);
    yScale = NonZero(yScale);
    AffineMatrix m;
    m.Scale(MatrixOrder::Append, fontObject_->GetWidthScale(*GetFont()), 1);
    if (graphicsMode == GraphicsMode::kCompatible) {
        const bool flipped = IsFlipped();
        const float sx = (flipped ? 1.0f : Sign(xScale)) * std::fabs(yScale / xScale);
        const float sy = flipped ? 1.0f : Sign(yScale);
        m.Scale(MatrixOrder::Append, sx, sy);
    }
    m.Translate(MatrixOrder::Append, advanceX, advanceY);
    return m;
}

// The rectangle is mapped at the time of the call, so a later mapping change does not move the
// clip.
void DeviceContextState::CombineClipRect(float x, float y, float width, float height, int32_t mode) {
    PolygonRegion region = PolygonRegion::FromRectangle(x, y, width, height);
    region.Transform(MatrixConverter::ToRasterMatrix(CurrentTransform()));
    clip_->Combine(region, mode);
}

void DeviceContextState::IntersectClipRect(float x, float y, float width, float height) {
    CombineClipRect(x, y, width, height, RegionMode::kAnd);
}

void DeviceContextState::ExcludeClipRect(float x, float y, float width, float height) {
    CombineClipRect(x, y, width, height, RegionMode::kDiff);
}

// No transform is applied, so the path must already be in device units.
void DeviceContextState::CombineClipPath(PathGeometry& path, int32_t mode) {
    const raster::Path skia = RasterPathWalker::ToPath(path);
    clip_->Combine(PolygonRegion::FromPath(skia), mode);
}

// A vector has no position, so the matrix translation is left out. With m11 = 2, m22 = 3 and no
// skew, (5, 1) moves the clip by (10, 3).
void DeviceContextState::OffsetClip(float dx, float dy) {
    const AffineMatrix m = CurrentTransform();
    clip_->Offset(dx * m.m11 + dy * m.m21, dx * m.m12 + dy * m.m22);
}

}  // namespace zelkar::graphics::metafile
