// Every sample folder scanned for its own types and for every type, and
// pictures without a symbol (stripes, noise, a text page) at about 0.3, 2
// and 12 megapixels scanned for every type, for EAN-13 and for QR Code:
// ours beside zxing-cpp 3.1.1, at 1 and 8 threads.
#include "reading_bench_support.hpp"
#include "synthetic_pages.hpp"
#include "zelkar_barcode.h"

namespace zelkar::bench {
namespace {

const bool kRegistered = [] {
    for (const SampleFolder& folder : SampleFolders()) {
        std::vector<EncodedPicture> pictures = LoadSamples(folder.Name);
        if (pictures.empty()) continue;
        const std::string label = std::string("samples/") + folder.Name;
        if (folder.Own != 0)
            RegisterReadingSides(label + "/own", pictures, [mask = folder.Own](const EncodedPicture& p) {
                return ScanForTypes(p, mask);
            }, folder.Formats, false);
        RegisterReadingSides(label + "/every", std::move(pictures), [](const EncodedPicture& p) {
            return ScanForTypes(p, 0);
        }, {}, false);
    }
    const struct {
        const char* label;
        int32_t width, height;
    } sizes[] = {{"0.3MP", 640, 480}, {"2MP", 1632, 1224}, {"12MP", 4000, 3000}};
    for (Texture texture : {Texture::Stripes, Texture::Noise, Texture::Text}) {
        for (const auto& size : sizes) {
            const EncodedPicture page = TexturePage(texture, size.width, size.height);
            if (page.bytes.empty()) continue;
            const std::string label = std::string("textures/") + TextureName(texture) + "/" + size.label;
            RegisterReadingSides(label + "/every", {page}, [](const EncodedPicture& p) { return ScanForTypes(p, 0); },
                                 {}, false);
            RegisterReadingSides(label + "/ean13", {page},
                                 [](const EncodedPicture& p) { return ScanForTypes(p, ZELKAR_READ_EAN13); },
                                 ZXing::BarcodeFormat::EAN13, false);
            RegisterReadingSides(label + "/qr", {page},
                                 [](const EncodedPicture& p) { return ScanForTypes(p, ZELKAR_READ_QR); },
                                 ZXing::BarcodeFormat::QRCode, false);
        }
    }
    return true;
}();

}  // namespace
}  // namespace zelkar::bench
