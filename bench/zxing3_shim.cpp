// The benchmarks' bridge to zxing-cpp 3.1.1: a module built against that
// version alone and loaded with dlopen(RTLD_LOCAL | RTLD_DEEPBIND), so that it
// and Debian's zxing-cpp 1.4 (linked into the benchmarks) keep their own
// symbols in one process. Reads with zxing-cpp's default options.
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int ZelkarZxing3Read(const uint8_t* pixels, int width, int height,
                                                                      int stride, int gray, const char* formats) {
    const ZXing::ImageView view(pixels, width, height, gray ? ZXing::ImageFormat::Lum : ZXing::ImageFormat::BGRX,
                                stride);
    ZXing::ReaderOptions options;
    if (formats != nullptr && *formats != '\0') options.setFormats(ZXing::BarcodeFormatsFromString(formats));
    const ZXing::Barcodes results = ZXing::ReadBarcodes(view, options);
    return static_cast<int>(std::count_if(results.begin(), results.end(), [](const auto& r) { return r.isValid(); }));
}

// The formats that a list of format names parses to, as zxing-cpp 3.1.1 writes them ("" for none).
extern "C" __attribute__((visibility("default"))) int ZelkarZxing3Formats(const char* names, char* out, int size) {
    const std::string text = ZXing::ToString(ZXing::BarcodeFormatsFromString(names != nullptr ? names : ""));
    if (size <= 0) return static_cast<int>(text.size());
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::copy_n(text.data(), n, out);
    out[n] = '\0';
    return static_cast<int>(text.size());
}

// ZelkarZxing3Read with each valid result's text handed to `emit`; with
// `addOns` the EAN/UPC add-ons are read too (zxing-cpp ignores them by default).
extern "C" __attribute__((visibility("default"))) int ZelkarZxing3ReadTexts(
    const uint8_t* pixels, int width, int height, int stride, int gray, const char* formats, int addOns,
    void (*emit)(const char* text, int length, void* user), void* user) {
    const ZXing::ImageView view(pixels, width, height, gray ? ZXing::ImageFormat::Lum : ZXing::ImageFormat::BGRX,
                                stride);
    ZXing::ReaderOptions options;
    if (formats != nullptr && *formats != '\0') options.setFormats(ZXing::BarcodeFormatsFromString(formats));
    if (addOns) options.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Read);
    int valid = 0;
    for (const auto& r : ZXing::ReadBarcodes(view, options)) {
        if (!r.isValid()) continue;
        ++valid;
        const std::string text = r.text();
        emit(text.data(), static_cast<int>(text.size()), user);
    }
    return valid;
}
