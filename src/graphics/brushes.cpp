/*
 * Holds the behaviour of brushes and pens: checked setters, gradient and texture construction,
 * cloning and dash patterns. Colours arrive as pointers so that an absent one can be refused, and
 * are then stored by value. A pen refers to its brush and its arrays through shared pointers, and
 * cloning a pen clones the brush as well. Dash style and dash pattern are kept in step by their
 * two setters.
 */
#include "graphics/brushes.hpp"

#include <string>

#include "graphics/number_text.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {

namespace {

ArgbColor Required(const ArgbColor* color) {
    if (color == nullptr) ThrowArgumentNull("color");
    return *color;
}

// One immutable empty array serves all callers, so pens without a pattern need no allocation and
// still hold a non-null pointer.
const Pen::FloatArray& EmptyPattern() {
    static const Pen::FloatArray empty = std::make_shared<const std::vector<float>>();
    return empty;
}

const Pen::FloatArray& PresetPattern(int32_t style) {
    static const Pen::FloatArray dash = std::make_shared<const std::vector<float>>(std::vector<float>{3, 1});
    static const Pen::FloatArray dot = std::make_shared<const std::vector<float>>(std::vector<float>{1, 1});
    static const Pen::FloatArray dashDot =
        std::make_shared<const std::vector<float>>(std::vector<float>{3, 1, 1, 1});
    static const Pen::FloatArray dashDotDot =
        std::make_shared<const std::vector<float>>(std::vector<float>{3, 1, 1, 1, 1, 1});
    switch (style) {
        case 1: return dash;
        case 2: return dot;
        case 3: return dashDot;
        case 4: return dashDotDot;
        // Style 0 ends here, so choosing it clears an earlier pattern.
        default: return EmptyPattern();
    }
}

}  // namespace

void SolidBrush::SetColor(const ArgbColor* color) { color_ = Required(color); }
void HatchBrush::SetForegroundColor(const ArgbColor* color) { foreground_ = Required(color); }
void HatchBrush::SetBackgroundColor(const ArgbColor* color) { background_ = Required(color); }

AffineMatrix& TransformableBrush::GetTransform() {
    // Created on first request. The result is a reference into the brush, so changes made through
    // it alter the brush itself.
    if (!transform_) transform_.emplace();
    return *transform_;
}

// The image bytes are shared with the caller, not copied.
TextureBrush::TextureBrush(std::shared_ptr<const std::vector<uint8_t>> bytes, int32_t wrapMode)
    : TransformableBrush(BrushKind::kTexture), imageBytes(std::move(bytes)) {
    SetWrapMode(wrapMode);
    SetTransform(AffineMatrix());
}

LinearGradientBrush::LinearGradientBrush(const ArgbColor* startColor, const ArgbColor* endColor, float x, float y,
                                         float width, float height)
    : TransformableBrush(BrushKind::kLinearGradient) {
    // Checked before the colours, so an empty rectangle is reported even if a colour is missing
    // too. Only a side of exactly 0 is refused; negative sides pass.
    if (width == 0 || height == 0) {
        ThrowArgument("rect", "The gradient rectangle {X=" + std::to_string(x) + ",Y=" + std::to_string(y) + ",Width=" + std::to_string(width) +
                                  ",Height=" + std::to_string(height) + "} has no area.");
    }
    rect_ = {x, y, width, height};
    SetStartColor(startColor);
    SetEndColor(endColor);
}

void LinearGradientBrush::SetStartColor(const ArgbColor* color) { start_ = Required(color); }
void LinearGradientBrush::SetEndColor(const ArgbColor* color) { end_ = Required(color); }

std::shared_ptr<Brush> PathGradientBrush::Clone() const {
    auto copy = std::make_shared<PathGradientBrush>(*this);
    // The copy above shares the boundary path with the original. Replacing it with a clone keeps a
    // later edit of one brush's path from showing in the other.
    if (boundary) copy->boundary = std::shared_ptr<PathGeometry>(boundary->Clone());
    return copy;
}

std::u16string LineEnd::ToString() const {
    return u"LineEnd(" + NumberText::FormatInt32(lengthIndex) + u", " + NumberText::FormatInt32(arrowheadKind) +
           u", " + NumberText::FormatInt32(widthIndex) + u")";
}

// ---- Pen

Pen::Pen() : compoundArray_(EmptyPattern()), dashPattern_(EmptyPattern()), lineCaps_(std::make_shared<LineCapRecord>()) {}

// The pen takes a share of the given brush without cloning it, so a later change to that brush
// also shows in the pen. Clone gives a pen a brush of its own.
std::shared_ptr<Pen> Pen::FromBrush(std::shared_ptr<Brush> brush, float width) {
    if (!brush) ThrowArgumentNull("brush");
    auto pen = std::make_shared<Pen>();
    pen->brush = std::move(brush);
    pen->width = width;
    return pen;
}

std::shared_ptr<Pen> Pen::Clone() const {
    auto copy = std::make_shared<Pen>(*this);
    if (brush) copy->brush = brush->Clone();
    return copy;
}

void Pen::SetDashStyle(int32_t style) {
    dashStyle_ = style;
    // Style 5 means a custom pattern and leaves the current one in place: after style 1, choosing
    // 5 keeps {3, 1}, while choosing 2 replaces it with {1, 1}.
    if (style == 5) return;
    if (style < 0 || style > 5) ThrowArgument("style", "The dash style must be 0 to 5.");
    dashPattern_ = PresetPattern(style);
}

void Pen::SetDashPattern(FloatArray pattern) {
    if (!pattern) ThrowArgumentNull("pattern");
    dashPattern_ = std::move(pattern);
    // An explicit pattern makes the style custom, even if its numbers equal those of a preset.
    dashStyle_ = 5;
}

void Pen::SetCompoundArray(FloatArray array) {
    // Null is refused because an empty array, as set by the constructor, stands for no compound
    // lines.
    if (!array) ThrowArgumentNull("array");
    compoundArray_ = std::move(array);
}

}  // namespace zelkar::graphics
