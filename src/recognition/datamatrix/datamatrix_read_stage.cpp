/*
 * Runs the Data Matrix reader on a scan's gray image and appends what it finds to the scan's
 * results. Both stages share one Run, and FormatsGs1 picks the branch. The plain branch leaves its
 * reading in a PlainReading shared through the context; the GS1 branch replays it if it still
 * matches the image, and otherwise reads the image itself. Reuse therefore needs the plain stage
 * to run first.
 */
#include "recognition/datamatrix/datamatrix_read_stage.hpp"

#include <cstring>
#include <vector>

#include "recognition/datamatrix/datamatrix_reader.hpp"

namespace zelkar::recognition {

namespace {

// Size and pixels both enter the hash. Pixels go in eight bytes at a time, then singly: 20 bytes
// make two words and four single steps.
uint64_t Checksum(const GrayImage& gray) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(static_cast<uint32_t>(gray.Width)) << 32) ^
                 static_cast<uint32_t>(gray.Height);
    const uint8_t* p = gray.Pixels.data();
    const size_t n = gray.Pixels.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        // Copied because the pixel bytes need not be aligned for a 64-bit load.
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
    return h ^ n;
}

// The plain stage's reading of the scan's gray image, kept when the GS1
// stage follows it. The passes depend on the picture alone, not on how texts
// are finished: the GS1 stage finishes these ECC 200 texts its own way
// instead of reading the picture again.
struct PlainReading {
    struct Entry {
        std::u16string Text;
        bool Ecc200 = false;
        uint64_t ReadType = 0;
        std::vector<Point> Points;
        float Angle = 0;
        float Quality = 0;
    };

    bool Kept = false;
    const GrayImage* Gray = nullptr;
    int32_t Width = 0, Height = 0;
    uint64_t Sum = 0;
    std::vector<Entry> Entries;

    bool Holds(const GrayImage& gray) const {
        // The cheap tests come first, so the pixels are hashed only when address and size agree.
        // The sum catches pixels changed in place.
        return Kept && Gray == &gray && Width == gray.Width && Height == gray.Height && Sum == Checksum(gray);
    }
};

}  // namespace

bool DataMatrixReadStage::IsRequested(const ScanContext& context) {
    // Either flag is enough: with GS1 alone asked, the plain stage still reads, and its FinishText
    // returns kDataMatrix.
    return (context.ReadTypes & (DataMatrixReader::kDataMatrix | DataMatrixReader::kGs1DataMatrix)) != 0;
}

void DataMatrixReadStage::Run(ScanContext& context) {
    if (!IsRequested(context) || !context.Gray) return;
    const GrayImage& gray = *context.Gray;
    DataMatrixReadSettings settings;
    settings.ReadTypeMask = context.ReadTypes;
    settings.Gs1Stage = FormatsGs1();
    settings.Expired = &context.Expired;
    PlainReading& plain = context.Shared<PlainReading>();
    if (FormatsGs1()) {
        if (!plain.Holds(gray)) {
            DataMatrixReader(settings).ReadAll(gray, context.Results);
            return;
        }
        const DataMatrixReader reader(settings);
        for (const PlainReading::Entry& e : plain.Entries) {
            // A copy, since FinishText rewrites its argument and the kept entry must stay as
            // decoded.
            std::u16string text = e.Text;
            const uint64_t type = e.Ecc200 ? reader.FinishText(text) : e.ReadType;
            auto result = DecodedResult::FromTextAndPoints(std::move(text), type, e.Points);
            result->SetAngle(e.Angle);
            result->Quality = e.Quality;
            context.Results.push_back(std::move(result));
        }
        return;
    }
    // Kept only when the GS1 stage runs too; the plain stage's finishing
    // leaves ECC 200 texts as decoded.
    const bool keep = (context.ReadTypes & DataMatrixReader::kGs1DataMatrix) != 0 && !settings.StripFnc1;
    std::vector<std::shared_ptr<const DecodedResult>> ecc200;
    // Set before the reader is built, because the reader copies the settings.
    if (keep) settings.Ecc200Results = &ecc200;
    const size_t before = context.Results.size();
    DataMatrixReader(settings).ReadAll(gray, context.Results);
    // An expired read may have stopped partway, so it is not kept as a full reading.
    if (!keep || context.Expired.load()) return;
    plain.Entries.clear();
    // Starts at the old size to leave out results already in the log.
    for (size_t k = before; k < context.Results.size(); ++k) {
        const DecodedResult& r = *context.Results[k];
        bool isEcc200 = false;
        // Matched by object, not text, as two results can carry equal texts.
        for (const auto& noted : ecc200) isEcc200 = isEcc200 || noted.get() == &r;
        plain.Entries.push_back({r.Text, isEcc200, r.ReadType, r.Points(), r.Angle, r.Quality});
    }
    plain.Gray = &gray;
    plain.Width = gray.Width;
    plain.Height = gray.Height;
    plain.Sum = Checksum(gray);
    plain.Kept = true;
}

std::shared_ptr<PipelineStage> CreateDataMatrixReadStage() { return std::make_shared<DataMatrixReadStage>(); }
std::shared_ptr<PipelineStage> CreateGs1DataMatrixReadStage() { return std::make_shared<Gs1DataMatrixReadStage>(); }

}  // namespace zelkar::recognition
