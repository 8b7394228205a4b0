#pragma once
// Samplings of one symbol attempt kept for the strategies that ask for the
// same one again: a triple's direct, warped, alternative and realigned reads
// and its format reading often warp the same quadrilateral of the same
// picture. Each sampling is a pure function of its key, so a kept image is
// the image it would compute. The memo is per thread and lives while a
// `QrSamplingMemo::Scope` does; without one nothing is kept.

#include <cstdint>
#include <functional>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/core/quadrilateral_warp.hpp"

namespace zelkar::recognition {

// What was sampled: a warp, a timing-guided module grid (QR Code or Micro
// QR), or the thresholded module centres.
enum class QrSampling : uint8_t { Warp, Timed, MicroTimed, Modules };

struct QrSamplingKey {
    QrSampling Kind;
    QuadrilateralF Quad;
    const GrayImage* Image;
    int32_t Columns, Rows, Scale;
    bool Bilinear;
};

class QrSamplingMemo {
public:
    // The thread's memo while it lives (the previous one is restored after):
    // one per symbol attempt, as the images it is keyed on stay alive.
    class Scope {
    public:
        Scope();
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        QrSamplingMemo* memo_;
        QrSamplingMemo* previous_;
    };

    // The kept image of the key, else the computed one (kept when a scope
    // is active).
    static GrayImage Get(const QrSamplingKey& key, const std::function<GrayImage()>& compute);

private:
    struct Entry {
        QrSamplingKey Key;
        const uint8_t* Pixels;
        int32_t Width, Height;
        GrayImage Value;
    };
    static bool Same(const Entry& e, const QrSamplingKey& key);
    std::vector<Entry> entries_;
    size_t next_ = 0;
};

}  // namespace zelkar::recognition
