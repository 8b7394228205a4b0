// Data Matrix regions in perspective: a tilted symbol's corner is no right
// angle, and the region is kept as a symbol in perspective.
#include <gtest/gtest.h>

#include <cmath>

#include "recognition/datamatrix/datamatrix_contour_tracer.hpp"
#include "support/degraded_pictures.hpp"

namespace zelkar::recognition {
namespace {

GrayImage GrayOf(const testing::GrayPicture& picture) {
    GrayImage image;
    image.Width = picture.width;
    image.Height = picture.height;
    image.Pixels = picture.pixels;
    return image;
}

testing::Degradation Tilt(double shrink, int edge, double module) {
    testing::Degradation d;
    d.ModulePixels = module;
    d.Shrink = shrink;
    d.ShrunkEdge = edge;
    d.BlurSigma = 0.5;
    d.Grain = 2;
    return d;
}

TEST(DataMatrixPerspective, TracesATiltedSymbolAsOne) {
    // An upright symbol passes the square corner test; tilted by a 30 %
    // shrink of its right edge its corner is 9 degrees off and passes only
    // as a symbol in perspective, with its L still found at the bottom left.
    const auto symbol = testing::RandomSymbol(testing::TestSymbology::DataMatrix, 3);
    for (const double shrink : {0.0, 0.3}) {
        const GrayImage image = GrayOf(testing::DegradedPicture(symbol, Tilt(shrink, 1, 4), 3));
        DataMatrixCandidate c;
        for (int32_t y = 0; y < image.Height; ++y)
            for (int32_t x = 0; x < image.Width; ++x)
                if (image.Pixels[static_cast<size_t>(y * image.Width + x)] < 128) c.Include(x, y);
        ASSERT_TRUE(DataMatrixContourTracer::TraceCandidate(c, image)) << shrink;
        EXPECT_EQ(c.Orientation, DataMatrixCandidate::kBottomLeft) << shrink;
        EXPECT_EQ(c.Perspective, shrink > 0) << shrink;
    }
}

TEST(DataMatrixPerspective, SharedCornerTracesGiveTheAnswersOfFreshOnes) {
    // The perspective test of a corner reuses the square test's traces and
    // run counts: for upright and tilted symbols, every corner, both tests in
    // the order the tracer makes them, and the perspective test alone first
    // (its traces then serve the square test), each answer is that of a
    // fresh trace. The box is the dark pixels' box, or cut short on one side.
    const auto symbol = testing::RandomSymbol(testing::TestSymbology::DataMatrix, 5);
    int found = 0;
    for (const double shrink : {0.0, 0.2, 0.35}) {
        for (const int edge : {0, 1, 2, 3}) {
            const GrayImage image = GrayOf(testing::DegradedPicture(symbol, Tilt(shrink, edge, 4), 3));
            DataMatrixCandidate box;
            for (int32_t y = 0; y < image.Height; ++y)
                for (int32_t x = 0; x < image.Width; ++x)
                    if (image.Pixels[static_cast<size_t>(y * image.Width + x)] < 128) box.Include(x, y);
            DataMatrixCandidate cut = box;
            cut.Right -= (cut.Right - cut.Left) / 4;
            for (const DataMatrixCandidate& c : {box, cut}) {
                for (const uint32_t code : {1u, 2u, 4u, 8u}) {
                    const auto square = DataMatrixContourTracer::TraceCorner(c, image, code, false);
                    const auto tilted = DataMatrixContourTracer::TraceCorner(c, image, code, true);
                    found += (square ? 1 : 0) + (tilted ? 1 : 0);
                    for (const bool perspectiveFirst : {false, true}) {
                        DataMatrixContourTracer::CornerTrace trace;
                        for (const bool perspective : {perspectiveFirst, !perspectiveFirst}) {
                            const auto shared =
                                DataMatrixContourTracer::TraceCorner(c, image, code, perspective, nullptr, &trace);
                            const auto& fresh = perspective ? tilted : square;
                            ASSERT_EQ(shared.has_value(), fresh.has_value()) << shrink << " " << edge << " " << code;
                            if (!fresh) continue;
                            EXPECT_EQ(shared->Score, fresh->Score);
                            EXPECT_EQ(shared->Code, fresh->Code);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(found, 10);
}

}  // namespace
}  // namespace zelkar::recognition
