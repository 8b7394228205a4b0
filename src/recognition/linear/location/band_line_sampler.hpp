#pragma once
// Bands across a picture region sampled into lines of element values (0 dark,
// 255 light), their rectangles in the picture, trimming to the dark extent
// and the small line operations of the locator; and the set of lines and
// pictures already used.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

using ElementValues = std::vector<int32_t>;

enum class BandBinarizer { None, Otsu, Adaptive };

struct SampledBands {
    std::vector<ElementValues> Lines;
    std::vector<int32_t> Positions;
};

struct QuietZone {
    int32_t Before = 0;
    int32_t After = 0;
};

struct BandLineSampler {
    static SampledBands SampleBands(const GrayImage& picture, bool horizontal, int32_t count, int32_t n,
                                    int32_t spacing, BandBinarizer binarizer);
    static SampledBands SampleBandsInRectangle(const GrayImage& picture, Point position, Size size, bool horizontal,
                                               int32_t count, int32_t n, int32_t spacing, BandBinarizer binarizer);
    static SampledBands SampleFilledBands(const GrayImage& picture, bool horizontal, int32_t count, int32_t n,
                                          int32_t spacing, int32_t fill, BandBinarizer binarizer);
    // Bands of the gray picture thresholded at the peaks of their profile's slope
    // (GradientEdges), for faint thin bars beside strong ones.
    static SampledBands SampleEdgeBands(const GrayImage& picture, bool horizontal, int32_t count, int32_t n,
                                            int32_t spacing);
    // Bands of the gray picture sharpened and thresholded at their Otsu level,
    // for blurred bars whose thin elements no single level separates.
    static SampledBands SampleSharpenedBands(const GrayImage& picture, bool horizontal, int32_t count, int32_t n,
                                             int32_t spacing);
    static std::vector<Rectangle> BandRectangles(const GrayImage& picture, Point position, Size size,
                                                 bool horizontal, int32_t n, std::span<const int32_t> positions);
    static std::vector<Rectangle> FullBandRectangles(const GrayImage& picture, bool horizontal, int32_t n,
                                                     std::span<const int32_t> positions);
    static void TrimToDark(ElementValues& values, Rectangle& rect, bool horizontal, int32_t divisor);
    // Lists of different lengths are an argument failure.
    static void TrimAll(std::vector<ElementValues>& lines, std::vector<Rectangle>& rects, bool horizontal,
                        int32_t divisor);
    static ElementValues DropFirstBar(const ElementValues& values);
    static ElementValues PadWithQuietZones(std::span<const int32_t> values, QuietZone zone);
    static bool IsUniform(std::span<const int32_t> values);
    static bool HasWideGap(std::span<const int32_t> values, int32_t factor);
    // The parts of a line between its wide gaps (light runs that HasWideGap
    // counts as wide, by the mean run of the whole line), each from its first
    // dark value to its last, as (first index, length); parts of fewer than
    // minRuns runs are left out. Empty when the line has no wide gap.
    static std::vector<std::pair<int32_t, int32_t>> PartsBetweenWideGaps(std::span<const int32_t> values,
                                                                        int32_t factor, int32_t minRuns);
};

// Fingerprints of the pictures and lines one path has used.
class SeenLineSet {
public:
    // True when seen before; otherwise recorded.
    bool AddImage(const GrayImage& picture);
    bool AddLine(std::span<const int32_t> values);

private:
    struct ImagePrint {
        uint32_t Crc;
        size_t Count;
    };
    struct LinePrint {
        uint32_t Crc;
        std::vector<uint8_t> Bytes;
    };
    std::vector<ImagePrint> images_;
    std::vector<LinePrint> lines_;
};

struct LineFingerprint {
    // Differing bytes of two arrays of equal length; other lengths fail.
    static int32_t CountDifferences(std::span<const uint8_t> a, std::span<const uint8_t> b);
};

}  // namespace zelkar::recognition
