#pragma once
// Brushes and pens turned into raster paints: fill paints by brush kind,
// the hatch patterns and their process-wide cache, and stroke paints.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "graphics/brushes.hpp"
#include "platform/raster/bitmap.hpp"
#include "platform/raster/paint.hpp"

namespace zelkar::graphics {

struct MatrixConverter {
    // [m11 m21 dx; m12 m22 dy; 0 0 1].
    static raster::Matrix ToRasterMatrix(const AffineMatrix& matrix);
};

// A fill paint with the bitmap and shader it draws with (anti-alias on, fill style).
class BrushPaint {
public:
    virtual ~BrushPaint() = default;
    raster::Paint& Paint() { return paint_; }
    const raster::Paint& Paint() const { return paint_; }
    const raster::Bitmap* Bitmap() const { return bitmap_.get(); }
    const std::shared_ptr<raster::Shader>& Shader() const { return shader_; }
    // Releases shader, bitmap and paint state; harmless twice.
    void Dispose();

protected:
    BrushPaint();
    std::unique_ptr<raster::Bitmap> bitmap_;
    std::shared_ptr<raster::Shader> shader_;
    raster::Paint paint_;
};

class SolidPaint final : public BrushPaint {
public:
    explicit SolidPaint(const SolidBrush& brush);
};

// The 8 x 8 pattern repeated, one pattern pixel covering 0.75 x 0.75 units.
class HatchPaint final : public BrushPaint {
public:
    explicit HatchPaint(const HatchBrush& brush);
};

class BrushPaintFactory {
public:
    // An absent brush is an invalid-argument failure.
    explicit BrushPaintFactory(std::shared_ptr<Brush> brush);
    // Absent for an absent brush.
    static std::unique_ptr<BrushPaintFactory> Create(std::shared_ptr<Brush> brush);
    // The paint of a brush by its kind; a kind that disagrees with the class
    // is a type-mismatch failure, an unknown kind an invalid argument.
    static std::unique_ptr<BrushPaint> MakePaint(const Brush& brush);

    const std::shared_ptr<Brush>& GetBrush() const { return brush_; }
    BrushPaint& GetPaint() { return *paint_; }

private:
    std::shared_ptr<Brush> brush_;
    std::unique_ptr<BrushPaint> paint_;
};

// The 53 hatch patterns as PNG pictures, built once per key and kept for
// the process; every lookup and build runs under one lock.
class HatchPatternCache {
public:
    static constexpr int32_t kStyleCount = 53;

    static HatchPatternCache& Instance();
    // PNG bytes of the brush's 8 x 8 pattern; a style outside 0..52 is an
    // index-range failure.
    std::shared_ptr<const std::vector<uint8_t>> Get(const HatchBrush& brush);
    // The 8 pattern bytes of a style (byte 0 the bottom row).
    static const uint8_t* PatternBytes(int32_t style);
    size_t Count();

private:
    HatchPatternCache() = default;
    static std::vector<uint8_t> Build(int32_t style, ArgbColor background, ArgbColor foreground);
    std::mutex lock_;
    std::unordered_map<std::string, std::shared_ptr<const std::vector<uint8_t>>> patterns_;
};

class Pen;

struct PenStrokeSettings {
    std::vector<std::shared_ptr<raster::PathEffect>> pathEffects;
    const Pen* pen = nullptr;
    bool dashed = false;
    // The dash intervals added (empty without dash).
    std::vector<float> intervals;
    float phase = 0;
};

struct PenPaintBuilder {
    // The stroke paint of a pen at a drawing scale; an absent pen is an
    // invalid-argument failure. settings, when given, receives the stroke settings.
    static raster::Paint CreateStrokePaint(const Pen* pen, float scale, PenStrokeSettings* settings = nullptr);
    // Raster cap of a line-cap code and of a dash cap (butt for unknown codes).
    static raster::StrokeCap CapOf(int32_t lineCap);
    static raster::StrokeCap DashCapOf(int32_t dashCap);
};

}  // namespace zelkar::graphics
