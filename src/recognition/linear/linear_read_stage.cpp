#include "recognition/linear/linear_read_stage.hpp"

#include <typeinfo>

#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/code16k_reader.hpp"
#include "recognition/linear/code93_line_extension.hpp"
#include "recognition/linear/grid_line_source.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/location/linear_symbol_locator.hpp"
#include "recognition/linear/location/region_search.hpp"
#include "recognition/linear/reader_registry.hpp"
#include "recognition/linear/scan_sources.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t kSecondPassMask =
    ReadFlagRange(BarCodeReadType::Codabar, BarCodeReadType::DeutschePostLeitcode) |
    ReadFlags({BarCodeReadType::ISSN, BarCodeReadType::ISMN, BarCodeReadType::AustralianPosteParcel,
               BarCodeReadType::SwissPostParcel});

// Decodes the lines of the source from its cursor on; a time-out leaves the
// source after the line in progress.
template <class Lines>
void DecodeLines(ReaderHost& host, const Lines& lines, size_t from, ScanContext& context) {
    for (size_t i = from; i < lines.size(); ++i) {
        host.DecodeLine(*lines[i]);
        if (context.Expired.load()) return;
    }
}

}  // namespace

LinearReadStage::LinearReadStage() : source_(LocatorSource()) {}

LinearLineSource LinearReadStage::LocatorSource() {
    return [](ScanSourceSet& set, ReaderHost& host) {
        // In a picture too small for any tile group (a single scanned row,
        // say) the region search finds nothing: such pictures get grid lines.
        const auto& gray = set.Context().Gray;
        if (gray && !LinearRegionSearch::CanHoldCandidate(gray->Width, gray->Height)) {
            GridLineSource::Fill(set);
            return;
        }
        LinearSymbolLocator::Run(set, &host);
        for (const auto& source : set.Sources())
            if (!source->Lines().empty()) return;
        // No candidate region gave a line: the grid lines still cross a
        // symbol whose region the locator's rules turned down.
        GridLineSource::Fill(set);
    };
}

LinearReadStage::LinearReadStage(LinearLineSource source) : source_(std::move(source)) {}

bool LinearReadStage::RunsSecondPass(uint64_t mask) { return (mask & kSecondPassMask) != 0 || mask == kAllSupportedReadTypes; }

void LinearReadStage::Run(ScanContext& context) {
    for (auto& result : ScanAndMerge(context)) context.Results.push_back(std::move(result));
}

ResultLog LinearReadStage::ScanAndMerge(ScanContext& context) {
    ResultLog log;
    const std::shared_ptr<ReaderHost> host = LinearReaderRegistry::CreateComposite(context.ReadTypes, context);
    if (host->Composite().Empty()) return log;

    LocatedScanSourceSet set(context, [&](ScanSourceSet& target, ScanContext&) { source_(target, *host); });

    for (const auto& source : set.Sources()) {
        const size_t from = static_cast<size_t>(std::max(source->Cursor(), 0));
        DecodeLines(*host, source->Lines(), from, context);
    }
    // The readers' memos of the lines serve the second pass, which reads the
    // located lines again.
    const bool second = RunsSecondPass(context.ReadTypes);
    for (const auto& source : set.Sources())
        for (const auto& line : source->Lines())
            if (!second || typeid(*line) != typeid(LocatedScanLine)) line->ReleaseMemo();

    if (second) {
        struct Candidates {
            LinearReaderSettings& settings;
            explicit Candidates(LinearReaderSettings& s) : settings(s) { settings.CollectCandidates = true; }
            ~Candidates() { settings.CollectCandidates = false; }
        } candidates(host->Settings);
        for (const auto& source : set.Sources()) {
            source->Reset();
            std::vector<ScanLine*> located;
            for (const auto& line : source->Lines())
                if (typeid(*line) == typeid(LocatedScanLine)) located.push_back(line.get());
            DecodeLines(*host, located, 0, context);
            for (ScanLine* line : located) line->ReleaseMemo();
        }
        Code93LineExtension::Run(set, *host);
    }

    for (const auto& [type, list] : *set.Results())
        for (const auto& result : list) log.push_back(result);
    LinearMergePasses::RunAll(log, &Code16KReader::DecodeStackedRows, &set.Results()->Rows());
    return log;
}

std::shared_ptr<PipelineStage> CreateLinearReadStage() { return std::make_shared<LinearReadStage>(); }

}  // namespace zelkar::recognition
