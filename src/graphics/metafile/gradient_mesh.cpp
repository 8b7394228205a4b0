/*
 * Turns the entries of a gradient fill into filled path items for the display list. Create chooses
 * the mesh for the fill mode, ReadEntries takes the vertex indexes from the record, and BuildItems
 * looks them up in the positions and colours its caller supplies. ReadEntries has to come first,
 * since a mesh without entries builds an empty group. Rectangles are painted with linear gradients
 * and triangles with path gradients, one item per entry.
 */
#include "graphics/metafile/gradient_mesh.hpp"

#include "graphics/brushes.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "graphics/path_geometry.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::graphics::metafile {

std::unique_ptr<GradientMesh> GradientMesh::Create(int32_t mode) {
    switch (mode) {
        case GradientFillMode::kRectHorizontal: return std::make_unique<HorizontalRectangleMesh>();
        case GradientFillMode::kRectVertical: return std::make_unique<VerticalRectangleMesh>();
        case GradientFillMode::kTriangle: return std::make_unique<TriangleMesh>();
        default: throw InvalidOperationException("The gradient fill mode is not known.");
    }
}

void RectangleMesh::ReadEntries(ByteCursor& reader, int64_t count) {
    // An entry is two 32-bit indexes, hence 8 bytes. The indexes are stored as read and only
    // looked up in BuildItems, where the vertices are at hand.
    const size_t n = EmfRecordReader::CheckedCount(reader, count, 8);
    entries.clear();
    entries.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Entry e;
        e.upperLeft = reader.I32LE();
        e.lowerRight = reader.I32LE();
        entries.push_back(e);
    }
}

std::shared_ptr<GroupItem> RectangleMesh::BuildItems(const std::vector<PointF>& positions,
                                                     const std::vector<ArgbColor>& colors) const {
    auto group = std::make_shared<GroupItem>();
    for (const Entry& e : entries) {
        const PointF p = CheckedAt(positions, e.upperLeft);
        const PointF q = CheckedAt(positions, e.lowerRight);
        const ArgbColor from = CheckedAt(colors, e.upperLeft);
        const ArgbColor to = CheckedAt(colors, e.lowerRight);
        // The sizes are signed differences: a second vertex to the left of or above the first
        // gives a negative width or height.
        const float x = p.X, y = p.Y, w = q.X - p.X, h = q.Y - p.Y;
        auto brush = std::make_shared<LinearGradientBrush>(&from, &to, x, y, w, h);
        auto item = std::make_shared<PathItem>(std::shared_ptr<PathGeometry>(PathGeometry::CreateRectangle(x, y, w, h)),
                                               nullptr, std::move(brush));
        // Both rectangle modes build the same brush and path; only this matrix tells them apart.
        item->matrix = ItemMatrix(x, y, w, h);
        group->Add(std::move(item));
    }
    return group;
}

// Turns the rectangle a quarter and fits it back onto its own area, so that its left edge lands on
// the top edge and the gradient runs downwards. For a width of 40 and a height of 20, the top
// right corner, taken relative to (x, y), goes from (40, 0) to (0, 40), then (20, 40), and scaling
// by 2 and 0.5 makes it (40, 20), the bottom right. Width and height must not be zero, as each
// divides the other.
AffineMatrix VerticalRectangleMesh::ItemMatrix(float x, float y, float width, float height) const {
    AffineMatrix m;
    m.Translate(MatrixOrder::Append, -x, -y);
    m.Rotate(MatrixOrder::Append, 90);
    // The quarter turn leaves the shape at negative x, from -height to 0; this shift brings it
    // back to start at 0 before the scaling.
    m.Translate(MatrixOrder::Append, height, 0);
    m.Scale(MatrixOrder::Append, width / height, height / width);
    m.Translate(MatrixOrder::Append, x, y);
    return m;
}

void TriangleMesh::ReadEntries(ByteCursor& reader, int64_t count) {
    // An entry is three 32-bit indexes, hence 12 bytes.
    const size_t n = EmfRecordReader::CheckedCount(reader, count, 12);
    entries.clear();
    entries.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Entry e;
        e.vertex1 = reader.I32LE();
        e.vertex2 = reader.I32LE();
        e.vertex3 = reader.I32LE();
        entries.push_back(e);
    }
}

std::shared_ptr<GroupItem> TriangleMesh::BuildItems(const std::vector<PointF>& positions,
                                                    const std::vector<ArgbColor>& colors) const {
    auto group = std::make_shared<GroupItem>();
    for (const Entry& e : entries) {
        const PointF points[3] = {CheckedAt(positions, e.vertex1), CheckedAt(positions, e.vertex2),
                                  CheckedAt(positions, e.vertex3)};
        const ArgbColor c1 = CheckedAt(colors, e.vertex1);
        const ArgbColor c2 = CheckedAt(colors, e.vertex2);
        const ArgbColor c3 = CheckedAt(colors, e.vertex3);
        auto figure = std::make_unique<PathFigure>();
        figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>(points, points + 3)));
        figure->closed = true;
        auto geometry = std::make_shared<PathGeometry>();
        geometry->fillMode = PathGeometry::kFillAlternate;
        geometry->AddFigure(std::move(figure));

        std::shared_ptr<Brush> brush;
        const RectangleF bounds = BoundsAccumulator::GetBounds(geometry.get(), false, 0);
        // A triangle whose bounds have no width or no height gets no brush, but its item is still
        // added, so the group keeps one item per entry.
        if (bounds.Width != 0 && bounds.Height != 0) {
            auto gradient = std::make_shared<PathGradientBrush>();
            // The brush gets a clone because the geometry itself moves into the path item below.
            gradient->boundary = std::shared_ptr<PathGeometry>(geometry->Clone());
            gradient->SetWrapMode(4);
            // The gradient's centre sits on the first vertex, so the first colour fades from that
            // corner towards the opposite side. The surround colours follow the order of the
            // figure's points, which keeps each colour at its own vertex.
            gradient->centerPoint = points[0];
            gradient->centerColor = c1;
            gradient->surroundColors = std::vector<ArgbColor>{c1, c2, c3};
            brush = std::move(gradient);
        }
        group->Add(std::make_shared<PathItem>(std::move(geometry), nullptr, std::move(brush)));
    }
    return group;
}

}  // namespace zelkar::graphics::metafile
