#pragma once
// The drawing facade over one bitmap image: BitmapCanvas (native canvas,
// target image, render settings, resolution bookkeeping, colour rectangles
// and images) and GraphicsContext (clip region, brushes, clip shapes).

#include <cstdint>
#include <limits>
#include <string>
#include <memory>
#include <vector>

#include "graphics/argb_color.hpp"
#include "graphics/brushes.hpp"
#include "graphics/clip_region.hpp"
#include "graphics/font.hpp"
#include "graphics/image.hpp"
#include "graphics/text_format.hpp"
#include "graphics/typeface_binding.hpp"
#include "platform/raster/canvas.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics {

struct CanvasRenderSettings {
    int32_t filterMode = 1;      // linear filtering
    int32_t mipmapMode = 2;      // linear between mipmap levels
    uint8_t shapeAntiAlias = 1;  // text of the display-list renderer
    uint8_t imageAntiAlias = 1;  // every image draw; a canvas sets it to 0
};

// Clip combine modes.
struct CombineMode {
    static constexpr int32_t kReplace = 0;
    static constexpr int32_t kIntersect = 1;
    static constexpr int32_t kUnion = 2;
    static constexpr int32_t kXor = 3;
    static constexpr int32_t kExclude = 4;
    static constexpr int32_t kComplement = 5;
};

class BitmapCanvas {
public:
    // The image must be a BitmapImage (else a type-mismatch failure); absent:
    // argument-null failure. The canvas does not own the image; the shared
    // form keeps it alive while the canvas lives.
    explicit BitmapCanvas(ImageBase* image);
    explicit BitmapCanvas(std::shared_ptr<ImageBase> image);
    virtual ~BitmapCanvas();
    BitmapCanvas(const BitmapCanvas&) = delete;
    BitmapCanvas& operator=(const BitmapCanvas&) = delete;

    // Releases the native canvas; harmless twice. The image keeps what was drawn.
    void ReleaseNative();
    void Dispose() { ReleaseNative(); }

    raster::Canvas* NativeCanvas() const { return canvas_.get(); }
    CanvasRenderSettings& RenderSettings() { return settings_; }
    BitmapImage* TargetImage() const { return target_; }
    float AppliedResolutionX() const { return appliedX_; }
    float AppliedResolutionY() const { return appliedY_; }
    // The canvas's faces as raster typefaces (made on first use, released
    // with the native canvas). Text drawing resolves its typefaces per call
    // (FontPaint).
    TypefaceBinding& Typefaces();

    // Scales the canvas matrix by resolution / 96 once per change of the
    // image's resolution.
    void ApplyResolutionScale();

    // Not scaled, no size check.
    void FillRectangleColor(const Color& color, float x, float y, float width, float height);
    void DrawImageRect(const ImageBase* image, float x, float y, float width, float height);
    void DrawImageAt(const ImageBase* image, float x, float y);
    // unit is ignored.
    void DrawImageRegion(const ImageBase* image, int32_t unit, float dx, float dy, float dw, float dh, float sx,
                         float sy, float sw, float sh);
    void DrawImagePixelRect(const ImageBase* image, Point destination, Size destinationSize, Point source,
                            Size sourceSize);
    // Three points: upper-left, upper-right and lower-left corners of the
    // destination parallelogram; four: their axis-aligned bounds. Absent:
    // argument-null failure; another count, or three points with an image
    // without pixels: invalid argument.
    void DrawImageToPoints(const ImageBase* image, const std::vector<Point>* points);

protected:
    raster::Canvas& Native() const;
    void DrawImageSource(const ImageBase* image, const raster::Rect& src, const raster::Rect& dst);

private:
    void Open(ImageBase* image);
    // Released after the native canvas.
    std::unique_ptr<TypefaceBinding> typefaces_;
    std::unique_ptr<raster::Canvas> canvas_;
    BitmapImage* target_ = nullptr;
    std::shared_ptr<ImageBase> keepAlive_;
    CanvasRenderSettings settings_;
    float appliedX_ = 96;
    float appliedY_ = 96;
};

class GraphicsContext : public BitmapCanvas {
public:
    explicit GraphicsContext(ImageBase* image);
    explicit GraphicsContext(std::shared_ptr<ImageBase> image);

    // Scaled; every pixel inside the clip becomes the colour.
    void Clear(ArgbColor color);
    // Scaled first; then the matrix becomes the pure translation.
    void TranslateTransform(float dx, float dy);
    // Solid brushes only; a negative size draws nothing.
    void FillRectangle(const Brush* brush, float x, float y, float width, float height);
    void DrawImage(const ImageBase* image, float x, float y, float width, float height) {
        DrawImageRect(image, x, y, width, height);
    }

    void SetClipRectangle(float x, float y, float width, float height);
    void SetClipPath(const GraphicsPath* path, int32_t mode);
    void SetClipRegion(const ClipRegion* region, int32_t mode);
    const ClipRegion* GetClipRegion() const { return clip_.get(); }

    // ---- Text --------------------------------------------------------
    // Boxes are (left, top, right, bottom) from the pen position at the
    // baseline, y down. Texts are drawn per code point with the font's
    // typeface, or the font manager's typeface for a character it lacks.
    struct TextBox {
        float left = 0, top = 0, right = 0, bottom = 0;
        float Width() const { return right - left; }
        float Height() const { return bottom - top; }
        friend bool operator==(const TextBox&, const TextBox&) = default;
    };
    struct TextPiece {
        std::u16string text;
        TextBox box;
    };
    struct FittedSize {
        SizeF size;
        int32_t charactersFitted = 0;
        int32_t linesFilled = 0;
    };
    // The line separator, the space tested at the ends, the probe text
    // appended when measuring and the separator that merges pieces.
    static constexpr char16_t kLineSeparator[] = u"\n";
    static constexpr char16_t kSpace[] = u" ";
    static constexpr char16_t kProbe[] = u"|";
    static constexpr char16_t kMergeSeparator[] = u" ";

    // Absent font: argument-null failure.
    TextBox MeasureTextBounds(const std::u16string* text, const Font* font, const TextFormat* format);
    SizeF MeasureString(const std::u16string& text, const Font* font);
    // (width, height, right, bottom).
    RectangleF MeasureStringFormatted(const std::u16string& text, const Font* font, const TextFormat* format);
    SizeF MeasureStringInWidth(const std::u16string& text, const Font* font, float width, const TextFormat* format);
    FittedSize MeasureStringFitted(const std::u16string& text, const Font* font, const TextFormat* format,
                                   float width, float height);
    std::vector<TextPiece> BreakLines(const std::u16string& text, const Font* font, const TextFormat* format,
                                      float width);
    static std::vector<std::u16string> MergeLines(const std::vector<TextPiece>& pieces, float width);
    // Box sizes may be infinite (no layout box). The brush must be solid.
    void DrawString(const std::u16string* text, const Font* font, const Brush* brush, const TextFormat* format,
                    float x, float y, float boxWidth, float boxHeight);
    void DrawString(const std::u16string& text, const Font* font, const Brush* brush, float x, float y) {
        DrawString(&text, font, brush, nullptr, x, y, kInfinity, kInfinity);
    }
    // The height is accepted and not used.
    void DrawStringWrapped(const std::u16string& text, const Font* font, const Brush* brush,
                           const TextFormat* format, float x, float y, float width, float height = kInfinity);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // Read by the text operations: the unit of font sizes and its scale.
    int32_t textUnit = 1;
    float fontScale = 1;

private:
    // The current region combined with another by a mode (a copy for replace).
    ClipRegion Combined(const ClipRegion& region, int32_t mode);
    static raster::ClipOp ClipOpOf(int32_t mode);
    std::unique_ptr<ClipRegion> clip_;
};

}  // namespace zelkar::graphics
