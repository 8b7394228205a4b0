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

namespace {

struct StageOfFamily {
    ReadStage Family;
    StageKind Kind;
};

// The read stages in the order a mask adds them.
constexpr StageOfFamily kReadStages[] = {
    {ReadStage::Linear, StageKind::LinearRead},
    {ReadStage::Postal, StageKind::PostalRead},
    {ReadStage::DataMatrix, StageKind::DataMatrixRead},
    {ReadStage::Gs1DataMatrix, StageKind::Gs1DataMatrixRead},
    {ReadStage::Qr, StageKind::QrRead},
    {ReadStage::Pdf417, StageKind::Pdf417Read},
    {ReadStage::MicroPdf417, StageKind::MicroPdf417Read},
    {ReadStage::Aztec, StageKind::AztecRead},
};

}  // namespace

std::vector<StageKind> DefaultScanEngine::SelectedKinds(uint64_t mask) {
    // The full list, in its own order and without the GS1 Data Matrix stage.
    const std::vector<StageKind> all = {StageKind::LinearRead,  StageKind::DataMatrixRead,  StageKind::PostalRead,
                                        StageKind::Pdf417Read,  StageKind::QrRead,          StageKind::MicroPdf417Read,
                                        StageKind::AztecRead};
    if (mask == static_cast<uint64_t>(ToBits(BarCodeReadType::AllSupportedTypes))) return all;
    std::vector<StageKind> kinds;
    for (const StageOfFamily& stage : kReadStages)
        if (ReadTypeGroups::Selects(mask, stage.Family)) kinds.push_back(stage.Kind);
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
