/*
 * Decides whether a dark region is a bar and measures it for later grouping. Verify takes the main
 * direction of the region's outline from DominantDirection, which clusters the pieces that
 * Segments delivers, and fits the bar's box to that angle. It then counts dark pixels column by
 * column in the upright cut and accepts or rejects by fill, straightness and shape. The
 * measurements are written into the bar along the way, so a rejected bar may have been changed as
 * well.
 */
#include "recognition/linear/location/bar_verifier.hpp"

#include <algorithm>
#include <vector>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/linear/bar_geometry.hpp"
#include "recognition/linear/location/crop_column_counter.hpp"
#include "recognition/linear/oriented_crop.hpp"

namespace zelkar::recognition {

// An edge that both of its ends list as a neighbour is taken twice; Verify compares lengths only
// as shares of the total.
std::vector<OutlineSegment> BarVerifier::Segments(const VertexGraph& graph) {
    std::vector<OutlineSegment> segments;
    for (size_t i = 0; i < graph.Count(); ++i) {
        const OutlineVertex* v = graph.At(i);
        for (const OutlineVertex* n : v->Neighbours) {
            OutlineSegment s;
            s.Length = Geometry2D::Distance(v->Position, n->Position);
            // Pieces this short have no dependable direction.
            if (s.Length < 0.1) continue;
            s.Line.SetFromPoints(v->Position, n->Position);
            const bool first = v->Position.Y <= n->Position.Y;
            s.Start = first ? v->Position : n->Position;
            s.End = first ? n->Position : v->Position;
            segments.push_back(s);
        }
    }
    return segments;
}

std::optional<DirectionCluster> BarVerifier::DominantDirection(const BarCandidate& bar, double& total) {
    total = 0;
    if (!bar.Graph) return std::nullopt;
    // Directions within 30 degrees count as one for regions over 29 pixels on the longer side, and
    // within 45 degrees for smaller ones, whose outlines are coarser.
    const double tolerance =
        std::max(bar.Bounds.Width, bar.Bounds.Height) > 29 ? 0.5235987755982988 : 0.7853981633974483;
    std::vector<DirectionCluster> clusters;
    for (const auto& segment : Segments(*bar.Graph)) {
        total += segment.Length;
        bool taken = false;
        // A segment joins the first cluster that takes it, and that cluster's angle moves with it,
        // so the order of the segments can affect the result.
        for (auto& c : clusters) {
            double angle = 0, weight = 0;
            if (Geometry2D::MergeLineParameters(angle, weight, c.Angle, c.Weight, segment.Line.Angle, segment.Length,
                                                tolerance)) {
                c.Angle = angle;
                c.Weight = weight;
                c.Segments.push_back(segment);
                taken = true;
                break;
            }
        }
        if (!taken) clusters.push_back({{segment}, segment.Line.Angle, segment.Length});
    }
    if (clusters.empty()) return std::nullopt;
    size_t best = 0;
    // On equal weights the earlier cluster stays.
    for (size_t i = 1; i < clusters.size(); ++i)
        if (clusters[i].Weight > clusters[best].Weight) best = i;
    return clusters[best];
}

bool BarVerifier::Verify(BarCandidate& bar, const GrayImage& picture) {
    double total = 0;
    const auto cluster = DominantDirection(bar, total);
    // An outline of total length 80 needs a main direction of weight 30 or more.
    if (!cluster || cluster->Weight < 0.375 * total) return false;
    bar.Angle = cluster->Angle;
    BarGeometry::FitBox(bar, picture.Width, picture.Height, bar.Angle);
    const double boxArea = bar.Length * bar.Width;
    // Large boxes that are nearly empty go before any column is read: 150 pixels in a box of 2000
    // are 0.075. The area test also keeps the division from meeting a zero.
    if (boxArea > 1000 && bar.PixelCount / boxArea < 0.1) return false;
    // The dark pixels of each column of the bar's upright cut (margin 0,
    // light outside the picture), read column by column without making it.
    const OrientedCropColumns columns(bar, picture, 0, 255);
    const int32_t cropWidth = columns.Columns(), cropHeight = columns.Rows();
    if (cropWidth <= 0 || cropHeight <= 0) return false;
    const size_t w = static_cast<size_t>(cropWidth);
    int64_t dark = 0;
    int32_t light = 0, stripes = 0;
    bool inLight = false;
    CropColumnCounter counter;
    counter.Start(bar, picture, cropHeight);
    std::vector<int32_t> counts(w, 0);
    for (size_t x = 0; x < w; ++x) {
        const auto column = static_cast<int32_t>(x);
        // Where the counter cannot answer for a column, the cut itself is read; below 1 means that
        // only pure black counts.
        if (!counter.CountDark(column, counts[x])) counts[x] = columns.CountBelow(column, 1);
    }
    for (size_t x = 0; x < w; ++x) {
        const int32_t count = counts[x];
        dark += count;
        const bool mostlyDark = static_cast<float>(count) / static_cast<float>(cropHeight) > 0.5f;
        if (!mostlyDark) {
            ++light;
            // Counts runs of light columns and not single columns: dark, light, light, dark, light
            // gives 3 light columns but 2 stripes.
            if (!inLight) ++stripes;
        }
        inLight = !mostlyDark;
    }
    bar.StripeCount = light == 0 ? 1 : stripes;
    if (light == 0) light = 1;
    const double cropArea = static_cast<double>(cropWidth) * static_cast<double>(cropHeight);
    bar.Fill = static_cast<double>(dark) / cropArea;
    bar.Straightness = total > 0 ? cluster->Weight / total : 0;
    // With few stripes the long side should be Length, so the box is turned a quarter and
    // refitted. Fill and Straightness keep the values of the first cut.
    if (bar.Length < bar.Width && bar.StripeCount < 5) {
        bar.Angle = Geometry2D::PerpendicularAngle(bar.Angle);
        BarGeometry::FitBox(bar, picture.Width, picture.Height, bar.Angle);
    }
    if (2.0 * static_cast<double>(dark) >= cropArea) return true;
    // A straight outline makes up for low fill if over a third of the columns are light, such as 7
    // of 20, or if the bar is long and slim: length 80 needs a width under 16.
    if (cluster->Weight > 0.75 * total &&
        (cropWidth < 3 * light || (bar.Width < bar.Length / 5 && bar.Length > 70)))
        return true;
    // Bars at least half dark have returned already. What is left passes on weaker evidence and is
    // marked Sparse.
    if (bar.Fill >= 0.15 && bar.Fill < 0.75 && bar.Straightness >= 0.5) {
        bar.Sparse = 1;
        return true;
    }
    return false;
}

}  // namespace zelkar::recognition
