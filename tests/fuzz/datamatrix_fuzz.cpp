// Feeds arbitrary bytes to the Data Matrix decoders: the first byte picks a
// decoder, the rest is a codeword list, a module grid (sides from the next
// bytes, then the bits) or a small gray picture for the whole reader. Every
// call must end with a text or none.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "recognition/datamatrix/datamatrix_decoder.hpp"
#include "recognition/datamatrix/datamatrix_encodation_decoder.hpp"
#include "recognition/datamatrix/datamatrix_reader.hpp"
#include "recognition/datamatrix/ecc000140_convolutional.hpp"
#include "recognition/datamatrix/ecc000140_decoder.hpp"

using namespace zelkar::recognition;

namespace {

// A width x height grid from the bits of the data (missing bits clear).
BitGrid GridOf(std::span<const uint8_t> bits, int32_t width, int32_t height) {
    BitGrid grid(width, height);
    for (int32_t i = 0; i < width * height && static_cast<size_t>(i / 8) < bits.size(); ++i)
        if ((bits[static_cast<size_t>(i / 8)] >> (i % 8)) & 1) grid.Set(i % width, i / width, true);
    return grid;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const std::span<const uint8_t> body(data + 3, size - 3);
    switch (data[0] % 5) {
        case 0:
            DataMatrixEncodationDecoder::Decode(std::span<const uint8_t>(data + 1, size - 1));
            break;
        case 1: {
            // ECC 200 sizes: even sides 8 .. 144.
            const int32_t w = 8 + 2 * (data[1] % 69), h = 8 + 2 * (data[2] % 69);
            const BitGrid grid = GridOf(body, w, h);
            DataMatrixDecoder::Decode(grid);
            break;
        }
        case 2: {
            const int32_t s = 9 + 2 * (data[1] % 21);
            Ecc000140Decoder::Decode(GridOf(body, s, s));
            break;
        }
        case 3: {
            // A bit stream for the sequential decoder of one level.
            BitList bits;
            for (const uint8_t b : body)
                for (int i = 0; i < 8; ++i) bits.push_back((b >> i) & 1);
            SequentialConvolutionalDecoder decoder(Ecc000140Decoder::CreateCode(2 + data[1] % 4));
            decoder.TrimInput(bits);
            if (!bits.empty()) decoder.DecodeBits(bits, 5000);
            break;
        }
        default: {
            // A gray picture of at most 96 x 96 pixels, values doubled up for contrast.
            const int32_t w = 16 + data[1] % 81, h = 16 + data[2] % 81;
            GrayImage image(w, h, 255);
            for (size_t i = 0; i < image.Pixels.size() && i / 2 < body.size(); ++i)
                image.Pixels[i] = (body[i / 2] >> (i % 2 * 4)) & 8 ? 0 : 255;
            DataMatrixReadSettings settings;
            settings.ReadTypeMask = DataMatrixReader::kDataMatrix | DataMatrixReader::kGs1DataMatrix;
            settings.Gs1Stage = data[1] & 1;
            settings.EngineMode = data[2] % 3;
            ResultLog results;
            DataMatrixReader(settings).ReadAll(image, results);
            break;
        }
    }
    return 0;
}
