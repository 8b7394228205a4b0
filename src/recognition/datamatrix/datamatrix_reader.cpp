#include "recognition/datamatrix/datamatrix_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/gs1_element_formatter.hpp"
#include "recognition/datamatrix/datamatrix_decoder.hpp"
#include "recognition/datamatrix/datamatrix_deskewer.hpp"
#include "recognition/datamatrix/datamatrix_grid_locator.hpp"
#include "recognition/datamatrix/datamatrix_grid_sampler.hpp"
#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/datamatrix_read_outlines.hpp"
#include "recognition/datamatrix/ecc000140_decoder.hpp"
#include "recognition/datamatrix/line_segment_detector.hpp"
#include "recognition/datamatrix/otsu_sauvola_image.hpp"

namespace zelkar::recognition {

namespace {

// A mirrored symbol, sampled through the frame of its L, comes out flipped
// about the diagonal through the L's corner: flipped back here.
BitGrid FlipAboutLCorner(const BitGrid& g) {
    const int32_t gw = g.BitsPerVector(), gh = g.VectorCount();
    BitGrid out(gh, gw);
    for (int32_t r = 0; r < gw; ++r)
        for (int32_t c = 0; c < gh; ++c)
            if (g.Get(gw - 1 - r, gh - 1 - c)) out.Set(c, r, true);
    return out;
}

// The ECC 200 text of a grid, or of the grid of its mirror image.
std::optional<std::u16string> DecodeEcc200(const BitGrid& grid) {
    if (auto text = DataMatrixDecoder::Decode(grid)) return text;
    return DataMatrixDecoder::Decode(FlipAboutLCorner(grid));
}

// Each pixel k x k times.
GrayImage Enlarge(const GrayImage& image, int32_t k) {
    GrayImage out(image.Width * k, image.Height * k);
    for (int32_t y = 0; y < out.Height; ++y)
        for (int32_t x = 0; x < out.Width; ++x)
            out.Pixels[static_cast<size_t>(y) * static_cast<size_t>(out.Width) + static_cast<size_t>(x)] =
                image.Pixels[static_cast<size_t>(y / k) * static_cast<size_t>(image.Width) + static_cast<size_t>(x / k)];
    return out;
}

// The pixel array of the thread's binarised picture, kept between scans.
std::vector<uint8_t>& SpareBinarizedPixels() {
    thread_local std::vector<uint8_t> spare;
    return spare;
}

// A picture on the kept array while it lives (not copied).
struct KeptBinarized {
    GrayImage Image;
    KeptBinarized() { Image.Pixels.swap(SpareBinarizedPixels()); }
    ~KeptBinarized() { Image.Pixels.swap(SpareBinarizedPixels()); }
};

}  // namespace

uint64_t DataMatrixReader::FinishText(std::u16string& text) const {
    bool gs1 = false;
    if (settings_.Gs1Stage && (settings_.ReadTypeMask & kGs1DataMatrix) != 0) {
        auto formatted = Gs1ElementFormatter::FormatElementString(text);
        text = std::move(formatted.Text);
        gs1 = formatted.IsGs1;
    }
    // FNC1 stays as the library's one FNC1 marker (the marker text of both
    // paths), or goes when the session strips it.
    if (settings_.StripFnc1) std::erase(text, Gs1ElementFormatter::kFnc1);
    return gs1 ? kGs1DataMatrix : kDataMatrix;
}

std::shared_ptr<DecodedResult> DataMatrixReader::DecodeCandidate(const GrayImage& image,
                                                                 const DataMatrixCandidate& candidate,
                                                                 int32_t attempt,
                                                                 DataMatrixGridLocator::AttemptMemo* memo) const {
    const auto located = DataMatrixGridLocator::Locate(image, candidate, attempt, memo);
    if (!located.Grid) return nullptr;
    BitGrid grid = *located.Grid;
    if (settings_.EngineMode == 2) {
        DataMatrixGridSampler::RepairGrid(image, {candidate.Left, candidate.Top},
                                          {candidate.Right - candidate.Left, candidate.Bottom - candidate.Top}, grid);
    }
    const int32_t w = grid.BitsPerVector(), h = grid.VectorCount();
    if (w >= 10 && w <= 144 && w % 2 == 0) {
        auto text = DecodeEcc200(grid);
        if (!text) return nullptr;
        // The second size estimate is needed only for a decoded symbol.
        const auto estimate = DataMatrixGridLocator::EstimateSize(image, candidate, attempt, memo);
        const uint64_t type = FinishText(*text);
        auto result = DecodedResult::FromText(std::move(*text), type);
        const auto& c = located.Corners;  // P0, P1, P3, P2
        result->GetPoints() = {c[1], c[0], c[2], c[3]};
        result->SetAngle(located.Angle);
        if (w == estimate.Columns && h == estimate.Rows) result->Quality = 50;
        return result;
    }
    if (w == h && w % 2 == 1 && w >= 9 && w <= 49) {
        auto text = Ecc000140Decoder::Decode(grid);
        if (!text) return nullptr;
        // Made as for every attempt: a failure here fails the attempt.
        (void)DataMatrixGridLocator::EstimateSize(image, candidate, attempt, memo);
        return DecodedResult::FromText(std::move(*text), kDataMatrix);
    }
    return nullptr;
}

std::shared_ptr<DecodedResult> DataMatrixReader::DecodeDeskewed(const std::optional<DeskewedCandidate>& deskewed,
                                                                const DataMatrixCandidate& candidate,
                                                                int32_t attempt,
                                                                DataMatrixGridLocator::AttemptMemo* memo) const {
    if (!deskewed) return nullptr;
    const auto grid =
        DataMatrixGridLocator::Sample(deskewed->Image, deskewed->Frame, attempt, 0, candidate.DominantShare, memo);
    if (!grid) return nullptr;
    const int32_t w = grid->BitsPerVector();
    if (w < 10 || w > 144) return nullptr;
    auto text = DecodeEcc200(*grid);
    if (!text) return nullptr;
    const uint64_t type = FinishText(*text);
    auto result = DecodedResult::FromText(std::move(*text), type);
    result->GetPoints() = {{candidate.Right, candidate.Top},
                           {candidate.Left, candidate.Top},
                           {candidate.Left, candidate.Bottom},
                           {candidate.Right, candidate.Bottom}};
    result->SetAngle(deskewed->SkewDegrees);
    return result;
}

void DataMatrixReader::ReadCandidates(const GrayImage& image, const DataMatrixRegionFinder& finder, ResultLog& results,
                                      const Mappings& mappings, bool deskewed) const {
    // Whole-line thresholds of the image, shared by its candidates (and with
    // the tracer, when the finder was built on this image).
    std::optional<WholeLineLevels> own;
    WholeLineLevels* levels = nullptr;
    if (deskewed) levels = &finder.LineLevels().Image() == &image ? &finder.LineLevels() : &own.emplace(image);
    for (const DataMatrixCandidate& candidate : finder.Candidates()) {
        if (Expired()) return;
        // The deskewed image does not depend on the attempt: made once per candidate.
        std::optional<DeskewedCandidate> turned;
        if (deskewed) turned = DataMatrixDeskewer::DeskewCandidate(image, candidate, levels);
        if (deskewed && !turned) continue;
        // Threshold, track counts and grids already tried, for all attempts.
        DataMatrixGridLocator::AttemptMemo memo;
        for (int32_t attempt = 0; attempt < kAttempts; ++attempt) {
            try {
                auto result = deskewed ? DecodeDeskewed(turned, candidate, attempt, &memo)
                                       : DecodeCandidate(image, candidate, attempt, &memo);
                if (!result) continue;
                if (!mappings.empty()) {
                    // Back into the scanned image; a result without four corners cannot go.
                    if (result->Points().size() != 4) continue;
                    std::vector<Point> points = result->Points();
                    for (Point& p : points)
                        for (const HomographyMatrix* m : mappings) p = m->MapPoint(p);
                    auto mapped = DecodedResult::FromTextAndPoints(result->GetText(), result->ReadType, std::move(points));
                    mapped->SetAngle(result->Angle);
                    if (!deskewed) mapped->Quality = result->Quality;
                    result = std::move(mapped);
                }
                results.push_back(std::move(result));
                break;
            } catch (const std::exception&) {
                // A failed attempt; the next one follows.
            }
        }
    }
}

void DataMatrixReader::ReadContourCandidates(const GrayImage& image, const DataMatrixRegionFinder& finder,
                                             ResultLog& results, const Mappings& mappings) const {
    ReadCandidates(image, finder, results, mappings, false);
}

void DataMatrixReader::ReadDeskewedCandidates(const GrayImage& image, const DataMatrixRegionFinder& finder,
                                              ResultLog& results, const Mappings& mappings) const {
    ReadCandidates(image, finder, results, mappings, true);
}

void DataMatrixReader::ReadTransformedImage(const GrayImage& gray, ResultLog& results, size_t firstOwn) const {
    if (settings_.EngineMode == 1) return;
    // Binarizer::BinarizeOtsuAndSauvola's pixels, in one pass, into the
    // thread's kept array (given back when the pass ends).
    KeptBinarized kept;
    otsu_sauvola_image::Into(gray, kept.Image);
    const GrayImage& binarized = kept.Image;
    const DataMatrixRegionFinder finder(binarized);
    ReadContourCandidates(binarized, finder, results, {});
    ReadDeskewedCandidates(binarized, finder, results, {});
    ReadWithLFinder(binarized, results, firstOwn);
}

void DataMatrixReader::ReadWithLFinder(const GrayImage& gray, ResultLog& results, size_t firstOwn) const {
    DataMatrixLFinderSearch search(gray, DataMatrixReadOutlines::Rings(results, firstOwn));
    while (search.HasMoreCandidates() && !Expired()) {
        std::optional<DataMatrixLFinderCandidate> proposal, refined;
        bool end = false;
        try {
            const QuadrilateralF& q = search.NextSourceQuadrilateral();
            const PointF centre{(q.First.X + q.Second.X + q.Third.X + q.Fourth.X) / 4,
                                (q.First.Y + q.Second.Y + q.Third.Y + q.Fourth.Y) / 4};
            if (DataMatrixReadOutlines::InsideResult(centre, results, firstOwn)) {
                search.SkipCandidate();
                continue;
            }
            proposal = search.NextCandidateImage(gray);
            end = !proposal;
            if (!end) ReadProposal(*proposal, refined, results);
        } catch (const std::exception&) {
            // This proposal ends; the next one follows.
        }
        // The sub-images' pixel arrays serve the next cuts.
        if (refined) DataMatrixLFinderSearch::Recycle(refined->Image);
        if (proposal) DataMatrixLFinderSearch::Recycle(proposal->Image);
        if (end) break;
    }
}

void DataMatrixReader::ReadProposal(const DataMatrixLFinderCandidate& proposal,
                                    std::optional<DataMatrixLFinderCandidate>& refined, ResultLog& results) const {
    const size_t before = results.size();
    auto finder = std::make_unique<DataMatrixRegionFinder>(proposal.Image);
    if (finder->Candidates().empty()) {
        DataMatrixLFinderSearch inner(proposal.Image);
        refined = inner.RefinedCandidateImage(proposal.Image);
        if (refined) finder = std::make_unique<DataMatrixRegionFinder>(refined->Image);
    }
    const GrayImage& image = refined ? refined->Image : proposal.Image;
    // Points of the refined sub-image go through its own mapping first.
    Mappings mappings;
    if (refined) mappings.push_back(&refined->Mapping);
    mappings.push_back(&proposal.Mapping);
    ReadContourCandidates(image, *finder, results, mappings);
    if (results.size() == before) ReadDeskewedCandidates(image, *finder, results, mappings);
}

void DataMatrixReader::ReadAll(const GrayImage& gray, ResultLog& results) const {
    const size_t before = results.size();
    ReadPasses(gray, results);
    // A picture too small for a seed row or a plausible region (a symbol of
    // one-pixel modules, say) is read once more enlarged, its corners taken back.
    const int32_t side = std::min(gray.Width, gray.Height);
    if (results.size() != before || side <= 0 || side >= kSmallSide) {
        ReleaseLargeStorage();
        return;
    }
    const int32_t k = std::min(8, (2 * kSmallSide + side - 1) / side);
    ResultLog found;
    ReadPasses(Enlarge(gray, k), found);
    ReleaseLargeStorage();
    for (auto& result : found) {
        for (Point& p : result->GetPoints()) p = {p.X / k, p.Y / k};
        results.push_back(std::move(result));
    }
}

void DataMatrixReader::ReleaseLargeStorage() {
    // Storage kept by the thread for the next picture, up to a few megabytes:
    // a large page's arrays are let go when its scan moves on.
    constexpr size_t kKept = size_t{4} << 20;
    DataMatrixLFinderSearch::ReleaseSpare(kKept);
    LineSegmentDetector::ReleaseStorage(kKept);
    if (SpareBinarizedPixels().capacity() > kKept) std::vector<uint8_t>().swap(SpareBinarizedPixels());
}

void DataMatrixReader::ReadPasses(const GrayImage& gray, ResultLog& results) const {
    const size_t before = results.size();
    std::unique_ptr<DataMatrixRegionFinder> finder;
    try {
        finder = std::make_unique<DataMatrixRegionFinder>(gray);
        ReadContourCandidates(gray, *finder, results, {});
    } catch (const std::exception&) {
    }
    if (results.size() == before) {
        try {
            ReadTransformedImage(gray, results, before);
        } catch (const std::exception&) {
        }
    }
    if (results.size() == before && finder) {
        try {
            ReadDeskewedCandidates(gray, *finder, results, {});
        } catch (const std::exception&) {
        }
    }
    try {
        ReadWithLFinder(gray, results, before);
    } catch (const std::exception&) {
    }
}

}  // namespace zelkar::recognition
