// Feeds arbitrary bytes to picture loading: identification, header facts
// and decoding. Loading must end with an image or a library failure.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/image.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/stream.hpp"

// Mutated headers would otherwise describe pictures of up to 2^27 pixels.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    zelkar::limits::SetDecodePixelLimit(int64_t{1} << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto stream = std::make_shared<zelkar::MemoryStream>(std::vector<uint8_t>(data, data + size));
    try {
        auto image = zelkar::graphics::BitmapImage::FromStream(stream);
        if (image->GetBitmap() == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0) std::abort();
        (void)image->GetPixel(image->GetWidth() - 1, image->GetHeight() - 1);
    } catch (const zelkar::Error&) {
    }
    return 0;
}
