#include "recognition/datamatrix/datamatrix_reader.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <vector>

#include "recognition/core/gs1_element_formatter.hpp"
#include "recognition/datamatrix/datamatrix_candidate_gates.hpp"
#include "recognition/datamatrix/datamatrix_decoder.hpp"
#include "recognition/datamatrix/datamatrix_deskewer.hpp"
#include "recognition/datamatrix/datamatrix_grid_locator.hpp"
#include "recognition/datamatrix/datamatrix_grid_sampler.hpp"
#include "recognition/datamatrix/ecc000140_decoder.hpp"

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

// The grid shapes the decoders read: ECC 200 widths (the decoder tests the
// rest), and the square sizes of ECC 000-140.
bool IsEcc200Width(int32_t w) { return w >= 10 && w <= 144 && w % 2 == 0; }
bool IsEcc000140Shape(int32_t w, int32_t h) { return w == h && w % 2 == 1 && w >= 9 && w <= 49; }
bool ReadsLocatedShape(int32_t w, int32_t h) { return IsEcc200Width(w) || IsEcc000140Shape(w, h); }
// A deskewed grid is read as ECC 200 of any width in that range.
bool ReadsDeskewedShape(int32_t w, int32_t) { return w >= 10 && w <= 144; }

// The ECC 200 text of a grid, or of the grid of its mirror image.
std::optional<std::u16string> DecodeEcc200(const BitGrid& grid) {
    if (auto text = DataMatrixDecoder::Decode(grid)) return text;
    return DataMatrixDecoder::Decode(FlipAboutLCorner(grid));
}

}  // namespace

void DataMatrixReader::NoteEcc200(const std::shared_ptr<DecodedResult>& result) const {
    if (settings_.Ecc200Results) settings_.Ecc200Results->push_back(result);
}

bool DataMatrixReader::IsNotedEcc200(const DecodedResult* result) const {
    if (!settings_.Ecc200Results) return false;
    const auto& noted = *settings_.Ecc200Results;
    return std::any_of(noted.begin(), noted.end(), [&](const auto& r) { return r.get() == result; });
}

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
    if (IsEcc200Width(w)) {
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
        NoteEcc200(result);
        return result;
    }
    if (IsEcc000140Shape(w, h)) {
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
    if (!ReadsDeskewedShape(grid->BitsPerVector(), grid->VectorCount())) return nullptr;
    auto text = DecodeEcc200(*grid);
    if (!text) return nullptr;
    const uint64_t type = FinishText(*text);
    auto result = DecodedResult::FromText(std::move(*text), type);
    result->GetPoints() = {{candidate.Right, candidate.Top},
                           {candidate.Left, candidate.Top},
                           {candidate.Left, candidate.Bottom},
                           {candidate.Right, candidate.Bottom}};
    result->SetAngle(deskewed->SkewDegrees);
    NoteEcc200(result);
    return result;
}

void DataMatrixReader::ReadCandidates(const GrayImage& image, const DataMatrixRegionFinder& finder, ResultLog& results,
                                      const Mappings& mappings, bool deskewed) const {
    // Whole-line thresholds of the image, shared by its candidates (and with
    // the tracer, when the finder was built on this image).
    std::optional<WholeLineLevels> own;
    WholeLineLevels* levels = nullptr;
    if (deskewed) levels = &finder.LineLevels().Image() == &image ? &finder.LineLevels() : &own.emplace(image);
    namespace gates = datamatrix_candidate_gates;
    for (const DataMatrixCandidate& candidate : finder.Candidates()) {
        if (Expired()) return;
        if (!gates::HasSymbolProportions(candidate)) continue;
        if (deskewed && !gates::MayReadDeskewed(candidate)) continue;
        // The deskewed image does not depend on the attempt: made once per candidate.
        std::optional<DeskewedCandidate> turned;
        if (deskewed) turned = DataMatrixDeskewer::DeskewCandidate(image, candidate, levels);
        if (deskewed && !turned) continue;
        // Threshold, track counts and grids already tried, for all attempts;
        // counts whose grid this pass could not read are not sampled.
        DataMatrixGridLocator::AttemptMemo memo;
        memo.Reads = deskewed ? ReadsDeskewedShape : ReadsLocatedShape;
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
                    if (IsNotedEcc200(result.get())) NoteEcc200(mapped);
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

}  // namespace zelkar::recognition
