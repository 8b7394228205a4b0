#pragma once
// The display list: a tree of drawing items that pictures given in vector
// form (metafiles) are played into and drawn from. Every consumer walks the
// tree through ItemVisitor, which an item's Accept calls back.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "graphics/path_geometry.hpp"

namespace zelkar::graphics {

class GroupItem;
class TextItem;
class PathItem;
class ImageItem;

// Every operation does nothing by default.
class ItemVisitor {
public:
    virtual ~ItemVisitor() = default;
    virtual void BeginGroup(GroupItem&) {}
    virtual void EndGroup(GroupItem&) {}
    virtual void VisitText(TextItem&) {}
    virtual void VisitPath(PathItem&) {}
    virtual void VisitImage(ImageItem&) {}
};

class DrawingItem {
public:
    virtual ~DrawingItem() = default;
    virtual void Accept(ItemVisitor& visitor) = 0;

    // The group that holds this item (null for a root or a free item).
    GroupItem* Parent() const { return parent_; }
    void SetParent(GroupItem* parent) { parent_ = parent; }

protected:
    DrawingItem() = default;

private:
    GroupItem* parent_ = nullptr;
};

// An ordered list of children (list order is drawing order) under an
// optional matrix into the parent's coordinates and an optional clip.
class GroupItem final : public DrawingItem {
public:
    GroupItem() = default;

    void Accept(ItemVisitor& visitor) override {
        visitor.BeginGroup(*this);
        for (const auto& child : children_) child->Accept(visitor);
        visitor.EndGroup(*this);
    }

    // Takes the item and links it to this group.
    void Add(std::shared_ptr<DrawingItem> item) {
        item->SetParent(this);
        children_.push_back(std::move(item));
    }
    const std::vector<std::shared_ptr<DrawingItem>>& Children() const { return children_; }

    const std::optional<AffineMatrix>& Matrix() const { return matrix_; }
    void SetMatrix(std::optional<AffineMatrix> matrix) { matrix_ = std::move(matrix); }
    const std::shared_ptr<PathGeometry>& Clip() const { return clip_; }
    void SetClip(std::shared_ptr<PathGeometry> clip) { clip_ = std::move(clip); }

private:
    std::vector<std::shared_ptr<DrawingItem>> children_;
    std::optional<AffineMatrix> matrix_;
    std::shared_ptr<PathGeometry> clip_;
};

}  // namespace zelkar::graphics
