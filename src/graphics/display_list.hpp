#pragma once
// The display list: a tree of drawing items that pictures given in vector
// form (metafiles) are played into and drawn from. Every consumer walks the
// tree through ItemVisitor, which an item's Accept calls back.
//
// Coordinates are points (1/72 inch); the renderer maps them to pixels.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "graphics/argb_color.hpp"
#include "graphics/brushes.hpp"
#include "graphics/font.hpp"
#include "graphics/path_geometry.hpp"
#include "util/object.hpp"

namespace zelkar::graphics {

class GroupItem;
class TextItem;
class PathItem;
class ImageItem;
class MetafileExpander;

// Every operation does nothing by default; a walk cannot be stopped.
class ItemVisitor {
public:
    virtual ~ItemVisitor() = default;
    virtual void BeginGroup(GroupItem&) {}
    virtual void EndGroup(GroupItem&) {}
    virtual void VisitText(TextItem&) {}
    virtual void VisitPath(PathItem&) {}
    virtual void VisitImage(ImageItem&) {}
};

class DrawingItem : public Object {
public:
    ~DrawingItem() override = default;
    virtual void Accept(ItemVisitor& visitor) = 0;
    // A copy of the item; items of kinds of their own that cannot be copied
    // fail with a not-supported failure.
    virtual std::shared_ptr<DrawingItem> Clone() const;

    // The group that holds this item (null for a root or a free item).
    GroupItem* Parent() const { return parent_; }
    void SetParent(GroupItem* parent) { parent_ = parent; }

    // The item's own matrix, null when it has none (or cannot have one).
    virtual const AffineMatrix* GetMatrix() const { return nullptr; }
    // The item's clip geometry, null when it has none.
    virtual PathGeometry* GetClip() const { return nullptr; }
    // A matrix is present and is not exactly the identity.
    static bool HasTransform(const DrawingItem& item);

protected:
    DrawingItem() = default;
    DrawingItem(const DrawingItem&) = default;

private:
    GroupItem* parent_ = nullptr;
};

// Twelve named constants; every group built receives the one of ordinal 0,
// and no operation reads them.
class GroupKind {
public:
    static constexpr int32_t kCount = 12;
    // The constants in ordinal order, built once.
    static const std::vector<GroupKind>& All();
    static const GroupKind& Default() { return All()[0]; }

    const std::u16string& Name() const { return name_; }
    int32_t Value() const { return value_; }
    int32_t Ordinal() const { return ordinal_; }
    std::u16string ToString() const { return name_; }

private:
    GroupKind(std::u16string name, int32_t value, int32_t ordinal)
        : name_(std::move(name)), value_(value), ordinal_(ordinal) {}
    std::u16string name_;
    int32_t value_;
    int32_t ordinal_;
};

// An ordered list of children (list order is drawing order) under an
// optional matrix into the parent's coordinates and an optional clip in the
// group's own coordinates (after the matrix).
class GroupItem final : public DrawingItem {
public:
    GroupItem() : kind_(&GroupKind::Default()) {}

    void Accept(ItemVisitor& visitor) override;
    // Copies the whole subtree: children, matrix and clip.
    std::shared_ptr<DrawingItem> Clone() const override;
    std::shared_ptr<GroupItem> CloneGroup() const;

    // Takes the item and links it to this group.
    void Add(std::shared_ptr<DrawingItem> item);
    void Insert(size_t index, std::shared_ptr<DrawingItem> item);
    const std::vector<std::shared_ptr<DrawingItem>>& Children() const { return children_; }

    const std::optional<AffineMatrix>& Matrix() const { return matrix_; }
    void SetMatrix(std::optional<AffineMatrix> matrix) { matrix_ = std::move(matrix); }
    const std::shared_ptr<PathGeometry>& Clip() const { return clip_; }
    void SetClip(std::shared_ptr<PathGeometry> clip) { clip_ = std::move(clip); }
    const GroupKind& Kind() const { return *kind_; }

    const AffineMatrix* GetMatrix() const override { return matrix_ ? &*matrix_ : nullptr; }
    PathGeometry* GetClip() const override { return clip_.get(); }

private:
    std::vector<std::shared_ptr<DrawingItem>> children_;
    std::optional<AffineMatrix> matrix_;
    std::shared_ptr<PathGeometry> clip_;
    const GroupKind* kind_;
};

// An outline stroked with the pen and filled with the brush (both optional).
class PathItem final : public DrawingItem {
public:
    // An absent geometry is an argument-null failure.
    PathItem(std::shared_ptr<PathGeometry> geometry, std::shared_ptr<Pen> pen, std::shared_ptr<Brush> brush);

    void Accept(ItemVisitor& visitor) override;
    std::shared_ptr<DrawingItem> Clone() const override;
    // A new item over the geometry with clones of pen, brush, clip and
    // matrix (each when present); it starts without parent.
    std::shared_ptr<PathItem> CloneWithGeometry(std::shared_ptr<PathGeometry> geometry) const;

    const AffineMatrix* GetMatrix() const override { return matrix ? &*matrix : nullptr; }
    PathGeometry* GetClip() const override { return clip.get(); }

    std::shared_ptr<PathGeometry> geometry;
    std::shared_ptr<Pen> pen;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<PathGeometry> clip;
    std::optional<AffineMatrix> matrix;
};

// A run of text on a baseline starting at (x, y). The colour of word 0
// stands for no colour: nothing is drawn with it.
class TextItem final : public DrawingItem {
public:
    static constexpr float kItalicShear = -0.34906584f;

    // Measures the text with the font (size (0, 0) without one).
    TextItem(std::shared_ptr<Font> font, const ArgbColor* fill, const ArgbColor* outline, const std::u16string* text,
             float x, float y);
    // Fill, outline and text must be present (argument-null failures, in
    // that order). With a font the text is mapped through its face at once;
    // without one it is kept raw.
    TextItem(std::shared_ptr<Font> font, const ArgbColor* fill, const ArgbColor* outline, const std::u16string* text,
             float x, float y, float width, float height);

    // Visits the text, then its strikeout line as a path.
    void Accept(ItemVisitor& visitor) override;
    std::shared_ptr<DrawingItem> Clone() const override;

    // The mapped text (mapping a kept raw text on first request).
    const std::u16string& GetText();
    // The measured size (measuring a kept raw text on first request).
    SizeF GetSize();
    // Slants about the start point for synthetic italic.
    AffineMatrix GetItalicMatrix() const;
    // A solid pen of the fill colour, font size / 20 wide; width receives it.
    std::shared_ptr<Pen> CreateDecorationPen(float& width) const;
    static bool IsNoColor(ArgbColor color) { return color.Value() == 0; }

    const AffineMatrix* GetMatrix() const override { return matrix ? &*matrix : nullptr; }
    PathGeometry* GetClip() const override { return clip.get(); }

    std::shared_ptr<Font> font;
    ArgbColor fillColor;
    ArgbColor outlineColor;
    std::u16string mappedText;
    std::u16string rawText;
    std::optional<AffineMatrix> matrix;
    std::shared_ptr<PathGeometry> clip;
    float x = 0, y = 0;
    float width = 0, height = 0;
    // Added to the advance of every character.
    float extraSpacing = 0;

private:
    void Decorate(ItemVisitor& visitor);
};

// An encoded picture (raster or metafile) drawn into a destination rectangle.
class ImageItem final : public DrawingItem {
public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    ImageItem(Bytes imageData, float x, float y, float width, float height);

    void Accept(ItemVisitor& visitor) override { visitor.VisitImage(*this); }
    // Shares the image data.
    std::shared_ptr<DrawingItem> Clone() const override { return std::make_shared<ImageItem>(*this); }

    void SetImageData(Bytes bytes) { imageData = std::move(bytes); }
    // A copy holding the built-in placeholder picture.
    std::shared_ptr<ImageItem> WithPlaceholder() const;
    // Unknown and raster data: the item itself. EMF and WMF: expanded and
    // walked with the visitor, the result null. Anything else: a copy
    // holding the placeholder picture.
    static std::shared_ptr<ImageItem> ExpandOrReplace(const std::shared_ptr<ImageItem>& item,
                                                      ItemVisitor& visitor, MetafileExpander& expander);
    // Plays the metafile data through the expander and walks the group.
    static void ExpandInto(const ImageItem& item, MetafileExpander& expander, ItemVisitor& visitor);

    Bytes imageData;
    float x = 0, y = 0, width = 0, height = 0;
};

}  // namespace zelkar::graphics
