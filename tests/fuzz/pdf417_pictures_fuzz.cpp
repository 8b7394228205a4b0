// Feeds small arbitrary gray pictures to the PDF417 and MicroPDF417 readers:
// the first two bytes give the width and height, the rest the pixels (run
// lengths of dark and light from each byte, so that bar-like rows occur).
// Every read must end with results or none; crashes and undefined behaviour
// are failures.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/pdf417/micro_pdf417_reader.hpp"
#include "recognition/pdf417/pdf417_read_stage.hpp"

using namespace zelkar::recognition;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int32_t width = 8 + data[0] % 120, height = 2 + data[1] % 60;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 255);
    // Rows built from the bytes: each byte a run of 1-8 pixels, dark or light;
    // rows repeat the previous row when the bytes run out.
    size_t at = 2;
    for (int32_t y = 0; y < height; ++y) {
        if (at >= size) {
            if (y > 0)
                std::copy(pixels.begin() + (y - 1) * width, pixels.begin() + y * width, pixels.begin() + y * width);
            continue;
        }
        for (int32_t x = 0; x < width && at < size; ++at) {
            const int32_t run = 1 + (data[at] & 7);
            const uint8_t value = (data[at] & 8) ? 20 : 235;
            for (int32_t k = 0; k < run && x < width; ++k, ++x) pixels[static_cast<size_t>(x + y * width)] = value;
        }
    }
    GrayImage image(width, height, pixels);
    const auto a = Pdf417ReadStage::ReadSymbols(image);
    GrayImage copy(width, height, pixels);
    const auto b = MicroPdf417Reader::Read(copy);
    return a.size() + b.size() > 1000 ? 1 : 0;
}
