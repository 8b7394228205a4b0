/*
 * Builds the list of stages for a scan from the read-type mask and the option bits, and runs them
 * in order on one ScanContext. The context has to exist first, because the engine's constructor
 * reads its ReadTypes and the session's options. Constructing the context starts the time limit,
 * turns the picture and sets the region; the timer thread only raises Expired, which the run loop
 * checks after each stage. The gray thresholds and the bilinear sampling at the end work on the
 * context's gray image or on pixels passed in.
 */
#include "recognition/core/scan_pipeline.hpp"

#include <chrono>
#include <cmath>

#include "graphics/image.hpp"
#include "recognition/api/bar_code_read_type.hpp"
#include "recognition/core/scan_session.hpp"
#include "util/errors.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

// ---- Stages -------------------------------------------------------------------

PipelineStage& PipelineStage::Prepare(ScanContext&) { return *this; }

void PipelineStage::Dispose() {
    std::lock_guard<std::mutex> lock(lock_);
    disposed_ = true;
}

bool PipelineStage::IsDisposed() const {
    std::lock_guard<std::mutex> lock(lock_);
    return disposed_;
}

void StageList::Add(std::shared_ptr<PipelineStage> stage) {
    if (!stage) ThrowArgumentNull("stage");
    stages_.push_back(std::move(stage));
}

// ---- Engines ------------------------------------------------------------------

void ScanEngine::AddStage(StageKind kind) {
    // A kind for which CreateStage gives null is left out; passing the null on would make
    // StageList::Add throw.
    if (auto stage = CreateStage(kind)) stages_.Add(std::move(stage));
}

void ScanEngine::Run(ScanContext& context) {
    Prepare(context);
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Going back to the first stage lets the same engine run more than once.
        cursor_ = 0;
    }
    while (RunNext(context)) {
        // The limit is looked at only between stages, so this loop does not interrupt a running
        // stage; the stages after it are skipped.
        if (context.Expired.load()) return;
    }
}

bool ScanEngine::RunNext(ScanContext& context) {
    PipelineStage* stage = nullptr;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (cursor_ >= stages_.Count()) return false;
        // The cursor moves before the stage runs, so a stage that throws is not repeated by the
        // next call. The lock covers only this choice and is free while the stage works.
        stage = &stages_.At(cursor_++);
    }
    stage->Run(context);
    return true;
}

namespace {

LinearReaderFactory& InstalledLinearReaders() {
    static LinearReaderFactory factory = nullptr;
    return factory;
}

constexpr uint64_t Bits(std::initializer_list<std::pair<int, int>> ranges) {
    uint64_t mask = 0;
    // Both ends of a range are included: {34, 35} gives 0xC00000000. The 64-bit one is needed
    // because the bits go past 31.
    for (auto [first, last] : ranges)
        for (int b = first; b <= last; ++b) mask |= uint64_t{1} << b;
    return mask;
}

constexpr uint64_t kLinearBits = Bits({{0, 21}, {23, 26}, {29, 29}, {42, 45}, {47, 51}});
constexpr uint64_t kPostalBits = Bits({{37, 41}});
constexpr uint64_t kAll = static_cast<uint64_t>(ToBits(BarCodeReadType::AllSupportedTypes));

}  // namespace

void SetLinearReaderFactory(LinearReaderFactory factory) { InstalledLinearReaders() = factory; }

PipelineStage& StageBuilderEngine::Prepare(ScanContext& context) {
    // Without an installed factory the context's LinearReaders are left as they are.
    if (LinearReaderFactory factory = InstalledLinearReaders()) context.LinearReaders = factory(context.ReadTypes);
    return *this;
}

std::vector<StageKind> StageBuilderEngine::SelectedKinds(uint64_t mask) {
    const std::vector<StageKind> all = {StageKind::LinearRead,  StageKind::DataMatrixRead,  StageKind::PostalRead,
                                        StageKind::Pdf417Read,  StageKind::QrRead,          StageKind::MicroPdf417Read,
                                        StageKind::AztecRead};
    // The full mask has its own order, with Data Matrix ahead of postal, and does not list the
    // separate GS1 Data Matrix stage.
    if (mask == kAll) return all;
    std::vector<StageKind> kinds;
    if (ReadTypeGroups::HasLinear(mask)) kinds.push_back(StageKind::LinearRead);
    if (ReadTypeGroups::HasPostal(mask)) kinds.push_back(StageKind::PostalRead);
    if (ReadTypeGroups::HasDataMatrix(mask)) kinds.push_back(StageKind::DataMatrixRead);
    if (ReadTypeGroups::HasGs1DataMatrix(mask)) kinds.push_back(StageKind::Gs1DataMatrixRead);
    if (mask & (uint64_t{1} << 32)) kinds.push_back(StageKind::QrRead);
    if (ReadTypeGroups::HasPdf417(mask)) kinds.push_back(StageKind::Pdf417Read);
    if (mask & (uint64_t{1} << 36)) kinds.push_back(StageKind::MicroPdf417Read);
    if (mask & (uint64_t{1} << 33)) kinds.push_back(StageKind::AztecRead);
    // A mask that matches none of the tests, such as 0, reads everything. Bits 32 and 37 together
    // give PostalRead and then QrRead.
    return kinds.empty() ? all : kinds;
}

void StageBuilderEngine::AddSelectedStages(uint64_t mask) {
    for (StageKind kind : SelectedKinds(mask)) AddStage(kind);
}

void StageBuilderEngine::AddAllStages() {
    for (StageKind kind : SelectedKinds(kAll)) AddStage(kind);
}

std::vector<StageKind> DefaultScanEngine::PipelineKinds(uint64_t mask, int32_t optionBits) {
    std::vector<StageKind> kinds;
    // The order matters: colour clustering comes before the gray conversion, the median filter
    // after it, and the post-processing follows every reader. Option bits 40 (bits 3 and 5) with
    // read-type bit 32 give ColorCluster, GrayConversion, MedianFilter, QrRead, ResultPostProcess.
    if (optionBits & (1 << 5)) kinds.push_back(StageKind::ColorCluster);
    kinds.push_back(StageKind::GrayConversion);
    if (optionBits & (1 << 3)) kinds.push_back(StageKind::MedianFilter);
    for (StageKind kind : SelectedKinds(mask)) kinds.push_back(kind);
    kinds.push_back(StageKind::ResultPostProcess);
    return kinds;
}

DefaultScanEngine::DefaultScanEngine(const ScanContext& context) {
    for (StageKind kind : PipelineKinds(context.ReadTypes, context.Session.Options.OptionBits)) AddStage(kind);
}

// ---- Read-type groups ---------------------------------------------------------

bool ReadTypeGroups::HasLinear(uint64_t mask) { return (mask & kLinearBits) != 0; }
bool ReadTypeGroups::HasPostal(uint64_t mask) { return (mask & kPostalBits) != 0; }
bool ReadTypeGroups::HasDataMatrix(uint64_t mask) { return (mask & (uint64_t{1} << 30)) != 0; }
bool ReadTypeGroups::HasGs1DataMatrix(uint64_t mask) { return (mask & (uint64_t{1} << 31)) != 0; }
bool ReadTypeGroups::HasPdf417(uint64_t mask) { return (mask & Bits({{34, 35}})) != 0; }
bool ReadTypeGroups::HasMatrix(uint64_t mask) { return (mask & Bits({{30, 36}})) != 0; }

// ---- Context --------------------------------------------------------------------

ScanContext::ScanContext(ScanSession& session, ResultLog& results) : Session(session), Results(results) {
    // The clock starts before the picture is turned or decoded, so that work counts against the
    // limit. A limit of 0 or less starts no thread.
    if (session.TimeLimit > 0) {
        const auto limit = std::chrono::milliseconds(session.TimeLimit);
        timer_ = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(lock_);
            // False means the time ran out with stopping_ still unset; a Dispose in time ends the
            // thread without raising Expired.
            if (!wake_.wait_for(lock, limit, [this] { return stopping_; })) {
                lock.unlock();
                OnTimeLimit();
            }
        });
    }
    ReadTypes = session.ReadTypes();
    Picture = session.Picture();
    // The turn comes before the size is read, so Width, Height and Region describe the turned
    // picture.
    ApplyRotation();
    CustomerFieldMode = session.CustomerFieldMode;
    // Asking for the bitmap also runs a colour decode that is still waiting; gray levels held by
    // the picture stay there for TakeGray.
    if (Picture && Picture->Bitmap()) {
        Width = Picture->Bitmap()->GetWidth();
        Height = Picture->Bitmap()->GetHeight();
    }
    Region = {0, 0, Width, Height};
}

ScanContext::~ScanContext() { Dispose(); }

void ScanContext::Dispose() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Set under the lock, so the timer cannot test the flag and then fall asleep just after
        // the notification.
        stopping_ = true;
    }
    wake_.notify_all();
    // A thread cannot join itself, hence the id test. After the join the thread is no longer
    // joinable, so Dispose may be called again, as the destructor does.
    if (timer_.joinable() && timer_.get_id() != std::this_thread::get_id()) timer_.join();
}

void ScanContext::OnTimeLimit() {
    // Fires once: the flag is set and the timer stops.
    Expired.store(true);
}

void ScanContext::ApplyRotation() {
    if (!Picture) return;
    // Other codes leave the picture alone. A turn replaces the bitmap in the ScanPicture itself,
    // so other holders of that object see it too.
    switch (Session.Options.RotationCode) {
        case 2: Picture->Rotate(90); break;
        case 4: Picture->Rotate(180); break;
        case 8: Picture->Rotate(270); break;
        default: break;
    }
}

// These bit numbers must agree with PipelineKinds, which tests bits 3 and 5 itself.
bool ScanContext::UseMedianFilter() const { return (Session.Options.OptionBits & (1 << 3)) != 0; }
bool ScanContext::UseInvertedGray() const { return (Session.Options.OptionBits & (1 << 4)) != 0; }
bool ScanContext::UseColorClustering() const { return (Session.Options.OptionBits & (1 << 5)) != 0; }

namespace {

// Otsu's method: picks the split that maximises the product of the two class sizes and the squared
// distance of their means, which is the between-class variance up to a constant factor. Two pixels
// of 10 and two of 200 give 2 * 2 * 190^2 = 144400 at t = 10; the splits up to 199 only tie, so
// the first one stays and the result is 11.
int32_t OtsuLevel(const std::array<int64_t, 256>& h, int64_t n) {
    double total = 0;
    for (int i = 0; i < 256; ++i) total += static_cast<double>(i) * static_cast<double>(h[static_cast<size_t>(i)]);
    double best = -1;
    // Stands when no split exists: an empty histogram or one with a single gray level returns 2.
    int32_t level = 1;
    int64_t w = 0;
    double s = 0;
    for (int t = 0; t <= 254; ++t) {
        w += h[static_cast<size_t>(t)];
        s += static_cast<double>(t) * static_cast<double>(h[static_cast<size_t>(t)]);
        if (w == 0) continue;
        // Once the lower class holds every pixel the upper one is empty, and its mean would divide
        // by zero.
        if (w == n) break;
        const double dw = static_cast<double>(w), rest = static_cast<double>(n - w);
        const double diff = s / dw - (total - s) / rest;
        const double v = dw * rest * diff * diff;
        if (v > best) {
            best = v;
            level = t;
        }
    }
    // Level t belongs to the dark class, so one more is returned to suit a test of the form gray <
    // threshold.
    return level + 1;
}

}  // namespace

int32_t ScanContext::ScanLineThreshold(std::span<const uint8_t> pixels) {
    std::array<int64_t, 256> h{};
    for (uint8_t p : pixels) ++h[p];
    return OtsuLevel(h, static_cast<int64_t>(pixels.size()));
}

int32_t ScanContext::RegionThreshold(const Rectangle& r) const {
    std::array<int64_t, 256> h{};
    int64_t n = 0;
    if (Gray) {
        // The ends are computed in 64 bits, so a region near the int32 limit does not overflow.
        // Without a gray image the histogram stays empty and the result is 2.
        for (int64_t y = r.Y; y < int64_t{r.Y} + r.Height; ++y)
            for (int64_t x = r.X; x < int64_t{r.X} + r.Width; ++x) {
                ++h[GrayPixelAccess::GetPixel(*Gray, static_cast<int32_t>(x), static_cast<int32_t>(y))];
                ++n;
            }
    }
    return OtsuLevel(h, n);
}

float ScanContext::SampleBilinear(float x, float y) const {
    auto p = [&](float px, float py) -> float {
        // Non-finite and far-off coordinates count as white and return before the cast, because
        // converting such floats to int32 is undefined.
        if (!Gray || !std::isfinite(px) || !std::isfinite(py)) return 255.0f;
        if (px < -1 || py < -1 || px > static_cast<float>(Gray->Width) || py > static_cast<float>(Gray->Height))
            return 255.0f;
        return static_cast<float>(GrayPixelAccess::GetPixel(*Gray, static_cast<int32_t>(px), static_cast<int32_t>(py)));
    };
    // On a whole coordinate floor and ceil agree and the fraction is 0, so the pixel keeps its
    // full weight. For x = 2.25 and y = 4 the result is 0.75 p(2,4) + 0.25 p(3,4).
    const float x0 = std::floor(x), x1 = std::ceil(x), y0 = std::floor(y), y1 = std::ceil(y);
    const float fx = x - x0, fy = y - y0;
    return (1 - fx) * (1 - fy) * p(x0, y0) + fx * (1 - fy) * p(x1, y0) + (1 - fx) * fy * p(x0, y1) +
           fx * fy * p(x1, y1);
}

}  // namespace zelkar::recognition
