/*
 * Turns bitmaps held in metafile records into BMP bytes: a stated length is checked, then the
 * image format code reads from a stream window over the cursor's data. Reading through a window
 * does not move the cursor, so functions that take a mutable cursor skip it forward themselves.
 * When the header and the bits are stored apart, ReadHeader supplies the header that Build needs
 * later, with the cursor at the bits.
 */
#include "graphics/metafile/dib_bitmaps.hpp"

#include "graphics/metafile/emf_record_reader.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::graphics::metafile::DibBitmaps {

namespace {

// from must not exceed the data size. Comparing with the bytes left avoids an overflowing sum: in
// 100 bytes with from 40, length 60 passes and 61 throws.
void CheckLength(const ByteCursor& data, size_t from, int64_t length) {
    if (length < 0) throw FormatException("A bitmap length is negative.");
    if (static_cast<uint64_t>(length) > data.Size() - from) {
        throw EndOfDataException("A bitmap extends beyond its record.");
    }
}

// The data from `from` to its end as a stream at position 0.
struct Window {
    // stream has to stay declared before reader, which is constructed on it.
    Window(const ByteCursor& data, size_t from)
        : stream(MemoryStream::Fixed(data.Data().subspan(from), false)), reader(*stream) {}
    size_t Consumed() const { return static_cast<size_t>(stream->Position()); }
    std::shared_ptr<MemoryStream> stream;
    BinaryReader reader;
};

}  // namespace

std::vector<uint8_t> ReadAt(const ByteCursor& data, int64_t headerOffset, int64_t bitsOffset, int64_t bitsLength,
                            bool keepAlpha) {
    const size_t header = EmfRecordReader::CheckedOffset(data, headerOffset);
    const size_t bits = EmfRecordReader::CheckedOffset(data, bitsOffset);
    CheckLength(data, bits, bitsLength);
    if (bits < header) throw FormatException("The bitmap bits precede its header.");
    Window w(data, header);
    // The window starts at the header, so the bits are addressed from there: header 40 and bits 88
    // give 48.
    const int64_t relative = static_cast<int64_t>(bits - header);
    return keepAlpha ? ImageFormatSniffer::ReadDibAsBmpV4(w.reader, relative, bitsLength)
                     : ImageFormatSniffer::ReadDibAsBmpAt(w.reader, relative, bitsLength);
}

std::vector<uint8_t> Read(ByteCursor& reader, int64_t length) {
    CheckLength(reader, reader.Position(), length);
    Window w(reader, reader.Position());
    std::vector<uint8_t> bmp = ImageFormatSniffer::ReadDibAsBmp(w.reader, length);
    // Skips the stated length however many bytes the window's reader used.
    reader.Skip(static_cast<size_t>(length));
    return bmp;
}

DibHeader ReadHeader(ByteCursor& reader) {
    Window w(reader, reader.Position());
    const DibHeader header = DibHeaderReader::Read(w.reader);
    reader.Skip(w.Consumed());
    return header;
}

std::vector<uint8_t> Build(const DibHeader& header, std::span<const ArgbColor> palette, ByteCursor& reader,
                           int64_t bitsLength) {
    CheckLength(reader, reader.Position(), bitsLength);
    Window w(reader, reader.Position());
    const std::vector<uint8_t> paletteBytes = ImageFormatSniffer::PaletteToBytes(palette);
    std::vector<uint8_t> bmp = ImageFormatSniffer::BuildBmpFile(header, paletteBytes, w.reader, bitsLength);
    reader.Skip(static_cast<size_t>(bitsLength));
    return bmp;
}

// The pixel bits index the palette, so the two positions are kept and only their colours change:
// white then black, with sums 765 and 0, gives {light, dark}. Both entries are read before Build,
// which expects the cursor at the bits.
std::vector<uint8_t> BuildTwoColour(const DibHeader& header, ArgbColor dark, ArgbColor light, ByteCursor& reader,
                                    int64_t bitsLength) {
    const ArgbColor first = EmfRecordReader::ReadColorRef(reader);
    const ArgbColor second = EmfRecordReader::ReadColorRef(reader);
    auto brightness = [](ArgbColor c) { return c.R() + c.G() + c.B(); };
    const bool firstDarker = brightness(first) < brightness(second);
    const ArgbColor palette[] = {firstDarker ? dark : light, firstDarker ? light : dark};
    return Build(header, palette, reader, bitsLength);
}

}  // namespace zelkar::graphics::metafile::DibBitmaps
