/*
 * Turns a quadrilateral of the picture into module values, 1 for dark and 0 for light, and copies
 * chosen ones into bit buffers. One path warps to several pixels a module, thresholds and votes;
 * the other reads a single gray pixel at each module centre and thresholds that small image. Both
 * use the same projective map. Warps and centre-sampled grids pass through a memo keyed by their
 * inputs. Binarized images mark dark as 0, the opposite of the grids, so the two must not be mixed
 * up.
 */
#include "recognition/qr/qr_grid_sampler.hpp"

#include <algorithm>
#include <array>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/homography_matrix.hpp"
#include "recognition/core/projective_transform.hpp"
#include "recognition/qr/qr_sampling_memo.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

HomographyMatrix QrGridSampler::RectangleToQuad(float width, float height, const QuadrilateralF& quad) {
    const PerspectiveTransform square = PerspectiveTransform::SquareToQuadrilateral(
        quad.First.X, quad.First.Y, quad.Second.X, quad.Second.Y, quad.Third.X, quad.Third.Y, quad.Fourth.X, quad.Fourth.Y);
    // The scaling is applied first and brings the rectangle down to the unit square, which the
    // other transform carries onto the quadrilateral. Neither width nor height may be zero.
    const PerspectiveTransform m =
        square.Times(PerspectiveTransform(1.0f / width, 0, 0, 0, 1.0f / height, 0, 0, 0, 1));
    HomographyMatrix h;
    // A projective map is fixed only up to a common factor; dividing by a33 makes the ninth
    // coefficient 1 and leaves eight to pass on.
    const double d = m.a33;
    const std::array<double, 8> c = {m.a11 / d, m.a21 / d, m.a31 / d, m.a12 / d, m.a22 / d, m.a32 / d, m.a13 / d, m.a23 / d};
    h.SetCoefficients(c);
    return h;
}

GrayImage QrGridSampler::WarpRegion(const QuadrilateralF& quad, const GrayImage& image, int32_t columns, int32_t rows,
                                    int32_t scale, bool bilinear) {
    // Whatever changes the result has to be part of the key. The image enters by address, not by
    // its pixels.
    return QrSamplingMemo::Get({QrSampling::Warp, quad, &image, columns, rows, scale, bilinear}, [&] {
        const int32_t w = columns * scale, h = rows * scale;
        // Uses w - 1 and h - 1 so that the first and last pixels land on the corners themselves: 9
        // modules at scale 5 give 45 pixels, and pixel 44 maps to the far corner.
        const HomographyMatrix mapping = RectangleToQuad(static_cast<float>(w - 1), static_cast<float>(h - 1), quad);
        return bilinear ? QuadrilateralWarp::WarpInterpolated(image, w, h, mapping, 255)
                        : QuadrilateralWarp::WarpNearest(image, w, h, mapping, 255);
    });
}

GrayImage QrGridSampler::SampleModuleCentres(const QuadrilateralF& quad, const GrayImage& image, int32_t columns,
                                             int32_t rows) {
    // The module grid's outer corners onto the quadrilateral, so that
    // (j + 0.5, i + 0.5) is the centre of module (j, i).
    const HomographyMatrix mapping = RectangleToQuad(static_cast<float>(columns), static_cast<float>(rows), quad);
    std::vector<PointF> centres;
    centres.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            centres.push_back({static_cast<float>(j) + 0.5f, static_cast<float>(i) + 0.5f});
    const std::vector<PointF> mapped = mapping.MapPoints(centres);
    GrayImage values(columns, rows, 255);
    for (size_t k = 0; k < mapped.size(); ++k) {
        // Written as a negated test so that NaN is skipped too. It must precede the cast, which
        // could turn -0.4 into 0 and read a point outside as the picture's edge.
        if (!(mapped[k].X >= 0) || !(mapped[k].Y >= 0)) continue;
        const int32_t x = SaturatingCast<int32_t>(mapped[k].X), y = SaturatingCast<int32_t>(mapped[k].Y);
        if (x < image.Width && y < image.Height) values.Pixels[k] = image.GetPixel(x, y);
    }
    return values;
}

GrayImage QrGridSampler::SampleModules(const QuadrilateralF& quad, const GrayImage& image, int32_t columns,
                                       int32_t rows) {
    // Scale and interpolation play no part here, so the key holds fixed values for them; the kind
    // keeps these entries apart from warps.
    return QrSamplingMemo::Get({QrSampling::Modules, quad, &image, columns, rows, 1, false}, [&] {
        // Each module is one pixel at this point, so the block of 3 compares a module with its
        // direct neighbours.
        GrayImage grid = Binarizer::BinarizeAdaptive(SampleModuleCentres(quad, image, columns, rows), 3, 0.05f);
        for (uint8_t& v : grid.Pixels) v = v == 0 ? 1 : 0;
        return grid;
    });
}

GrayImage QrGridSampler::VoteModules(const GrayImage& binarized, int32_t columns, int32_t rows, int32_t scale,
                                     int32_t halfWindow) {
    const int32_t f = scale / 2;
    const int32_t side = 2 * halfWindow + 1;
    GrayImage grid(columns, rows, 0);
    const bool whole = binarized.Pixels.size() ==
                       static_cast<size_t>(binarized.Width) * static_cast<size_t>(std::max(binarized.Height, 0));
    const auto dark = [&](int32_t x, int32_t y) {
        return whole ? binarized.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(binarized.Width)] == 0
                     : binarized.GetPixel(x, y) == 0;
    };
    for (int32_t i = 0; i < rows; ++i) {
        for (int32_t j = 0; j < columns; ++j) {
            // The middle pixel of the module: at scale 5, module 3 has its centre at 17, and a
            // half window of 1 covers 16 to 18.
            const int32_t cx = scale * j + f, cy = scale * i + f;
            int32_t count = 0;
            // Window pixels beyond the image are not counted as dark, yet the threshold still
            // refers to the full window, so they act as light.
            for (int32_t y = cy - halfWindow; y <= cy + halfWindow; ++y)
                for (int32_t x = cx - halfWindow; x <= cx + halfWindow; ++x)
                    if (x >= 0 && y >= 0 && x < binarized.Width && y < binarized.Height && dark(x, y)) ++count;
            // The window's pixel count is odd, so a tie cannot occur: 3 x 3 needs 5 dark pixels.
            grid.Pixels[static_cast<size_t>(j) + static_cast<size_t>(i) * static_cast<size_t>(columns)] =
                2 * count >= side * side ? 1 : 0;
        }
    }
    return grid;
}

void QrGridSampler::SampleBitsAt(const QuadrilateralF& quad, const GrayImage& image, int32_t columns, int32_t rows,
                                 int32_t scale, const ModulePositions& positions, size_t start, int32_t halfWindow,
                                 std::vector<uint8_t>& destination, bool bilinear) {
    const GrayImage warped = WarpRegion(quad, image, columns, rows, scale, bilinear);
    // The block covers three modules whatever the scale.
    const GrayImage bin = Binarizer::BinarizeAdaptive(warped, 3 * scale, 0.05f);
    ReadBitsAt(VoteModules(bin, columns, rows, scale, halfWindow), positions, start, destination);
}

// Writes in place from start onwards and never grows the destination, which must already have
// room. A position outside the grid throws, with the bits before it already written.
void QrGridSampler::ReadBitsAt(const GrayImage& grid, const ModulePositions& positions, size_t start,
                               std::vector<uint8_t>& destination) {
    for (size_t k = 0; k < positions.size(); ++k) {
        const auto [column, row] = positions[k];
        if (column < 0 || row < 0 || column >= grid.Width || row >= grid.Height) throw IndexOutOfRangeException();
        CheckedAt(destination, static_cast<int64_t>(start + k)) = grid.GetPixel(column, row);
    }
}

// Leaves out the first and last pixel of each span, where the neighbouring cells bleed in: start
// 10 with length 5 reads 11 to 13. The upper limits are exclusive and clamped to the image.
uint8_t QrGridSampler::IsCellDark(const GrayImage& bin, const ModuleSpan& rowSpan, const ModuleSpan& columnSpan) {
    const int32_t y1 = std::min(rowSpan.Start + rowSpan.Length - 1, bin.Height);
    const int32_t x1 = std::min(columnSpan.Start + columnSpan.Length - 1, bin.Width);
    int64_t dark = 0, total = 0;
    const int32_t x0 = std::max(columnSpan.Start + 1, 0);
    // The cell lies inside the image: its rows are read in place when the
    // pixels match the size.
    const bool whole = bin.Pixels.size() == static_cast<size_t>(bin.Width) * static_cast<size_t>(std::max(bin.Height, 0));
    for (int32_t y = std::max(rowSpan.Start + 1, 0); y < y1; ++y) {
        if (whole && x0 < x1) {
            const uint8_t* row = bin.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(bin.Width);
            for (int32_t x = x0; x < x1; ++x) dark += row[x] == 0;
            total += x1 - x0;
            continue;
        }
        for (int32_t x = x0; x < x1; ++x) {
            ++total;
            if (bin.GetPixel(x, y) == 0) ++dark;
        }
    }
    // Spans of length 2 or less, or cells wholly outside the image, leave no pixel to count and
    // are reported as light.
    if (total == 0) return 0;
    // Unlike the vote above, the pixel count may be even here, and exactly half dark counts as
    // dark: 8 of 16 gives 1.
    return static_cast<double>(dark) / static_cast<double>(total) >= 0.5 ? 1 : 0;
}

}  // namespace zelkar::recognition
