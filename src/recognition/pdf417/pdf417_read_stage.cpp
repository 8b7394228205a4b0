#include "recognition/pdf417/pdf417_read_stage.hpp"

#include <algorithm>
#include <vector>

#include "recognition/core/image_ops.hpp"
#include "recognition/core/light_flattening.hpp"
#include "recognition/pdf417/pdf417_symbol_reader.hpp"
#include "recognition/pdf417/pdf417_turned_picture.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

// A point of a picture turned counterclockwise by quarter turns, back in
// the picture before the turns (of width w and height h).
Point TurnBack(Point p, int32_t quarterTurns, int32_t w, int32_t h) {
    for (int32_t k = quarterTurns; k > 0; --k) {
        // The picture before the k-th turn is w wide when k is odd, h otherwise.
        const int32_t width = (k % 2 == 1) ? w : h;
        p = {width - 1 - p.Y, p.X};
    }
    return p;
}

}  // namespace

void Pdf417ReadStage::Run(ScanContext& context) {
    if ((context.ReadTypes & ReadFlags({BarCodeReadType::Pdf417, BarCodeReadType::MacroPdf417})) == 0 || !context.Gray) return;
    for (auto& result : ReadSymbols(*context.Gray, &context.Expired, &context.LineLevels))
        context.Results.push_back(std::move(result));
}

ResultLog Pdf417ReadStage::ReadSymbols(GrayImage& image, const std::atomic<bool>* expired, LineLevels* levels) {
    ResultLog results;
    const auto stopped = [expired] { return expired && expired->load(std::memory_order_relaxed); };
    if (stopped()) return results;
    Pdf417TurnLevels rowLevels(image, levels);
    Pdf417SymbolReader::Read(image, results, &rowLevels);
    if (!results.empty() || image.Width <= 0 || image.Height <= 0) return results;
    // The rows are read left to right: a symbol turned by 180, 90 or 270
    // degrees is read on the picture turned back, its corners mapped back.
    // Two quarter turns of a row-major image reverse its pixel order, so one
    // quarter turn serves all three; a half-turned row is a row read the
    // other way, the reversed pixels made only for candidates to read.
    // Each turned picture holds the same pixels in another order, so the
    // whole picture's threshold, once worked out, is every turn's.
    uint8_t threshold = image.CachedThreshold;
    GrayImage quarter;
    for (const int32_t turns : {2, 1, 3}) {
        if (stopped()) return results;
        if (turns == 1) {
            quarter = ImageOps::Rotate90(image);
            quarter.CachedThreshold = threshold;
        }
        Pdf417TurnedPicture turned(turns == 2 ? image : quarter, turns != 1, threshold);
        rowLevels.SetTurns(turns);
        Pdf417SymbolReader::Read(turned, results, &rowLevels);
        if (turned.KnownThreshold() != 0) threshold = turned.KnownThreshold();
        if (results.empty()) continue;
        // The symbol stands turned clockwise by the quarter turns that straightened it.
        for (auto& result : results) {
            for (Point& p : result->GetPoints()) p = TurnBack(p, turns, image.Width, image.Height);
            result->SetAngle(result->Angle + 90.0f * static_cast<float>(turns));
        }
        break;
    }
    // Light falling across the picture: the upright picture once more, its light made even.
    if (results.empty() && !stopped() && LightFlattening::IsUnevenlyLit(image)) {
        GrayImage even = LightFlattening::Flatten(image, std::max(61, std::min(image.Width, image.Height) / 8) | 1);
        Pdf417SymbolReader::Read(even, results);
    }
    return results;
}

std::shared_ptr<PipelineStage> CreatePdf417ReadStage() { return std::make_shared<Pdf417ReadStage>(); }

}  // namespace zelkar::recognition
