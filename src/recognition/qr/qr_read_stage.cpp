#include "recognition/qr/qr_read_stage.hpp"

#include <string>

namespace zelkar::recognition {

void QrReadStage::Run(ScanContext& context) {
    const bool wantQr = (context.ReadTypes & kQrCode) != 0;
    const bool wantMicroQr = (context.ReadTypes & kMicroQr) != 0;
    if ((!wantQr && !wantMicroQr) || !context.Gray) return;
    ReadSymbols(*context.Gray, context.Results, wantQr, wantMicroQr, &context.Expired);
}

void QrReadStage::ReadSymbols(const GrayImage& image, ResultLog& results, bool wantQr, bool wantMicroQr,
                              const std::atomic<bool>* expired) {
    // The scan sets none of the reader's options: no inverted pass, no text
    // re-reading, no uncorrected symbols.
    for (const QrDecodedSymbol& symbol : QrReader::Read(image, wantQr, wantMicroQr, false, false, false, expired))
        results.push_back(ToResult(symbol));
}

std::shared_ptr<DecodedResult> QrReadStage::ToResult(const QrDecodedSymbol& symbol) {
    const bool qr = symbol.Symbology == QrDecodedSymbol::Kind::QrCode;
    std::shared_ptr<DecodedResult> result = DecodedResult::FromChars(symbol.Text, qr ? kQrCode : kMicroQr);
    result->RawData = std::vector<int32_t>(symbol.Bytes.begin(), symbol.Bytes.end());
    // Every symbol passed its error correction: no short-text sweep of the
    // final stage removes it.
    result->Quality = 100;
    result->GetPoints() = {symbol.TopLeft, symbol.TopRight, symbol.BottomRight, symbol.BottomLeft};
    result->Angle = static_cast<float>(symbol.Angle);
    if (qr) {
        result->StructuredAppend[0] = symbol.SymbolCount;
        result->StructuredAppend[1] = symbol.SequenceIndex;
        result->StructuredAppend[2] = symbol.Parity;
    }
    return result;
}

std::shared_ptr<PipelineStage> CreateQrReadStage() { return std::make_shared<QrReadStage>(); }

}  // namespace zelkar::recognition
