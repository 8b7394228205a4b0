// PDF417 reading beside zxing-cpp: a sample photo pasted, scaled, into
// pictures of 0.3, 2 and 12 megapixels, scanned for PDF417 alone and for
// every type, at 1 and 8 threads.
#include <ZXing/BarcodeFormat.h>

#include <string>
#include <vector>

#include "reading_bench_support.hpp"

namespace {

using zelkar::bench::EncodedPicture;

const bool kRegistered = [] {
    const auto samples = zelkar::bench::LoadSamples("pdf417-1");
    const EncodedPicture* photo = nullptr;
    for (const auto& p : samples)
        if (p.name == "pdf417-1/02.png") photo = &p;
    if (!photo) return false;
    struct Size {
        const char* label;
        int32_t width, height;
        double scale;
    };
    for (const Size& s : {Size{"pdf417/0.3MP", 640, 480, 1.5}, Size{"pdf417/2MP", 1632, 1224, 3.0},
                          Size{"pdf417/12MP", 4000, 3000, 6.0}}) {
        const EncodedPicture picture = zelkar::bench::Enlarged(*photo, s.width, s.height, s.scale, s.width / 5, s.height / 4);
        if (picture.bytes.empty()) continue;
        zelkar::bench::RegisterFamily(s.label, {picture}, 25, ZXing::BarcodeFormat::PDF417);
    }
    return true;
}();

}  // namespace
