// The column half of the finder check: the columns of a candidate's box
// matched against 1:1:3:1:1, the cluster of column hits nearest to the
// candidate and the cross check of row and column hits.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/geometry_2d.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/qr/qr_finder_pattern_finder.hpp"

namespace zelkar::recognition {

namespace {

constexpr int32_t kSmallestRange = 25;
// The cross check's centres lie less than this far apart.
constexpr double kFarthestCentres = 10.0;

// The columns of one box (clipped to the picture), any range of them at a
// time: each column at its own level, and one with contrast but no match
// there again in the box's locally binarised crop, made for the whole box
// when a column first needs it. A column's hits are the same whatever range
// it is scanned in.
class BoxColumns {
public:
    BoxColumns(const GrayImage& image, const Rectangle& clipped)
        : image_(image), box_(clipped), n_(static_cast<size_t>(clipped.Height)) {
        column_.resize(n_);
        before_.resize(n_);
        binarised_.resize(n_);
    }

    // The hits of columns x0 .. x1 - 1 (picture columns inside the box)
    // appended in column order.
    void Scan(int32_t x0, int32_t x1, QrHitList& hits) {
        // Candidates are many and their boxes small: the buffers are kept by the thread.
        thread_local QrStripScratch scratch;
        const size_t stride = static_cast<size_t>(image_.Width);
        // What the column before gave at its own level: a column of the same
        // pixels gives the same (the columns of enlarged and drawn pictures
        // repeat); its matches stay in the scratch buffers unless it was read
        // again in the crop.
        bool repeat = false, contrast = false, plain = false;
        for (int32_t x = x0; x < x1; ++x) {
            const uint8_t* at = image_.Pixels.data() + static_cast<size_t>(x) + static_cast<size_t>(box_.Y) * stride;
            for (size_t y = 0; y < n_; ++y) column_[y] = at[y * stride];
            repeat = repeat && column_[0] == before_[0] && column_ == before_;
            const std::vector<RunPatternMatch>* matches = &scratch.Matches;
            if (!repeat) {
                const auto t = QrFinderPatternFinder::ContrastLevel(column_, kSmallestRange);
                contrast = t.has_value();
                if (contrast) {
                    QrFinderPatternFinder::RunsAtLevel(column_, *t, scratch.Runs);
                    matches = &QrFinderPatternFinder::MatchRuns(0.7f, 0.75f, scratch);
                }
                plain = contrast && !matches->empty();
            }
            std::swap(column_, before_);
            repeat = true;
            if (!contrast) continue;
            if (!plain) {
                if (!local_) local_ = Binarizer::BinarizeLocalMean(ImageOps::Crop(image_, box_), 2);
                const size_t c = static_cast<size_t>(x - box_.X), w = static_cast<size_t>(local_->Width);
                for (size_t y = 0; y < n_; ++y) binarised_[y] = local_->Pixels[c + y * w];
                // The runs of the binarised column: zero pixels dark, the others light.
                QrFinderPatternFinder::RunsAtLevel(binarised_, 0, scratch.Runs);
                matches = &QrFinderPatternFinder::MatchRuns(0.7f, 0.75f, scratch);
            }
            for (const RunPatternMatch& m : *matches)
                hits.push_back(QrFinderRowHit::Make(m.Score, {x, box_.Y + m.Start}, {x, box_.Y + m.End}));
        }
    }

private:
    const GrayImage& image_;
    Rectangle box_;
    size_t n_;
    std::optional<GrayImage> local_;
    std::vector<uint8_t> column_, before_, binarised_;
};

Rectangle ColumnBox(const QrFinderPattern& c, const GrayImage& image) {
    const Rectangle r = c.BoundsRectangle();
    return ImageOps::ClipToImage(image, {r.X, (2 * r.Y + r.Height) / 2 - r.Width, r.Width, 2 * r.Width});
}

// The column hits of the box taken into the candidate: the nearest cluster
// and its bounds.
void TakeColumnHits(QrFinderPattern& c, QrHitList& hits, const HitClusterParams& params) {
    if (hits.empty()) return;
    QrFinderPatternFinder::TakeNearestCluster(hits, params, c.BoundsRectangle(), c.ColumnHits);
    const PointBounds columns = QrFinderPatternFinder::BoundsOfHits(c.ColumnHits);
    for (const Point& p : {columns.Top, columns.Bottom, columns.Left, columns.Right}) c.Bounds->IncludePoint(p);
}

}  // namespace

QrHitList QrFinderPatternFinder::ScanColumnsInBox(const GrayImage& image, const Rectangle& box) {
    QrHitList hits;
    const Rectangle clipped = ImageOps::ClipToImage(image, box);
    if (clipped.Width <= 0 || clipped.Height <= 0) return hits;
    ImageOps::CheckedPixelCount(image);
    BoxColumns(image, clipped).Scan(clipped.X, clipped.X + clipped.Width, hits);
    return hits;
}

int32_t QrFinderPatternFinder::CrossingReach(const HitClusterParams& params) {
    // A cluster joins hits at most LargestRadius apart (its smallest radius
    // is capped by it too), so its columns leave no gap wider than that; its
    // bounds' middle column lies within them, and the cross check keeps it
    // closer than kFarthestCentres to the row hits' middle column. Some hit
    // of a cluster that passes lies within the larger of the half gap and
    // that distance (less one: both middles are whole columns).
    // Without a finite radius nothing bounds the gaps: every column.
    const double largest = params.LargestRadius;
    if (!std::isfinite(largest)) return std::numeric_limits<int32_t>::max() / 4;
    const double halfGap = std::ceil(std::max(0.0, largest) / 2);
    return static_cast<int32_t>(std::min(std::max(halfGap, kFarthestCentres - 1), 1e6));
}

std::optional<QrHitList> QrFinderPatternFinder::ScanCrossingColumns(const GrayImage& image,
                                                                    const QrFinderPattern& candidate,
                                                                    const HitClusterParams& params) {
    QrHitList hits;
    const Rectangle box = ColumnBox(candidate, image);
    if (box.Width <= 0 || box.Height <= 0) return std::nullopt;
    ImageOps::CheckedPixelCount(image);
    BoxColumns columns(image, box);
    // Without row hits there is no middle: every column.
    if (candidate.RowHits.empty()) {
        columns.Scan(box.X, box.X + box.Width, hits);
        return hits;
    }
    const Rectangle rows = BoundsOfHits(candidate.RowHits).GetRectangle();
    const int64_t middle = int64_t{rows.X} + rows.Width / 2, reach = CrossingReach(params);
    const int32_t end = box.X + box.Width;
    const auto within = [&](int64_t x) { return static_cast<int32_t>(std::clamp<int64_t>(x, box.X, end)); };
    const int32_t b0 = within(middle - reach), b1 = within(middle + reach + 1);
    columns.Scan(b0, b1, hits);
    if (hits.empty()) return std::nullopt;
    // The columns on both sides, the hits put back in column order.
    QrHitList all;
    columns.Scan(box.X, b0, all);
    all.insert(all.end(), hits.begin(), hits.end());
    columns.Scan(b1, end, all);
    return all;
}

void QrFinderPatternFinder::AddColumnHits(QrFinderPattern& c, const GrayImage& image, const HitClusterParams& params) {
    QrHitList hits = ScanColumnsInBox(image, ColumnBox(c, image));
    TakeColumnHits(c, hits, params);
}

bool QrFinderPatternFinder::AddCrossingColumnHits(QrFinderPattern& c, const GrayImage& image,
                                                  const HitClusterParams& params) {
    std::optional<QrHitList> hits = ScanCrossingColumns(image, c, params);
    if (!hits) return false;
    TakeColumnHits(c, *hits, params);
    return true;
}

bool QrFinderPatternFinder::PassesCrossCheck(const QrFinderPattern& c) {
    if (c.ColumnHits.size() < 3) return false;
    const Rectangle R = BoundsOfHits(c.RowHits).GetRectangle();
    const Rectangle C = BoundsOfHits(c.ColumnHits).GetRectangle();
    float quality = 0;
    for (const auto* list : {&c.RowHits, &c.ColumnHits})
        for (const auto& h : *list) quality += h.Quality;
    quality /= static_cast<float>(c.RowHits.size() + c.ColumnHits.size());
    if (!(Elongation(R) >= 0.1f && Elongation(C) >= 0.1f && quality > 0.75f)) return false;
    const double dist = Geometry2D::Distance({R.X + R.Width / 2, R.Y + R.Height / 2}, {C.X + C.Width / 2, C.Y + C.Height / 2});
    if (dist < 1.5) return true;
    const double size = std::min(std::max(R.Width, R.Height), std::max(C.Width, C.Height));
    return dist < std::min(0.1 * size, kFarthestCentres);
}

void QrFinderPatternFinder::AddColumnHitsAll(const std::vector<QrFinderPatternPtr>& list, const GrayImage& image,
                                             const HitClusterParams& params, const std::atomic<bool>* expired) {
    for (const auto& c : list) {
        if (expired && expired->load(std::memory_order_relaxed)) return;
        AddColumnHits(*c, image, params);
    }
}

std::vector<QrFinderPatternPtr> QrFinderPatternFinder::KeepCrossChecked(const std::vector<QrFinderPatternPtr>& list) {
    std::vector<QrFinderPatternPtr> kept;
    for (const auto& c : list)
        if (PassesCrossCheck(*c)) kept.push_back(c);
    return kept;
}

std::vector<QrFinderPatternPtr> QrFinderPatternFinder::CrossCheckedCandidates(
    const std::vector<QrFinderPatternPtr>& list, const GrayImage& image, const std::atomic<bool>* expired,
    size_t fewest) {
    std::vector<QrFinderPatternPtr> kept;
    for (size_t i = 0; i < list.size(); ++i) {
        if (expired && expired->load(std::memory_order_relaxed)) return kept;
        if (kept.size() + (list.size() - i) < fewest) return kept;
        const QrFinderPatternPtr& c = list[i];
        if (AddCrossingColumnHits(*c, image, HitClusterParams{}) && PassesCrossCheck(*c)) kept.push_back(c);
    }
    return kept;
}

}  // namespace zelkar::recognition
