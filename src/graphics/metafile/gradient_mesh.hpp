#pragma once
// The meshes of gradient fills: rectangles shaded left to right or top to
// bottom, and triangles shaded from their three corner colours.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "graphics/argb_color.hpp"
#include "graphics/display_list.hpp"
#include "util/binary_io.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

struct GradientFillMode {
    static constexpr int32_t kRectHorizontal = 0;
    static constexpr int32_t kRectVertical = 1;
    static constexpr int32_t kTriangle = 2;
};

class GradientMesh {
public:
    virtual ~GradientMesh() = default;
    // Modes 0-2; any other is an invalid-operation failure.
    static std::unique_ptr<GradientMesh> Create(int32_t mode);

    // Reads count entries (the count is checked against the bytes left).
    virtual void ReadEntries(ByteCursor& reader, int64_t count) = 0;
    // One item per entry; a vertex index outside the lists is a failure.
    virtual std::shared_ptr<GroupItem> BuildItems(const std::vector<PointF>& positions,
                                                  const std::vector<ArgbColor>& colors) const = 0;
};

// Entries of two vertex indexes, upper-left and lower-right; the gradient
// runs from the first vertex's colour to the second's.
class RectangleMesh : public GradientMesh {
public:
    struct Entry {
        int32_t upperLeft = 0;
        int32_t lowerRight = 0;
    };

    void ReadEntries(ByteCursor& reader, int64_t count) override;
    // A rectangle of zero width or height fails (the gradient brush refuses it).
    std::shared_ptr<GroupItem> BuildItems(const std::vector<PointF>& positions,
                                          const std::vector<ArgbColor>& colors) const override;
    virtual AffineMatrix ItemMatrix(float x, float y, float width, float height) const = 0;

    std::vector<Entry> entries;
};

class HorizontalRectangleMesh final : public RectangleMesh {
public:
    AffineMatrix ItemMatrix(float, float, float, float) const override { return {}; }
};

// Turns the left-to-right gradient into a top-to-bottom one over the same rectangle.
class VerticalRectangleMesh final : public RectangleMesh {
public:
    AffineMatrix ItemMatrix(float x, float y, float width, float height) const override;
};

class TriangleMesh final : public GradientMesh {
public:
    struct Entry {
        int32_t vertex1 = 0;
        int32_t vertex2 = 0;
        int32_t vertex3 = 0;
    };

    void ReadEntries(ByteCursor& reader, int64_t count) override;
    // A degenerate triangle gets an item without brush.
    std::shared_ptr<GroupItem> BuildItems(const std::vector<PointF>& positions,
                                          const std::vector<ArgbColor>& colors) const override;

    std::vector<Entry> entries;
};

}  // namespace zelkar::graphics::metafile
