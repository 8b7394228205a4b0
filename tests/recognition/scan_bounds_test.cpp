// Scans that must end: every-type scans of dense texture (no symbol, every
// row full of edges) run through the whole pipeline and find nothing, and a
// scan whose time limit has passed stops each 2D reader between candidates.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pdf417/pdf417_test_support.hpp"
#include "platform/raster/codec.hpp"
#include "recognition/api/image_scanner.hpp"
#include "recognition/pipeline/read_stage.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "recognition/pipeline/stage_factory.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/stream.hpp"

namespace zelkar::recognition {
namespace {

// Builds pictures that are hard to scan and checks that scanning them ends. Synthetic textures,
// made from fixed seeds so that each run sees the same pixels, are encoded as PNG and sent through
// the public scanner, which has to finish without a result. The second test skips the scanner: it
// hands generated symbols straight to single read stages, once with the time limit open and once
// with it already passed.
constexpr uint64_t Bit(int b) { return uint64_t{1} << b; }

// The gray picture as PNG bytes.
std::vector<uint8_t> Png(const GrayImage& gray) {
    auto bitmap = raster::Bitmap::Make({gray.Width, gray.Height, raster::kNative32, raster::AlphaType::Opaque});
    if (!bitmap) return {};
    for (int32_t y = 0; y < gray.Height; ++y)
        for (int32_t x = 0; x < gray.Width; ++x)
            bitmap->Row(y)[x] = 0xFF000000u | 0x010101u * gray.Pixels[static_cast<size_t>(x + y * gray.Width)];
    // The pixels were written straight into the rows, so the bitmap is told of the change before
    // it is encoded.
    bitmap->NotifyPixelsChanged();
    MemoryStream stream;
    // Failure is reported as an empty array, which the caller asserts against before scanning.
    if (!raster::EncodeImage(*bitmap, raster::EncodedFormat::Png, 100, stream)) return {};
    return stream.ToArray();
}

// Random gray blocks of 1 to 4 pixels: edges everywhere, no direction.
GrayImage Gravel(int32_t w, int32_t h) {
    std::mt19937 random(11);
    // The table has 65536 entries so that the mask 0xFFFF below always gives a valid index.
    std::vector<uint8_t> blocks(1 << 16);
    for (auto& b : blocks) b = static_cast<uint8_t>(random());
    GrayImage g(w, h, 255);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The block size is fixed for each tile of 16 by 16 pixels: the tile's table byte
            // modulo 4, plus 1.
            const int32_t size = 1 + blocks[static_cast<size_t>((x / 16 + 251 * (y / 16)) & 0xFFFF)] % 4;
            g.Pixels[static_cast<size_t>(x + y * w)] =
                blocks[static_cast<size_t>((x / size * 7919 + y / size * 104729) & 0xFFFF)];
        }
    return g;
}

// Stripes three pixels wide in patches of changing direction, with noise.
GrayImage Stripes(int32_t w, int32_t h) {
    std::mt19937 random(7);
    GrayImage g(w, h, 255);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Patches are 37 by 29 pixels and cycle through stripes that change along x, along y
            // and along the diagonal.
            const int32_t patch = (x / 37 + y / 29) % 3;
            const int32_t phase = patch == 0 ? x : patch == 1 ? y : x + y;
            // Noise of 0 to 39 gives dark values of 40 to 79 and light ones of 200 to 239, so the
            // two never overlap.
            g.Pixels[static_cast<size_t>(x + y * w)] =
                static_cast<uint8_t>(((phase / 3) % 2 ? 40 : 200) + static_cast<int32_t>(random() % 40));
        }
    return g;
}

// Finder-sized squares (1:1:3:1:1 in both directions, 2-pixel modules) in
// a random field: the QR, Micro QR and Aztec searches see many candidates.
GrayImage FinderLitter(int32_t w, int32_t h) {
    GrayImage g = Gravel(w, h);
    std::mt19937 random(3);
    for (int32_t n = 0; n < 60; ++n) {
        // Keeps the whole square inside the picture, which must be wider and higher than 14 pixels
        // or the modulus would be zero or wrap. Squares may overlap, and the later one wins.
        const int32_t x0 = static_cast<int32_t>(random() % static_cast<uint32_t>(w - 14));
        const int32_t y0 = static_cast<int32_t>(random() % static_cast<uint32_t>(h - 14));
        for (int32_t v = 0; v < 14; ++v)
            for (int32_t u = 0; u < 14; ++u) {
                // The middle of 14 pixels falls between 6 and 7, so distances are doubled to stay
                // whole: 2 * u - 13 runs from -13 to 13. The larger of the two distances makes the
                // rings square.
                const int32_t ring = std::max(std::abs(2 * u - 13), std::abs(2 * v - 13)) / 4;  // 0 core .. 3 outer
                g.Pixels[static_cast<size_t>(x0 + u + (y0 + v) * w)] = ring == 2 ? 255 : 0;
            }
    }
    return g;
}

TEST(ScanBounds, EveryTypeScansOfTextureEndEmpty) {
    struct Case {
        const char* name;
        GrayImage picture;
    };
    const Case cases[] = {
        {"gravel", Gravel(320, 240)}, {"stripes", Stripes(320, 240)}, {"finder litter", FinderLitter(320, 240)}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> png = Png(c.picture);
        ASSERT_FALSE(png.empty()) << c.name;
        ImageScanner scanner(MemoryStream::Fixed(png, false));
        // Draining the session runs the scan. A scan that did not end would hang here and never
        // reach the expectation.
        while (scanner.Session().MoveNext()) {
        }
        EXPECT_TRUE(scanner.GetResults().empty()) << c.name;
    }
}

TEST(ScanBounds, APassedTimeLimitStopsEachReader) {
    struct Case {
        StageKind stage;
        uint64_t type;
        const char* zint;
    };
    const Case cases[] = {
        {StageKind::QrRead, Bit(32), "-b 58 --scale=4"},
        {StageKind::QrRead, Bit(53), "-b 97 --scale=4"},
        {StageKind::DataMatrixRead, Bit(30), "-b 71 --scale=4 --quietzones"},
        {StageKind::Pdf417Read, Bit(34), "-b 55 --scale=3"},
        {StageKind::MicroPdf417Read, Bit(36), "-b 84 --scale=3"},
        {StageKind::AztecRead, static_cast<uint64_t>(ToBits(BarCodeReadType::Aztec)), "-b 92 --scale=4"},
    };
    testing::TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = testing::ZintPng(folder, c.zint, "Bounded 42");
        ASSERT_FALSE(path.empty()) << c.zint;
        const GrayImage picture = testing::LoadGray(path);
        // The open run comes first and must find exactly one result. That proves the symbol
        // readable, so an empty log in the second run can only come from the limit.
        for (const bool expired : {false, true}) {
            ScanSession session;
            ResultLog log;
            ScanContext context(session.Request(), log);
            context.ReadTypes = c.type;
            // Each run gets its own copy of the pixels, so nothing a stage does to them can reach
            // the next run.
            context.Gray = std::make_shared<GrayImage>(GrayImage::GrayImageCopy(picture));
            context.Width = picture.Width;
            context.Height = picture.Height;
            // Set by hand before the stage starts, so the outcome does not depend on a timer.
            context.Expired = expired;
            // Runs the stage without an engine, so the reader itself has to notice the flag.
            CreateStage(c.stage)->Run(context);
            EXPECT_EQ(log.size(), expired ? 0u : 1u) << c.zint << (expired ? " expired" : "");
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition
