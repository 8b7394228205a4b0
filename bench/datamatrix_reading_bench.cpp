// Data Matrix reading beside zxing-cpp: one sample photo at about 0.3, 2
// and 12 megapixels (scaled and centred on a white page), scanned with the
// Data Matrix read type and with every type, at 1 and 8 threads. The pages
// can be written out (DM_BENCH_DUMP=folder) to time dmtxread on them. The
// 12-megapixel page keeps the symbol below the 2,000,000 square pixels that
// the contour tracer takes (1224 pixels a side).
#include "reading_bench_support.hpp"

namespace zelkar::bench {
namespace {

constexpr PageSize kPages[] = {
    {"datamatrix/0.3MP", 640, 480, 2.0}, {"datamatrix/2MP", 1632, 1224, 5.0}, {"datamatrix/12MP", 4000, 3000, 6.0}};

const bool kRegistered = RegisterCentredPages("datamatrix-1", "zxing_URL_L_Kayway.png", kPages, 23,
                                              ZXing::BarcodeFormat::DataMatrix, "DM_BENCH_DUMP");

}  // namespace
}  // namespace zelkar::bench
