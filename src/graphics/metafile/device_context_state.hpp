#pragma once
// The drawing state of one GDI playback: colours, modes, the selected pen,
// brush and font objects with the pen and font made from them, the current
// position, and the mapping, clip and path-bracket states it owns.

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/argb_color.hpp"
#include "graphics/brushes.hpp"
#include "graphics/font.hpp"
#include "graphics/metafile/clip_state.hpp"
#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/gdi_brush_objects.hpp"
#include "graphics/metafile/gdi_font_object.hpp"
#include "graphics/metafile/gdi_object_table.hpp"
#include "graphics/metafile/gdi_pen_object.hpp"
#include "graphics/metafile/map_mode_state.hpp"
#include "graphics/metafile/path_bracket.hpp"

namespace zelkar::graphics::metafile {

class MetafileDocument;

struct BackgroundMode {
    static constexpr int32_t kTransparent = 1;
    static constexpr int32_t kOpaque = 2;
};

struct Rop2 {
    static constexpr int32_t kNop = 11;
    static constexpr int32_t kCopyPen = 13;
};

struct PolyFillMode {
    static constexpr int32_t kAlternate = 1;
    static constexpr int32_t kWinding = 2;
};

struct ArcDirection {
    static constexpr int32_t kCounterClockwise = 1;
    static constexpr int32_t kClockwise = 2;
};

struct TextAlign {
    static constexpr int32_t kUpdateCp = 1;
    static constexpr int32_t kHorizontalMask = 6;
    static constexpr int32_t kRight = 2;
    static constexpr int32_t kCenter = 6;
    static constexpr int32_t kVerticalMask = 0x18;
    static constexpr int32_t kBottom = 8;
    static constexpr int32_t kBaseline = 0x18;
};

struct GraphicsMode {
    static constexpr int32_t kCompatible = 1;
    static constexpr int32_t kAdvanced = 2;
};

// What SaveDC keeps: the three sub-state snapshots are copies, the objects
// and the two caches are shared with the live state.
struct SavedDeviceContext {
    ClipSnapshot clip;
    MapModeSnapshot mapping;
    ArgbColor backgroundColor;
    ArgbColor textColor;
    std::shared_ptr<GdiBrushObject> brush;
    std::shared_ptr<GdiFontObject> fontObject;
    std::shared_ptr<Font> font;
    std::shared_ptr<GdiPenObject> penObject;
    std::shared_ptr<Pen> pen;
    PathBracketSnapshot path;
    int32_t backgroundMode = 0;
    int32_t rop2 = 0;
    int32_t characterExtra = 0;
    int32_t textAlign = 0;
    int32_t polyFillMode = 0;
    PointF currentPosition;
};

class DeviceContextState {
public:
    // The table, document and typeface source must outlive the state.
    DeviceContextState(GdiObjectTable& table, const MetafileDocument& document, bool emf,
                       std::shared_ptr<TypefaceSource> typefaces);

    // Modes and colours back to their defaults, new default objects.
    void Reset();
    SavedDeviceContext Snapshot() const;
    void Restore(const SavedDeviceContext& saved);

    // Selects the table's object at the index by its kind; no object: nothing.
    void SelectObject(int32_t index);
    // The display brush of the table's brush object at the index.
    std::shared_ptr<Brush> GetObjectBrush(int32_t index) const;
    std::shared_ptr<Font> GetFont();
    // None for ROP2 R2_NOP and null pens.
    std::shared_ptr<Pen> GetPen();
    std::shared_ptr<Brush> GetBrush() const;
    // A ROP2 change drops the cached pen.
    void SetRop2(int32_t rop2);
    ArgbColor GetEffectiveBackgroundColour() const;
    // ArcBuilder direction: EMF follows the arc direction, WMF the shorter way.
    int32_t GetArcBuilderDirection() const;
    // Width with the character extra per code point, and the cell height.
    SizeF MeasureText(std::u16string_view text);

    AffineMatrix CurrentTransform() const { return mapping_->GetTransform(); }
    bool IsFlipped() const;
    float SignOfM11() const;
    float SignOfM22() const;
    // Pattern brushes tile in device pixels.
    AffineMatrix PatternTransform() const;
    // Text runs: the reference point, the alignment and the current
    // transform, turned by the font's escapement about the mapped reference
    // point (upright in compatible mode when the transform flips).
    AffineMatrix TextPlacementMatrix(int32_t graphicsMode, float x, float y, float extentWidth, float xScale,
                                     float yScale);
    // One glyph at its advance, widened by the font's width scale.
    AffineMatrix GlyphMatrix(int32_t graphicsMode, float advanceX, float advanceY, float xScale, float yScale);

    // Clip changes in world coordinates, held in device coordinates.
    void IntersectClipRect(float x, float y, float width, float height);
    void ExcludeClipRect(float x, float y, float width, float height);
    void CombineClipPath(PathGeometry& path, int32_t mode);
    // Moves the clip by the vector (dx, dy) mapped to device units.
    void OffsetClip(float dx, float dy);

    GdiClipState& Clip() { return *clip_; }
    MapModeState& Mapping() { return *mapping_; }
    const MapModeState& Mapping() const { return *mapping_; }
    PathBracket& Path() { return path_; }
    GdiObjectTable& Table() { return table_; }
    const MetafileDocument& Document() const { return document_; }
    const std::shared_ptr<TypefaceSource>& Typefaces() const { return typefaces_; }
    bool IsEmf() const { return emf_; }

    const std::shared_ptr<GdiBrushObject>& SelectedBrush() const { return brush_; }
    const std::shared_ptr<GdiFontObject>& SelectedFont() const { return fontObject_; }
    const std::shared_ptr<GdiPenObject>& SelectedPen() const { return penObject_; }

    ArgbColor backgroundColor;
    ArgbColor textColor;
    int32_t backgroundMode = BackgroundMode::kOpaque;
    int32_t characterExtra = 0;
    int32_t polyFillMode = PolyFillMode::kAlternate;
    int32_t textAlign = 0;
    int32_t arcDirection = ArcDirection::kCounterClockwise;
    PointF currentPosition;

    int32_t GetRop2() const { return rop2_; }

private:
    void CombineClipRect(float x, float y, float width, float height, int32_t mode);

    GdiObjectTable& table_;
    const MetafileDocument& document_;
    std::shared_ptr<TypefaceSource> typefaces_;
    std::unique_ptr<GdiClipState> clip_;
    std::unique_ptr<MapModeState> mapping_;
    PathBracket path_;
    std::shared_ptr<Font> font_;
    std::shared_ptr<GdiBrushObject> brush_;
    std::shared_ptr<GdiFontObject> fontObject_;
    std::shared_ptr<GdiPenObject> penObject_;
    std::shared_ptr<Pen> pen_;
    int32_t rop2_ = Rop2::kCopyPen;
    bool emf_;
};

}  // namespace zelkar::graphics::metafile
