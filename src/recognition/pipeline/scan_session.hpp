#pragma once
// The scan session: the picture under scan, the read types, limits and
// options, the run of the pipeline on the first request and the enumeration
// of its results.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "recognition/core/corner_points.hpp"
#include "recognition/core/decoded_result.hpp"
#include "recognition/core/scan_picture.hpp"
#include "recognition/pipeline/scan_context.hpp"

namespace zelkar::graphics {
class BitmapImage;
}

namespace zelkar::recognition {

// One result as the session hands it out.
class ScanResultData {
public:
    explicit ScanResultData(DecodedResult& result);

    std::shared_ptr<const PointArray> Corners;
    std::u16string Text;
    std::optional<std::u16string> CheckText;
    uint64_t ReadType = 0;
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
    void SetPicture(std::shared_ptr<ScanPicture> picture);
    const std::shared_ptr<ScanPicture>& Picture() const { return picture_; }
    // What a scan takes from the session: the shared picture and copies of
    // the read types, options and limits.
    ScanRequest Request() const;

    ScanOptions Options;
    int32_t TimeLimit = 0;  // milliseconds; 0: none
    int32_t ResultLimit = 2147483647;
    int32_t CustomerFieldMode = 2;
    int32_t MedianWindow = 3;

private:
    enum class State : uint8_t { NotRun, Enumerating, Finished };

    void RunScan();
    void ConvertResults(ResultLog& log);

    std::vector<ScanResultData> results_;
    std::shared_ptr<ScanPicture> picture_;
    uint64_t readTypes_;
    State state_ = State::NotRun;
    int32_t index_ = -1;
};

}  // namespace zelkar::recognition
