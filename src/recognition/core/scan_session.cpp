/*
 * Loads a picture, scans it once and hands out the results one at a time. ImageScanner decodes a
 * file or stream and gives the picture and read types to its ScanSession. The first MoveNext
 * builds a context and an engine, runs the scan and copies the log into results_; later calls only
 * advance index_. Picture, read types and options therefore have to be set before that first call.
 */
#include "recognition/core/scan_session.hpp"

#include <cmath>
#include <filesystem>

#include "graphics/image.hpp"
#include "platform/raster/bitmap.hpp"
#include "recognition/api/bar_code_read_type.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/core/scan_pipeline.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t kAllSupported = static_cast<uint64_t>(ToBits(BarCodeReadType::AllSupportedTypes));
constexpr uint64_t kQr = static_cast<uint64_t>(ToBits(BarCodeReadType::QR));

}  // namespace

// ---- Pictures -------------------------------------------------------------------

std::shared_ptr<graphics::BitmapImage> BitmapRotator::Rotate(int32_t angle,
                                                             const std::shared_ptr<graphics::BitmapImage>& bitmap) {
    // This return comes before the null check, so a missing bitmap fails only when a real turn is
    // asked for.
    if (angle == 0 || angle == 360) return bitmap;
    if (angle != 90 && angle != 180 && angle != 270)
        throw ArgumentException("The picture can only be turned by 0, 90, 180 or 270 degrees.");
    if (!bitmap || !bitmap->GetBitmap()) ThrowArgumentNull("bitmap");
    const auto source = bitmap->GetBitmap()->CopyTo(raster::kNative32, raster::AlphaType::Premul);
    if (!source) throw InvalidOperationException("The picture cannot be turned.");
    const int64_t w = source->Width(), h = source->Height();
    auto turned = std::make_shared<graphics::BitmapImage>(static_cast<int32_t>(w), static_cast<int32_t>(h),
                                                          raster::kNative32, 96.0f, 96.0f);
    raster::Bitmap& target = *turned->GetBitmap();
    // Each target pixel centre turned back about the picture's centre; the
    // turned content is centred in the same frame, the rest transparent.
    for (int64_t y = 0; y < h; ++y) {
        uint32_t* out = target.Row(static_cast<int32_t>(y));
        for (int64_t x = 0; x < w; ++x) {
            // Offsets run from the picture's centre to the pixel's centre. In a 2 by 2 picture
            // turned by 90, target (1, 0) has px 0.5 and py -0.5, which gives u and v -0.5 and
            // source (0, 0): a clockwise turn.
            const double px = static_cast<double>(x) + 0.5 - static_cast<double>(w) / 2;
            const double py = static_cast<double>(y) + 0.5 - static_cast<double>(h) / 2;
            double u = 0, v = 0;
            if (angle == 90) {
                u = py, v = -px;
            } else if (angle == 180) {
                u = -px, v = -py;
            } else {
                u = -py, v = px;
            }
            const int64_t sx = static_cast<int64_t>(std::floor(u + static_cast<double>(w) / 2));
            const int64_t sy = static_cast<int64_t>(std::floor(v + static_cast<double>(h) / 2));
            // The frame keeps its size, so a picture that is not square loses what turns out of
            // it. A 4 by 2 picture turned by 90 keeps source columns 1 and 2, and target columns 0
            // and 3 stay transparent.
            out[x] = sx >= 0 && sy >= 0 && sx < w && sy < h ? source->Row(static_cast<int32_t>(sy))[sx] : 0u;
        }
    }
    target.NotifyPixelsChanged();
    return turned;
}

// Unlike BitmapRotator, this refuses 360.
void ScanPicture::Rotate(int32_t angle) {
    if (angle == 0) return;
    if (angle != 90 && angle != 180 && angle != 270)
        throw ArgumentException("The picture can only be turned by 0, 90, 180 or 270 degrees.");
    bitmap_ = BitmapRotator::Rotate(angle, bitmap_);
}

void ScanPicture::Dispose() {
    if (bitmap_) bitmap_->Dispose();
    bitmap_.reset();
}

bool Quadrilateral::IsEmpty() const {
    return P1 == Point{} && P2 == Point{} && P3 == Point{} && P4 == Point{};
}

// ---- Results ------------------------------------------------------------------

ScanResultData::ScanResultData(DecodedResult& result)
    : Text(result.GetText()), RawData(result.RawData), CheckText(result.CheckText), ReadType(result.ReadType) {
    // Corners stays null for a result without points, so readers have to test it.
    if (!result.Points().empty()) Corners = std::make_shared<PointArray>(result.Points());
}

// The bytes are built on the first call and kept, so later changes to RawData or Text do not show.
// Each value is cut to its low 8 bits: 300 becomes 44.
const std::vector<uint8_t>& ScanResultData::GetRawBytes() {
    if (rawBytes_) return *rawBytes_;
    std::vector<uint8_t> bytes;
    if (RawData) {
        for (int32_t v : *RawData) bytes.push_back(static_cast<uint8_t>(v));
    } else {
        for (char16_t c : Text) bytes.push_back(static_cast<uint8_t>(c));
    }
    rawBytes_ = std::move(bytes);
    return *rawBytes_;
}

// ---- Session ------------------------------------------------------------------

ScanSession::ScanSession() : readTypes_(kAllSupported) {}

ScanSession::~ScanSession() {
    if (picture_) picture_->Dispose();
}

bool ScanSession::IsValidReadTypeMask(uint64_t mask) {
    // Bits 0 to 53 are each a defined read type.
    return mask >= 1 && (mask >> 54) == 0;
}

// A refused mask leaves the earlier read types in force.
bool ScanSession::SetReadTypes(uint64_t mask) {
    if (!IsValidReadTypeMask(mask)) return false;
    readTypes_ = mask;
    return true;
}

// Disposing the old holder disposes its bitmap, so the new picture must not be the bitmap already
// held.
void ScanSession::SetImage(std::shared_ptr<graphics::BitmapImage> picture) {
    auto old = std::move(picture_);
    picture_ = std::make_shared<ScanPicture>(std::move(picture));
    if (old) old->Dispose();
}

// The mode is only recorded in the context and does not choose the engine. It is set first because
// the engine's constructor receives the context.
std::unique_ptr<ScanEngine> ScanSession::CreateEngine(int32_t mode, ScanContext& context) {
    context.EngineMode = mode;
    return std::make_unique<DefaultScanEngine>(context);
}

// The log is declared before the context, which refers to it, and so outlives it. Results are
// copied out here because the log ends with this call.
void ScanSession::RunScan() {
    ResultLog log;
    ScanContext context(*this, log);
    auto engine = CreateEngine(0, context);
    engine->Run(context);
    ConvertResults(log);
    context.Dispose();
}

// Empty log entries are skipped, so indices in results_ can differ from those in the log.
void ScanSession::ConvertResults(ResultLog& log) {
    results_.clear();
    for (const auto& result : log)
        if (result) results_.emplace_back(*result);
}

// state_ 0 means not scanned, 1 enumerating, 3 finished. If the scan throws, state_ stays 0 and
// the next call scans again. With ResultLimit 2, index_ goes from -1 to 0 and 1, then the call
// returns false and index_ stays on the last result.
bool ScanSession::MoveNext() {
    if (!picture_) throw ScanException("There is no picture to scan.");
    const int64_t count = static_cast<int64_t>(results_.size());
    if (state_ == 0) {
        RunScan();
        state_ = 1;
        if (!results_.empty() && int64_t{index_} + 1 < ResultLimit) {
            ++index_;
            return true;
        }
        return false;
    }
    if (state_ == 1) {
        if (!results_.empty() && index_ >= 0 && index_ < count - 1 && int64_t{index_} + 1 < ResultLimit) {
            ++index_;
            return true;
        }
        state_ = 3;
    }
    return false;
}

// Before a successful MoveNext index_ is -1, which becomes a huge index that at() rejects with an
// exception.
std::u16string ScanSession::GetCurrentText() {
    ScanResultData& r = results_.at(static_cast<size_t>(index_));
    if (r.ReadType != kQr) return r.Text;
    const std::vector<uint8_t>& bytes = r.GetRawBytes();
    const std::u16string decoded = Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // QR bytes are tried as UTF-8 first, so C3 A9 reads as one character, U+00E9. A replacement
    // character in the outcome selects the decoded result's own text instead.
    return decoded.find(u'\uFFFD') != std::u16string::npos ? r.Text : decoded;
}

std::optional<std::u16string> ScanSession::GetCurrentCheckText() const { return Current().CheckText; }

// ---- Scanner ------------------------------------------------------------------

ImageScanner::ImageScanner(const std::u16string& path) { Open(path, std::nullopt); }

std::unique_ptr<ImageScanner> ImageScanner::ForTypes(const std::u16string& path, uint64_t mask) {
    // The default constructor is private, which std::make_unique could not call.
    std::unique_ptr<ImageScanner> s(new ImageScanner());
    s->Open(path, mask);
    return s;
}

ImageScanner::ImageScanner(const std::shared_ptr<Stream>& stream) { Open(stream, std::nullopt); }

std::unique_ptr<ImageScanner> ImageScanner::FromStreamForTypes(const std::shared_ptr<Stream>& stream, uint64_t mask) {
    std::unique_ptr<ImageScanner> s(new ImageScanner());
    s->Open(stream, mask);
    return s;
}

void ImageScanner::Open(const std::u16string& path, std::optional<uint64_t> mask) {
    const std::string utf8 = Utf16ToUtf8(path);
    std::error_code ec;
    // With ec passed, a file system error gives false rather than an exception of its own, so it
    // ends in the same argument failure as a missing file.
    if (utf8.empty() || !std::filesystem::is_regular_file(std::filesystem::path(utf8), ec))
        throw ArgumentException("The picture file does not exist: '" + utf8 + "'.");
    std::vector<uint8_t> bytes;
    {
        FileStream file(utf8, FileMode::Open, FileAccess::Read);
        bytes = file.ReadToEnd();
    }
    auto decoded = graphics::BitmapImage::FromStream(MemoryStream::Fixed(bytes, false), true);
    // The session gets a copy, and the decoded original is disposed on both the normal and the
    // failing path.
    try {
        auto copy = std::dynamic_pointer_cast<graphics::BitmapImage>(decoded->Clone());
        if (!copy) throw InvalidOperationException("The picture could not be copied.");
        session_.SetReadTypes(mask.value_or(kAllSupported));
        session_.SetImage(std::move(copy));
    } catch (...) {
        decoded->Dispose();
        throw;
    }
    decoded->Dispose();
}

void ImageScanner::Open(const std::shared_ptr<Stream>& stream, std::optional<uint64_t> mask) {
    if (!stream) ThrowArgumentNull("stream");
    if (!mask) stream->SetPosition(0);
    auto picture = graphics::BitmapImage::FromStream(stream, true);
    session_.SetReadTypes(mask.value_or(kAllSupported));
    session_.SetImage(std::move(picture));
}

// Does not start a scan: the list is empty until MoveNext has run one. ResultLimit bounds only the
// enumeration, so results beyond it are included here.
std::vector<std::shared_ptr<BarcodeInfo>> ImageScanner::GetResults() {
    std::vector<std::shared_ptr<BarcodeInfo>> infos;
    for (const ScanResultData& r : session_.Results()) infos.push_back(BarcodeInfo::FromResult(r));
    return infos;
}

}  // namespace zelkar::recognition
