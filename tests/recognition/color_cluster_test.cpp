// Colour clustering: the colour grid, the octree quantiser and its
// reduction, the dark/light split and the two-colour picture, on synthetic
// coloured pictures whose clusters are known; the clustering stage.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "graphics/image.hpp"
#include "recognition/core/color_cluster_binarizer.hpp"
#include "recognition/pipeline/preparation_stages.hpp"
#include "recognition/pipeline/scan_engine.hpp"
#include "recognition/pipeline/scan_session.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

using graphics::ArgbColor;
using graphics::BitmapImage;

// Builds 32-bit pictures with known colours and follows them through clustering: pixels become a
// colour grid, an octree gathers them into a limited number of leaves, the dark clusters are
// picked out, and a black and white picture results. Binarize hands back the same shared pointer
// when it leaves a picture alone, so the tests compare pointers to tell untouched from converted,
// and pixels to check the content. The last test runs the same work as a pipeline stage, whose
// result replaces the picture in the context before gray conversion.
std::shared_ptr<BitmapImage> Picture(int32_t w, int32_t h, const std::vector<uint32_t>& argb) {
    auto picture = std::make_shared<BitmapImage>(w, h, raster::kNative32, 96.0f, 96.0f);
    EXPECT_TRUE(picture->GetBitmap()->WritePixels(argb));
    return picture;
}

std::vector<uint32_t> PixelsOf(const BitmapImage& image) { return image.GetBitmap()->ReadPixels(); }

TEST(ColorClustering, GridPathsAndDistances) {
    const auto picture = Picture(2, 1, {0xFF102030u, 0xFFFF0001u});
    const auto grid = ColorGridReader::FromBitmap(*picture);
    ASSERT_TRUE(grid.has_value());
    // Red and blue exchanged.
    EXPECT_EQ(grid->At(0, 0), 0xFF302010u);
    EXPECT_EQ(grid->At(1, 0), 0xFF0100FFu);

    // Each step of the path takes one bit per channel from the top down, red highest: 1, 0, 1 is
    // 5, then 0, 1, 1 is 3, then 1, 1, 1 is 7. Colours that agree in the top three bits of every
    // channel therefore share a path.
    EXPECT_EQ(OctreeQuantizer::ChildPath(ArgbColor(255, 0b10100000, 0b01100000, 0b11100000)),
              (std::array<uint8_t, 3>{5, 3, 7}));
    EXPECT_EQ(OctreeQuantizer::ChildPath(ArgbColor(255, 0, 0, 0)), (std::array<uint8_t, 3>{0, 0, 0}));
    EXPECT_EQ(OctreeQuantizer::ChildPath(ArgbColor(255, 255, 255, 255)), (std::array<uint8_t, 3>{7, 7, 7}));

    // The distance is a weighted sum of squares with no root taken: 0.299 * 10 * 10 = 29.9.
    EXPECT_FLOAT_EQ(OctreeNode::WeightedDistance({10, 0, 0}, {0, 0, 0}), 29.9f);
    EXPECT_FLOAT_EQ(OctreeNode::WeightedDistance({0, 3, 2}, {0, 0, 0}), 0.587f * 9 + 0.144f * 4);
    // The division truncates per channel: 10 / 3, 11 / 3 and 5 / 3 give 3, 3 and 1.
    EXPECT_EQ(OctreeNode::MeanColor({10, 11, 5}, 3), (ChannelTriple{3, 3, 1}));
    EXPECT_EQ(OctreeNode::AddChannels({1, 2, 3}, {4, 5, 6}), (ChannelTriple{5, 7, 9}));
    EXPECT_EQ(ColorClusterBinarizer::Lightness(ArgbColor(255, 0, 0, 128)), 60);
    // The lightness scale ends at 240, not at 255.
    EXPECT_EQ(ColorClusterBinarizer::Lightness(ArgbColor(255, 255, 255, 255)), 240);
}

TEST(ColorClustering, WrongNodeKinds) {
    auto root = OctreeNode::CreateRoot(5);
    // Colours are added to leaves alone, while Insert and Reduce belong to inner nodes; using the
    // wrong kind throws.
    EXPECT_THROW(root->AddColor({1, 2, 3}), InvalidOperationException);
    root->Insert({1, 2, 3}, {1, 2, 3});
    ASSERT_EQ(root->Leaves().size(), 1u);
    OctreeNode& leaf = *root->Leaves().front();
    EXPECT_THROW(leaf.Insert({1, 2, 3}, {1, 2, 3}), InvalidOperationException);
    EXPECT_THROW(leaf.Reduce(5), InvalidOperationException);
    EXPECT_FALSE(OctreeNode::CreateRoot(5)->NearestLeafColor({0, 0, 0}).has_value());
}

TEST(ColorClustering, ReductionKeepsAtMostKLeaves) {
    // Six colours in six different top branches, counts 10..50 and 5: once
    // the sixth enters, its leaf is merged into the largest one.
    const std::vector<ChannelTriple> colours{{0, 0, 0},     {0, 0, 255},   {0, 255, 0},
                                             {255, 0, 0},   {0, 255, 255}, {255, 255, 0}};
    const std::vector<int32_t> counts{10, 20, 30, 40, 50, 5};
    auto root = OctreeNode::CreateRoot(5);
    for (size_t c = 0; c < colours.size(); ++c)
        for (int32_t i = 0; i < counts[c]; ++i) {
            const ArgbColor colour(255, colours[c][0], colours[c][1], colours[c][2]);
            root->Insert(OctreeQuantizer::ChildPath(colour), colours[c]);
            // Checked after each insertion, since the limit has to hold at every moment and not
            // just once the picture is finished.
            ASSERT_LE(root->Leaves().size(), 5u);
        }
    int32_t total = 0, largest = 0;
    for (const OctreeNode* leaf : root->Leaves()) {
        total += leaf->Count();
        largest = std::max(largest, leaf->Count());
    }
    // Merging moves counts and drops none: 10 + 20 + 30 + 40 + 50 + 5 = 155, and the largest leaf
    // ends at 50 + 5 = 55.
    EXPECT_EQ(total, 155);
    EXPECT_EQ(largest, 55);

    // A colour arriving below a folded node is gathered by it: no pixel is lost.
    auto small = OctreeNode::CreateRoot(2);
    // The four dark blues share the first path step, 0, while white starts with 7. With a limit of
    // two, the blues must end up in one leaf, although 64 and 96 arrive only after white.
    const std::vector<ChannelTriple> sequence{{0, 0, 0}, {0, 0, 32}, {255, 255, 255}, {0, 0, 64}, {0, 0, 96}};
    for (const ChannelTriple& c : sequence) {
        small->Insert(OctreeQuantizer::ChildPath(ArgbColor(255, c[0], c[1], c[2])), c);
        ASSERT_LE(small->Leaves().size(), 2u);
    }
    int32_t gathered = 0;
    for (const OctreeNode* leaf : small->Leaves()) gathered += leaf->Count();
    EXPECT_EQ(gathered, 5);
    const ChannelTriple nearest = small->NearestLeafColor({0, 0, 40}).value();
    EXPECT_EQ(nearest, (ChannelTriple{0, 0, 48}));  // (0 + 32 + 64 + 96) / 4

    // Through the quantiser on a picture, with random counts of six colours.
    std::mt19937 random(21);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<uint32_t> pixels(40 * 30);
        const uint32_t palette[6] = {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu, 0xFFFFFF00u};
        // The index stays within 0 to 5, and the early palette entries come up more often, so the
        // cluster counts are uneven.
        for (auto& p : pixels) p = palette[random() % (1 + random() % 6)];
        const auto q = OctreeQuantizer(5).Quantize(*Picture(40, 30, pixels));
        ASSERT_TRUE(q.has_value());
        ASSERT_LE(q->Counts.size(), 5u);
        int64_t sum = 0;
        for (const auto& entry : q->Counts) sum += entry.second;
        ASSERT_EQ(sum, 1200);
        for (const auto& cell : q->Pixels.Cells) {
            ASSERT_TRUE(cell.has_value());
            bool known = false;
            // A cell must hold one of the final cluster colours; one that still named a colour
            // merged away would have no entry in Counts.
            for (const auto& entry : q->Counts) known = known || entry.first.Value() == *cell;
            ASSERT_TRUE(known);
        }
    }
}

TEST(ColorClustering, KnownClustersBecomeBlackAndWhite) {
    // Four clusters, each jittered inside its own octree cell: navy and dark
    // red marks on a yellow and light gray background.
    struct Cluster {
        int32_t r, g, b;
        bool dark;
    };
    const Cluster clusters[4] = {{8, 8, 136, true}, {136, 8, 8, true}, {232, 232, 136, false}, {200, 200, 200, false}};
    std::mt19937 random(4);
    const int32_t w = 48, h = 20;
    std::vector<uint32_t> pixels;
    std::vector<bool> darkMask;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // Tiles 4 wide and 5 high, shifted by one cluster per row of tiles, so each cluster
            // touches different neighbours.
            const int c = (x / 4 + y / 5) % 4;
            // Rounds down to a multiple of 32 and adds 0 to 23: 136 becomes 128 to 151. The top
            // three bits stay fixed, so the whole cluster follows one path to one leaf.
            auto jitter = [&](int32_t v) { return (v & ~31) + static_cast<int32_t>(random() % 24); };
            const uint32_t r = static_cast<uint32_t>(jitter(clusters[c].r)), g = static_cast<uint32_t>(jitter(clusters[c].g)),
                           b = static_cast<uint32_t>(jitter(clusters[c].b));
            pixels.push_back(0xFF000000u | r << 16 | g << 8 | b);
            darkMask.push_back(clusters[c].dark);
        }
    const auto picture = Picture(w, h, pixels);
    const auto q = OctreeQuantizer(5).Quantize(*picture);
    ASSERT_TRUE(q.has_value());
    // Four clusters fit under the limit of five, so no reduction blurs them.
    EXPECT_EQ(q->Counts.size(), 4u);
    EXPECT_EQ(ColorClusterBinarizer::SelectDarkColors(*q).size(), 2u);

    const auto result = ColorClusterBinarizer::Binarize(picture, 5);
    ASSERT_NE(result, picture);
    const std::vector<uint32_t> out = PixelsOf(*result);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], darkMask[i] ? 0xFF000000u : 0xFFFFFFFFu) << i;
    EXPECT_EQ(PixelsOf(*picture), pixels);  // the source is left as it was
}

TEST(ColorClustering, PicturesLeftUnchanged) {
    const auto one = Picture(5, 4, std::vector<uint32_t>(20, 0xFF336699u));
    const auto q = OctreeQuantizer(5).Quantize(*one);
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->Counts.size(), 1u);
    // A single cluster offers nothing to split into dark and light, and the source itself comes
    // back.
    EXPECT_EQ(ColorClusterBinarizer::Binarize(one, 5), one);

    const auto two = Picture(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    EXPECT_EQ(ColorClusterBinarizer::Binarize(two, 1), two);
    EXPECT_EQ(ColorClusterBinarizer::Binarize(two, 0), two);
}

TEST(ColorClustering, BlackAndWhiteStaysTheSamePicture) {
    std::vector<uint32_t> pixels(30);
    // Since 7 leaves remainder 1 when divided by 3, this blackens every third pixel; at width 6
    // that makes columns 0 and 3 black.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i * 7) % 3 == 0 ? 0xFF000000u : 0xFFFFFFFFu;
    const auto picture = Picture(6, 5, pixels);
    const auto q = OctreeQuantizer(5).Quantize(*picture);
    ASSERT_TRUE(q.has_value());
    const auto dark = ColorClusterBinarizer::SelectDarkColors(*q);
    ASSERT_EQ(dark.size(), 1u);  // threshold 120 - 12 = 108
    EXPECT_EQ(dark[0], ArgbColor(255, 0, 0, 0));
    const auto result = ColorClusterBinarizer::Binarize(picture, 5);
    // Two clusters are enough for a conversion, so a new picture is made even though its pixels
    // come out equal.
    ASSERT_NE(result, picture);
    EXPECT_EQ(PixelsOf(*result), pixels);
}

TEST(ColorClustering, PixelLimit) {
    auto twoColour = [](int32_t w, int32_t h) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFFFFFFFFu);
        // Both pictures need two colours: a plain one would be returned unchanged whatever its
        // size, and the limit would go untested.
        for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = 0xFF000000u;
        return Picture(w, h, pixels);
    };
    const auto atLimit = twoColour(2000, 1000);
    EXPECT_NE(ColorClusterBinarizer::Binarize(atLimit, 5), atLimit);
    // 1001 * 1999 is 2,000,999 pixels, just over the 2,000,000 accepted above, though neither
    // picture is wider than 2000.
    const auto above = twoColour(1001, 1999);
    EXPECT_FALSE(ColorGridReader::FromBitmap(*above).has_value());
    EXPECT_EQ(ColorClusterBinarizer::Binarize(above, 5), above);
}

TEST(ColorClustering, StageReplacesThePicture) {
    auto stage = CreateStage(StageKind::ColorCluster);
    ASSERT_NE(stage, nullptr);
    const auto picture = Picture(4, 1, {0xFF1010A0u, 0xFFF0F020u, 0xFFA01010u, 0xFFF0F020u});
    ScanSession session;
    session.SetImage(picture);
    ResultLog log;
    ScanContext context(session.Request(), log);
    stage->Run(context);
    ASSERT_NE(context.Picture->Bitmap(), picture);
    // Runs on the same context, so it converts the picture that the clustering stage put there.
    GrayConversionStage().Run(context);
    ASSERT_NE(context.Gray, nullptr);
    // The source holds neither black nor white, so values of 0 and 255 show that the clustered
    // picture was read.
    EXPECT_EQ(context.Gray->Pixels, (std::vector<uint8_t>{0, 255, 0, 255}));

    // The pipeline of option bit 5 starts with the clustering stage.
    EXPECT_EQ(DefaultScanEngine::PipelineKinds(0, 1 << 5).front(), StageKind::ColorCluster);
}

}  // namespace
}  // namespace zelkar::recognition
