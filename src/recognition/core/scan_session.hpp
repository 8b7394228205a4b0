#pragma once
// The scanner facade over a picture source and its scan session: the picture
// under scan, the read types and limits, the run of the pipeline and the
// enumeration of its results.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "util/object.hpp"
#include "util/stream.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics {
class BitmapImage;
}

namespace zelkar::recognition {

class ScanEngine;
class ScanContext;
class BarcodeInfo;

struct ScanOptions {
    int32_t RotationCode = 1;  // 2, 4, 8: turn by 90, 180, 270 degrees
    int32_t OptionBits = 1;    // bit 3 median filter, bit 4 inverted gray, bit 5 colour clustering
};

// Quarter turns of a picture about its centre, in the same frame.
struct BitmapRotator {
    // 0 and 360 give the same picture; 90, 180, 270 a new one; another angle
    // is an argument failure.
    static std::shared_ptr<graphics::BitmapImage> Rotate(int32_t angle,
                                                         const std::shared_ptr<graphics::BitmapImage>& bitmap);
};

// The holder of the picture under scan.
class ScanPicture {
public:
    explicit ScanPicture(std::shared_ptr<graphics::BitmapImage> bitmap) : bitmap_(std::move(bitmap)) {}
    const std::shared_ptr<graphics::BitmapImage>& Bitmap() const { return bitmap_; }
    void SetBitmap(std::shared_ptr<graphics::BitmapImage> bitmap) { bitmap_ = std::move(bitmap); }
    void Rotate(int32_t angle);
    void Dispose();

private:
    std::shared_ptr<graphics::BitmapImage> bitmap_;
};

// An immutable copy of corner points.
class PointArray {
public:
    explicit PointArray(const std::vector<Point>& points) : points_(points) {}
    const std::vector<Point>& Points() const { return points_; }

private:
    std::vector<Point> points_;
};

// Four integer corners of a two-dimensional symbol.
struct Quadrilateral {
    Point P1, P2, P3, P4;
    bool IsEmpty() const;
    // First, second, fourth, third.
    std::vector<Point> ToPointArray() const { return {P1, P2, P4, P3}; }
};

// One result as handed to the reading API.
class ScanResultData {
public:
    explicit ScanResultData(DecodedResult& result);
    const std::vector<uint8_t>& GetRawBytes();

    std::shared_ptr<const PointArray> Corners;
    std::u16string Text;
    std::optional<std::vector<int32_t>> RawData;
    std::optional<std::u16string> CheckText;
    uint64_t ReadType = 0;

private:
    std::optional<std::vector<uint8_t>> rawBytes_;
};

class ScanSession {
public:
    ScanSession();
    ~ScanSession();

    bool MoveNext();
    std::u16string GetCurrentText();
    std::optional<std::u16string> GetCurrentCheckText() const;
    const ScanResultData& Current() const { return results_.at(static_cast<size_t>(index_)); }
    const std::vector<ScanResultData>& Results() const { return results_; }

    bool SetReadTypes(uint64_t mask);
    static bool IsValidReadTypeMask(uint64_t mask);
    uint64_t ReadTypes() const { return readTypes_; }
    // Replaces the picture and disposes the old one.
    void SetImage(std::shared_ptr<graphics::BitmapImage> picture);
    const std::shared_ptr<ScanPicture>& Picture() const { return picture_; }

    ScanOptions Options;
    int32_t TimeLimit = 0;  // milliseconds; 0: none
    int32_t ResultLimit = 2147483647;
    int32_t CustomerFieldMode = 2;
    int32_t MedianWindow = 3;

    static std::unique_ptr<ScanEngine> CreateEngine(int32_t mode, ScanContext& context);

private:
    void RunScan();
    void ConvertResults(ResultLog& log);

    std::vector<ScanResultData> results_;
    std::shared_ptr<ScanPicture> picture_;
    uint64_t readTypes_;
    int32_t state_ = 0;
    int32_t index_ = -1;
};

// A picture source made ready for a scan: decoded, owned by one session.
class ImageScanner {
public:
    // An empty path or no file there: an argument failure.
    explicit ImageScanner(const std::u16string& path);
    static std::unique_ptr<ImageScanner> ForTypes(const std::u16string& path, uint64_t mask);
    // No stream: an argument-null failure. The all-types form reads from the
    // stream's start, the mask form from its current position.
    explicit ImageScanner(const std::shared_ptr<Stream>& stream);
    static std::unique_ptr<ImageScanner> FromStreamForTypes(const std::shared_ptr<Stream>& stream, uint64_t mask);

    std::vector<std::shared_ptr<BarcodeInfo>> GetResults();
    ScanSession& Session() { return session_; }

private:
    ImageScanner() = default;
    void Open(const std::u16string& path, std::optional<uint64_t> mask);
    void Open(const std::shared_ptr<Stream>& stream, std::optional<uint64_t> mask);
    ScanSession session_;
};

}  // namespace zelkar::recognition
