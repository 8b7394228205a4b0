#include "recognition/pipeline/stage_factory.hpp"

#include "recognition/aztec/aztec_read_stage.hpp"
#include "recognition/datamatrix/datamatrix_read_stage.hpp"
#include "recognition/linear/linear_read_stage.hpp"
#include "recognition/pdf417/micro_pdf417_reader.hpp"
#include "recognition/pdf417/pdf417_read_stage.hpp"
#include "recognition/pipeline/preparation_stages.hpp"
#include "recognition/pipeline/result_post_process_stage.hpp"
#include "recognition/qr/qr_read_stage.hpp"

namespace zelkar::recognition {

std::shared_ptr<PipelineStage> CreateStage(StageKind kind) {
    switch (kind) {
        case StageKind::ColorCluster: return std::make_shared<ColorClusterStage>();
        case StageKind::GrayConversion: return std::make_shared<GrayConversionStage>();
        case StageKind::MedianFilter: return std::make_shared<MedianFilterStage>();
        case StageKind::ResultPostProcess: return std::make_shared<ResultPostProcessStage>();
        // One line per reader family, its factory declared in its folder:
        //   LinearRead        CreateLinearReadStage()        recognition/linear/
        //   PostalRead        CreatePostalReadStage()        recognition/postal/
        //   DataMatrixRead    CreateDataMatrixReadStage()    recognition/datamatrix/
        //   Gs1DataMatrixRead CreateGs1DataMatrixReadStage() recognition/datamatrix/
        //   QrRead            CreateQrReadStage()            recognition/qr/
        //   Pdf417Read        CreatePdf417ReadStage()        recognition/pdf417/
        //   MicroPdf417Read   CreateMicroPdf417ReadStage()   recognition/pdf417/
        //   AztecRead         CreateAztecReadStage()         recognition/aztec/
        case StageKind::LinearRead: return CreateLinearReadStage();
        case StageKind::PostalRead: return nullptr;
        case StageKind::DataMatrixRead: return CreateDataMatrixReadStage();
        case StageKind::Gs1DataMatrixRead: return CreateGs1DataMatrixReadStage();
        case StageKind::QrRead: return CreateQrReadStage();
        case StageKind::Pdf417Read: return CreatePdf417ReadStage();
        case StageKind::MicroPdf417Read: return CreateMicroPdf417ReadStage();
        case StageKind::AztecRead: return CreateAztecReadStage();
    }
    return nullptr;
}

}  // namespace zelkar::recognition
