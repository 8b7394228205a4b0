/*
 * Takes each candidate through sampling, row decoding, error correction and text decoding, and
 * drops it at the first step that yields nothing. When no candidate gives a result, the slower
 * path of reading along lines gets its turn on the same image. One set of line levels serves all
 * these steps. The pipeline stage wraps this and moves the results into the scan's context.
 */
#include "recognition/pdf417/micro_pdf417_reader.hpp"

#include <algorithm>
#include <exception>

#include "recognition/pdf417/micro_pdf417_candidate_finder.hpp"
#include "recognition/pdf417/micro_pdf417_decoder.hpp"
#include "recognition/pdf417/micro_pdf417_line_reader.hpp"
#include "recognition/pdf417/micro_pdf417_row_decoder.hpp"
#include "recognition/pdf417/micro_pdf417_symbol_sampler.hpp"
#include "recognition/pdf417/pdf417_symbol_reader.hpp"
#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

float MicroPdf417Reader::RectangleAngle(const std::vector<Point>& points) {
    return Pdf417SymbolReader::AxisAlignedAngle(points);
}

float MicroPdf417Reader::ComputeSkewAngle(const std::vector<Point>& points) {
    return Pdf417SymbolReader::ComputeSkewAngle(points);
}

ResultLog MicroPdf417Reader::Read(GrayImage& image, const std::atomic<bool>* expired, LineLevels* levels) {
    ResultLog results;
    // The candidates' rows and columns take their levels once.
    LineLevels own;
    // Finder, sampler and line reader share these levels: the caller's when given, otherwise a set
    // that lasts for this call.
    LineLevels* lines = levels ? levels : &own;
    for (const MicroPdf417Candidate& candidate : MicroPdf417CandidateFinder::FindCandidates(image, lines)) {
        // An expired scan keeps the results read so far and returns before the line reader is
        // tried. Relaxed order is enough, as the flag guards no other data.
        if (expired && expired->load(std::memory_order_relaxed)) return results;
        try {
            MicroPdf417SymbolSampler sampler(candidate);
            const auto grid = sampler.Sample(image, lines);
            if (!grid) continue;
            const int32_t rows = grid->VectorCount();
            // A layout entry of 1 stands for one codeword, so their number is the symbol's column
            // count.
            const auto columns = static_cast<int32_t>(std::count(candidate.Layout.begin(), candidate.Layout.end(), 1));
            // With 7 check codewords, 3 unread ones pass the test below (6 against 7) and 4 do not
            // (8 against 7). A size missing from the table counts as -1, so it is dropped even
            // when everything was read.
            int32_t unread = 0;
            const auto codewords = MicroPdf417RowDecoder::DecodeRows(*grid, candidate, &unread);
            if (!codewords || codewords->empty()) continue;
            // Unread codewords are errors at unknown places: past half the
            // check codewords a correction "succeeds" on nothing (an unread
            // grid is all 0, a valid symbol).
            if (2 * unread > MicroPdf417RowDecoder::EcCodewordCount(columns, rows)) continue;
            const auto text = MicroPdf417SymbolDecoder(*codewords, rows, columns).Decode();
            if (!text || text->empty()) continue;
            auto result = DecodedResult::FromChars(*text, ReadFlag(BarCodeReadType::MicroPdf417));
            result->Quality = 100;  // the reader measures no quality
            if (!candidate.Corners.IsEmpty()) {
                // The points must be set before the angle, which is computed from them.
                result->GetPoints() = candidate.Corners.ToPointArray();
                result->SetAngle(ComputeSkewAngle(result->Points()));
            }
            results.push_back(std::move(result));
        } catch (const std::exception&) {
            // This candidate only.
        }
    }
    // Turned, slanted or distorted symbols that no upright rectangle holds.
    if (results.empty()) results = MicroPdf417LineReader::Read(image, expired, lines);
    return results;
}

void MicroPdf417ReadStage::Run(ScanContext& context) {
    // The image is tested here because the call below dereferences it.
    if ((context.ReadTypes & ReadFlag(BarCodeReadType::MicroPdf417)) == 0 || !context.Gray) return;
    for (auto& result : MicroPdf417Reader::Read(*context.Gray, &context.Expired, &context.LineLevels))
        context.Results.push_back(std::move(result));
}

std::shared_ptr<PipelineStage> CreateMicroPdf417ReadStage() { return std::make_shared<MicroPdf417ReadStage>(); }

}  // namespace zelkar::recognition
