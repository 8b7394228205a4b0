// The passes of the Data Matrix reader over a whole picture and over the
// L-finder's sub-images.
#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "recognition/datamatrix/datamatrix_candidate_gates.hpp"
#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/datamatrix_read_outlines.hpp"
#include "recognition/datamatrix/datamatrix_reader.hpp"
#include "recognition/datamatrix/line_segment_detector.hpp"
#include "recognition/datamatrix/otsu_sauvola_image.hpp"

namespace zelkar::recognition {

namespace {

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

// A picture on the kept array while it lives (not copied): the binarised
// copy of the scanned picture, made when first needed.
struct KeptBinarized {
    GrayImage Image;
    bool Made = false;
    KeptBinarized() { Image.Pixels.swap(SpareBinarizedPixels()); }
    ~KeptBinarized() { Image.Pixels.swap(SpareBinarizedPixels()); }
    KeptBinarized(const KeptBinarized&) = delete;
    KeptBinarized& operator=(const KeptBinarized&) = delete;

    // Binarizer::BinarizeOtsuAndSauvola's pixels, in one pass.
    const GrayImage& Of(const GrayImage& gray) {
        if (!Made) {
            otsu_sauvola_image::Into(gray, Image);
            Made = true;
        }
        return Image;
    }
};

// Whether the binarized copy of the image is the image itself: only a
// picture of black and white alone can be, as the copy has no other level
// (made into `kept` then, for the passes that follow).
bool BinarizesToItself(const GrayImage& gray, KeptBinarized& kept) {
    if (gray.Width <= 0 || gray.Height <= 0 ||
        gray.Pixels.size() != static_cast<size_t>(gray.Width) * static_cast<size_t>(gray.Height))
        return false;
    if (std::any_of(gray.Pixels.begin(), gray.Pixels.end(), [](uint8_t p) { return p != 0 && p != 255; })) return false;
    const GrayImage& binarized = kept.Of(gray);
    return binarized.Width == gray.Width && binarized.Height == gray.Height && binarized.Pixels == gray.Pixels;
}

// Runs one pass; false when it failed (the results it found stay).
template <class Pass>
bool Completed(Pass pass) {
    try {
        pass();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

void DataMatrixReader::ReadTransformedImage(const GrayImage& binarized, ResultLog& results, size_t firstOwn) const {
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
    // Regions the proposal passes skip are not traced: a region inside the
    // box of one under half the cut is under half the cut too.
    const auto spans = datamatrix_candidate_gates::SpansProposal;
    auto finder = std::make_unique<DataMatrixRegionFinder>(proposal.Image, spans);
    if (!finder->HasTracedRegion()) {
        DataMatrixLFinderSearch inner(proposal.Image);
        refined = inner.RefinedCandidateImage(proposal.Image);
        if (refined) finder = std::make_unique<DataMatrixRegionFinder>(refined->Image, spans);
    }
    const GrayImage& image = refined ? refined->Image : proposal.Image;
    // Points of the refined sub-image go through its own mapping first.
    Mappings mappings;
    if (refined) mappings.push_back(&refined->Mapping);
    mappings.push_back(&proposal.Mapping);
    ReadCandidates(image, *finder, results, mappings, false);
    if (results.size() == before) ReadCandidates(image, *finder, results, mappings, true);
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
    const bool contoursRead = Completed([&] {
        finder = std::make_unique<DataMatrixRegionFinder>(gray);
        ReadContourCandidates(gray, *finder, results, {});
    });
    // The binarised copy, in the thread's kept array (given back when the
    // passes end): made once for the test below and the transformed pass.
    KeptBinarized binarized;
    bool selfBinarized = false;
    if (results.size() == before && contoursRead && settings_.EngineMode != 1)
        Completed([&] { selfBinarized = BinarizesToItself(gray, binarized); });
    if (selfBinarized) {
        // The binarized copy is the gray image pixel for pixel: its contour
        // pass is the one just made, its deskew pass the gray one, and when
        // both its passes end without a symbol the closing L-finder search
        // would repeat its own.
        if (Completed([&] { ReadDeskewedCandidates(gray, *finder, results, {}); })) {
            const size_t found = results.size();
            Completed([&] { ReadWithLFinder(gray, results, before); });
            if (results.size() == found) return;
        }
    } else {
        if (results.size() == before && settings_.EngineMode != 1)
            Completed([&] { ReadTransformedImage(binarized.Of(gray), results, before); });
        if (results.size() == before && finder)
            Completed([&] { ReadDeskewedCandidates(gray, *finder, results, {}); });
    }
    Completed([&] { ReadWithLFinder(gray, results, before); });
}

}  // namespace zelkar::recognition
