/*
 * Sets up the state that the stages of one scan share, and computes gray thresholds and samples
 * for them. For a positive limit the constructor starts a timer thread, which sets Expired and
 * interrupts nothing, so the scan has to poll that flag. The timer thread and Dispose meet through
 * stopping_, which both touch under lock_, and wake_ ends the wait early.
 */
#include "recognition/pipeline/scan_context.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "graphics/image.hpp"
#include "recognition/core/scan_threshold.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

// Results is kept as a reference, so the caller's list must outlive the context.
ScanContext::ScanContext(const ScanRequest& request, ResultLog& results)
    : Results(results),
      Picture(request.Picture),
      ReadTypes(request.ReadTypes),
      Options(request.Options),
      MedianWindow(request.MedianWindow),
      CustomerFieldMode(request.CustomerFieldMode) {
    if (request.TimeLimit > 0) {
        const auto limit = std::chrono::milliseconds(request.TimeLimit);
        timer_ = std::thread([this, limit] {
            std::unique_lock<std::mutex> lock(lock_);
            // False means the limit ran out with stopping_ still unset; a wake-up without the flag
            // goes back to waiting.
            if (!wake_.wait_for(lock, limit, [this] { return stopping_; })) {
                lock.unlock();
                OnTimeLimit();
            }
        });
    }
    // Comes before the size is read: a 640 by 480 picture turned by 90 degrees is 480 by 640.
    ApplyRotation();
    if (Picture) {
        Width = Picture->Width();
        Height = Picture->Height();
    }
    Region = {0, 0, Width, Height};
}

ScanContext::~ScanContext() { Dispose(); }

void ScanContext::Dispose() {
    {
        // Without the lock the flag could change between the timer's test and its sleep, and
        // Dispose would then wait out the whole limit.
        std::lock_guard<std::mutex> lock(lock_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A joined thread is no longer joinable, so a second call passes by. The id test keeps the
    // timer thread from joining itself.
    if (timer_.joinable() && timer_.get_id() != std::this_thread::get_id()) timer_.join();
}

void ScanContext::OnTimeLimit() {
    // Fires once: the flag is set and the timer stops.
    Expired.store(true);
}

void ScanContext::ApplyRotation() {
    if (!Picture) return;
    switch (Options.RotationCode) {
        case ScanOptions::kTurn90: Picture->Rotate(90); break;
        case ScanOptions::kTurn180: Picture->Rotate(180); break;
        case ScanOptions::kTurn270: Picture->Rotate(270); break;
        default: break;
    }
}

int32_t ScanContext::ScanLineThreshold(std::span<const uint8_t> pixels) { return OtsuThresholdOfValues(pixels); }

int32_t ScanContext::RegionThreshold(const Rectangle& r) const {
    std::array<int64_t, 256> h{};
    int64_t n = 0;
    // Direct row access needs exactly Width times Height pixels in the buffer; otherwise the loop
    // further down asks GetPixel.
    if (Gray && r.Width > 0 && r.Height > 0 &&
        Gray->Pixels.size() == static_cast<size_t>(std::max(Gray->Width, 0)) * static_cast<size_t>(std::max(Gray->Height, 0))) {
        // The part inside the picture counted from its rows, every pixel
        // outside as light (255).
        const GrayImage& g = *Gray;
        const int64_t x0 = std::max<int64_t>(r.X, 0), x1 = std::min<int64_t>(int64_t{r.X} + r.Width, g.Width);
        const int64_t y0 = std::max<int64_t>(r.Y, 0), y1 = std::min<int64_t>(int64_t{r.Y} + r.Height, g.Height);
        n = int64_t{r.Width} * r.Height;
        int64_t inside = 0;
        if (x0 < x1 && y0 < y1) {
            // Neighbouring pixels count into separate tables, so a run of one gray value does not
            // wait on a single counter.
            std::array<std::array<int64_t, 256>, 2> counts{};
            for (int64_t y = y0; y < y1; ++y) {
                const uint8_t* row = g.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(g.Width);
                int64_t x = x0;
                for (; x + 2 <= x1; x += 2) {
                    ++counts[0][row[x]];
                    ++counts[1][row[x + 1]];
                }
                if (x < x1) ++counts[0][row[x]];
            }
            for (size_t v = 0; v < 256; ++v) h[v] = counts[0][v] + counts[1][v];
            inside = (x1 - x0) * (y1 - y0);
        }
        // A 10 by 4 region that starts 2 columns left of the picture has n = 40 and inside = 32,
        // so 8 pixels go to level 255.
        h[255] += n - inside;
        return OtsuThresholdOfHistogram(h, n);
    }
    if (Gray) {
        for (int64_t y = r.Y; y < int64_t{r.Y} + r.Height; ++y)
            for (int64_t x = r.X; x < int64_t{r.X} + r.Width; ++x) {
                ++h[GrayPixelAccess::GetPixel(*Gray, static_cast<int32_t>(x), static_cast<int32_t>(y))];
                ++n;
            }
    }
    return OtsuThresholdOfHistogram(h, n);
}

float ScanContext::SampleBilinear(float x, float y) const {
    auto p = [&](float px, float py) -> float {
        // These tests precede the cast because converting a float outside the int32_t range is
        // undefined.
        if (!Gray || !std::isfinite(px) || !std::isfinite(py)) return 255.0f;
        if (px < -1 || py < -1 || px > static_cast<float>(Gray->Width) || py > static_cast<float>(Gray->Height))
            return 255.0f;
        return static_cast<float>(GrayPixelAccess::GetPixel(*Gray, static_cast<int32_t>(px), static_cast<int32_t>(py)));
    };
    // At x = 2.25, y = 5 the weights are 0.75 for column 2 and 0.25 for column 3, so grays 100 and
    // 200 give 125.
    const float x0 = std::floor(x), x1 = std::ceil(x), y0 = std::floor(y), y1 = std::ceil(y);
    const float fx = x - x0, fy = y - y0;
    return (1 - fx) * (1 - fy) * p(x0, y0) + fx * (1 - fy) * p(x1, y0) + (1 - fx) * fy * p(x0, y1) +
           fx * fy * p(x1, y1);
}

}  // namespace zelkar::recognition
