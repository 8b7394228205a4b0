/*
 * Turns a picture into proposals for symbols and cuts their sub-images on request. The constructor
 * does the whole search on a reduced copy: it joins and pairs the edges found, takes the pairs
 * back to full-image coordinates and fills sources_ and targets_ in step, so that one index means
 * the same proposal in both. NextCandidateImage walks that list through next_,
 * RefinedCandidateImage picks one entry without moving it, and both cut through CutCandidate. The
 * reduced image and the spare pixel arrays belong to the thread, not to the object, so searches on
 * one thread share them.
 */
#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"

#include <algorithm>
#include <cmath>

#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/interpolated_warp.hpp"
#include "recognition/core/line_equation.hpp"
#include "recognition/datamatrix/datamatrix_read_outlines.hpp"
#include "recognition/datamatrix/line_segment_detector.hpp"
#include "recognition/datamatrix/reduced_mean_image.hpp"
#include "recognition/datamatrix/segment_end_grid.hpp"
#include "util/grids.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// The sum is at least the larger of the two axis differences, so a result under 5 puts the points
// within 5 of each other on either axis too.
float Manhattan(double x1, double y1, double x2, double y2) {
    return std::fabs(static_cast<float>(x1) - static_cast<float>(x2)) + std::fabs(static_cast<float>(y1) - static_cast<float>(y2));
}

// The smallest Manhattan distance between an end of a and an end of b.
float NearestEnds(const SegmentRectangle& a, const SegmentRectangle& b) {
    return std::min({Manhattan(a.X1, a.Y1, b.X1, b.Y1), Manhattan(a.X1, a.Y1, b.X2, b.Y2),
                     Manhattan(a.X2, a.Y2, b.X1, b.Y1), Manhattan(a.X2, a.Y2, b.X2, b.Y2)});
}

}  // namespace

double DataMatrixLFinderSearch::ComputeScale(const GrayImage& image) {
    const int64_t pixels = int64_t{image.Width} * image.Height;
    if (pixels <= 0) return 0.8;
    // The factor applies to each side and stays between 0.2 and 0.8, in steps of a tenth. 3000 x
    // 2000 is 6,000,000 pixels and gives 0.5; 6000 x 5000 gives 0.1, raised to 0.2; up to
    // 3,750,000 pixels the result is 0.8.
    const double a = 3000000.0 / static_cast<double>(pixels);
    if (a > 0.8) return 0.8;
    const double scale = std::nearbyint(a * 10) / 10;
    return scale < 0.2 ? 0.2 : scale;
}

std::vector<SegmentRectangle> DataMatrixLFinderSearch::MergeCollinearSegments(const std::vector<SegmentRectangle>& input) {
    std::vector<std::optional<SegmentRectangle>> list(input.begin(), input.end());
    const size_t n = input.size();
    // Merging ends lie within 5 of each other: only segments with an end
    // that near are tried, in list order (the entries below n are the input's).
    const SegmentEndGrid grid(input, 8.0);
    std::vector<size_t> near, all;
    for (size_t i = 0; i < n; ++i) {
        near.clear();
        grid.Near(input[i].X1, input[i].Y1, 5.0, near);
        grid.Near(input[i].X2, input[i].Y2, 5.0, near);
        // When Finish returns false, all input indices are tried instead: slower, but no merge is
        // lost, as the tests below decide anyway. The full list is built once and reused.
        if (!SegmentEndGrid::Finish(near)) {
            if (all.size() != n) {
                all.resize(n);
                for (size_t k = 0; k < n; ++k) all[k] = k;
            }
            near = all;
        }
        for (const size_t j : near) {
            // A pair is met from its later member only; stopping here relies on near being in
            // ascending order.
            if (j >= i) break;
            if (!list[i] || !list[j]) continue;
            const SegmentRectangle& r = *list[i];
            const SegmentRectangle& s = *list[j];
            if (!(NearestEnds(r, s) < 5)) continue;
            if (!(std::fabs(r.Angle - s.Angle) < 0.05) || !(std::fabs(r.Width - s.Width) < 0.5)) continue;
            SegmentRectangle m;
            // The merged segment spans the outermost of the four ends along r
            // (r ending where s starts: r's first end to s's second), so side
            // by side, overlapping segments keep their whole span too.
            const double ax = r.X2 - r.X1, ay = r.Y2 - r.Y1;
            const double ends[4][2] = {{r.X1, r.Y1}, {r.X2, r.Y2}, {s.X1, s.Y1}, {s.X2, s.Y2}};
            size_t low = 0, high = 1;
            double lowAt = 0, highAt = ax * ax + ay * ay;
            // Positions along r are dot products with its direction, scaled by its length: 0 at
            // its first end, the squared length at its second. With r from (0,0) to (10,0) and s
            // from (12,0) to (20,0), the ends of s come to 120 and 200 against 100, so the result
            // runs from (0,0) to (20,0). An s lying within r leaves r's ends as they are.
            for (size_t e = 2; e < 4; ++e) {
                const double at = (ends[e][0] - r.X1) * ax + (ends[e][1] - r.Y1) * ay;
                if (at < lowAt) low = e, lowAt = at;
                if (at > highAt) high = e, highAt = at;
            }
            m.X1 = ends[low][0];
            m.Y1 = ends[low][1];
            m.X2 = ends[high][0];
            m.Y2 = ends[high][1];
            m.CenterX = (m.X1 + m.X2) / 2;
            m.CenterY = (m.Y1 + m.Y2) / 2;
            // The remaining values are plain means, not derived again from the new ends; the
            // limits above on angle and width keep the two inputs close.
            m.Width = (r.Width + s.Width) / 2;
            m.Angle = (r.Angle + s.Angle) / 2;
            m.DirX = (r.DirX + s.DirX) / 2;
            m.DirY = (r.DirY + s.DirY) / 2;
            m.Tolerance = (r.Tolerance + s.Tolerance) / 2;
            m.Probability = (r.Probability + s.Probability) / 2;
            // Both inputs are used up, and the merged entry lands at index n or later, which
            // neither loop visits: three pieces in a row become one merged segment and one left
            // alone. The push may reallocate the list, so r and s must not be used after it.
            list[i].reset();
            list[j].reset();
            list.push_back(m);
        }
    }
    // Untouched inputs come first in their own order, then the merged segments in the order they
    // were made.
    std::vector<SegmentRectangle> merged;
    for (const auto& s : list)
        if (s) merged.push_back(*s);
    return merged;
}

namespace {

GrayImage& ReducedImage() {
    // Its content matters only while a constructor runs. DataMatrixReader::ReadProposal builds an
    // inner search while an outer one is still in use, and that overwrites this image; the outer
    // one needs only its quadrilaterals by then.
    thread_local GrayImage reduced;
    return reduced;
}

}  // namespace

DataMatrixLFinderSearch::DataMatrixLFinderSearch(const GrayImage& image, const std::vector<std::array<PointF, 4>>& read) {
    const double scale = ComputeScale(image);
    const int32_t w = static_cast<int32_t>(image.Width * scale);
    const int32_t h = static_cast<int32_t>(image.Height * scale);
    // Leaves a search without candidates: HasMoreCandidates is false and both cutting methods
    // return none.
    if (w < 2 || h < 2) return;
    // The reduced, smoothed copy (BoxMean of ResizeBilinear, radius 1), in
    // an image kept by the thread.
    GrayImage& reduced = ReducedImage();
    reduced_mean_image::Into(image, w, h, reduced);
    std::vector<uint8_t> excluded;
    if (!read.empty()) excluded = DataMatrixReadOutlines::InteriorMask(read, w, h, scale, 0.9);
    // Only rectangles that may still merge or pair are validated.
    const auto segments = MergeCollinearSegments(
        LineSegmentDetector::Detect(reduced, read.empty() ? nullptr : &excluded, &MarkPossiblePartners));
    auto pairs = DataMatrixCornerCandidate(segments).FindPairs();
    // Both axes were reduced by the same factor, so lengths and positions are scaled back while
    // angles and directions stay.
    for (SegmentRectangle& s : pairs) {
        s.X1 /= scale;
        s.Y1 /= scale;
        s.X2 /= scale;
        s.Y2 /= scale;
        s.CenterX /= scale;
        s.CenterY /= scale;
        s.Width /= scale;
    }
    for (size_t k = 0; k + 1 < pairs.size(); k += 2) {
        SegmentRectangle a = pairs[k], b = pairs[k + 1];
        DataMatrixSegmentMath::OrientTowardCorner(a, b);
        // Makes the margin. Take a from (0,0) to (0,100) and b from (100,100) to (0,100): a moves
        // to x = -10 and b to y = 110, then lengthening by a tenth at each end gives (-10,-10) to
        // (-10,110) and (110,110) to (-10,110). The first shift leaves a's direction and length
        // alone, so b's shift does not depend on the order.
        a = DataMatrixSegmentMath::ShiftAlong(a, b, 0.1);
        b = DataMatrixSegmentMath::ShiftAlong(b, a, 0.1);
        a = DataMatrixSegmentMath::ExtendEnds(a, 0.1);
        b = DataMatrixSegmentMath::ExtendEnds(b, 0.1);
        LineEquation la, lb;
        Geometry2D::LineThroughPointsF(static_cast<float>(a.X1), static_cast<float>(a.Y1), static_cast<float>(a.X2),
                                       static_cast<float>(a.Y2), la.Slope, la.Intercept);
        Geometry2D::LineThroughPointsF(static_cast<float>(b.X1), static_cast<float>(b.Y1), static_cast<float>(b.X2),
                                       static_cast<float>(b.Y2), lb.Slope, lb.Intercept);
        PointF corner;
        // Real segments seldom end in exactly the same point, so both take the crossing of their
        // lines as the corner. Without a crossing, each keeps its own lengthened end.
        if (Geometry2D::IntersectLines(la, lb, corner)) {
            a.X2 = b.X2 = corner.X;
            a.Y2 = b.Y2 = corner.Y;
        }
        // Must come before both conversions, so that source and target list their corners from the
        // same order of a and b.
        DataMatrixSegmentMath::OrderByHandedness(a, b);
        sources_.push_back(DataMatrixSegmentMath::ToQuadrilateral(a, b));
        targets_.push_back(DataMatrixSegmentMath::ToTargetRectangle(a, b));
    }
}

namespace {

// Pixel arrays of sub-images read already, kept by the thread for the next cuts.
std::vector<std::vector<uint8_t>>& SparePixels() {
    thread_local std::vector<std::vector<uint8_t>> spare;
    return spare;
}

}  // namespace

void DataMatrixLFinderSearch::Recycle(GrayImage& image) {
    auto& spare = SparePixels();
    constexpr size_t kKept = 2;
    if (spare.size() < kKept) {
        spare.push_back(std::move(image.Pixels));
    } else {
        // The smallest kept array gives way to a larger one.
        auto smallest = std::min_element(spare.begin(), spare.end(),
                                         [](const auto& a, const auto& b) { return a.capacity() < b.capacity(); });
        if (smallest->capacity() < image.Pixels.capacity()) *smallest = std::move(image.Pixels);
    }
    // Resets the dimensions as well, so the image does not claim pixels it has given away; an
    // array that was not kept is freed here.
    image = GrayImage();
}

void DataMatrixLFinderSearch::ReleaseSpare(size_t keep) {
    auto& spare = SparePixels();
    // Capacity is compared, not size, since that is the memory a vector holds on to. Only the
    // calling thread's storage is affected.
    std::erase_if(spare, [&](const std::vector<uint8_t>& p) { return p.capacity() > keep; });
    if (ReducedImage().Pixels.capacity() > keep) ReducedImage() = GrayImage();
}

DataMatrixLFinderCandidate DataMatrixLFinderSearch::CutCandidate(const GrayImage& image, size_t index) const {
    const QuadrilateralF& target = targets_[index];
    DataMatrixLFinderCandidate candidate;
    // Solved from target to source, because the warp asks for each sub-image pixel where it lies
    // in the image. The index must be below CandidateCount().
    candidate.Mapping.SetCoefficients(QuadrilateralWarp::SolveHomographyExact(target, sources_[index]));
    const int32_t width = SaturatingCast<int32_t>(target.Third.X) + 1;
    const int32_t height = SaturatingCast<int32_t>(target.Third.Y) + 1;
    // The interpolated warp, into a kept pixel array when there is one.
    auto& spare = SparePixels();
    if (!spare.empty()) {
        candidate.Image.Pixels = std::move(spare.back());
        spare.pop_back();
    }
    InterpolatedWarp::Into(image, width, height, candidate.Mapping, 255, candidate.Image);
    candidate.SourceQuadrilateral = sources_[index];
    return candidate;
}

std::optional<DataMatrixLFinderCandidate> DataMatrixLFinderSearch::NextCandidateImage(const GrayImage& image) {
    if (!HasMoreCandidates()) return std::nullopt;
    // next_ moves on before the cut begins, so a cut that throws is not tried again: the loop in
    // ReadWithLFinder catches the exception and goes on with the following proposal.
    return CutCandidate(image, static_cast<size_t>(next_++));
}

std::optional<DataMatrixLFinderCandidate> DataMatrixLFinderSearch::RefinedCandidateImage(const GrayImage& image) const {
    double best = -1;
    size_t chosen = sources_.size();
    for (size_t k = 0; k < sources_.size(); ++k) {
        const QuadrilateralF& q = sources_[k];
        // A ranking value rather than a true area: an upright square of side 100 gives 10,000, the
        // same square turned by 45 degrees about 20,000. On a tie the earlier proposal stays.
        const double measure = Geometry2D::ManhattanDistance(q.First, q.Second) * Geometry2D::ManhattanDistance(q.First, q.Fourth);
        if (measure > best) {
            best = measure;
            chosen = k;
        }
    }
    if (chosen == sources_.size()) return std::nullopt;
    return CutCandidate(image, chosen);
}

}  // namespace zelkar::recognition
