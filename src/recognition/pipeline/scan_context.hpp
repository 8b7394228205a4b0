#pragma once
// The state handed to every stage of one scan: the picture and its gray
// image, the requested read types, the options copied from the session when
// the scan starts, the result list the stages append to, and the time limit.
// It includes nothing above the recognition core (see read_stage.hpp).

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/core/scan_picture.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

// The rotation code and option bits of a scan.
struct ScanOptions {
    // Rotation codes: the picture turned clockwise before the scan.
    static constexpr int32_t kNoTurn = 1;
    static constexpr int32_t kTurn90 = 2;
    static constexpr int32_t kTurn180 = 4;
    static constexpr int32_t kTurn270 = 8;
    // Option bits.
    static constexpr int32_t kMedianFilter = 1 << 3;
    static constexpr int32_t kInvertedGray = 1 << 4;
    static constexpr int32_t kColorClustering = 1 << 5;

    int32_t RotationCode = kNoTurn;
    int32_t OptionBits = 1;

    bool Has(int32_t bit) const { return (OptionBits & bit) != 0; }
};

// What a scan takes from its session, copied once when the scan starts.
struct ScanRequest {
    std::shared_ptr<ScanPicture> Picture;  // shared: a rotation turns the session's picture
    uint64_t ReadTypes = 0;
    ScanOptions Options;
    int32_t TimeLimit = 0;  // milliseconds; 0: none
    int32_t CustomerFieldMode = 2;
    int32_t MedianWindow = 3;
};

class ScanContext {
public:
    // Arms the time-limit timer when the limit is above 0, turns the picture
    // by the rotation code and takes its size.
    ScanContext(const ScanRequest& request, ResultLog& results);
    ~ScanContext();
    ScanContext(const ScanContext&) = delete;
    ScanContext& operator=(const ScanContext&) = delete;

    // Set by the gray conversion, before every read stage.
    std::shared_ptr<GrayImage> Gray;
    ResultLog& Results;
    std::shared_ptr<ScanPicture> Picture;
    std::array<int64_t, 256> Histogram{};
    uint64_t ReadTypes;
    ScanOptions Options;
    int32_t MedianWindow;
    // The Australia Post customer-field table: 0 C, 1 N, otherwise the bar values.
    int32_t CustomerFieldMode;
    int32_t Width = 0;
    int32_t Height = 0;
    // Set once by the time-limit timer; long stages test it between units of work.
    std::atomic<bool> Expired{false};
    Rectangle Region;
    // Otsu's thresholds of whole rows and columns of the gray image, made on
    // first use and shared by the stages that read whole lines.
    recognition::LineLevels LineLevels;

    // Otsu's threshold of the gray levels, plus 1.
    static int32_t ScanLineThreshold(std::span<const uint8_t> pixels);
    int32_t RegionThreshold(const Rectangle& rectangle) const;
    // Bilinear sample of the gray image (255 outside it).
    float SampleBilinear(float x, float y) const;
    bool UseMedianFilter() const { return Options.Has(ScanOptions::kMedianFilter); }
    bool UseInvertedGray() const { return Options.Has(ScanOptions::kInvertedGray); }
    bool UseColorClustering() const { return Options.Has(ScanOptions::kColorClustering); }
    void ApplyRotation();
    void OnTimeLimit();
    // Releases the timer; harmless twice.
    void Dispose();

    // The one T of this scan, default-made on first use and dropped with the
    // context: work that later stages or lines of the scan take instead of
    // making it again. Scans on other threads have their own.
    template <class T>
    T& Shared() {
        const std::type_index key(typeid(T));
        for (const auto& [type, object] : shared_)
            if (type == key) return *static_cast<T*>(object.get());
        auto made = std::make_shared<T>();
        T& object = *made;
        shared_.emplace_back(key, std::move(made));
        return object;
    }

private:
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> shared_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread timer_;
};

}  // namespace zelkar::recognition
