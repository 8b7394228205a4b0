// QR Code reading beside zxing-cpp: one photo at about 0.3, 2 and 12
// megapixels (the photo scaled and pasted into a white page), scanned with
// the QR Code read type and with every type, at 1 and 8 threads.
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/raster/codec.hpp"
#include "reading_bench_support.hpp"

namespace zelkar::bench {
namespace {

const bool kRegistered = [] {
    const std::vector<EncodedPicture> photos = LoadSamples("qrcode-1");
    const auto photo = std::find_if(photos.begin(), photos.end(),
                                    [](const EncodedPicture& p) { return p.name == "qrcode-1/18.png"; });
    if (photo == photos.end()) return false;
    const auto bitmap = raster::DecodeBitmap(photo->bytes);
    if (!bitmap) return false;
    const struct {
        const char* label;
        int32_t width, height;
        double scale;
    } sizes[] = {{"qr/0.3MP", 640, 480, 1.4}, {"qr/2MP", 1632, 1224, 3.5}, {"qr/12MP", 4000, 3000, 8.0}};
    for (const auto& s : sizes) {
        // Centred on the page.
        const int32_t x = static_cast<int32_t>((s.width - bitmap->Width() * s.scale) / 2);
        const int32_t y = static_cast<int32_t>((s.height - bitmap->Height() * s.scale) / 2);
        EncodedPicture page = Enlarged(*photo, s.width, s.height, s.scale, x, y);
        if (const char* dump = std::getenv("QR_BENCH_DUMP")) {
            std::ofstream(std::string(dump) + "/" + std::to_string(s.width) + ".jpg", std::ios::binary)
                .write(reinterpret_cast<const char*>(page.bytes.data()), static_cast<std::streamsize>(page.bytes.size()));
        }
        RegisterFamily(s.label, {page}, 24, ZXing::BarcodeFormat::QRCode);
    }
    return true;
}();

}  // namespace
}  // namespace zelkar::bench
