/*
 * Runs one scan on demand and hands out its results one by one. The first MoveNext call runs the
 * pipeline over the session's picture and copies the log into results_; later calls only advance
 * index_, which the Current getters read. The picture is shared with the scan, while the read
 * types, options and limits are copied into the request.
 */
#include "recognition/pipeline/scan_session.hpp"

#include "graphics/image.hpp"
#include "recognition/pipeline/scan_engine.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

// ---- Results ------------------------------------------------------------------

ScanResultData::ScanResultData(DecodedResult& result)
    : Text(result.GetText()), CheckText(result.CheckText), ReadType(result.ReadType) {
    // Corners stays null for a result without points.
    if (!result.Points().empty()) Corners = std::make_shared<PointArray>(result.Points());
}

// ---- Session ------------------------------------------------------------------

ScanSession::ScanSession() : readTypes_(kAllSupportedReadTypes) {}

ScanSession::~ScanSession() {
    if (picture_) picture_->Dispose();
}

// With n reader bits the accepted masks run from 1 to 2^n - 1; SetReadTypes keeps the former mask
// when this test fails.
bool ScanSession::IsValidReadTypeMask(uint64_t mask) {
    // Every bit below the reader bit count is a defined read type.
    return mask >= 1 && (mask >> symbology::kReaderBits) == 0;
}

bool ScanSession::SetReadTypes(uint64_t mask) {
    if (!IsValidReadTypeMask(mask)) return false;
    readTypes_ = mask;
    return true;
}

void ScanSession::SetImage(std::shared_ptr<graphics::BitmapImage> picture) {
    SetPicture(std::make_shared<ScanPicture>(std::move(picture)));
}

void ScanSession::SetPicture(std::shared_ptr<ScanPicture> picture) {
    auto old = std::move(picture_);
    picture_ = std::move(picture);
    if (old) old->Dispose();
}

ScanRequest ScanSession::Request() const {
    return ScanRequest{picture_, readTypes_, Options, TimeLimit, CustomerFieldMode, MedianWindow};
}

void ScanSession::RunScan() {
    // The log is declared before the context, which refers to it, and is thus destroyed after it.
    ResultLog log;
    ScanContext context(Request(), log);
    DefaultScanEngine engine(context);
    engine.Run(context);
    ConvertResults(log);
    context.Dispose();
}

void ScanSession::ConvertResults(ResultLog& log) {
    results_.clear();
    // Null positions are skipped because an expired scan can end before the final stage has
    // compacted the list.
    for (const auto& result : log)
        if (result) results_.emplace_back(*result);
}

// If RunScan throws, state_ stays NotRun and the next call scans again. With 3 results and a limit
// of 2, the calls set index_ to 0 and 1, and the third returns false. The sums are 64-bit so that
// they cannot overflow near the largest limit.
bool ScanSession::MoveNext() {
    if (!picture_) throw ScanException("There is no picture to scan.");
    const int64_t count = static_cast<int64_t>(results_.size());
    if (state_ == State::NotRun) {
        RunScan();
        state_ = State::Enumerating;
        if (!results_.empty() && int64_t{index_} + 1 < ResultLimit) {
            ++index_;
            return true;
        }
        return false;
    }
    if (state_ == State::Enumerating) {
        if (!results_.empty() && index_ >= 0 && index_ < count - 1 && int64_t{index_} + 1 < ResultLimit) {
            ++index_;
            return true;
        }
        state_ = State::Finished;
    }
    return false;
}

// Before the first successful MoveNext index_ is -1, which the cast in Current turns into a huge
// index, so at() throws.
std::u16string ScanSession::GetCurrentText() { return Current().Text; }

std::optional<std::u16string> ScanSession::GetCurrentCheckText() const { return Current().CheckText; }

}  // namespace zelkar::recognition
