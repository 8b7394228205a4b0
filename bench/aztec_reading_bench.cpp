// Aztec reading beside zxing-cpp: the Aztec sample photos, and a 2- and a
// 12-megapixel picture holding one of them enlarged, scanned for Aztec only
// and for every type, at 1 and 8 threads.
#include <ZXing/BarcodeFormat.h>

#include "reading_bench_support.hpp"

namespace zelkar::bench {
namespace {

constexpr int32_t kAztec = 39;  // BarCodeType

const bool kRegistered = [] {
    const std::vector<EncodedPicture> photos = LoadSamples("aztec-1");
    if (photos.empty()) return false;
    RegisterFamily("aztec/photos", photos, kAztec, ZXing::BarcodeFormat::Aztec);
    // tag.png: a 27-module symbol with a quiet zone, 420 pixels wide.
    for (const EncodedPicture& photo : photos) {
        if (photo.name != "aztec-1/tag.png") continue;
        RegisterFamily("aztec/2mp", {Enlarged(photo, 1920, 1080, 1.5, 700, 250)}, kAztec, ZXing::BarcodeFormat::Aztec);
        RegisterFamily("aztec/12mp", {Enlarged(photo, 4000, 3000, 3.0, 1500, 800)}, kAztec, ZXing::BarcodeFormat::Aztec);
    }
    return true;
}();

}  // namespace
}  // namespace zelkar::bench
