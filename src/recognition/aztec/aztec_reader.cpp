// Reading every Aztec symbol of a picture: the row scan for bull's eyes,
// grouping, the samplings of each selected bull's eye, and one result per
// grid whose codewords correct and whose text decodes.
#include "recognition/aztec/aztec_reader.hpp"

#include <algorithm>
#include <cmath>

#include "recognition/aztec/aztec_grid_sampler.hpp"
#include "recognition/aztec/aztec_high_level_decoder.hpp"
#include "recognition/core/scan_run_analysis.hpp"
#include "util/series.hpp"

namespace zelkar::recognition {

std::shared_ptr<DecodedResult> AztecReader::DecodeGrid(const AztecSymbolGrid& grid, double frameAngle) {
    // A grid that does not correct or decode ends only its own attempt.
    const std::optional<std::string> bits = ReadSymbol(grid);
    if (!bits) return nullptr;
    AztecHighLevelDecoder decoder;
    const std::optional<std::u16string> text = decoder.Decode(*bits);
    if (!text || StringTools::Trim(*text).empty()) return nullptr;
    auto result = DecodedResult::FromChars(*text, kReadType);
    result->StructuredAppend[0] = decoder.SymbolCount();
    result->StructuredAppend[1] = decoder.SequenceIndex();
    if (!grid.Corners().IsEmpty())
        for (const Point& p : grid.Corners().ToPointArray()) result->GetPoints().push_back(p);
    // Whole degrees, 0 to 359.
    const double angle = std::fmod(std::round(grid.Rotation() + frameAngle) + 360.0, 360.0);
    result->SetAngle(static_cast<float>(angle));
    return result;
}

bool AztecReader::Read(const GrayImage& gray, ResultLog& results, const std::atomic<bool>* expired,
                       LineLevels* levels) {
    auto late = [expired] { return expired != nullptr && expired->load(std::memory_order_relaxed); };
    AztecScanImage image(gray, levels);
    const int32_t w = image.Width(), h = image.Height();
    std::vector<AztecBullsEyeCandidate> candidates;
    std::vector<AztecRingHit> hits;
    std::vector<int32_t> runs;  // one row's, reused
    for (int32_t y = 1; y < h && !late(); y += 2) {
        image.RowRunsOf(y, image.RowThreshold(y), runs);
        FindBullsEyes(runs, 0, {0, y}, {w, y}, candidates, image, &hits);
    }
    if (candidates.empty()) {
        ReadRingHits(hits, candidates, image, results);
        return false;
    }
    for (AztecBullsEyeCandidate& c : candidates) {
        const Point p = RecentreCandidate(c, image);
        c.CentreX = p.X;
        c.CentreY = p.Y;
    }
    if (candidates.size() > 1) GroupCandidates(candidates, image);

    std::vector<AztecSymbolGrid> grids;
    for (const AztecBullsEyeCandidate& c : candidates) {
        if (!c.IsSelected) continue;
        if (late()) return true;
        // A failure inside one bull's eye (out of memory included) ends that
        // candidate only, as in every reader family.
        try {
            // One extent, then the samplings in mode order until one reads; a
            // window equal to one tried for this or an earlier bull's eye would
            // read the same.
            const auto extent = MeasureExtent(c, image);
            const Quadrilateral corners = extent ? extent->Corners : Quadrilateral{};
            bool read = false;
            std::vector<ModuleWindow> tried;
            for (int32_t mode = 0; mode < 3 && extent && !read; ++mode) {
                auto window = SampleExtent(*extent, c, mode, image);
                if (!window) continue;
                auto same = [&](const ModuleWindow& w) { return WindowComparer::SameContent(w, *window); };
                if (std::any_of(tried.begin(), tried.end(), same) ||
                    std::any_of(grids.begin(), grids.end(), [&](const AztecSymbolGrid& g) { return same(g.Window()); }))
                    continue;
                tried.push_back(*window);
                auto grid = AztecSymbolGrid::TryCreate(std::move(*window), c.IsFullRange, corners);
                if (!grid) continue;
                if (auto result = DecodeGrid(*grid, 0.0)) {
                    results.push_back(std::move(result));
                    read = true;
                }
                grids.push_back(std::move(*grid));
            }
            if (read) continue;
            // Sampling through the bull's eye's own geometry: turned, skewed and
            // small-module symbols.
            const float module = c.ModuleEstimate * (c.IsFullRange ? 10.0f / 11.0f : 6.0f / 7.0f);
            const PointF centre{static_cast<float>(c.CentreX), static_cast<float>(c.CentreY)};
            if (auto sampled = AztecGridSampler::Sample(centre, module, c.IsFullRange, image))
                if (auto grid = AztecSymbolGrid::TryCreate(std::move(sampled->Window), c.IsFullRange, sampled->Corners))
                    if (auto result = DecodeGrid(*grid, sampled->FrameAngle)) results.push_back(std::move(result));
        } catch (const std::exception&) {
        }
    }
    if (!late()) ReadRingHits(hits, candidates, image, results);
    return true;
}

}  // namespace zelkar::recognition
