#pragma once
// The first image file directory of a TIFF structure (also the Exif block
// of a JPEG): size, resolution and the colour tags.

#include <cstdint>
#include <vector>

#include "util/stream.hpp"

namespace zelkar::graphics {

class TiffHeaderReader {
public:
    // Parses at once from the stream position, which becomes the base of
    // every offset. Running out of data fails with an end-of-data failure.
    explicit TiffHeaderReader(Stream& stream);

    std::vector<uint16_t> bitsPerSample{0};
    int64_t basePosition = 0;
    double xResolution = 0;
    double yResolution = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t photometric = 32767;  // not stated
    uint16_t resolutionUnit = 2;   // inch
    uint16_t compression = 1;
    uint16_t planarConfiguration = 1;
    uint16_t inkSet = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t numberOfInks = 4;

private:
    void Parse(Stream& stream);
};

}  // namespace zelkar::graphics
