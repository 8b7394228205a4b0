// Feeds arbitrary row run lengths and bits to the GS1 DataBar readers: the
// first byte picks the path, the rest are run lengths (1-255 pixels) or the
// bits of an Expanded row. Every path must end with results or none, never a
// failure or a fault.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "recognition/databar/databar_decoders.hpp"
#include "recognition/databar/databar_line_search.hpp"
#include "recognition/databar/databar_readers.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "symbology/bar_code_read_type.hpp"

using namespace zelkar::recognition;
using namespace zelkar::recognition::databar;

namespace {

const DataBarDecoder* const kDecoders[] = {&DataBarOmniDecoder::Instance(), &DataBarLimitedDecoder::Instance(),
                                           &DataBarExpandedDecoder::Instance()};

// A picture of `rows` rows of the runs (dark first when asked), light around.
std::shared_ptr<GrayImage> Picture(const std::vector<int32_t>& runs, bool darkFirst, int32_t rows) {
    std::vector<uint8_t> row(8, 255);
    bool dark = darkFirst;
    for (int32_t w : runs) {
        row.insert(row.end(), static_cast<size_t>(w), dark ? 0 : 255);
        dark = !dark;
    }
    row.insert(row.end(), 8, 255);
    auto image = std::make_shared<GrayImage>(static_cast<int32_t>(row.size()), rows, 255);
    for (int32_t y = 0; y < rows; ++y)
        std::copy(row.begin(), row.end(), image->Pixels.begin() + static_cast<std::ptrdiff_t>(y) * image->Width);
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint8_t path = data[0];
    std::vector<int32_t> runs;
    for (size_t i = 1; i < size; ++i) runs.push_back(data[i] == 0 ? 1 : data[i]);
    LinearReaderSettings settings;
    settings.CheckMode = (path & 0x40) ? 2 : 0;

    switch (path % 4) {
        case 0: {
            // The runs as a row for each decoder, then searched for rows.
            for (const DataBarDecoder* decoder : kDecoders) {
                DataBarScanDriver::ScanRuns(runs, *decoder, settings);
                const SampledRow row = DataBarLineSearch::RowOfRuns(runs, (path & 0x80) != 0, (path & 0x20) != 0);
                DataBarLineSearch::FindRow(row, *decoder, settings);
            }
            break;
        }
        case 1: {
            // The bytes' bits as the data of an Expanded row.
            std::u16string bits;
            for (size_t i = 1; i < size; ++i)
                for (int b = 7; b >= 0; --b) bits.push_back((data[i] >> b) & 1 ? u'1' : u'0');
            try {
                DataBarExpandedDecoder::DecodeData(bits);
            } catch (const zelkar::ScanException&) {
            }
            break;
        }
        default: {
            // A located line over a picture of the runs (its own runs, then
            // the line sampled again across the picture), or a plain line.
            ScanSession session;
            ResultLog log;
            ScanContext context(session.Request(), log);
            context.ReadTypes = zelkar::kAllSupportedReadTypes;
            context.Gray = Picture(runs, (path & 0x80) != 0, 3);
            context.Width = context.Gray->Width;
            context.Height = context.Gray->Height;
            const int32_t last = context.Width - 1;
            auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
            std::unique_ptr<ScanLine> line;
            if (path % 4 == 2) {
                // The located part leaves out the first and last eighth.
                auto located = std::make_unique<LocatedScanLine>(last / 8, 1, last - last / 8, 1, context, collector);
                std::vector<uint8_t> pixels(context.Gray->Pixels.begin() + last / 8,
                                            context.Gray->Pixels.begin() + (last - last / 8) + 1);
                located->BuildRuns(pixels);
                located->Reversed = (path & 0x10) != 0;
                located->TopLeft = {0, 0};
                located->TopRight = {last, 0};
                located->BottomRight = {last, 2};
                located->BottomLeft = {0, 2};
                line = std::move(located);
            } else {
                line = std::make_unique<ScanLine>(0, 1, last, 1, context, collector);
            }
            ReadOmni(*line, settings);
            ReadLimited(*line, settings);
            ReadExpanded(*line, settings);
            break;
        }
    }
    return 0;
}
