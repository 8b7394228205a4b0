// Run lists along segments and the region search of alignment candidates.
#include <algorithm>
#include <cmath>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/core/seed_fill.hpp"
#include "recognition/qr/qr_finder_geometry.hpp"

namespace zelkar::recognition {

namespace {

// Packs a point into one sortable number, X in the high half and Y in the low half: (1, 2) becomes
// 0x0000000100000002. The casts through uint32_t stop a negative Y from sign-extending over the X
// bits.
uint64_t Key(Point p) { return (static_cast<uint64_t>(static_cast<uint32_t>(p.X)) << 32) | static_cast<uint32_t>(p.Y); }

// Above the limit on both conditions: off by more than 2 pixels and by more than the share.
bool Off(float size, float expected, float share) {
    const float d = std::fabs(size - expected);
    // The 2-pixel floor governs small sizes: against 12 with share 0.2, sizes 10 to 14 pass, while
    // 15 fails (3 pixels off, 0.25).
    return d > 2 && d / expected > share;
}

}  // namespace

// Returns one or two run lists for the segment: the runs as sampled, then the despeckled runs if
// they differ. The strip gets a threshold from its own pixels.
std::vector<PixelRunList> QrFinderGeometry::RunListsOfSegment(Point p, Point q, const GrayImage& image) {
    const GrayImage strip = ImageOps::SampleLine(image, p, q, 255);
    const GrayImage bin = Binarizer::BinarizeOtsu(strip);
    std::vector<PixelRunList> lists{ScanRunAnalysis::RunsOfRow(bin.Pixels)};
    // Light specks go first, so dark 3, light 1, dark 1, light 4 becomes dark 5, light 4, and the
    // dark pass no longer finds a one-pixel run to remove. Merging a copy leaves lists[0] as
    // scanned.
    const PixelRunList merged = ScanRunAnalysis::MergeShortRuns(
        ScanRunAnalysis::MergeShortRuns(ScanRunAnalysis::CopyRuns(lists[0]), 255, 1), 0, 1);
    // Absorbing a run lowers the count, so an equal count means nothing merged and a second list
    // would be a duplicate.
    if (merged.size() != lists[0].size()) lists.push_back(merged);
    return lists;
}

// From m = 2.5 up, two parallel segments one pixel to either side are read as well, giving up to
// six lists with those of the middle segment in front.
std::vector<PixelRunList> QrFinderGeometry::RunListsAlong(const GrayImage& image, PointF p, PointF q, double m) {
    const Point f = Geometry2D::RoundPoint(p.X, p.Y), g = Geometry2D::RoundPoint(q.X, q.Y);
    std::vector<PixelRunList> lists = RunListsOfSegment(f, g, image);
    if (m < 2.5) return lists;
    const LineEquation line = LineBetween(p, q);
    const PointPair atP = Geometry2D::PointsAlongLine(Geometry2D::PerpendicularThrough(line.Angle, p.X, p.Y), 1, p.X, p.Y);
    const PointPair atQ = Geometry2D::PointsAlongLine(Geometry2D::PerpendicularThrough(line.Angle, q.X, q.Y), 1, q.X, q.Y);
    // First is paired with First and Second with Second: both perpendiculars share one angle, so
    // matching ends lie on the same side and the segments do not cross.
    for (auto&& more :
         {RunListsOfSegment(Geometry2D::RoundPoint(atP.First.X, atP.First.Y),
                            Geometry2D::RoundPoint(atQ.First.X, atQ.First.Y), image),
          RunListsOfSegment(Geometry2D::RoundPoint(atP.Second.X, atP.Second.Y),
                            Geometry2D::RoundPoint(atQ.Second.X, atQ.Second.Y), image)})
        lists.insert(lists.end(), more.begin(), more.end());
    return lists;
}

// Collects the connected areas of zeros in raster order of their first pixel. The grid is used up:
// zeros are overwritten as they are claimed, so a second call needs a freshly filled grid.
std::vector<PixelRegion> QrFinderGeometry::FindRegions(SByteGrid& mark) {
    std::vector<PixelRegion> regions;
    const int32_t limit = mark.Width * mark.Height;
    for (int32_t y = 0; y < mark.Height; ++y) {
        for (int32_t x = 0; x < mark.Width; ++x) {
            if (mark.At(x, y) != 0) continue;
            mark.At(x, y) = 1;
            PixelRegion region;
            // The limit is the whole grid area, so a region is never cut short by it.
            SeedFill::Grow(mark, {Point{x, y}}, 0, true, &region.Pixels, limit);
            double sx = 0, sy = 0;
            for (const Point& p : region.Pixels) {
                sx += p.X;
                sy += p.Y;
            }
            // The pixel count is the divisor, so the growth has to list at least the seed.
            region.CentroidX = static_cast<float>(sx / static_cast<double>(region.Pixels.size()));
            region.CentroidY = static_cast<float>(sy / static_cast<double>(region.Pixels.size()));
            region.Bounds.emplace(region.Pixels);
            regions.push_back(std::move(region));
        }
    }
    return regions;
}

// Looks for a light region about three modules wide around a dark one about one module wide, with
// nearly equal centroids. Results are shifted by origin from the coordinates of bin to those of
// the picture.
std::vector<AlignmentCandidate> QrFinderGeometry::FindAlignmentRings(Point origin, const GrayImage& bin, float mx,
                                                                     float my) {
    // Each pixel becomes 0 in exactly one grid; the 255 left in the other keeps regions of the two
    // colours apart.
    SByteGrid darkMark(bin.Width, bin.Height, 255), lightMark(bin.Width, bin.Height, 255);
    for (int32_t y = 0; y < bin.Height; ++y)
        for (int32_t x = 0; x < bin.Width; ++x)
            (bin.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(bin.Width)] == 0
                 ? darkMark
                 : lightMark)
                .At(x, y) = 0;
    std::vector<PixelRegion> dark = FindRegions(darkMark);
    const std::vector<PixelRegion> light = FindRegions(lightMark);
    const float f = std::min(mx, my);
    std::vector<AlignmentCandidate> candidates;
    for (const PixelRegion& s : light) {
        const Rectangle sr = s.Bounds->GetRectangle();
        // With mx = 4, light widths of 10 to 14 pass here, and dark widths of 2 to 6 pass the
        // looser check below.
        if (Off(static_cast<float>(sr.Width), 3 * mx, 0.2f) || Off(static_cast<float>(sr.Height), 3 * my, 0.2f)) continue;
        for (PixelRegion& g : dark) {
            if (g.Used) continue;
            if (Geometry2D::DistanceF(g.CentroidX, g.CentroidY, s.CentroidX, s.CentroidY) > std::max(f * 0.5f, 1.5f))
                continue;
            const Rectangle gr = g.Bounds->GetRectangle();
            if (Off(static_cast<float>(gr.Width), mx, 0.5f) || Off(static_cast<float>(gr.Height), my, 0.5f)) continue;
            // A dark region serves one candidate only, and the break below gives each light region
            // the first dark one that fits.
            g.Used = true;
            AlignmentCandidate c;
            // The cast gives both list entries one pointer type, since g is mutable and s is
            // const.
            for (const std::vector<Point>* list : {static_cast<const std::vector<Point>*>(&g.Pixels), &s.Pixels})
                for (const Point& p : *list) c.Pixels.push_back({p.X + origin.X, p.Y + origin.Y});
            c.Bounds.emplace(c.Pixels);
            // Both centroids weigh the same, however many pixels each region has.
            c.CentreX = (s.CentroidX + g.CentroidX) * 0.5f + static_cast<float>(origin.X);
            c.CentreY = (s.CentroidY + g.CentroidY) * 0.5f + static_cast<float>(origin.Y);
            candidates.push_back(std::move(c));
            break;
        }
    }
    return candidates;
}

// Walks the line up to halfLength either way from (x, y) and returns the first and last points
// that belong to the region. Gaps are ignored: hits at steps 2, 3 and 6 give 2 and 6. A single hit
// is returned as both ends, none as nullopt.
std::optional<std::pair<Point, Point>> QrFinderGeometry::RegionExtentAlong(const LineEquation& line,
                                                                           const std::vector<Point>& pixels, float x,
                                                                           float y, double halfLength) {
    std::vector<uint64_t> keys;
    keys.reserve(pixels.size());
    for (const Point& p : pixels) keys.push_back(Key(p));
    // Sorting is required by the binary search below; pixels may come in any order.
    std::sort(keys.begin(), keys.end());
    const PointPair ends = Geometry2D::PointsAlongLine(line, halfLength, x, y);
    std::optional<Point> first, last;
    for (const Point& p : ImageOps::LinePoints(Geometry2D::RoundPoint(ends.First.X, ends.First.Y),
                                               Geometry2D::RoundPoint(ends.Second.X, ends.Second.Y))) {
        if (!std::binary_search(keys.begin(), keys.end(), Key(p))) continue;
        if (!first) first = p;
        last = p;
    }
    if (!first) return std::nullopt;
    return std::make_pair(*first, *last);
}

}  // namespace zelkar::recognition
