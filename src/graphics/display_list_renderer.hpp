#pragma once
// Draws a display list onto a raster canvas: groups and items push and pop
// matrices and clips, paths are filled with the brush's paint and stroked
// with the pen's, texts become raster text (symbol fonts: filled glyph
// outlines), and pictures become bitmap-shaded rectangles, with embedded
// metafiles expanded in place.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/display_list.hpp"
#include "graphics/graphics_context.hpp"
#include "graphics/metafile/metafile_player.hpp"
#include "graphics/metafile_expander.hpp"
#include "graphics/typeface_binding.hpp"
#include "platform/raster/canvas.hpp"
#include "platform/raster/path.hpp"

namespace zelkar::graphics {

// A geometry walked into a raster path (fill rule left at winding).
class RasterPathWalker final : public GeometryVisitor {
public:
    explicit RasterPathWalker(raster::Path& path) : path_(path) {}
    static raster::Path ToPath(PathGeometry& geometry);

    bool BeginFigure(PathFigure&) override;
    bool EndFigure(PathFigure& figure) override;
    bool VisitPolyline(PolylineSegment& segment) override;
    bool VisitBezier(BezierSegment& segment) override;

private:
    void To(PointF p);
    raster::Path& path_;
    bool figurePending_ = false;
    bool drawn_ = false;
};

// Glyph outlines of faces at an em of 20480 units (y down), by face and character.
class GlyphOutlineCache {
public:
    static constexpr float kEm = 20480;

    // Adds the outlines of the text's characters that are not cached yet.
    void Fill(const fonts::FontFace& face, std::shared_ptr<raster::Typeface> typeface, std::u16string_view text);
    // The cached outline of a character, null when there is none.
    std::shared_ptr<PathItem> Find(const fonts::FontFace& face, int32_t codePoint) const;
    size_t Count() const { return items_.size(); }

    static std::u16string Key(const fonts::FontFace& face, int32_t codePoint);
    // A raster path as a geometry: one figure per contour.
    static std::unique_ptr<PathGeometry> ToGeometry(const raster::Path& path);

private:
    std::map<std::u16string, std::shared_ptr<PathItem>> items_;
};

// The sink for failures the metafile player swallows; it reports nowhere.
struct NullDiagnosticLog {
    void Report(int32_t, int32_t, const std::u16string&) {}
    void Report(const std::u16string&) {}
};

class DisplayListRenderer final : public ItemVisitor {
public:
    // Display-list units are points; the canvas works in pixels at 96 per inch.
    static constexpr float kPointsToPixels = 1.3333334f;

    explicit DisplayListRenderer(MetafilePlaybackOptions options);
    ~DisplayListRenderer() override;

    // Draws onto the context's canvas at its resolution (absent list or
    // context: argument-null failures).
    void RenderTo(DrawingItem* list, GraphicsContext* context);
    // Draws onto a canvas (absent list or canvas: null-reference failures).
    void Render(DrawingItem* list, raster::Canvas* canvas);
    // Fits a list of the source size into the destination rectangle, keeping
    // its aspect; returns the smaller scale factor of the matrix used.
    float RenderFitted(DrawingItem* list, raster::Canvas* canvas, float sourceWidth, float sourceHeight, float x,
                       float y, float destinationWidth, float destinationHeight);

    void BeginGroup(GroupItem& group) override { BeginItem(group); }
    void EndGroup(GroupItem& group) override { EndItem(group); }
    void VisitPath(PathItem& item) override;
    void VisitText(TextItem& item) override;
    void VisitImage(ImageItem& item) override;

    // Settings of the context drawn (none: defaults).
    std::optional<CanvasRenderSettings> renderSettings;
    // Draw the placeholder picture for an image that fails (else skip it).
    bool placeholderOnFailure = true;

    MetafileExpander& Expander() { return *expander_; }
    GlyphOutlineCache& GlyphOutlines() { return glyphs_; }

    // What the last raster text draw used (for inspection).
    struct TextDraw {
        float fontSize = 0;
        raster::Matrix matrix;
        float x = 0, y = 0;
        bool glyphOutlines = false;
    };
    const std::optional<TextDraw>& LastTextDraw() const { return lastText_; }

private:
    void BeginItem(DrawingItem& item);
    void EndItem(DrawingItem& item);
    bool ApplyClip(DrawingItem& item);
    void DrawText(TextItem& item, raster::Font& font, const raster::Paint& paint);
    void DrawGlyphOutlines(TextItem& item, const raster::Font& font, const std::u16string& text);
    void DrawImage(ImageItem& item);
    raster::Canvas& Canvas();

    raster::Canvas* canvas_ = nullptr;
    std::vector<raster::Matrix> matrixStack_;
    MetafilePlaybackOptions options_;
    std::unique_ptr<MetafileExpander> expander_;
    GlyphOutlineCache glyphs_;
    std::unique_ptr<TypefaceBinding> binding_;
    std::optional<TextDraw> lastText_;
};

// The renderer behind the picture decoder's metafile rasterisation.
std::shared_ptr<DisplayListRasterizer> MakeDisplayListRasterizer();

}  // namespace zelkar::graphics
