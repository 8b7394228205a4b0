#pragma once
// Format information (error-correction level and mask) and, from version 7
// on, version information of a located QR Code symbol: both copies sampled
// from the finder regions and, when they are not exact, from the whole
// module grid, each matched against the tables with a tolerance for wrong
// and for shifted modules; the closest match wins.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/qr/qr_finder_triple.hpp"
#include "recognition/qr/qr_grid_sampler.hpp"

namespace zelkar::recognition {

// Level as QRCodeECL (L 0, M 1, Q 2, H 3), mask 0-7, version 1-40.
struct QrFormatInfo {
    int32_t Level = 0;
    int32_t Mask = 0;
    int32_t Version = 0;
};

// Format copy 1, bottom-left version copy, format copy 2, top-right version
// copy; the first byte of each is the code's most significant bit.
struct QrFormatSamples {
    std::vector<uint8_t> Format1 = std::vector<uint8_t>(15);
    std::vector<uint8_t> VersionBottomLeft = std::vector<uint8_t>(18);
    std::vector<uint8_t> Format2 = std::vector<uint8_t>(15);
    std::vector<uint8_t> VersionTopRight = std::vector<uint8_t>(18);
};

struct CodeMatch {
    int32_t Distance = 0;
    int32_t Code = -1;  // -1: nothing matched
};

struct QrFormatMatch {
    int32_t Format = -1;  // data value: level bits 4-3, mask bits 2-0
    int32_t FormatDistance = 15;
    int32_t Version = -1;
    int32_t VersionDistance = 18;
};

struct QrFormatReader {
    static const ModulePositions& FormatPositionsMain();
    static const ModulePositions& FormatPositionsBottomLeft();
    static const ModulePositions& FormatPositionsTopRight();
    static const ModulePositions& VersionPositionsTopRight();
    static const ModulePositions& VersionPositionsBottomLeft();

    static std::optional<QrFormatInfo> ReadFormatAndVersion(const QrFinderTriple& triple, const GrayImage& image);
    // The version whose side length is nearest (the smaller on a tie).
    static int32_t EstimateVersion(float sideEstimate);
    static QrFormatSamples SampleFromFinderRegions(const QrFinderTriple& triple, const GrayImage& image);
    static QrFormatSamples SampleFromModuleGrid(const QrFinderTriple& triple, const GrayImage& image, int32_t side);
    static std::optional<QrFormatMatch> MatchFormatAndVersion(const QrFormatSamples& samples, bool wantVersion);
    // Exact, else nearest by Hamming distance, else nearest by edit distance.
    static CodeMatch MatchCode(const std::vector<std::span<const uint8_t>>& copies, int32_t bitCount,
                               std::span<const int32_t> codes, int32_t hammingLimit, int32_t editLimit);
    static ModulePositions OffsetPositions(const ModulePositions& positions, int32_t dx, int32_t dy);
    // Level of the two indicator bits of a format value (bits 4-3).
    static int32_t LevelOfIndicator(int32_t bits);
};

}  // namespace zelkar::recognition
