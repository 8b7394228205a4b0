#pragma once
// A located Micro QR symbol to its corrected data codewords: the format
// information (symbol number and mask) from its one copy, the module grid by
// timing-guided or warp-and-vote sampling, unmasking, two-column placement
// and Reed-Solomon correction over GF(256).

#include <cstdint>
#include <optional>
#include <vector>

#include "recognition/core/gray_image.hpp"
#include "recognition/qr/micro_qr_locator.hpp"
#include "recognition/qr/qr_grid_sampler.hpp"

namespace zelkar::recognition {

// Level as QRCodeECL (L 0, M 1, Q 2; M1 carries 0), mask 0-3, version 1-4.
struct MicroQrFormatInfo {
    int32_t Level = 0;
    int32_t Mask = 0;
    int32_t Version = 0;
};

// Corrected data bytes (the last byte of M1 and M3 holds 4 bits in its high
// half) and the number of data bits.
struct MicroQrCodewords {
    std::vector<uint8_t> Data;
    int32_t BitCount = 0;
};

struct MicroQrDecoder {
    static const ModulePositions& FormatPositions();

    static std::optional<MicroQrFormatInfo> ReadFormat(const MicroQrGeometry& geometry, const GrayImage& image);
    static std::vector<uint8_t> SampleFormatBits(const MicroQrGeometry& geometry, const GrayImage& image);
    // None when no code is near enough, or when the bits match a code closer
    // in reverse order (a mirrored symbol, which is not read).
    static std::optional<MicroQrFormatInfo> MatchFormatCode(const std::vector<uint8_t>& bits);
    // The data and check bits in reading order.
    static std::vector<uint8_t> SampleGridBySize(const MicroQrGeometry& geometry, const MicroQrFormatInfo& format,
                                                 const GrayImage& image);
    static std::vector<uint8_t> SampleGrid(const MicroQrGeometry& geometry, const MicroQrFormatInfo& format,
                                           const GrayImage& image);
    static std::vector<uint8_t> ReadDataBits(const GrayImage& grid, int32_t version, int32_t mask);
    static void Unmask(GrayImage& grid, int32_t mask);
    static GrayImage FunctionPatternMask(int32_t side);
    static void FillRectangle(GrayImage& grid, int32_t column, int32_t row, int32_t columns, int32_t rows);
    // None for an uncorrectable block or any failure on the way; mode 0 takes the words as read.
    static std::optional<MicroQrCodewords> ExtractCodewords(const std::vector<uint8_t>& bits, int32_t version,
                                                            int32_t level, int32_t mode);
};

}  // namespace zelkar::recognition
