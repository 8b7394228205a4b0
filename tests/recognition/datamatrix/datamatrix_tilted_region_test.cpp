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

}  // namespace
}  // namespace zelkar::recognition
