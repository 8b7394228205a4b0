// Feeds arbitrary small pictures to the linear locator: the first two bytes
// give the width and height (8 to 135 pixels), the rest are pixel values
// (repeated to fill the picture). Every picture must give lines or none,
// never a failure or a fault, and so must the merge passes over what the
// lines read; the bar tracker and the column patterns also
// run on a binarised copy, and rows of the picture and of the tracked
// regions are thresholded at their slope peaks.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "recognition/core/binarizer.hpp"
#include "recognition/linear/location/band_line_sampler.hpp"
#include "recognition/linear/location/column_profile_patterns.hpp"
#include "recognition/linear/location/edge_segment_tracker.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/location/linear_symbol_locator.hpp"
#include "recognition/linear/reader_registry.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "recognition/pipeline/read_stage.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "symbology/bar_code_read_type.hpp"

using namespace zelkar::recognition;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int32_t w = 8 + data[0] % 128, h = 8 + data[1] % 128;
    GrayImage picture(w, h, 255);
    for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = data[2 + i % (size - 2)];

    ScanSession session;
    ResultLog log;
    ScanContext context(session.Request(), log);
    context.ReadTypes = zelkar::kAllSupportedReadTypes;
    context.Gray = std::make_shared<GrayImage>(picture);
    context.Width = w;
    context.Height = h;
    const auto host = LinearReaderRegistry::CreateComposite(context.ReadTypes, context);
    ScanSourceSet set(context);
    LinearSymbolLocator locator(set, host.get());
    locator.HorizontalResolution = (data[0] & 1) ? 300 : 150;
    locator.VerticalResolution = 150;
    const auto lines = locator.Locate(picture);
    for (const auto& line : lines) host->DecodeLine(*line);
    // The merge passes over what the lines read, with their row log.
    ResultLog merged;
    for (const auto& [type, list] : *set.Results())
        for (const auto& r : list) merged.push_back(r);
    LinearMergePasses::RunAll(merged, nullptr, &set.Results()->Rows());

    const GrayImage binary = Binarizer::BinarizeOtsu(picture);
    const EdgeSegmentTracker tracker(binary, picture);
    for (const auto& region : tracker.Regions()) {
        ColumnProfilePatterns::Extract(region.Crop);
        BandLineSampler::SampleEdgeBands(region.Crop, true, 4, 1, 7);
    }
    BandLineSampler::SampleEdgeBands(picture, data[1] & 1, 8, 1, 7);
    return 0;
}
