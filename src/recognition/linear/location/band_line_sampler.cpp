/*
 * Turns thin bands of a picture into one-dimensional lines of element values. The sampling methods
 * share one path: pick positions, cut a band around each, reduce it to a darkness profile by
 * column and threshold that; they differ in how the band is cut, binarized and thresholded. Lines
 * and Positions are filled in step, so a result's positions can go to the rectangle methods, and
 * those rectangles with the lines to TrimAll. The remaining methods work on single lines, and
 * SeenLineSet remembers what was added so that a caller can skip repeats.
 */
#include "recognition/linear/location/band_line_sampler.hpp"

#include <algorithm>

#include "recognition/core/binarizer.hpp"
#include "recognition/core/image_ops.hpp"
#include "recognition/linear/location/gradient_edges.hpp"
#include "recognition/linear/location/line_sampling_tools.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

GrayImage Binarize(const GrayImage& band, BandBinarizer binarizer) {
    switch (binarizer) {
        case BandBinarizer::Otsu: return Binarizer::BinarizeOtsu(band);
        case BandBinarizer::Adaptive: return Binarizer::BinarizeAdaptive(band, 22, 0.05f);
        // With None the gray band passes through unchanged, so the threshold on its profile alone
        // decides between dark and light.
        default: return band;
    }
}

// Bands at evenly spread positions, each band's darkness profile thresholded.
SampledBands SampleThresholdedBands(const GrayImage& picture, bool horizontal, int32_t count, int32_t n,
                                    int32_t spacing, std::vector<int32_t> (*threshold)(std::span<const float>)) {
    SampledBands out;
    // Horizontal bands are spread down the height, vertical ones across the width.
    out.Positions = LineSamplingTools::Positions(horizontal ? picture.Height : picture.Width, spacing, count);
    for (int32_t p : out.Positions) {
        GrayImage band = horizontal ? LineSamplingTools::RowBand(picture, p, n) : LineSamplingTools::ColumnBand(picture, p, n);
        // The profile comes from the gray band with no binarizing before it, so small differences
        // in gray still reach the threshold function.
        out.Lines.push_back(threshold(LineSamplingTools::ColumnDarkness(band)));
    }
    return out;
}

}  // namespace

SampledBands BandLineSampler::SampleBands(const GrayImage& picture, bool horizontal, int32_t count, int32_t n,
                                          int32_t spacing, BandBinarizer binarizer) {
    SampledBands out;
    out.Positions = LineSamplingTools::Positions(horizontal ? picture.Height : picture.Width, spacing, count);
    for (int32_t p : out.Positions) {
        GrayImage band = horizontal ? LineSamplingTools::RowBand(picture, p, n) : LineSamplingTools::ColumnBand(picture, p, n);
        // Each band is binarized by itself, so an Otsu level comes from that band's pixels and not
        // from the whole picture.
        out.Lines.push_back(LineSamplingTools::Threshold(LineSamplingTools::ColumnDarkness(Binarize(band, binarizer))));
    }
    return out;
}

SampledBands BandLineSampler::SampleBandsInRectangle(const GrayImage& picture, Point position, Size size,
                                                     bool horizontal, int32_t count, int32_t n, int32_t spacing,
                                                     BandBinarizer binarizer) {
    // Clipping comes first so that the positions are spread over the part inside the picture. They
    // count from the clipped rectangle's top or left edge, not from the picture's.
    const Rectangle rect = ImageOps::ClipToImage(picture, {position.X, position.Y, size.Width, size.Height});
    SampledBands out;
    out.Positions = LineSamplingTools::Positions(horizontal ? rect.Height : rect.Width, spacing, count);
    for (int32_t p : out.Positions) {
        GrayImage band = horizontal ? LineSamplingTools::RowBandInRectangle(picture, rect, p, n)
                                    : LineSamplingTools::ColumnBandInRectangle(picture, rect, p, n);
        out.Lines.push_back(LineSamplingTools::Threshold(LineSamplingTools::ColumnDarkness(Binarize(band, binarizer))));
    }
    return out;
}

SampledBands BandLineSampler::SampleFilledBands(const GrayImage& picture, bool horizontal, int32_t count, int32_t n,
                                                int32_t spacing, int32_t fill, BandBinarizer binarizer) {
    SampledBands out;
    out.Positions = LineSamplingTools::Positions(horizontal ? picture.Height : picture.Width, spacing, count);
    for (int32_t p : out.Positions) {
        GrayImage band = LineSamplingTools::FilledBand(picture, p, n, fill, horizontal);
        // Differs from SampleBands in two ways: the band is cut with a fill value, and its profile
        // goes through the hysteresis threshold instead of the plain one.
        out.Lines.push_back(
            LineSamplingTools::HysteresisThreshold(LineSamplingTools::ColumnDarkness(Binarize(band, binarizer))));
    }
    return out;
}

SampledBands BandLineSampler::SampleEdgeBands(const GrayImage& picture, bool horizontal, int32_t count, int32_t n,
                                              int32_t spacing) {
    return SampleThresholdedBands(picture, horizontal, count, n, spacing, &GradientEdges::Threshold);
}

SampledBands BandLineSampler::SampleSharpenedBands(const GrayImage& picture, bool horizontal, int32_t count,
                                                  int32_t n, int32_t spacing) {
    return SampleThresholdedBands(picture, horizontal, count, n, spacing, &LineSamplingTools::SharpenedThreshold);
}

std::vector<Rectangle> BandLineSampler::BandRectangles(const GrayImage& picture, Point position, Size size,
                                                       bool horizontal, int32_t n,
                                                       std::span<const int32_t> positions) {
    std::vector<Rectangle> rects;
    for (int32_t p : positions) {
        // A band reaches n pixels to both sides of its position, which counts from the region's
        // own edge. With position.Y 100, p 20 and n 3 it starts at row 117 and is 7 rows high, 117
        // to 123.
        const Rectangle r = horizontal ? Rectangle{position.X, position.Y + p - n, size.Width, 2 * n + 1}
                                       : Rectangle{position.X + p - n, position.Y, 2 * n + 1, size.Height};
        // At the picture's border a band may come out thinner than 2 * n + 1, but each position
        // still yields one rectangle, as TrimAll requires.
        rects.push_back(ImageOps::ClipToImage(picture, r));
    }
    return rects;
}

std::vector<Rectangle> BandLineSampler::FullBandRectangles(const GrayImage& picture, bool horizontal, int32_t n,
                                                           std::span<const int32_t> positions) {
    // Positions taken over the whole picture count from its edge, hence the origin 0, 0.
    return BandRectangles(picture, {0, 0}, {picture.Width, picture.Height}, horizontal, n, positions);
}

// Cuts the light values off both ends of the line and moves the rectangle to match. The rectangle
// must start where the line starts, since the offset is added to its X or Y and its length is
// replaced.
void BandLineSampler::TrimToDark(ElementValues& values, Rectangle& rect, bool horizontal, int32_t divisor) {
    const int32_t count = static_cast<int32_t>(values.size());
    int32_t lead = 0;
    while (lead < count && values[static_cast<size_t>(lead)] != 0) ++lead;
    // The bound count - lead stops this scan at the leading run, so an all-light line is not
    // counted twice and gives len 0.
    int32_t trail = 0;
    while (trail < count - lead && values[static_cast<size_t>(count - 1 - trail)] != 0) ++trail;
    int32_t len = count - lead - trail;
    // Line and rectangle both stay as they are when there is nothing to trim or when two or fewer
    // values would remain, which includes empty and all-light lines.
    if (!(len < count && len > 2)) return;
    values = ElementValues(values.begin() + lead, values.begin() + lead + len);
    int32_t offset = lead;
    // A divisor above 1 means that many line values per picture pixel. With divisor 3, 10 leading
    // light values and 60 kept ones, the offset is 9 / 3 + 1 = 4 pixels and the length 20. A
    // divisor of 0 is treated like 1, which also avoids dividing by zero.
    if (divisor != 1 && divisor != 0) {
        offset = (lead - 1) / divisor + 1;
        len = len / divisor;
    }
    if (horizontal) {
        rect.X += offset;
        rect.Width = len;
    } else {
        rect.Y += offset;
        rect.Height = len;
    }
}

void BandLineSampler::TrimAll(std::vector<ElementValues>& lines, std::vector<Rectangle>& rects, bool horizontal,
                              int32_t divisor) {
    // Checked before the loop, so a mismatch leaves all lines and rectangles untouched.
    if (lines.size() != rects.size()) ThrowArgument("rects", "Every line needs one band rectangle.");
    for (size_t i = 0; i < lines.size(); ++i) TrimToDark(lines[i], rects[i], horizontal, divisor);
}

// Skips leading light, the first dark run and the light after it, so the result starts at the
// second bar: 255 0 0 255 0 255 becomes 0 255.
ElementValues BandLineSampler::DropFirstBar(const ElementValues& values) {
    size_t i = 0;
    const size_t n = values.size();
    while (i < n && values[i] != 0) ++i;
    while (i < n && values[i] == 0) ++i;
    while (i < n && values[i] != 0) ++i;
    // The index reaches the end when there is no second bar; the line is then returned whole
    // rather than empty.
    if (i == 0 || i >= n) return values;
    return ElementValues(values.begin() + static_cast<std::ptrdiff_t>(i), values.end());
}

ElementValues BandLineSampler::PadWithQuietZones(std::span<const int32_t> values, QuietZone zone) {
    ElementValues out;
    // Negative zone widths count as 0 here and below; cast to size_t unchecked they would ask for
    // an enormous line.
    out.reserve(values.size() + static_cast<size_t>(std::max(zone.Before, 0)) + static_cast<size_t>(std::max(zone.After, 0)));
    out.insert(out.end(), static_cast<size_t>(std::max(zone.Before, 0)), 255);
    out.insert(out.end(), values.begin(), values.end());
    out.insert(out.end(), static_cast<size_t>(std::max(zone.After, 0)), 255);
    return out;
}

bool BandLineSampler::IsUniform(std::span<const int32_t> values) {
    // Looks for the first neighbouring pair that differs, so empty lines and lines of one value
    // count as uniform.
    return std::adjacent_find(values.begin(), values.end(), std::not_equal_to<>()) == values.end();
}

bool BandLineSampler::HasWideGap(std::span<const int32_t> values, int32_t factor) {
    const auto runs = LineSamplingTools::Runs(values);
    if (runs.empty()) return false;
    int32_t longestLight = 0;
    for (const auto& run : runs)
        if (run.value != 0) longestLight = std::max(longestLight, run.length);
    // The mean run length is rounded down. A line of 100 values in 9 runs has mean 11, so with
    // factor 3 a light run of 34 is wide and one of 33 is not.
    const int64_t mean = static_cast<int64_t>(values.size()) / static_cast<int64_t>(runs.size());
    return static_cast<double>(mean) < static_cast<double>(longestLight) / static_cast<double>(factor);
}

std::vector<std::pair<int32_t, int32_t>> BandLineSampler::PartsBetweenWideGaps(std::span<const int32_t> values,
                                                                               int32_t factor, int32_t minRuns) {
    std::vector<std::pair<int32_t, int32_t>> parts;
    // Settles the empty line too, so the division by the number of runs below cannot be by zero.
    if (!HasWideGap(values, factor)) return parts;
    const auto runs = LineSamplingTools::Runs(values);
    // Same rounding and comparison as in HasWideGap; change both together, or a line said to have
    // a wide gap may not be split at it.
    const int64_t mean = static_cast<int64_t>(values.size()) / static_cast<int64_t>(runs.size());
    auto wide = [&](const ElementRun& run) {
        return run.value != 0 && static_cast<double>(mean) < static_cast<double>(run.length) / factor;
    };
    // Runs [first, last] of the current part; a part ends before a wide gap.
    int32_t position = 0, start = -1, end = 0, count = 0;
    // Ends the open part, if there is one, and keeps it when it has enough runs. A start of -1
    // means no part is open, so two calls in a row add nothing twice.
    auto close = [&] {
        if (start >= 0 && count >= minRuns) parts.emplace_back(start, end - start);
        start = -1;
        count = 0;
    };
    // For dark 2, light 1, dark 3, light 40, dark 4, light 1, dark 2 the mean is 53 / 7 = 7. With
    // factor 3 only the run of 40 is wide, and with minRuns 3 the parts are (0, 6) and (46, 7).
    for (const auto& run : runs) {
        if (wide(run)) {
            close();
        } else if (run.value == 0 || start >= 0) {
            // Only a dark run gets here with no part open, because light runs before the first bar
            // fail the condition above.
            if (start < 0) start = position;
            ++count;
            // Just dark runs move the end, so a narrow light run at the end of the line adds to
            // the count but not to the part's length.
            if (run.value == 0) end = position + run.length;
        }
        position += run.length;
    }
    // The last part has no wide gap after it to close it.
    close();
    return parts;
}

bool SeenLineSet::AddImage(const GrayImage& picture) {
    // Only the checksum and the pixel count are kept and compared, so no picture has to be stored.
    const uint32_t crc = LineSamplingTools::Crc32(picture.Pixels);
    for (const auto& print : images_)
        if (print.Crc == crc && print.Count == picture.Pixels.size()) return true;
    images_.push_back({crc, picture.Pixels.size()});
    return false;
}

bool SeenLineSet::AddLine(std::span<const int32_t> values) {
    size_t lead = 0, end = values.size();
    while (lead < end && values[lead] != 0) ++lead;
    while (end > lead && values[end - 1] != 0) --end;
    const size_t len = end - lead;
    // The light margins are left out of the fingerprint, so the same bars with wider margins count
    // as seen. If trimming removes nothing or leaves two or fewer values, the whole line is used,
    // as in TrimToDark.
    if (!(len > 2 && len < values.size())) {
        lead = 0;
        end = values.size();
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(end - lead);
    // One byte per value is enough for element values of 0 to 255.
    for (size_t i = lead; i < end; ++i) bytes.push_back(static_cast<uint8_t>(values[i]));
    const uint32_t crc = LineSamplingTools::Crc32(bytes);
    // The checksum and the length are compared first, which spares most byte comparisons and keeps
    // CountDifferences from failing on unequal lengths.
    for (const auto& print : lines_)
        if (print.Crc == crc && print.Bytes.size() == bytes.size() && LineFingerprint::CountDifferences(print.Bytes, bytes) == 0)
            return true;
    lines_.push_back({crc, std::move(bytes)});
    return false;
}

int32_t LineFingerprint::CountDifferences(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.size() != b.size()) ThrowArgument("b", "Fingerprints of different lengths cannot be compared.");
    int32_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) ++count;
    return count;
}

}  // namespace zelkar::recognition
