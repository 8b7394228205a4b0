// Whole scans of linear symbols through the C exports beside zxing-cpp: an
// EAN-8, a Code 128, a DataBar Omnidirectional and a DataBar Expanded photo
// pasted into a 640 x 480 picture and, enlarged, into a 2- and a
// 12-megapixel one; each scanned for its own type and for
// every type, at 1 and 8 threads. (zxing-cpp 1.4 fails an internal assertion
// on some enlargements of these photos; the scales below are ones it reads.
// It fails on every enlargement of a DataBar Expanded photo, read on several
// lines: that one has no 12-megapixel picture.)
#include <ZXing/BarcodeFormat.h>

#include "reading_bench_support.hpp"
#include "zelkar_barcode.h"

namespace zelkar::bench {
namespace {

EncodedPicture Sample(const std::string& folder, const std::string& name) {
    for (auto& p : LoadSamples(folder))
        if (p.name == folder + "/" + name) return p;
    return {};
}

const bool registered = [] {
    const struct {
        const char* label;
        const char* folder;
        const char* picture;
        double largeScale;
        int32_t type;
        ZXing::BarcodeFormat format;
    } photos[] = {
        {"linear/ean8", "ean8-1", "3.png", 2.0, ZELKAR_TYPE_EAN8, ZXing::BarcodeFormat::EAN8},
        {"linear/code128", "code128-1", "6.png", 4.0, ZELKAR_TYPE_CODE128, ZXing::BarcodeFormat::Code128},
        {"databar/omni", "rss14-1", "3.png", 4.0, ZELKAR_TYPE_RSS14, ZXing::BarcodeFormat::DataBar},
        {"databar/expanded", "rssexpanded-1", "2.png", 0.0, ZELKAR_TYPE_RSS_EXPANDED,
         ZXing::BarcodeFormat::DataBarExpanded},
    };
    for (const auto& p : photos) {
        const EncodedPicture photo = Sample(p.folder, p.picture);
        if (photo.bytes.empty()) continue;
        const EncodedPicture small = Enlarged(photo, 640, 480, 1.0, 40, 120);
        const EncodedPicture medium =
            p.largeScale > 0 ? Enlarged(photo, 1632, 1224, p.largeScale / 2, 200, 300) : EncodedPicture{};
        const EncodedPicture large =
            p.largeScale > 0 ? Enlarged(photo, 4000, 3000, p.largeScale, 500, 800) : EncodedPicture{};
        if (!small.bytes.empty())
            RegisterFamily(std::string(p.label) + "/640x480", {small}, p.type, ZXing::BarcodeFormats(p.format));
        // Beside zxing-cpp 3.1.1 only (1.4 may fail its assertion at this scale).
        if (!medium.bytes.empty()) {
            const std::string label = std::string(p.label) + "/2MP";
            RegisterReadingSides(label + "/one-type", {medium}, [t = p.type](const EncodedPicture& q) {
                return ScanThroughExports(q, t);
            }, ZXing::BarcodeFormats(p.format), false);
            RegisterReadingSides(label + "/all-types", {medium}, [](const EncodedPicture& q) {
                return ScanThroughExports(q, 0);
            }, {}, false);
        }
        if (!large.bytes.empty())
            RegisterFamily(std::string(p.label) + "/12MP", {large}, p.type, ZXing::BarcodeFormats(p.format));
    }
    return true;
}();

}  // namespace
}  // namespace zelkar::bench
