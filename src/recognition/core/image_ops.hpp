#pragma once
// Small operations on gray pictures shared by the readers: grid conversions,
// padding, cropping and clipping, block downscaling, box means, rotation,
// line sampling, difference profiles, neighbourhood tests and distances
// between byte strings. Every operation returns a new object.

#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "util/grids.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct ImageOps {
    // Pixel count of an image, after checking that its array holds exactly
    // width x height bytes (an image built from a mismatched array is refused).
    static size_t CheckedPixelCount(const GrayImage& image);

    // Conversions.
    static GrayImage FloatToGray(const FloatGrid& grid);
    static ShortGrid ToShortGrid(const GrayImage& image);
    static GrayImage ShortToGray(const ShortGrid& grid);

    // Geometry of pictures.
    static GrayImage Pad(const GrayImage& image, int32_t n, uint8_t value);
    static int32_t CeilDiv(int32_t a, int32_t b);
    static GrayImage DownscaleMean(const GrayImage& image, int32_t n);
    static GrayImage Subsample(const GrayImage& image, int32_t n);
    static GrayImage BoxMean(const GrayImage& image, int32_t r);
    static GrayImage RotateInto(const GrayImage& image, int32_t width, int32_t height, uint8_t fill, bool direction,
                                float dx, float dy, double angle);
    static GrayImage Rotate90(const GrayImage& image);
    static Rectangle ClipRectangle(const Rectangle& rect, int32_t width, int32_t height);
    static Rectangle ClipToImage(const GrayImage& image, const Rectangle& rect);
    static GrayImage Crop(const GrayImage& image, const Rectangle& rect);
    static GrayImage DilateDark(const GrayImage& image, int32_t n);

    // Lines and profiles.
    static std::vector<Point> LinePoints(Point p1, Point p2);
    static GrayImage SampleLine(const GrayImage& image, Point p1, Point p2, uint8_t fill);
    static std::vector<int32_t> RowDifferenceProfile(const GrayImage& image);
    static std::vector<int32_t> ColumnDifferenceProfile(const GrayImage& image);
    static uint8_t CrossMedian(const GrayImage& image, int32_t x, int32_t y);

    // Distances between byte strings.
    static int32_t HammingDistance(int32_t a, int32_t b);
    // A missing string is passed as an empty one.
    static int32_t EditDistance(std::span<const uint8_t> a, std::span<const uint8_t> b);
    static int32_t MismatchCountPrefix(std::span<const uint8_t> a, std::span<const uint8_t> b, int32_t n);
    static int32_t MismatchCount(std::span<const uint8_t> a, std::span<const uint8_t> b);
    static int32_t MatchScore(std::span<const uint8_t> a, std::span<const uint8_t> b, int32_t penalty);
};

}  // namespace zelkar::recognition
