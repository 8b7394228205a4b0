// Data Matrix reading beside zxing-cpp: one sample photo at about 0.3, 2
// and 12 megapixels (scaled and pasted into a white page), scanned with the
// Data Matrix read type and with every type, at 1 and 8 threads. The pages
// can be written out (DM_BENCH_DUMP=folder) to time dmtxread on them. The
// 12-megapixel page keeps the symbol below the 2,000,000 square pixels that
// the contour tracer takes (1224 pixels a side).
#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/raster/codec.hpp"
#include "reading_bench_support.hpp"

namespace zelkar::bench {
namespace {

const bool kRegistered = [] {
    const std::vector<EncodedPicture> photos = LoadSamples("datamatrix-1");
    const auto photo = std::find_if(photos.begin(), photos.end(), [](const EncodedPicture& p) {
        return p.name == "datamatrix-1/zxing_URL_L_Kayway.png";
    });
    if (photo == photos.end()) return false;
    const auto bitmap = raster::DecodeBitmap(photo->bytes);
    if (!bitmap) return false;
    const struct {
        const char* label;
        int32_t width, height;
        double scale;
    } sizes[] = {{"datamatrix/0.3MP", 640, 480, 2.0}, {"datamatrix/2MP", 1632, 1224, 5.0}, {"datamatrix/12MP", 4000, 3000, 6.0}};
    for (const auto& s : sizes) {
        const int32_t x = static_cast<int32_t>((s.width - bitmap->Width() * s.scale) / 2);
        const int32_t y = static_cast<int32_t>((s.height - bitmap->Height() * s.scale) / 2);
        EncodedPicture page = Enlarged(*photo, s.width, s.height, s.scale, x, y);
        if (const char* dump = std::getenv("DM_BENCH_DUMP")) {
            std::ofstream(std::string(dump) + "/" + std::to_string(s.width) + ".jpg", std::ios::binary)
                .write(reinterpret_cast<const char*>(page.bytes.data()), static_cast<std::streamsize>(page.bytes.size()));
        }
        RegisterFamily(s.label, {page}, 23, ZXing::BarcodeFormat::DataMatrix);
    }
    return true;
}();

}  // namespace
}  // namespace zelkar::bench
