#pragma once
// Brushes (fills) and pens (outlines): plain data objects turned into
// raster paints by paints.hpp.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "graphics/argb_color.hpp"
#include "graphics/path_geometry.hpp"
#include "util/object.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics {

struct BrushKind {
    static constexpr int32_t kSolid = 0;
    static constexpr int32_t kHatch = 1;
    static constexpr int32_t kTexture = 2;
    static constexpr int32_t kLinearGradient = 3;
    static constexpr int32_t kPathGradient = 4;
};

class Brush : public Object {
public:
    ~Brush() override = default;
    int32_t Kind() const { return kind_; }
    virtual std::shared_ptr<Brush> Clone() const = 0;

protected:
    explicit Brush(int32_t kind) : kind_(kind) {}

private:
    int32_t kind_;
};

class SolidBrush final : public Brush {
public:
    explicit SolidBrush(ArgbColor color) : Brush(BrushKind::kSolid), color_(color) {}
    ArgbColor GetColor() const { return color_; }
    // Absent colour: argument-null failure.
    void SetColor(const ArgbColor* color);
    std::shared_ptr<Brush> Clone() const override { return std::make_shared<SolidBrush>(*this); }

private:
    ArgbColor color_;
};

class HatchBrush final : public Brush {
public:
    // Style 0..52 (checked when the pattern is built).
    HatchBrush(int32_t style, ArgbColor foreground, ArgbColor background)
        : Brush(BrushKind::kHatch), style_(style), background_(background), foreground_(foreground) {}
    int32_t GetHatchStyle() const { return style_; }
    ArgbColor GetForegroundColor() const { return foreground_; }
    ArgbColor GetBackgroundColor() const { return background_; }
    void SetForegroundColor(const ArgbColor* color);
    void SetBackgroundColor(const ArgbColor* color);
    std::shared_ptr<Brush> Clone() const override { return std::make_shared<HatchBrush>(*this); }

private:
    int32_t style_;
    ArgbColor background_;
    ArgbColor foreground_;
};

// Wrap modes: 0 tile, 1 tile flipping x, 2 tile flipping y, 3 both, 4 clamp.
class TransformableBrush : public Brush {
public:
    int32_t GetWrapMode() const { return wrapMode_; }
    void SetWrapMode(int32_t mode) { wrapMode_ = mode; }
    // The transform, made the identity on first request.
    AffineMatrix& GetTransform();
    bool HasTransform() const { return transform_.has_value(); }
    void SetTransform(const AffineMatrix& matrix) { transform_ = matrix; }

protected:
    explicit TransformableBrush(int32_t kind) : Brush(kind) {}

private:
    int32_t wrapMode_ = 0;
    std::optional<AffineMatrix> transform_;
};

class TextureBrush final : public TransformableBrush {
public:
    // Opacity starts at the lowest finite float (none), the source rectangle
    // empty (the whole picture), the transform the identity.
    TextureBrush(std::shared_ptr<const std::vector<uint8_t>> imageBytes, int32_t wrapMode);

    // Old, new, old, new ... colours.
    std::optional<std::vector<ArgbColor>> colorRemap;
    std::shared_ptr<const std::vector<uint8_t>> imageBytes;
    float opacity = -3.4028235e38f;
    RectangleF sourceRectangle{};

    std::shared_ptr<Brush> Clone() const override { return std::make_shared<TextureBrush>(*this); }
};

struct ColorStop {
    ArgbColor color;
    float position = 0;
};

class LinearGradientBrush final : public TransformableBrush {
public:
    // A width or height of exactly 0 is an invalid-argument failure.
    LinearGradientBrush(const ArgbColor* startColor, const ArgbColor* endColor, float x, float y, float width,
                        float height);

    std::optional<std::vector<float>> blendFactors;
    std::optional<std::vector<float>> blendPositions;
    std::optional<std::vector<ColorStop>> colorStops;

    ArgbColor GetStartColor() const { return start_; }
    ArgbColor GetEndColor() const { return end_; }
    void SetStartColor(const ArgbColor* color);
    void SetEndColor(const ArgbColor* color);
    RectangleF GetRectangle() const { return rect_; }

    std::shared_ptr<Brush> Clone() const override { return std::make_shared<LinearGradientBrush>(*this); }

private:
    ArgbColor end_;
    ArgbColor start_;
    RectangleF rect_{};
};

class PathGradientBrush final : public TransformableBrush {
public:
    PathGradientBrush() : TransformableBrush(BrushKind::kPathGradient) {}

    std::optional<std::vector<ColorStop>> colorStops;
    std::shared_ptr<PathGeometry> boundary;
    std::optional<std::vector<ArgbColor>> surroundColors;
    std::optional<ArgbColor> centerColor;
    PointF centerPoint{};

    // Copies the fields; the boundary is deep-copied.
    std::shared_ptr<Brush> Clone() const override;
};

// One end of a line: the records the arrowhead and custom-cap geometry read.
struct LineEnd {
    std::shared_ptr<Object> customCap;  // shared on copy
    int32_t lengthIndex = 0;
    int32_t arrowheadKind = 0;
    int32_t widthIndex = 0;

    LineEnd Clone() const { return *this; }
    // "LineEnd(length, kind, width)" with the three integers.
    std::u16string ToString() const;
};

struct LineCapRecord {
    LineEnd start;
    LineEnd end;
    int32_t capMode = 1;
    float capWidth = 0.75f;

    std::shared_ptr<LineCapRecord> Clone() const { return std::make_shared<LineCapRecord>(*this); }
};

// Line-cap codes.
struct LineCap {
    static constexpr int32_t kFlat = 0;
    static constexpr int32_t kSquare = 1;
    static constexpr int32_t kRound = 2;
    static constexpr int32_t kTriangle = 3;
    static constexpr int32_t kNoAnchor = 16;
    static constexpr int32_t kSquareAnchor = 17;
    static constexpr int32_t kRoundAnchor = 18;
    static constexpr int32_t kDiamondAnchor = 19;
    static constexpr int32_t kArrowAnchor = 20;
    static constexpr int32_t kAnchorMask = 240;
    static constexpr int32_t kCustom = 255;
};

class Pen : public Object {
public:
    using FloatArray = std::shared_ptr<const std::vector<float>>;

    Pen();
    // Absent brush: argument-null failure.
    static std::shared_ptr<Pen> FromBrush(std::shared_ptr<Brush> brush, float width);

    // The brush is cloned; arrays and the cap record are shared.
    std::shared_ptr<Pen> Clone() const;

    // 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 custom (pattern
    // kept); another style is stored, then fails as an invalid argument.
    void SetDashStyle(int32_t style);
    // Stores the pattern (absent: argument-null failure) and sets style 5.
    void SetDashPattern(FloatArray pattern);
    void SetCompoundArray(FloatArray array);

    const std::shared_ptr<Brush>& GetBrush() const { return brush; }
    int32_t GetDashStyle() const { return dashStyle_; }
    const FloatArray& GetDashPattern() const { return dashPattern_; }
    const FloatArray& GetCompoundArray() const { return compoundArray_; }
    const std::shared_ptr<LineCapRecord>& GetLineCaps() const { return lineCaps_; }

    std::shared_ptr<Brush> brush;
    int32_t alignment = 0;
    int32_t dashCap = 0;  // 0 flat, 2 round, 3 triangle
    float dashOffset = 0;
    int32_t endCap = 0;
    int32_t lineJoin = 0;  // 0 miter, 1 bevel, 2 round, 3 clipped miter
    float miterLimit = 10;
    int32_t startCap = 0;
    float width = 1;

private:
    FloatArray compoundArray_;
    FloatArray dashPattern_;
    std::shared_ptr<LineCapRecord> lineCaps_;
    int32_t dashStyle_ = 0;
};

}  // namespace zelkar::graphics
