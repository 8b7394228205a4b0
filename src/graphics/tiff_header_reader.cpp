// The TIFF header facts: byte order, the first directory's size, resolution
// and pixel format.
#include "graphics/tiff_header_reader.hpp"

#include "graphics/image_sniffer_reader.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {

using detail::Reader;

// The base is taken from the stream before Parse moves it, so a TIFF block embedded in a larger
// stream resolves its offsets correctly.
TiffHeaderReader::TiffHeaderReader(Stream& stream) : basePosition(stream.Position()) { Parse(stream); }

void TiffHeaderReader::Parse(Stream& s) {
    Reader r(s);
    uint8_t order[2];
    r.Read(order, 2);
    // Anything other than "MM" is read as little-endian. This has to be set before the first
    // multi-byte read.
    r.SetBigEndian(order[0] == 'M' && order[1] == 'M');
    // Without the marker 42 the fields keep their defaults and no failure is raised.
    if (r.U16() != 42) return;
    const uint32_t ifd = r.U32();
    r.Seek(basePosition + ifd);
    const uint16_t count = r.U16();
    const int64_t first = s.Position();
    for (uint32_t i = 0; i < count; ++i) {
        // Entries are 12 bytes long. Seeking from the first one each time makes it irrelevant
        // where reading the previous value left the stream.
        r.Seek(first + 12 * int64_t{i});
        const uint16_t tag = r.U16();
        const uint16_t type = r.U16();
        const uint32_t n = r.U32();
        // A value longer than the entry's four-byte field is stored elsewhere, and the field holds
        // its offset. Three 16-bit samples need 6 bytes and are followed; two fit in place.
        const bool outOfPlace = ((type == 1 || type == 2) && n > 4) || (type == 3 && n > 2) || (type == 4 && n > 1) ||
                                type == 5;
        if (outOfPlace) r.Seek(basePosition + r.U32());
        switch (tag) {
            case 256: width = type == 3 ? r.U16() : r.U32(); break;
            case 257: height = type == 3 ? r.U16() : r.U32(); break;
            case 258:
                // Checked before the vector is sized, so a huge count in the data cannot cause a
                // huge allocation. The 64-bit product cannot overflow.
                if (int64_t{n} * 2 > r.Remaining()) throw EndOfDataException("The bits-per-sample values extend beyond the data.");
                bitsPerSample.assign(n, 0);
                for (uint32_t k = 0; k < n; ++k) bitsPerSample[k] = r.U16();
                break;
            case 259: compression = r.U16(); break;
            case 262: photometric = r.U16(); break;
            case 277: samplesPerPixel = r.U16(); break;
            case 284: planarConfiguration = r.U16(); break;
            case 296: resolutionUnit = r.U16(); break;
            case 332: inkSet = r.U16(); break;
            case 334: numberOfInks = r.U16(); break;
            case 282:
            case 283: {
                const uint32_t num = r.U32();
                const uint32_t den = r.U32();
                const double value = den == 0 ? 0.0 : static_cast<double>(num / den);
                (tag == 282 ? xResolution : yResolution) = value;
                break;
            }
            default: break;
        }
    }
}

}  // namespace zelkar::graphics
