#pragma once
// Static tools of band sampling: positions of lines, band extraction, column
// darkness profiles and their thresholds, element runs, the fine-module and
// axis tests, stretching and the CRC-32 of line fingerprints.
#include <cstdint>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "util/value_types.hpp"

namespace zelkar::recognition {

struct ElementRun {
    int32_t length = 0;
    uint8_t value = 255;  // 0 dark, 255 light
};

struct LineSamplingTools {
    // Evenly spread positions over a length, at least `spacing` apart.
    static std::vector<int32_t> Positions(int32_t length, int32_t spacing, int32_t count);
    // Bands of 2n + 1 rows; outside rows (columns) are 255. A position outside
    // the picture is an argument failure.
    static GrayImage RowBand(const GrayImage& picture, int32_t y, int32_t n);
    static GrayImage ColumnBand(const GrayImage& picture, int32_t x, int32_t n);
    static GrayImage RowBandInRectangle(const GrayImage& picture, const Rectangle& rect, int32_t y, int32_t n);
    static GrayImage ColumnBandInRectangle(const GrayImage& picture, const Rectangle& rect, int32_t x, int32_t n);
    // The band at half-height n + 1 with dark dilated, without its outer rows.
    static GrayImage FilledBand(const GrayImage& picture, int32_t position, int32_t n, int32_t fill, bool horizontal);
    // Per column 1 - sum / largest sum (all 0 when the largest sum is 0).
    static std::vector<float> ColumnDarkness(const GrayImage& band);
    static std::vector<int32_t> Threshold(std::span<const float> darkness);
    static std::vector<int32_t> HysteresisThreshold(std::span<const float> darkness);
    // A blurred profile sharpened (each value plus half its difference from
    // the mean of its two neighbours, which lifts thin elements that blur
    // flattened) and thresholded at the Otsu level of the sharpened values;
    // all light when the profile is flat.
    static std::vector<int32_t> SharpenedThreshold(std::span<const float> darkness);
    static std::vector<ElementRun> Runs(std::span<const int32_t> values);
    static std::vector<ElementRun> RunsOfBand(const GrayImage& band);
    static bool HasFineModules(const GrayImage& picture, bool alongRows);
    // 1: near vertical bars (|a - pi/2| <= t), 2: near horizontal, 0: neither.
    static int32_t AxisOf(double angle, double tolerance);
    static GrayImage Stretch(const GrayImage& picture, int32_t factor, bool alongX);
    static GrayImageRegion StretchRegion(const GrayImageRegion& region, int32_t factor, bool alongX);
    // The CRC-32 of ISO 3309 / ITU-T V.42 (zlib's crc32 from 0).
    static uint32_t Crc32(std::span<const uint8_t> bytes);
};

}  // namespace zelkar::recognition
