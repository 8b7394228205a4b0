#pragma once
// Codes the EMF and WMF record players share: the options of the text-out
// records and the raster operations of the bitmap records.

#include <cstdint>

namespace zelkar::graphics::metafile {

struct TextOption {
    static constexpr int32_t kOpaque = 0x2;
    static constexpr int32_t kClipped = 0x4;
    static constexpr int32_t kGlyphIndex = 0x10;
    static constexpr int32_t kRtlReading = 0x80;
    static constexpr int32_t kNoRect = 0x100;
    static constexpr int32_t kSmallChars = 0x200;
    static constexpr int32_t kPdy = 0x2000;
};

struct RasterOp {
    static constexpr int32_t kBlackness = 0x00000042;
    static constexpr int32_t kWhiteness = 0x00FF0062;
    static constexpr int32_t kSrcCopy = 0x00CC0020;
    static constexpr int32_t kPatCopy = 0x00F00021;
    static constexpr int32_t kDestination = 0x00AA0029;
    static constexpr int32_t kPatInvert = 0x005A0049;
    static constexpr int32_t kDPa = 0x00A000C9;
    static constexpr int32_t kSrcPaint = 0x00EE0086;
    static constexpr int32_t kSrcAnd = 0x008800C6;
    static constexpr int32_t kSrcInvert = 0x00660046;
    static constexpr int32_t kSrcErase = 0x00440328;
    static constexpr int32_t kMergePaint = 0x00BB0226;

    // The operations that combine a bitmap with the pixels drawn before.
    static constexpr bool IsBlend(int32_t op) {
        return op == kSrcPaint || op == kSrcAnd || op == kSrcInvert || op == kSrcErase || op == kMergePaint;
    }
};

}  // namespace zelkar::graphics::metafile
