#pragma once
// The region type of the metafile player: a set of integer polygons in
// device coordinates times 10000, covered under the non-zero fill rule, and
// combined by intersection, union, difference and exclusive or through the
// polygon-clipping engine.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/raster/geometry.hpp"
#include "platform/raster/path.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

// One vertex: a device coordinate times 10000.
struct RegionPoint {
    int64_t X = 0;
    int64_t Y = 0;
    friend bool operator==(const RegionPoint&, const RegionPoint&) = default;
};
using RegionPolygon = std::vector<RegionPoint>;
using RegionPolygons = std::vector<RegionPolygon>;

// What a log entry's operand is.
struct RegionOperandKind {
    static constexpr int32_t kRectangle = 10000;
    static constexpr int32_t kInfinite = 10001;
    static constexpr int32_t kEmpty = 10002;
    static constexpr int32_t kPathOrRegion = 10003;
};

// Operation codes of the log: kConstruct for constructors and MakeEmpty,
// otherwise the clip type of a combination.
struct RegionClipType {
    static constexpr int32_t kConstruct = -1;
    static constexpr int32_t kIntersection = 1;
    static constexpr int32_t kUnion = 2;
    static constexpr int32_t kDifference = 3;  // this region minus the operand
    static constexpr int32_t kXor = 4;
};

// One construction or combination. Entries are immutable and shared between
// a region and its clones.
struct RegionLogEntry {
    int32_t operandKind = RegionOperandKind::kRectangle;
    int32_t operation = RegionClipType::kConstruct;
    RectangleF rectangle{};             // rectangle, infinite and empty operands
    std::optional<raster::Path> path;   // the path of FromPath
    RegionPolygons polygons;            // the operand's polygons
};

class PolygonRegion {
public:
    static constexpr int64_t kScale = 10000;
    static constexpr float kInfiniteMin = -4194304.0f;
    static constexpr float kInfiniteMax = 8388608.0f;
    // Stored coordinates are clamped into what the clipping engine accepts.
    static constexpr int64_t kCoordinateLimit = 0x3FFFFFFFFFFFFFFFLL;

    // The infinite region.
    PolygonRegion();
    PolygonRegion(const PolygonRegion&) = default;
    PolygonRegion& operator=(const PolygonRegion&) = default;
    PolygonRegion(PolygonRegion&&) noexcept = default;
    PolygonRegion& operator=(PolygonRegion&&) noexcept = default;

    // The rectangle (x, y) to (x + width, y + height).
    static PolygonRegion FromRectangle(float x, float y, float width, float height);
    // One polygon per contour of the path, made of its points in order
    // (curve control points included); coordinates are truncated toward
    // zero to whole device units.
    static PolygonRegion FromPath(const raster::Path& path);

    // Copies of the polygons; the log entries are shared.
    PolygonRegion Clone() const { return *this; }
    std::unique_ptr<PolygonRegion> CloneUnique() const { return std::make_unique<PolygonRegion>(*this); }

    // Covers nothing: one rectangle polygon of five points at the origin.
    void MakeEmpty();
    // Maps every point through the affine part of the matrix, truncating
    // toward zero. The log does not change.
    void Transform(const raster::Matrix& matrix);

    void IntersectRectangle(float x, float y, float width, float height);
    void UnionRectangle(float x, float y, float width, float height);
    // The same as uniting the rectangles one by one (one log entry each),
    // in one run of the engine.
    void UnionRectangles(std::span<const RectangleF> rectangles);
    void Intersect(const PolygonRegion& other);
    void Union(const PolygonRegion& other);
    // This region minus the other.
    void Exclude(const PolygonRegion& other);
    void Xor(const PolygonRegion& other);
    // This region becomes the other minus this. The log does not change.
    void Complement(const PolygonRegion& other);

    // Per polygon its points in device units, then its first point again;
    // polygons without points give no array.
    std::vector<std::vector<PointF>> ToPointArrays() const;

    const RegionPolygons& Polygons() const { return polygons_; }
    const std::vector<std::shared_ptr<const RegionLogEntry>>& Log() const { return log_; }

    // The closed five-point polygon of the rectangle (l, t) to (r, b): each
    // coordinate times 10000 in 32-bit float, rounded half away from zero.
    static RegionPolygon RectanglePolygon(float left, float top, float right, float bottom);
    // A device coordinate times 10000 (float product), rounded half away from zero.
    static int64_t ScaleRounded(float coordinate);

private:
    struct NoInit {};
    explicit PolygonRegion(NoInit) {}
    void Append(std::shared_ptr<const RegionLogEntry> entry) { log_.push_back(std::move(entry)); }
    void CombineRectangle(float x, float y, float width, float height, int32_t clipType);
    void CombineRegion(const PolygonRegion& other, int32_t clipType);
    // Runs the clip type between the polygons and the newest log entry's operand.
    void Combine(int32_t clipType);
    void Combine(int32_t clipType, const RegionPolygons& operand);

    RegionPolygons polygons_;
    std::vector<std::shared_ptr<const RegionLogEntry>> log_;
};

}  // namespace zelkar::graphics::metafile
