#pragma once
// Finds the bars of linear symbols in a binarised picture (dark exactly
// where 0) and bundles neighbouring parallel bars into regions, each with an
// upright crop in which the bars run from top to bottom. All work is done in
// the constructor.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/linear/oriented_box.hpp"

namespace zelkar::recognition {

// Bounds on one tracker's work: labelling stops once this many bars passed
// the bar test or once the flag is set (checked per row), and only the
// regions of the largest stripe totals are finished.
struct TrackerLimits {
    size_t MaxBars = std::numeric_limits<size_t>::max();
    size_t MaxRegions = std::numeric_limits<size_t>::max();
    const std::atomic<bool>* Expired = nullptr;
};

class EdgeSegmentTracker {
public:
    static constexpr int32_t kAreaLimit = 2097151;

    explicit EdgeSegmentTracker(const GrayImage& picture);
    // Crops are cut from `cropSource` (same size as the picture).
    EdgeSegmentTracker(const GrayImage& picture, const GrayImage& cropSource);
    EdgeSegmentTracker(const GrayImage& picture, const GrayImage& cropSource, const TrackerLimits& limits);

    const std::vector<BarCandidatePtr>& Bars() const { return bars_; }
    // Largest stripe total first.
    const std::vector<BarRegion>& Regions() const { return regions_; }

    // The bar test of one labelled component (items = its pixels).
    static bool AnalyseComponent(BarCandidate& bar, const GrayImage& picture);
    // The bar test's first check on the component's box: too large an area,
    // or a speck.
    static bool FailsSize(int64_t width, int64_t height);
    // Mean gray difference between rows a quarter of the crop apart: small
    // where the bars run straight down the columns.
    static double RowDifference(const GrayImage& crop);
    // The length-weighted angle of the region's bars.
    static double BarAngle(const BarRegion& region);
    // Bars leaning more than this against the region's angle (radians) get
    // a crop along them too (BarRegion::BarCrop), kept when its row
    // difference is below kLeanGain times the upright crop's.
    static constexpr double kLeanTest = 0.0349;
    static constexpr double kLeanGain = 0.85;

private:
    void Track();
    void LabelComponents();
    void BuildRegions();
    void FinishRegions();
    // The region's crops: upright at its angle, and along its bars.
    static void CutCrop(BarRegion& region, const GrayImage& source);

    const GrayImage& picture_;
    const GrayImage* cropSource_;
    TrackerLimits limits_;
    std::vector<BarCandidatePtr> bars_;
    std::vector<BarRegion> regions_;
};

}  // namespace zelkar::recognition
