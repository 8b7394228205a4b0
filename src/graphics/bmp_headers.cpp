/*
 * Turns device-independent bitmaps into complete BMP files in memory. The header is read first,
 * then the palette or masks that belong to it, and BuildBmpFile writes file header, information
 * header and palette before copying the pixel bytes behind them. These steps share the reader's
 * position, each beginning where the one before it stopped, so they must keep this order; the
 * variants that take a bits offset move the position only after the palette is read. Lengths are
 * held in 64 bits, so sums of 32-bit header fields do not wrap.
 */
#include "graphics/bmp_headers.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/raster/dib_header.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics {

namespace {

// A stream that cannot seek reports the largest value, so the length tests built on this let it
// through. A position past the end counts as 0 bytes left rather than a negative number.
int64_t BytesLeft(Stream& s) {
    if (!s.CanSeek()) return std::numeric_limits<int64_t>::max();
    const int64_t left = s.Length() - s.Position();
    return left < 0 ? 0 : left;
}

void AppendU32(std::vector<uint8_t>& out, uint32_t v) {
    // Low byte first, as BMP stores its numbers: 0x00FF0000 becomes 00 00 FF 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Masks in the header matter only where a 12-byte block would follow a 40-byte header. A 24-bit
// header that holds masks does not qualify, because its palette size is 0.
bool UsesHeaderMasks(const DibHeader& h) {
    return h.hasHeaderMasks && h.GetPaletteSize() == 12;
}

}  // namespace

void BitmapFileHeader::Write(BinaryWriter& w) const {
    w.WriteUInt16(type);
    w.WriteUInt32(fileSize);
    w.WriteUInt16(reserved1);
    w.WriteUInt16(reserved2);
    w.WriteUInt32(bitsOffset);
}

void DibHeader::Write(BinaryWriter& w) const {
    // The size comes from the virtual call and not from headerSize, so a 12-byte or 124-byte
    // source header is still announced as the 40 bytes written here, and the V4 form as 108.
    w.WriteUInt32(WrittenSize());
    w.WriteInt32(width);
    w.WriteInt32(height);
    w.WriteUInt16(planes);
    w.WriteUInt16(bitCount);
    w.WriteUInt32(compression);
    w.WriteUInt32(imageSize);
    w.WriteInt32(xPelsPerMeter);
    w.WriteInt32(yPelsPerMeter);
    w.WriteUInt32(colorsUsed);
    w.WriteUInt32(colorsImportant);
}

void DibHeaderV4::Write(BinaryWriter& w) const {
    // The base part gives 40 bytes, then come 16 for the masks, 4 for the colour space, 36 for the
    // end points and 12 for the gammas: 108, which must stay equal to WrittenSize.
    DibHeader::Write(w);
    w.WriteUInt32(redMask);
    w.WriteUInt32(greenMask);
    w.WriteUInt32(blueMask);
    w.WriteUInt32(alphaMask);
    w.WriteUInt32(colorSpaceType);
    w.WriteBytes(endPoints);
    w.WriteUInt32(gammaRed);
    w.WriteUInt32(gammaGreen);
    w.WriteUInt32(gammaBlue);
}

int64_t DibHeader::GetPaletteSize() const {
    if ((bitCount == 16 || bitCount == 32) && compression == kCompressionBitFields) return 12;
    if (bitCount > 8) return 0;
    // A count of 0 means the full palette of the depth: 4 bits give 16 colours and 64 bytes.
    // Widening first keeps a huge stored count from overflowing when it is multiplied by 4.
    const int64_t colors = colorsUsed != 0 ? int64_t{colorsUsed} : (int64_t{1} << bitCount);
    return colors * 4;
}

int64_t DibHeader::SourcePaletteSize() const {
    if (UsesHeaderMasks(*this)) return 0;
    const int64_t size = GetPaletteSize();
    // A full 8-bit palette is 1024 bytes with 4-byte colours but takes 768 in a core header's
    // source.
    return IsCoreHeader() ? size / 4 * 3 : size;
}

int64_t DibHeader::ExpectedBitsSize() const {
    // Widened before taking the absolute value, because the lowest 32-bit integer has no positive
    // counterpart in 32 bits.
    const int64_t w = std::llabs(int64_t{width});
    const int64_t h = std::llabs(int64_t{height});
    // The sides are tested before the product, so the multiplication runs only on sides within the
    // limit. The result 0 makes BuildBmpFile refuse such a picture as soon as its data is short.
    if (w > limits::kMaxPictureSide || h > limits::kMaxPictureSide || w * h > limits::DecodePixelLimit()) return 0;
    const int64_t bits = bitCount == 0 ? 32 : std::min<int64_t>(bitCount, 32);
    // Bits are rounded up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, so a row takes
    // 12 bytes.
    return (w * bits + 31) / 32 * 4 * h;
}

DibHeader DibHeaderReader::Read(BinaryReader& r) {
    Stream& s = r.BaseStream();
    const int64_t start = s.Position();
    const int32_t size = r.ReadInt32();
    // Negative sizes fail here too, which makes the later cast to size_t and the subtraction of 4
    // valid.
    if (size < 12 || (size > 12 && size < 16)) throw FormatException("The bitmap header size is not valid.");
    // The bytes that hold fields; a larger header is skipped below.
    std::array<uint8_t, raster::DibHeaderFields::kFieldBytes> bytes{};
    const size_t fieldBytes = std::min<size_t>(static_cast<size_t>(size), bytes.size());
    // The size field has already been consumed from the stream, so it is put back in front of the
    // remaining fields for the parser, which expects the header from its first byte.
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(size) >> (8 * i));
    r.ReadExactly(std::span<uint8_t>(bytes.data() + 4, fieldBytes - 4));
    const raster::DibHeaderFields f = raster::DibHeaderFields::Parse(std::span<const uint8_t>(bytes.data(), fieldBytes));
    DibHeader h;
    h.headerSize = f.Size;
    h.width = f.Width;
    h.height = f.Height;
    h.planes = f.Planes;
    h.bitCount = f.BitCount;
    h.compression = f.Compression;
    h.imageSize = f.ImageSize;
    h.xPelsPerMeter = f.XPelsPerMeter;
    h.yPelsPerMeter = f.YPelsPerMeter;
    h.colorsUsed = f.ColorsUsed;
    h.colorsImportant = f.ColorsImportant;
    h.hasHeaderMasks = f.HasHeaderMasks();
    h.redMask = f.Masks[0];
    h.greenMask = f.Masks[1];
    h.blueMask = f.Masks[2];
    h.alphaMask = f.Masks[3];
    // Only the field bytes have been read so far, so a larger header may still claim more than the
    // stream holds. This is tested before the position moves to the claimed end.
    if (s.CanSeek() && start + size > s.Length()) throw EndOfDataException("The bitmap header extends beyond the data.");
    s.SetPosition(start + size);
    return h;
}

std::vector<uint8_t> ImageFormatSniffer::PaletteToBytes(std::span<const ArgbColor> colors) {
    std::vector<uint8_t> out;
    out.reserve(colors.size() * 4);
    for (const ArgbColor& c : colors) {
        out.push_back(c.B());
        out.push_back(c.G());
        out.push_back(c.R());
        // The fourth byte is 0 and the alpha is dropped: opaque red 0xFFFF0000 becomes 00 00 FF
        // 00.
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> ImageFormatSniffer::ReadPalette(BinaryReader& reader, const DibHeader& header) {
    // Nothing is read from the stream here. The masks are written out as the 12 bytes that must
    // follow a 40-byte header, since that form has no room for them.
    if (UsesHeaderMasks(header)) {
        std::vector<uint8_t> masks;
        AppendU32(masks, header.redMask);
        AppendU32(masks, header.greenMask);
        AppendU32(masks, header.blueMask);
        return masks;
    }
    const int64_t size = header.SourcePaletteSize();
    // Tested before the read, so an absurd colour count in the header does not lead to an equally
    // large allocation.
    if (size > BytesLeft(reader.BaseStream())) throw EndOfDataException("The bitmap palette extends beyond the data.");
    std::vector<uint8_t> stored = reader.ReadBytes(static_cast<size_t>(size));
    if (!header.IsCoreHeader()) return stored;
    // Core headers store 3-byte colours; a 40-byte header needs 4.
    std::vector<uint8_t> out;
    out.reserve(stored.size() / 3 * 4);
    for (size_t i = 0; i + 3 <= stored.size(); i += 3) {
        out.insert(out.end(), stored.begin() + static_cast<std::ptrdiff_t>(i),
                   stored.begin() + static_cast<std::ptrdiff_t>(i + 3));
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> ImageFormatSniffer::BuildBmpFile(const DibHeader& header, std::span<const uint8_t> palette,
                                                      BinaryReader& reader, int64_t bitsLength) {
    if (bitsLength < 0) throw FormatException("The bitmap header extends beyond its data.");
    Stream& s = reader.BaseStream();
    // Short data is padded with zeros, but never beyond what the header's own picture needs.
    if (bitsLength > BytesLeft(s) && bitsLength > header.ExpectedBitsSize()) {
        throw EndOfDataException("The bitmap bits extend beyond the data.");
    }
    // Where the pixels start in the new file. An 8-bit picture with a full palette has 1024 + 40 +
    // 14 = 1078.
    const int64_t offset = static_cast<int64_t>(palette.size()) + header.WrittenSize() + BitmapFileHeader::kSize;
    const int64_t total = offset + bitsLength;
    // Both size fields of the file header are 32 bits wide, so this must hold before the casts
    // below.
    if (total > std::numeric_limits<uint32_t>::max()) throw FormatException("The bitmap is too large.");

    MemoryStream head;
    BinaryWriter w(head);
    BitmapFileHeader fh;
    fh.fileSize = static_cast<uint32_t>(total);
    fh.bitsOffset = static_cast<uint32_t>(offset);
    fh.Write(w);
    header.Write(w);
    w.WriteBytes(palette);
    head.Flush();

    // The array starts as zeros, which is what supplies the padding when the read below delivers
    // fewer than bitsLength bytes.
    std::vector<uint8_t> result(static_cast<size_t>(total));
    const std::span<const uint8_t> written = head.View();
    std::memcpy(result.data(), written.data(), written.size());
    s.ReadFully(std::span<uint8_t>(result.data() + offset, static_cast<size_t>(bitsLength)));
    return result;
}

std::vector<uint8_t> ImageFormatSniffer::ReadDibAsBmp(BinaryReader& reader, int64_t dibLength) {
    if (dibLength < 0) ThrowArgumentOutOfRange("dibLength");
    Stream& s = reader.BaseStream();
    const int64_t b = s.Position();
    const DibHeader header = DibHeaderReader::Read(reader);
    std::vector<uint8_t> palette;
    // The palette is read only if bytes remain after it within dibLength. With a 40-byte header
    // and 1024 palette bytes, a length of 1064 or less skips the palette and treats the rest as
    // bits. Masks held in the header take no source bytes, so they are always carried over.
    if (UsesHeaderMasks(header) || s.Position() + header.SourcePaletteSize() - b < dibLength) {
        palette = ReadPalette(reader, header);
    }
    return BuildBmpFile(header, palette, reader, b + dibLength - s.Position());
}

std::vector<uint8_t> ImageFormatSniffer::ReadDibAsBmpAt(BinaryReader& reader, int64_t bitsOffset, int64_t bitsLength) {
    Stream& s = reader.BaseStream();
    const int64_t c = s.Position();
    const DibHeader header = DibHeaderReader::Read(reader);
    const std::vector<uint8_t> palette = ReadPalette(reader, header);
    if (bitsOffset < 0) throw FormatException("The bitmap bits offset is not valid.");
    // The offset counts from the start of the header, not from the end of the palette, hence the
    // position saved before reading.
    s.SetPosition(c + bitsOffset);
    return BuildBmpFile(header, palette, reader, bitsLength);
}

std::vector<uint8_t> ImageFormatSniffer::ReadDibAsBmpV4(BinaryReader& reader, int64_t bitsOffset, int64_t bitsLength) {
    Stream& s = reader.BaseStream();
    const int64_t c = s.Position();
    const DibHeader header = DibHeaderReader::Read(reader);
    const std::vector<uint8_t> palette = ReadPalette(reader, header);
    if (bitsOffset < 0) throw FormatException("The bitmap bits offset is not valid.");
    s.SetPosition(c + bitsOffset);
    // The V4 header replaces the source header only after the palette has been read, because the
    // palette layout depends on the source's own depth and size. Short data is then measured at 32
    // bits a pixel.
    return BuildBmpFile(MakeV4Header(header), palette, reader, bitsLength);
}

// Size, resolution and colour counts come from the source; depth, compression and masks are fixed
// to 32-bit pixels with alpha in the top byte, whatever the source stated. The end points and
// gammas keep their zero defaults.
DibHeaderV4 ImageFormatSniffer::MakeV4Header(const DibHeader& h) {
    DibHeaderV4 v4;
    v4.headerSize = 108;
    v4.width = h.width;
    v4.height = h.height;
    v4.planes = h.planes;
    v4.imageSize = h.imageSize;
    v4.xPelsPerMeter = h.xPelsPerMeter;
    v4.yPelsPerMeter = h.yPelsPerMeter;
    v4.colorsUsed = h.colorsUsed;
    v4.colorsImportant = h.colorsImportant;
    v4.bitCount = 32;
    v4.compression = DibHeader::kCompressionBitFields;
    v4.hasHeaderMasks = true;
    v4.redMask = 0x00FF0000;
    v4.greenMask = 0x0000FF00;
    v4.blueMask = 0x000000FF;
    v4.alphaMask = 0xFF000000;
    v4.colorSpaceType = 0x57696E20;
    return v4;
}

}  // namespace zelkar::graphics
