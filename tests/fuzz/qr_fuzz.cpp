// Feeds arbitrary bytes to the QR Code and Micro QR decoders: the first byte
// picks a path and a version, the rest is a bit stream, a module grid or a
// small picture. Every decode must end with a text or none; a symbol read
// from a grid must stand for the text it reports.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "recognition/qr/micro_qr_decoder.hpp"
#include "recognition/qr/qr_bit_stream_decoder.hpp"
#include "recognition/qr/qr_decoder.hpp"
#include "recognition/qr/qr_reader.hpp"
#include "recognition/qr/qr_tables.hpp"
#include "recognition/qr/qr_text_redecoder.hpp"
#include "util/text.hpp"

using namespace zelkar::recognition;

namespace {

// The bits of the bytes, most significant first.
std::vector<uint8_t> Bits(std::span<const uint8_t> bytes) { return BitStreamReader::BytesToBits(bytes); }

// One module a bit, repeated over the grid.
GrayImage Grid(std::span<const uint8_t> bytes, int32_t side) {
    GrayImage grid(side, side, 0);
    const std::vector<uint8_t> bits = Bits(bytes);
    if (bits.empty()) return grid;
    for (size_t i = 0; i < grid.Pixels.size(); ++i) grid.Pixels[i] = bits[i % bits.size()];
    return grid;
}

// Every byte as read and every character took bits of the stream: a digit
// 10/3 bits, an application indicator's four bytes 12, an ECI marker's
// eighteen characters at least 12.
void CheckText(const std::optional<QrStreamText>& text, int32_t bitCount) {
    if (!text) return;
    if (text->Bytes.size() > static_cast<size_t>(bitCount) / 3 + 4) std::abort();
    if (text->Text.size() > 2 * static_cast<size_t>(bitCount) + 64) std::abort();
    (void)QrTextRedecoder::Redecode(text->Text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::span<const uint8_t> body(data + 2, size - 2);
    const int32_t version = 1 + data[1] % 40, micro = 1 + data[1] % 4;
    switch (data[0] % 5) {
        case 0: {
            BitStreamReader reader(Bits(body));
            CheckText(QrBitStreamDecoder(version).Decode(reader), reader.Count());
            break;
        }
        case 1: {
            BitStreamReader reader(Bits(body));
            CheckText(MicroQrBitStreamDecoder(micro).Decode(reader), reader.Count());
            break;
        }
        case 2: {
            const int32_t side = QrTables::SymbolSize(version);
            const QrDataBits bits = QrDecoder::ReadDataBits(Grid(body, side), version, data[0] >> 5, side);
            for (int32_t mode : {0, 2}) {
                if (auto codewords = QrDecoder::ReadCodewords(bits, version, (data[0] >> 3) & 3, mode)) {
                    if (auto symbol = QrReader::DecodeQrSegments(*codewords, version))
                        if (symbol->Text.size() > 8 * codewords->size() + 64) std::abort();
                }
            }
            break;
        }
        case 3: {
            const int32_t side = QrTables::MicroSymbolSize(micro);
            const std::vector<uint8_t> bits = MicroQrDecoder::ReadDataBits(Grid(body, side), micro, data[0] >> 6);
            if (bits.size() != static_cast<size_t>(QrTables::MicroDataModules(micro))) std::abort();
            for (int32_t mode : {0, 2})
                if (auto codewords = MicroQrDecoder::ExtractCodewords(bits, micro, (data[0] >> 3) & 3, mode))
                    (void)QrReader::DecodeMicroQrSegments(*codewords, micro);
            break;
        }
        default: {
            // A small picture, one byte a pixel.
            const int32_t width = 8 + data[1] % 57;
            if (body.size() < static_cast<size_t>(width)) return 0;
            const int32_t height = static_cast<int32_t>(body.size() / static_cast<size_t>(width));
            GrayImage picture(width, height, std::vector<uint8_t>(body.begin(), body.begin() + width * height));
            for (const QrDecodedSymbol& s : QrReader::Read(picture, true, true, true, true, true))
                if (s.Angle < 0 || s.Angle >= 6.3) std::abort();
            break;
        }
    }
    return 0;
}
