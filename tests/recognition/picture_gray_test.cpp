// The gray image a scan reads, from encoded pictures of every loadable kind
// (baseline, progressive and cut-short JPEG at two chroma samplings, RGB, RGBA, palette
// with translucency and gray PNG, GIF, BMP): recorded once, compared byte for
// byte, plain and inverted, with the histogram. Faster loading must not move
// a single level. ZELKAR_WRITE_GRAY_TABLE=<file> writes the table instead.
#include <gtest/gtest.h>

#include <string>

#include "graphics/image.hpp"
#include "recognition/pipeline/preparation_stages.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "support/recorded_table.hpp"
#include "util/stream.hpp"

namespace zelkar::recognition {
namespace {

constexpr const char* kPictures[] = {
    "pictures/colour-420.jpg", "pictures/colour-420-truncated.jpg", "pictures/colour-444.jpg", "pictures/colour-alpha.png",
    "pictures/code128-translucent.png", "pictures/qr-colours.gif", "pictures/datamatrix-colours.bmp",
    "qr/mqr-small-blurred.jpg",     "qr/mqr-tilted.png",       "qr/qr-blurred.png",
    "qr/mqr-no-quiet-zone.png",     "linear/code128-ink-spread.png", "aztec/7.png",
};

std::string Fingerprint(const std::string& relative, bool inverted) {
    const std::string path = std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/" + relative;
    auto picture = graphics::BitmapImage::FromStream(FileStream::OpenRead(path), true);
    ScanSession session;
    session.SetImage(picture);
    if (inverted) session.Options.OptionBits |= ScanOptions::kInvertedGray;
    ResultLog log;
    ScanContext context(session.Request(), log);
    GrayConversionStage().Run(context);
    if (!context.Gray) return "fails";
    uint64_t h = testing::Fnv(testing::kFnvBasis, context.Gray->Pixels.data(), context.Gray->Pixels.size());
    h = testing::Fnv(h, context.Histogram.data(), sizeof(context.Histogram));
    context.Dispose();
    return std::to_string(context.Gray->Width) + "x" + std::to_string(context.Gray->Height) + ":" +
           std::to_string(h);
}

TEST(PictureGray, LevelsOfEveryPictureKindAsRecorded) {
    testing::TableRows rows;
    for (const char* picture : kPictures)
        for (const bool inverted : {false, true})
            rows.emplace_back(std::string(picture) + (inverted ? "/inverted" : ""), Fingerprint(picture, inverted));
    if (testing::WriteOrCompareTable(rows, std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/pictures/gray-levels.txt",
                                     "ZELKAR_WRITE_GRAY_TABLE"))
        GTEST_SKIP() << "table written";
}

}  // namespace
}  // namespace zelkar::recognition
