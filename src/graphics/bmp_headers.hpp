#pragma once
// BMP file and bitmap-information headers, their readers and writers, and
// the wrapping of a device-independent bitmap (DIB) into a complete BMP file.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/argb_color.hpp"
#include "util/binary_io.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics {

struct BitmapFileHeader {
    static constexpr uint32_t kSize = 14;
    uint16_t type = 0x4D42;  // "BM"
    uint32_t fileSize = 0;
    uint16_t reserved1 = 0;
    uint16_t reserved2 = 0;
    uint32_t bitsOffset = 0;

    void Write(BinaryWriter& writer) const;
};

// The bitmap information header. Read from any header size; written as the
// 40-byte form.
class DibHeader {
public:
    static constexpr uint32_t kCompressionBitFields = 3;

    virtual ~DibHeader() = default;

    uint32_t headerSize = 40;  // as read
    int32_t width = 0;
    int32_t height = 0;  // negative: top-down rows
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;

    // Colour masks held inside the header itself (headers of 52 bytes and
    // more); such DIBs have no mask bytes after the header.
    bool hasHeaderMasks = false;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;

    // The header size this header is written with.
    virtual uint32_t WrittenSize() const { return 40; }
    virtual void Write(BinaryWriter& writer) const;

    bool IsCoreHeader() const { return headerSize == 12; }
    // Palette bytes that follow a 40-byte header: three masks for 16/32-bit
    // bit fields, nothing for other depths above 8, else 4 bytes a colour.
    int64_t GetPaletteSize() const;
    // Palette bytes that follow this header in its source (masks held in the
    // header, and 3-byte colours of a core header, counted as they are stored).
    int64_t SourcePaletteSize() const;
    // Bytes of uncompressed pixel rows (rows padded to 4 bytes), or 0 when
    // the picture exceeds the picture limits.
    int64_t ExpectedBitsSize() const;
};

class DibHeaderV4 : public DibHeader {
public:
    uint32_t colorSpaceType = 0;
    std::array<uint8_t, 36> endPoints{};
    uint32_t gammaRed = 0;
    uint32_t gammaGreen = 0;
    uint32_t gammaBlue = 0;

    uint32_t WrittenSize() const override { return 108; }
    void Write(BinaryWriter& writer) const override;
};

struct DibHeaderReader {
    // Reads a header at the stream position and leaves the position at the
    // header's end (larger headers are skipped to their end).
    static DibHeader Read(BinaryReader& reader);
};

class ImageHeaderInfo;

// Identification of pictures by content, their header facts, and the
// DIB-to-BMP builders. Identification restores the stream position.
struct ImageFormatSniffer {
    // The format code (ImageFormatCode); 0 when nothing matches, for an
    // absent or empty stream, or when a test cannot read its data.
    static int32_t DetectFormat(Stream* stream);
    static int32_t DetectFormat(std::span<const uint8_t> bytes);
    // The first 16-bit word of the stream is 40 (a headerless DIB).
    static bool IsHeaderlessDib(Stream& stream);
    // Codes 2-9, 36 (marked text) and 43 (icon).
    static bool IsLoadable(int32_t code);
    // MetafileKind: 0 none, 1 WMF, 2 placeable WMF, 3 EMF, 4 EMF+ only, 5 EMF+ dual.
    static int32_t DetectMetafileType(Stream& stream);
    static bool IsWmfHeader(Stream& stream);
    static bool IsWmfHeader(std::span<const uint8_t> bytes);
    static bool IsPlaceableWmf(Stream& stream);
    static bool IsPlaceableWmf(std::span<const uint8_t> bytes);
    static bool IsEmf(Stream& stream);
    static bool IsEmf(std::span<const uint8_t> bytes);
    // Size and resolution as the header of a picture of that code states
    // them. Read failures other than in JPEG reach the caller.
    static ImageHeaderInfo ReadHeaderInfo(std::shared_ptr<Stream> stream, int32_t code);
    // A fresh copy of the placeholder picture's PNG bytes.
    static std::vector<uint8_t> PlaceholderBytes();

    // 4 bytes a colour: blue, green, red, 0.
    static std::vector<uint8_t> PaletteToBytes(std::span<const ArgbColor> colors);
    // A DIB of dibLength bytes at the position: header, palette, bits.
    static std::vector<uint8_t> ReadDibAsBmp(BinaryReader& reader, int64_t dibLength);
    // A header and palette at the position, bits at position + bitsOffset.
    static std::vector<uint8_t> ReadDibAsBmpAt(BinaryReader& reader, int64_t bitsOffset, int64_t bitsLength);
    // As ReadDibAsBmpAt, written with a 32-bit bit-field V4 header.
    static std::vector<uint8_t> ReadDibAsBmpV4(BinaryReader& reader, int64_t bitsOffset, int64_t bitsLength);
    static DibHeaderV4 MakeV4Header(const DibHeader& header);
    // File header, header, palette, then bitsLength bytes from the reader;
    // bits missing at the end of the data stay 0.
    static std::vector<uint8_t> BuildBmpFile(const DibHeader& header, std::span<const uint8_t> palette,
                                             BinaryReader& reader, int64_t bitsLength);
    // The palette that follows a header read from a source, as 4-byte
    // colours for a 40-byte header: read from the stream, or taken from the
    // masks held in the header.
    static std::vector<uint8_t> ReadPalette(BinaryReader& reader, const DibHeader& header);
};

}  // namespace zelkar::graphics
