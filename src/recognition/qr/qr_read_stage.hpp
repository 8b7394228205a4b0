#pragma once
// The read stage of QR Code and Micro QR.
// Results carry the text, its data bytes as read as raw data, four corners
// (top-left, top-right, bottom-right, bottom-left in the symbol's own
// orientation), the angle of the top edge in radians (0 to 2 pi,
// counter-clockwise on screen) and, for QR Code, the structured-append
// count, index and parity (0, 0, 0 without a header; -1 for Micro QR).

#include <atomic>
#include <memory>
#include <string>

#include "recognition/pipeline/read_stage.hpp"
#include "recognition/qr/qr_reader.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

class QrReadStage final : public PipelineStage {
public:
    static constexpr uint64_t kQrCode = ReadFlag(BarCodeReadType::QR);
    static constexpr uint64_t kMicroQr = ReadFlag(BarCodeReadType::MicroQR);

    void Run(ScanContext& context) override;
    // Appends one result per symbol read from the gray picture.
    // `expired` (the scan's time limit) ends the reading between candidates.
    static void ReadSymbols(const GrayImage& image, ResultLog& results, bool wantQr, bool wantMicroQr,
                            const std::atomic<bool>* expired = nullptr);
    static std::shared_ptr<DecodedResult> ToResult(const QrDecodedSymbol& symbol);
};

}  // namespace zelkar::recognition
