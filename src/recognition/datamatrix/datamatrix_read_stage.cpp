#include "recognition/datamatrix/datamatrix_read_stage.hpp"

#include "recognition/datamatrix/datamatrix_reader.hpp"

namespace zelkar::recognition {

bool DataMatrixReadStage::IsRequested(const ScanContext& context) {
    return (context.ReadTypes & (DataMatrixReader::kDataMatrix | DataMatrixReader::kGs1DataMatrix)) != 0;
}

void DataMatrixReadStage::Run(ScanContext& context) {
    if (!IsRequested(context) || !context.Gray) return;
    DataMatrixReadSettings settings;
    settings.ReadTypeMask = context.ReadTypes;
    settings.Gs1Stage = FormatsGs1();
    settings.Expired = &context.Expired;
    DataMatrixReader(settings).ReadAll(*context.Gray, context.Results);
}

std::shared_ptr<PipelineStage> CreateDataMatrixReadStage() { return std::make_shared<DataMatrixReadStage>(); }
std::shared_ptr<PipelineStage> CreateGs1DataMatrixReadStage() { return std::make_shared<Gs1DataMatrixReadStage>(); }

}  // namespace zelkar::recognition
