// QR Code reading beside zxing-cpp: one photo at about 0.3, 2 and 12
// megapixels (the photo scaled and centred on a white page), scanned with
// the QR Code read type and with every type, at 1 and 8 threads. The pages
// can be written out (QR_BENCH_DUMP=folder).
#include "reading_bench_support.hpp"

namespace zelkar::bench {
namespace {

constexpr PageSize kPages[] = {{"qr/0.3MP", 640, 480, 1.4}, {"qr/2MP", 1632, 1224, 3.5}, {"qr/12MP", 4000, 3000, 8.0}};

const bool kRegistered =
    RegisterCentredPages("qrcode-1", "18.png", kPages, 24, ZXing::BarcodeFormat::QRCode, "QR_BENCH_DUMP");

}  // namespace
}  // namespace zelkar::bench
