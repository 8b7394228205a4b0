#pragma once
// The L-finder search: straight edges of a reduced, smoothed copy of the
// image are joined where collinear and paired where their ends meet at 60 to
// 120 degrees; each pair proposes an upright sub-image cut from the full
// image through a projective mapping, with the L along its left and bottom
// edges and a margin of a tenth of the side all round.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/homography_matrix.hpp"
#include "recognition/core/quadrilateral_warp.hpp"
#include "recognition/datamatrix/segment_rectangle.hpp"

namespace zelkar::recognition {

struct DataMatrixLFinderCandidate {
    HomographyMatrix Mapping;  // sub-image position to image position
    GrayImage Image;
    QuadrilateralF SourceQuadrilateral;
};

class DataMatrixLFinderSearch {
public:
    // Runs the whole search; failures of the detector or of the geometry pass
    // on. Edges are not looked for inside the rings of symbols read already
    // (shrunk to 9/10 of their size, so their outer edges are kept).
    explicit DataMatrixLFinderSearch(const GrayImage& image, const std::vector<std::array<PointF, 4>>& read = {});

    bool HasMoreCandidates() const { return next_ < static_cast<int32_t>(sources_.size()); }
    int32_t CandidateCount() const { return static_cast<int32_t>(sources_.size()); }
    // The next proposal cut from the image the search was built on.
    std::optional<DataMatrixLFinderCandidate> NextCandidateImage(const GrayImage& image);
    // The source quadrilateral of the next proposal (HasMoreCandidates first),
    // and a step past it without cutting its sub-image.
    const QuadrilateralF& NextSourceQuadrilateral() const { return sources_[static_cast<size_t>(next_)]; }
    void SkipCandidate() { if (HasMoreCandidates()) ++next_; }
    // The proposal of the largest quadrilateral; none without candidates.
    std::optional<DataMatrixLFinderCandidate> RefinedCandidateImage(const GrayImage& image) const;

    // A sub-image no longer needed gives its pixel array to the thread's next
    // cuts (the image is left empty); arrays above `keep` bytes are let go.
    static void Recycle(GrayImage& image);
    static void ReleaseSpare(size_t keep);

    // The detector's gate: marks the grown rectangles that, once validated,
    // may merge with another or pair with one at a corner.
    static void MarkPossiblePartners(const std::vector<SegmentRectangle>& rectangles, std::vector<uint8_t>& keep);

    static double ComputeScale(const GrayImage& image);
    static std::vector<SegmentRectangle> MergeCollinearSegments(const std::vector<SegmentRectangle>& segments);
    const std::vector<QuadrilateralF>& SourceQuadrilaterals() const { return sources_; }
    const std::vector<QuadrilateralF>& TargetRectangles() const { return targets_; }

private:
    DataMatrixLFinderCandidate CutCandidate(const GrayImage& image, size_t index) const;

    std::vector<QuadrilateralF> targets_;
    std::vector<QuadrilateralF> sources_;
    int32_t next_ = 0;
};

// Pairs of segments whose ends meet at a corner.
class DataMatrixCornerCandidate {
public:
    explicit DataMatrixCornerCandidate(std::vector<SegmentRectangle> segments);
    // Entries 2k and 2k + 1 form pair k.
    std::vector<SegmentRectangle> FindPairs() const;
    bool EndsMeet(size_t i, size_t j) const;
    static double AngleBetween(const SegmentRectangle& a, const SegmentRectangle& b);
    static double SegmentLength(const SegmentRectangle& s);

private:
    std::vector<SegmentRectangle> segments_;
    std::vector<double> lengths_;
};

struct DataMatrixSegmentMath {
    // Afterwards the second end of each segment is the one at the corner.
    static void OrientTowardCorner(SegmentRectangle& a, SegmentRectangle& b);
    // Both ends of s moved by f x (other's second end - its first end).
    static SegmentRectangle ShiftAlong(const SegmentRectangle& s, const SegmentRectangle& other, double f);
    // Each end moved outward by f of the length.
    static SegmentRectangle ExtendEnds(const SegmentRectangle& s, double f);
    // Exchanges a and b when the pair would map mirrored.
    static void OrderByHandedness(SegmentRectangle& a, SegmentRectangle& b);
    static QuadrilateralF ToQuadrilateral(const SegmentRectangle& a, const SegmentRectangle& b);
    static QuadrilateralF ToTargetRectangle(const SegmentRectangle& a, const SegmentRectangle& b);
};

}  // namespace zelkar::recognition
