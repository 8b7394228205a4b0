#include "recognition/pipeline/scan_engine.hpp"

#include "symbology/read_type_groups.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

void StageList::Add(std::shared_ptr<PipelineStage> stage) {
    if (!stage) ThrowArgumentNull("stage");
    stages_.push_back(std::move(stage));
}

void ScanEngine::AddStage(StageKind kind) {
    if (auto stage = CreateStage(kind)) stages_.Add(std::move(stage));
}

void ScanEngine::Run(ScanContext& context) {
    Prepare(context);
    {
        std::lock_guard<std::mutex> lock(lock_);
        cursor_ = 0;
    }
    while (RunNext(context)) {
        if (context.Expired.load()) return;
    }
}

bool ScanEngine::RunNext(ScanContext& context) {
    PipelineStage* stage = nullptr;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (cursor_ >= stages_.Count()) return false;
        stage = &stages_.At(cursor_++);
    }
    stage->Run(context);
    return true;
}

std::vector<StageKind> DefaultScanEngine::SelectedKinds(uint64_t mask) {
    using G = ReadTypeGroups;
    using R = BarCodeReadType;
    // The full list has no GS1 Data Matrix stage.
    const std::vector<StageKind> all = {StageKind::LinearRead,  StageKind::DataMatrixRead,  StageKind::PostalRead,
                                        StageKind::Pdf417Read,  StageKind::QrRead,          StageKind::MicroPdf417Read,
                                        StageKind::AztecRead};
    if (mask == static_cast<uint64_t>(ToBits(R::AllSupportedTypes))) return all;
    std::vector<StageKind> kinds;
    if (G::HasLinear(mask)) kinds.push_back(StageKind::LinearRead);
    if (G::HasPostal(mask)) kinds.push_back(StageKind::PostalRead);
    if (G::HasDataMatrix(mask)) kinds.push_back(StageKind::DataMatrixRead);
    if (G::HasGs1DataMatrix(mask)) kinds.push_back(StageKind::Gs1DataMatrixRead);
    if (G::Has(mask, R::QR)) kinds.push_back(StageKind::QrRead);
    if (G::HasPdf417(mask)) kinds.push_back(StageKind::Pdf417Read);
    if (G::Has(mask, R::MicroPdf417)) kinds.push_back(StageKind::MicroPdf417Read);
    if (G::Has(mask, R::Aztec)) kinds.push_back(StageKind::AztecRead);
    return kinds.empty() ? all : kinds;
}

std::vector<StageKind> DefaultScanEngine::PipelineKinds(uint64_t mask, int32_t optionBits) {
    const ScanOptions options{ScanOptions::kNoTurn, optionBits};
    std::vector<StageKind> kinds;
    if (options.Has(ScanOptions::kColorClustering)) kinds.push_back(StageKind::ColorCluster);
    kinds.push_back(StageKind::GrayConversion);
    if (options.Has(ScanOptions::kMedianFilter)) kinds.push_back(StageKind::MedianFilter);
    for (StageKind kind : SelectedKinds(mask)) kinds.push_back(kind);
    kinds.push_back(StageKind::ResultPostProcess);
    return kinds;
}

DefaultScanEngine::DefaultScanEngine(const ScanContext& context) {
    for (StageKind kind : PipelineKinds(context.ReadTypes, context.Options.OptionBits)) AddStage(kind);
}

}  // namespace zelkar::recognition
