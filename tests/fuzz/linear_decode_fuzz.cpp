// Feeds arbitrary run lengths and values to the linear decoding: the first
// byte picks the path, the rest are widths (1-255 pixels) or symbol values.
// Every path must end with results or none, never a failure or a fault.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "recognition/pipeline/read_stage.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "recognition/linear/candidate_extractor.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/code39_codabar_definitions.hpp"
#include "recognition/linear/code39_readers.hpp"
#include "recognition/linear/code128_reader.hpp"
#include "recognition/linear/code16k_definition.hpp"
#include "recognition/linear/code16k_reader.hpp"
#include "recognition/linear/code93_definition.hpp"
#include "recognition/linear/code93_line_extension.hpp"
#include "recognition/linear/code93_readers.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/ean_upc_readers.hpp"
#include "recognition/linear/edge_distance_engine.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/linear_read_stage.hpp"
#include "recognition/linear/location/band_line_sampler.hpp"
#include "recognition/linear/reader_registry.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "symbology/bar_code_read_type.hpp"

using namespace zelkar::recognition;

namespace {

// Remainder 7 has no case of its own and falls to the default, ISBN. Callers pass path >> 3 (0 to
// 31), which reaches all fourteen definitions: path 56 gives 7 and so ISBN, path 96 gives 12 and
// so Code 93.
const LinearSymbologyDefinition& Definition(uint8_t pick) {
    switch (pick % 14) {
        case 0: return EanUpcDefinition::Ean13();
        case 1: return EanUpcDefinition::Ean8();
        case 2: return EanUpcDefinition::Upca();
        case 3: return UpceDefinition::Instance();
        case 4: return Code128Definition::Instance();
        case 5: return Code128Definition::Gs1();
        case 6: return EanUpcDefinition::Issn();
        case 8: return Code39Definition::Instance();
        case 9: return CodabarDefinition::Instance();
        case 10: return Code11Definition::Instance();
        case 11: return MsiDefinition::Instance();
        case 12: return Code93Definition::Instance();
        case 13: return Code16KDefinition::Instance();
        default: return EanUpcDefinition::Isbn();
    }
}

// The engine a reader pairs with the definition.
const LinearDecodingEngine& EngineFor(const LinearSymbologyDefinition& definition) {
    // The first two tests go by dynamic type and so cover a whole family of definitions. Code 93
    // and Code 16K are matched by address instead, which needs Definition to hand out the very
    // object Instance() returns. Whatever matches nothing gets the multi-width engine.
    if (dynamic_cast<const EanUpcDefinition*>(&definition)) return EanUpcEngine::Instance();
    if (dynamic_cast<const TwoWidthDefinition*>(&definition)) return TwoWidthEngine::Instance();
    if (&definition == &Code93Definition::Instance() || &definition == &Code16KDefinition::Instance())
        return EdgeDistanceEngine::Instance();
    return MultiWidthEngine::Instance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t path = data[0];
    std::vector<int32_t> runs;
    // A zero byte becomes a run of 1, so no run is empty and the colours keep alternating. With at
    // least two input bytes there is at least one run, and the picture widths and last positions
    // taken from the runs below stay valid.
    for (size_t i = 1; i < size; ++i) runs.push_back(data[i] == 0 ? 1 : data[i]);

    ScanSession session;
    ResultLog log;
    ScanContext context(session.Request(), log);
    context.ReadTypes = zelkar::kAllSupportedReadTypes;
    // Eight consecutive values of path share path >> 3 and cover all five remainders, so each case
    // can be reached with each value of the upper bits.
    switch (path % 5) {
        case 0: {
            // Every reader on a located line of these runs, candidates on.
            std::vector<uint8_t> pixels;
            bool dark = (path & 0x80) != 0;
            for (int32_t w : runs) {
                pixels.insert(pixels.end(), static_cast<size_t>(w), dark ? 0 : 255);
                dark = !dark;
            }
            // The picture has two rows, but the copy fills just the first; the second stays light.
            // The lines below all lie on row 0.
            context.Gray = std::make_shared<GrayImage>(static_cast<int32_t>(pixels.size()), 2, 255);
            std::copy(pixels.begin(), pixels.end(), context.Gray->Pixels.begin());
            auto results = std::make_shared<ResultsByType>();
            auto collector = std::make_shared<ResultCollector>(results);
            // The row and the row reversed, in the picture's frame, then the
            // merge passes with the row log of both.
            const auto host = LinearReaderRegistry::CreateComposite(context.ReadTypes, context);
            host->Settings.CollectCandidates = true;
            const auto last = static_cast<int32_t>(pixels.size()) - 1;
            // Line ends are inclusive pixel positions: runs of 3 and 2 make 5 pixels and a line
            // from 0 to 4.
            LocatedScanLine line(0, 0, last, 0, context, collector);
            line.Index = 1;
            line.ValueStep = {1, 0};
            line.BuildRuns(pixels);
            host->DecodeLine(line);
            LocatedScanLine back(0, 0, last, 0, context, collector);
            back.Index = 1;
            back.Reversed = true;
            // The origin is the pixel count, not the last pixel, so that with a step of -1 the two
            // ends of the row swap exactly: for 5 pixels, position 0 maps to 5 and position 5 to
            // 0.
            back.ValueOrigin = {static_cast<float>(pixels.size()), 0};
            back.ValueStep = {-1, 0};
            back.BuildRuns(std::vector<uint8_t>(pixels.rbegin(), pixels.rend()));
            host->DecodeLine(back);
            // The Code 93 line extension over the row: its part and the rows
            // sampled beyond it (no Code 93 reading stops it first).
            if (const auto part = Code93LineExtension::FindPart(*line.CachedRuns())) {
                // First and Last are inclusive run indexes, so Last must stay below the run count.
                // The trap turns a bad range into a crash the fuzzer reports.
                if (part->First < 0 || part->Last < part->First ||
                    static_cast<size_t>(part->Last) >= line.CachedRuns()->size())
                    __builtin_trap();
            }
            {
                // The set gets results of its own, since those of the two lines above may already
                // hold a Code 93 reading.
                ScanSourceSet set(context, std::make_shared<ResultsByType>());
                auto extended = std::make_shared<LocatedScanLine>(0, 0, last, 0, context, set.NewCollector());
                extended->Index = 1;
                extended->ValueStep = {1, 0};
                extended->BuildRuns(pixels);
                set.Sources().push_back(ScanSource::ForLocatedLine(extended));
                (void)Code93LineExtension::Run(set, *host);
            }
            // The passes take one flat log, so the lists kept by type are joined first. The row
            // log is still the one in results, filled by both lines.
            ResultLog merged;
            for (const auto& [type, list] : *results)
                for (const auto& r : list) merged.push_back(r);
            LinearMergePasses::RunAll(merged, &Code16KReader::DecodeStackedRows, &results->Rows());
            break;
        }
        case 1: {
            // Just the number of these pixels matters: the picture is a blank row, one pixel wide
            // for each run, and the engine gets the runs themselves.
            std::vector<uint8_t> pixels(runs.begin(), runs.end());
            context.Gray = std::make_shared<GrayImage>(static_cast<int32_t>(pixels.size()), 1, 255);
            auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
            ScanLine line(0, 0, 0, 0, context, collector);
            const LinearSymbologyDefinition& definition = Definition(path >> 3);
            (void)EngineFor(definition).DecodeRow(line, definition, runs, 0);
            break;
        }
        case 2:
            for (int32_t mode : {0, 1})
                (void)CandidateExtractor::Extract(CandidateSegment(runs), mode, Definition(path >> 3));
            break;
        case 3: {
            std::u16string values;
            // Values run from 0 to 109, a little past the highest Code 128 value, 106. The start
            // value runs from 103 to 106, so it can also be the stop symbol: path 3 gives 103,
            // path 28 gives 106.
            for (int32_t v : runs) values.push_back(static_cast<char16_t>(v % 110));
            DecodedResult r(values, 0, 0, static_cast<int16_t>(103 + (path >> 3) % 4), 106, 64);
            (void)Code128Reader::DecodeText(r);
            // The same values as Code 93 symbol values and as Code 16K rows.
            std::u16string c93;
            // Bytes from 200 up move to 256 to 311, so that values too large for one byte occur as
            // well.
            for (int32_t v : runs) c93.push_back(static_cast<char16_t>(v < 200 ? v : 56 + v));
            DecodedResult standard(c93, 0, 0, 42, 42, 16), extended(c93, 0, 0, 42, 42, 16);
            // The check is validated only once the text step has succeeded. The extended reader
            // gets a separate result built from the same values.
            if (Code93Reader::TextStep(standard)) (void)Code93Reader::ValidateCheck(standard);
            (void)Code93ExtendedReader::DecodeText(extended, LinearReaderSettings{});
            ResultLog rows;
            // Five values make a row and a shorter rest is dropped: 12 values give two rows. Rows
            // count from 0, or from 1 when the top bit of path is set, so stacks without a row 0
            // are tried too.
            for (size_t i = 0; i + 5 <= values.size(); i += 5) {
                rows.push_back(std::make_shared<DecodedResult>(values.substr(i, 5), 0, 0, 220, 240, 0));
                rows.back()->RowNumber = static_cast<int32_t>(i / 5 + (path >> 7));
            }
            (void)Code16KReader::DecodeStackedRows(rows);
            std::u16string code39;
            // Maps each width into 32 to 127, the ASCII range without control characters except
            // 127: 95 gives 127 and 96 gives 32 again.
            for (int32_t v : runs) code39.push_back(static_cast<char16_t>(v % 96 + 32));
            (void)Code39ExtendedReader::DecodeFullAscii(code39);
            (void)Code39Reader::LooksExtended(code39);
            break;
        }
        default: {
            // Each search resumes one element past the last hit. The loop ends only because a hit
            // never lies wholly before from; one that did would repeat for ever.
            for (int64_t from = 0; auto r = SupplementReader::FindAddOn(runs, from);) from = r->LastElement + 1;
            std::vector<int16_t> values;
            for (int32_t v : runs) values.push_back(static_cast<int16_t>(v % 32));
            (void)SupplementReader::ParityHolds(values);
            // The runs as a line of element values, dark first.
            std::vector<int32_t> line;
            // The limit is tested before a run is added, not after, so the line can reach 4095 +
            // 255 = 4350 elements.
            for (size_t i = 0; i < runs.size() && line.size() < 4096; ++i) line.insert(line.end(), runs[i], i % 2 ? 255 : 0);
            // The second argument runs from 1 to 8. Each part must be non-empty and lie within the
            // line; the sum is taken as size_t, after the sign checks, so it cannot overflow
            // int32_t.
            for (const auto& [first, length] : BandLineSampler::PartsBetweenWideGaps(line, 1 + (path >> 3) % 8, 1))
                if (first < 0 || length <= 0 || static_cast<size_t>(first) + static_cast<size_t>(length) > line.size())
                    __builtin_trap();
            break;
        }
    }
    return 0;
}
