// The postal, Pharmacode and patch-code readers on arbitrary input: the first
// byte picks bar letters for the Intelligent Mail and Australia Post
// decoders, run lengths for the Pharmacode and patch-code scans, heights for
// the level clustering, or a small gray picture of bars whose heights and
// widths come from the data for the whole postal reader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/linear/patch_code_reader.hpp"
#include "recognition/linear/pharmacode_reader.hpp"
#include "recognition/pipeline/scan_context.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "recognition/postal/australia_post_decoder.hpp"
#include "recognition/postal/intelligent_mail_decoder.hpp"
#include "recognition/postal/postal_reader.hpp"
#include "recognition/postal/postal_walk.hpp"

using namespace zelkar::recognition;

namespace {

// The remainder by 4 makes every byte a valid index into the four letters, so no input is
// rejected: byte 6 gives 6 % 4 = 2, a D.
std::u16string Letters(const uint8_t* data, size_t size) {
    std::u16string letters;
    for (size_t i = 0; i < size; ++i) letters.push_back(u"FADT"[data[i] % 4]);
    return letters;
}

// Runs stay between 0 and 63, so the scans also meet runs of zero length.
std::vector<int32_t> Runs(const uint8_t* data, size_t size) {
    std::vector<int32_t> runs;
    for (size_t i = 0; i < size; ++i) runs.push_back(data[i] % 64);
    return runs;
}

// Bars of data-driven height, width and gap, drawn in one of four directions.
void Picture(const uint8_t* data, size_t size) {
    // Four header bytes set the size, the starting column and the options; with fewer there is
    // nothing to draw from.
    if (size < 4) return;
    const int32_t width = 80 + data[0] % 200, height = 30 + data[1] % 60;
    GrayImage image(width, height, 255);
    int32_t x = 10 + data[2] % 20;
    for (size_t i = 4; i + 2 < size && x < width; i += 3) {
        // The bar is 1 to 4 wide and starts inside the picture, but bottom can pass the lower
        // edge, so the drawing loops clip both ways. A third byte that is a multiple of height
        // gives an empty bar that still moves x on.
        const int32_t w = 1 + data[i] % 4, top = data[i + 1] % height, bottom = top + data[i + 2] % height;
        for (int32_t dx = 0; dx < w && x + dx < width; ++dx)
            for (int32_t y = top; y < bottom && y < height; ++y)
                image.Pixels[static_cast<size_t>(x + dx) + static_cast<size_t>(y) * static_cast<size_t>(width)] = 0;
        // One byte sets both bar width and gap: 200 gives a width of 1 and a gap of 1 + 3 = 4, so
        // x moves by 5.
        x += w + 1 + data[i] / 64;
    }
    // An odd fourth byte turns the picture a quarter clockwise: the top row becomes the rightmost
    // column.
    if (data[3] & 1) {
        GrayImage turned(height, width, 255);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t xx = 0; xx < width; ++xx)
                turned.Pixels[static_cast<size_t>(height - 1 - y) + static_cast<size_t>(xx) * height] =
                    image.Pixels[static_cast<size_t>(xx) + static_cast<size_t>(y) * width];
        image = std::move(turned);
    }
    ScanSession session;
    ResultLog log;
    ScanContext context(session.Request(), log);
    context.Gray = std::make_shared<GrayImage>(std::move(image));
    // Taken from the image and not from the locals, which still hold the size before the turn.
    context.Width = context.Gray->Width;
    context.Height = context.Gray->Height;
    context.ReadTypes = PostalReader::ReadTypes();
    // The same byte feeds three choices: 13 turns the picture, gives mode 13 % 3 = 1 and passes
    // (13 >> 2) % 3 = 0.
    context.CustomerFieldMode = data[3] % 3;
    PostalReader::DecodeAll(context, (data[3] >> 2) % 3);
}

}  // namespace

// Results are dropped and nothing is caught, so a run fails on a crash or an escaping exception,
// not on a wrong reading.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* rest = data + 1;
    const size_t n = size - 1;
    switch (data[0] % 5) {
        case 0: {
            const std::u16string letters = Letters(rest, n);
            IntelligentMailDecoder::DecodeBars(letters, false);
            IntelligentMailDecoder::DecodeBars(letters, true);
            break;
        }
        case 1: {
            const std::u16string letters = Letters(rest, n);
            for (int32_t mode = 0; mode < 3; ++mode) {
                AustraliaPostDecoder::DecodeBars(letters, false, mode);
                AustraliaPostDecoder::DecodeBars(letters, true, mode);
            }
            break;
        }
        case 2: {
            const std::vector<int32_t> runs = Runs(rest, n);
            if (auto r = PharmacodeReader::ScanBars(runs)) PharmacodeReader::ToValue(r->Text);
            // The second argument runs to 3 even when there are fewer runs than that, or none.
            for (int32_t a = 0; a < 4; ++a) PatchCodeReader::FindPattern(runs, a);
            break;
        }
        case 3: {
            std::vector<int32_t> heights;
            for (size_t i = 0; i < n; ++i) heights.push_back(rest[i]);
            postal::ClusterHeights(heights);
            // With fewer than seven heights, n % 7 is n itself, the number of heights; with none
            // it is 0.
            postal::CountSimilarBars(heights, n % 7, 5);
            postal::FindSymbolEnd(heights);
            break;
        }
        default: Picture(rest, n); break;
    }
    return 0;
}
