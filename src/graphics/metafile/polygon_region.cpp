/*
 * Holds a region as closed polygons of scaled integer points and combines them with the Clipper
 * library under the non-zero fill rule. Constructors and combining calls also append a log entry
 * with the operand's polygons. The one-argument Combine takes its operand from the newest entry,
 * so the append has to come first. Each combination replaces the polygons with the engine's
 * result, and ToPointArrays turns them back into float coordinates.
 */
#include "graphics/metafile/polygon_region.hpp"

#include <algorithm>
#include <cmath>

#include <polyclipping/clipper.hpp>

#include "util/numeric.hpp"

namespace zelkar::graphics::metafile {

namespace {

// Clipper throws on coordinates outside its range, so values are held within the limit before they
// reach it.
int64_t ClampCoordinate(int64_t v) {
    return std::clamp(v, -PolygonRegion::kCoordinateLimit, PolygonRegion::kCoordinateLimit);
}

// Toward zero, saturated (NaN gives 0), within the engine's range.
int64_t TruncateCoordinate(float v) { return ClampCoordinate(SaturatingCast<int64_t>(v)); }

// Truncated toward zero to whole units, then times 10000, saturated.
int64_t ScaleTruncated(float v) {
    // The limit is divided by the scale and applied before multiplying, so the product can neither
    // overflow nor pass the coordinate limit. 12.7 becomes 12 and then 120000; -3.9 becomes -3 and
    // then -30000. ScaleRounded, by contrast, keeps the fraction and gives 127000 for 12.7.
    constexpr int64_t limit = PolygonRegion::kCoordinateLimit / PolygonRegion::kScale;
    return std::clamp(SaturatingCast<int64_t>(v), -limit, limit) * PolygonRegion::kScale;
}

ClipperLib::Paths ToEnginePaths(const RegionPolygons& polygons) {
    ClipperLib::Paths paths;
    paths.reserve(polygons.size());
    for (const RegionPolygon& polygon : polygons) {
        ClipperLib::Path& path = paths.emplace_back();
        path.reserve(polygon.size());
        for (const RegionPoint& p : polygon) path.emplace_back(p.X, p.Y);
    }
    return paths;
}

ClipperLib::ClipType ToEngineClipType(int32_t clipType) {
    switch (clipType) {
        case RegionClipType::kIntersection: return ClipperLib::ctIntersection;
        case RegionClipType::kUnion: return ClipperLib::ctUnion;
        case RegionClipType::kDifference: return ClipperLib::ctDifference;
        // Every code other than the three above, kXor included, is run as an exclusive or.
        default: return ClipperLib::ctXor;
    }
}

std::shared_ptr<const RegionLogEntry> MakeEntry(int32_t kind, int32_t operation, RectangleF rectangle,
                                                RegionPolygons polygons) {
    auto entry = std::make_shared<RegionLogEntry>();
    entry->operandKind = kind;
    entry->operation = operation;
    entry->rectangle = rectangle;
    entry->polygons = std::move(polygons);
    return entry;
}

}  // namespace

int64_t PolygonRegion::ScaleRounded(float coordinate) {
    // The product is a float with 24 significant bits. Above 16,777,216, which is a coordinate of
    // about 1677.7, it can no longer hold every whole number, so large coordinates land on coarser
    // steps than 1/10000. 1.25 gives exactly 12500.
    const float product = coordinate * static_cast<float>(kScale);
    return ClampCoordinate(SaturatingCast<int64_t>(std::round(product)));
}

RegionPolygon PolygonRegion::RectanglePolygon(float left, float top, float right, float bottom) {
    const int64_t l = ScaleRounded(left), t = ScaleRounded(top), r = ScaleRounded(right), b = ScaleRounded(bottom);
    // The first corner is repeated to close the outline. Left 1, top 2, right 3, bottom 4 gives
    // (10000, 20000), (30000, 20000), (30000, 40000), (10000, 40000) and (10000, 20000) again.
    return {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
}

PolygonRegion::PolygonRegion() {
    // The infinite region is an ordinary, very large square, so combining with it needs no special
    // case.
    polygons_.push_back(RectanglePolygon(kInfiniteMin, kInfiniteMin, kInfiniteMax, kInfiniteMax));
    const RectangleF bounds{kInfiniteMin, kInfiniteMin, kInfiniteMax - kInfiniteMin, kInfiniteMax - kInfiniteMin};
    Append(MakeEntry(RegionOperandKind::kInfinite, RegionClipType::kConstruct, bounds, polygons_));
}

PolygonRegion PolygonRegion::FromRectangle(float x, float y, float width, float height) {
    PolygonRegion region{NoInit{}};
    region.polygons_.push_back(RectanglePolygon(x, y, x + width, y + height));
    region.Append(MakeEntry(RegionOperandKind::kRectangle, RegionClipType::kConstruct, {x, y, width, height},
                            region.polygons_));
    return region;
}

PolygonRegion PolygonRegion::FromPath(const raster::Path& path) {
    PolygonRegion region{NoInit{}};
    // Walk verbs and points together: every move starts a new polygon.
    const auto& points = path.Points();
    size_t at = 0;
    // Takes the next points for a verb and stops quietly when the path runs out of them. A verb
    // that comes before any move opens the first polygon itself.
    auto take = [&](size_t count) {
        for (size_t i = 0; i < count && at < points.size(); ++i, ++at) {
            if (region.polygons_.empty()) region.polygons_.emplace_back();
            region.polygons_.back().push_back({ScaleTruncated(points[at].x), ScaleTruncated(points[at].y)});
        }
    };
    for (raster::PathVerb verb : path.Verbs()) {
        switch (verb) {
            case raster::PathVerb::Move:
                region.polygons_.emplace_back();
                take(1);
                break;
            case raster::PathVerb::Line: take(1); break;
            case raster::PathVerb::Quad: take(2); break;
            // Control points become vertices just like the end point: a move, a line and a cubic
            // give 1 + 1 + 3 = 5 vertices.
            case raster::PathVerb::Cubic: take(3); break;
            // Nothing to add, because Combine passes every polygon to the engine as closed.
            case raster::PathVerb::Close: break;
        }
    }
    // A move with no point left leaves an empty polygon, which is removed before the polygons are
    // copied into the log entry.
    std::erase_if(region.polygons_, [](const RegionPolygon& p) { return p.empty(); });
    auto entry = std::make_shared<RegionLogEntry>();
    entry->operandKind = RegionOperandKind::kPathOrRegion;
    entry->operation = RegionClipType::kConstruct;
    entry->path = path;
    entry->polygons = region.polygons_;
    region.Append(std::move(entry));
    return region;
}

void PolygonRegion::MakeEmpty() {
    polygons_.clear();
    // Empty is held as one polygon of zero area, not as an empty list. The earlier log is dropped
    // and a single new entry starts it again, so log_.back() stays valid.
    polygons_.push_back(RectanglePolygon(0, 0, 0, 0));
    log_.clear();
    Append(MakeEntry(RegionOperandKind::kEmpty, RegionClipType::kConstruct, {}, polygons_));
}

void PolygonRegion::Transform(const raster::Matrix& m) {
    const float scale = static_cast<float>(kScale);
    for (RegionPolygon& polygon : polygons_) {
        for (RegionPoint& p : polygon) {
            // The point is brought back to plain units first because the matrix's translation is
            // in those units. With a scale of 2 and a translation of 1, a stored 20000 becomes 2,
            // then 5, then 50000. Log entries keep the polygons they were made with.
            const float x = static_cast<float>(p.X) / scale;
            const float y = static_cast<float>(p.Y) / scale;
            const float nx = (m.scaleX * x + m.skewX * y + m.transX) * scale;
            const float ny = (m.skewY * x + m.scaleY * y + m.transY) * scale;
            p = {TruncateCoordinate(nx), TruncateCoordinate(ny)};
        }
    }
}

void PolygonRegion::CombineRectangle(float x, float y, float width, float height, int32_t clipType) {
    // Logged before combining, because Combine reads its operand from the last entry.
    Append(MakeEntry(RegionOperandKind::kRectangle, clipType, {x, y, width, height},
                     {RectanglePolygon(x, y, x + width, y + height)}));
    Combine(clipType);
}

void PolygonRegion::UnionRectangles(std::span<const RectangleF> rectangles) {
    if (rectangles.empty()) return;
    RegionPolygons operand;
    operand.reserve(rectangles.size());
    for (const RectangleF& r : rectangles) {
        RegionPolygon polygon = RectanglePolygon(r.X, r.Y, r.X + r.Width, r.Y + r.Height);
        // Each rectangle gets its own log entry, but the engine runs once for the whole set: three
        // rectangles make three entries and one pass. The operand is gathered separately because
        // the last entry holds just one of them.
        Append(MakeEntry(RegionOperandKind::kRectangle, RegionClipType::kUnion, r, {polygon}));
        operand.push_back(std::move(polygon));
    }
    Combine(RegionClipType::kUnion, operand);
}

void PolygonRegion::CombineRegion(const PolygonRegion& other, int32_t clipType) {
    // The operand is copied first, so a region may be combined with itself.
    Append(MakeEntry(RegionOperandKind::kPathOrRegion, clipType, {}, other.polygons_));
    Combine(clipType);
}

void PolygonRegion::IntersectRectangle(float x, float y, float width, float height) {
    CombineRectangle(x, y, width, height, RegionClipType::kIntersection);
}
void PolygonRegion::UnionRectangle(float x, float y, float width, float height) {
    CombineRectangle(x, y, width, height, RegionClipType::kUnion);
}
void PolygonRegion::Intersect(const PolygonRegion& other) { CombineRegion(other, RegionClipType::kIntersection); }
void PolygonRegion::Union(const PolygonRegion& other) { CombineRegion(other, RegionClipType::kUnion); }
void PolygonRegion::Exclude(const PolygonRegion& other) { CombineRegion(other, RegionClipType::kDifference); }
void PolygonRegion::Xor(const PolygonRegion& other) { CombineRegion(other, RegionClipType::kXor); }

void PolygonRegion::Complement(const PolygonRegion& other) {
    // The result is other minus this region, the reverse of Exclude. If this one spans 0 to 10 and
    // the other 0 to 15 on the same rows, 10 to 15 remains. Working on a clone leaves the other
    // region unchanged, and only the polygons are taken over from it.
    PolygonRegion result = other.Clone();
    result.Exclude(*this);
    polygons_ = std::move(result.polygons_);
}

// The reference into the log entry stays good during the call, since the overload rewrites
// polygons_ and does not touch log_.
void PolygonRegion::Combine(int32_t clipType) { Combine(clipType, log_.back()->polygons); }

void PolygonRegion::Combine(int32_t clipType, const RegionPolygons& operand) {
    ClipperLib::Clipper engine;
    ClipperLib::Paths solution;
    try {
        // This region is the subject and the operand the clip, which matters for a difference: it
        // yields this region minus the operand. Both are copied into engine paths, so polygons_
        // can be cleared afterwards.
        engine.AddPaths(ToEnginePaths(polygons_), ClipperLib::ptSubject, true);
        engine.AddPaths(ToEnginePaths(operand), ClipperLib::ptClip, true);
        // Clipper returns holes as separate paths wound opposite to their outer outline, so the
        // non-zero rule still sees them as holes when the result goes into a later combination.
        engine.Execute(ToEngineClipType(clipType), solution, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    } catch (const ClipperLib::clipperException&) {
        // A failed combination leaves whatever the engine produced.
    }
    polygons_.clear();
    polygons_.reserve(solution.size());
    for (const ClipperLib::Path& path : solution) {
        RegionPolygon& polygon = polygons_.emplace_back();
        polygon.reserve(path.size());
        for (const ClipperLib::IntPoint& p : path) polygon.push_back({p.X, p.Y});
    }
}

std::vector<std::vector<PointF>> PolygonRegion::ToPointArrays() const {
    std::vector<std::vector<PointF>> arrays;
    arrays.reserve(polygons_.size());
    const float scale = static_cast<float>(kScale);
    for (const RegionPolygon& polygon : polygons_) {
        // An empty polygon has no first point to repeat below.
        if (polygon.empty()) continue;
        std::vector<PointF>& points = arrays.emplace_back();
        points.reserve(polygon.size() + 1);
        for (const RegionPoint& p : polygon) {
            points.push_back({static_cast<float>(p.X) / scale, static_cast<float>(p.Y) / scale});
        }
        // Engine results do not repeat their first point, so it is added to close the outline: a
        // combined rectangle of four corners gives five points. A rectangle not yet combined
        // already ends on its first corner and gives six.
        points.push_back(points.front());
    }
    return arrays;
}

}  // namespace zelkar::graphics::metafile
