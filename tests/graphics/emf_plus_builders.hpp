#pragma once
// Hand-made EMF+ records, objects and files for the EMF+ player's tests, and
// a harness that plays records one at a time into one EMF+ playback.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emf_player_harness.hpp"
#include "graphics/metafile/emf_plus_record_player.hpp"
#include "metafile_builders.hpp"

namespace zelkar::graphics::metafile::testing {

// One EMF+ record: type, flags, size, data size and the data.
inline Bytes EmfPlusRecord(uint16_t type, uint16_t flags, const Fields& data = {}) {
    Bytes b;
    PutU16(b, type);
    PutU16(b, flags);
    PutU32(b, static_cast<uint32_t>(12 + data.Data().size()));
    PutU32(b, static_cast<uint32_t>(data.Data().size()));
    b.insert(b.end(), data.Data().begin(), data.Data().end());
    return b;
}

inline Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// An EMR_COMMENT record holding the EMF+ records (under another
// identifier when one is given).
inline Bytes EmfPlusComment(const std::vector<Bytes>& records, uint32_t identifier = 0x2B464D45) {
    const Bytes data = Concat(records);
    Fields f;
    f.U32(static_cast<uint32_t>(4 + data.size())).U32(identifier).Raw(data);
    return EmfRecord(70, f);
}

// The EMF+ header record, 96 dots per inch unless asked.
inline Bytes EmfPlusHeaderRecord(bool dual, uint32_t dpi = 96) {
    return EmfPlusRecord(0x4001, dual ? 1 : 0, Fields().U32(0xDBC01002).U32(0).U32(dpi).U32(dpi));
}
inline Bytes EmfPlusEndOfFile() { return EmfPlusRecord(0x4002, 0); }

// ARGB as stored: blue, green, red, alpha.
inline Fields& Argb(Fields& f, uint32_t argb) { return f.U32(argb); }

// ---- Object data

inline Fields SolidBrushData(uint32_t argb) { return Fields().U32(0xDBC01002).U32(0).U32(argb); }

// A pen of the width (world units) and colour; optional data as flags and
// fields given by the caller.
inline Fields PenData(float width, uint32_t argb, uint32_t flags = 0, const Fields& optional = {}) {
    Fields f;
    f.U32(0xDBC01002).U32(0).U32(flags).U32(0).F32(width).Raw(optional.Data());
    return f.Raw(SolidBrushData(argb).Data());
}

// A path object of float points and their type bytes, padded to 4.
inline Fields PathData(const std::vector<PointF>& points, const std::vector<uint8_t>& types, uint16_t flags = 0) {
    Fields f;
    f.U32(0xDBC01002).U32(static_cast<uint32_t>(points.size())).U16(flags).U16(0);
    for (const PointF& p : points) f.F32(p.X).F32(p.Y);
    for (uint8_t t : types) f.U8(t);
    return f.Pad4();
}

inline Fields FontData(float emSize, int32_t unit, int32_t style, const std::u16string& family) {
    Fields f;
    f.U32(0xDBC01002).F32(emSize).I32(unit).I32(style).U32(0).U32(static_cast<uint32_t>(family.size()));
    return f.Utf16(family).Pad4();
}

struct FormatSpec {
    uint32_t flags = 0;
    int32_t alignment = 0, lineAlignment = 0;
    float leading = 0, trailing = 0, tracking = 1;
    int32_t trimming = 0;
};
inline Fields StringFormatData(const FormatSpec& s) {
    Fields f;
    f.U32(0xDBC01002).U32(s.flags).U32(0).I32(s.alignment).I32(s.lineAlignment).U32(0).U32(0).F32(0).U32(0);
    return f.F32(s.leading).F32(s.trailing).F32(s.tracking).I32(s.trimming).U32(0).U32(0);
}

// A bitmap image of 32-bit ARGB pixels (rows top first).
inline Fields BitmapData(int32_t width, int32_t height, const std::vector<uint32_t>& argb) {
    Fields f;
    f.U32(0xDBC01002).U32(1).I32(width).I32(height).I32(4 * width).I32(0x0026200A).I32(0);
    for (uint32_t p : argb) f.U32(p);
    return f;
}

// An Object record defining the id as the type.
inline Bytes ObjectRecord(uint8_t id, int32_t type, const Fields& data) {
    return EmfPlusRecord(0x4008, static_cast<uint16_t>(id | (type << 8)), data);
}

// A 32-bit count and float points.
inline Fields PointList(const std::vector<PointF>& points) {
    Fields f;
    f.U32(static_cast<uint32_t>(points.size()));
    for (const PointF& p : points) f.F32(p.X).F32(p.Y);
    return f;
}

// Rectangles as float fields.
inline Fields& RectF(Fields& f, float x, float y, float w, float h) { return f.F32(x).F32(y).F32(w).F32(h); }

// FillRects of float rectangles with an ARGB colour.
inline Bytes FillRects(uint32_t argb, const std::vector<RectangleF>& rectangles) {
    Fields f;
    f.U32(argb).U32(static_cast<uint32_t>(rectangles.size()));
    for (const RectangleF& r : rectangles) RectF(f, r.X, r.Y, r.Width, r.Height);
    return EmfPlusRecord(0x400A, 0x8000, f);
}

// DrawString of the text in the rectangle with the font id, format id and colour.
inline Bytes DrawString(uint8_t font, uint32_t format, uint32_t argb, RectangleF r, const std::u16string& text) {
    Fields f;
    f.U32(argb).U32(format).U32(static_cast<uint32_t>(text.size()));
    RectF(f, r.X, r.Y, r.Width, r.Height).Utf16(text).Pad4();
    return EmfPlusRecord(0x401C, static_cast<uint16_t>(0x8000 | font), f);
}

// An EMF+ file: the header comment, then comments and EMF records in order.
class EmfPlusFileBuilder {
public:
    explicit EmfPlusFileBuilder(bool dual, const EmfSpec& header = PixelSpec(), uint32_t dpi = 96)
        : emf_(header) {
        Append(EmfPlusComment({EmfPlusHeaderRecord(dual, dpi)}));
    }
    EmfPlusFileBuilder& Comment(const std::vector<Bytes>& records) { return Append(EmfPlusComment(records)); }
    EmfPlusFileBuilder& Emf(int32_t type, const Fields& fields = {}) { return Append(EmfRecord(type, fields)); }
    EmfPlusFileBuilder& Append(const Bytes& record) {
        emf_.Append(record);
        return *this;
    }
    // An EMF+ EndOfFile comment (unless left out), then EMR_EOF.
    Bytes Finish(bool endOfFileComment = true) {
        if (endOfFileComment) Comment({EmfPlusEndOfFile()});
        return emf_.Finish();
    }

private:
    EmfBuilder emf_;
};

// One EMF+ playback over an EMF+ only document (bounds (0, 0, 100, 50)),
// fed record by record.
class EmfPlusHarness {
public:
    EmfPlusHarness()
        : document_(std::make_shared<MetafileDocument>(StreamOf(EmfPlusFileBuilder(false).Finish()))),
          conversion_(std::make_shared<ConversionContext>(InstalledFonts(), nullptr)),
          context_(conversion_, document_),
          player_(context_) {}

    // Plays records, in order, from one comment record.
    EmfPlusHarness& Play(const Bytes& records) {
        const Bytes comment = EmfPlusComment({records});
        ByteCursor reader(comment);
        reader.Seek(8);
        player_.PlayComment(reader, comment.size(), false);
        return *this;
    }
    EmfPlusHarness& Play(uint16_t type, uint16_t flags, const Fields& data = {}) {
        return Play(EmfPlusRecord(type, flags, data));
    }
    EmfPlusHarness& Define(uint8_t id, int32_t type, const Fields& data) { return Play(ObjectRecord(id, type, data)); }

    EmfPlusPlaybackContext& Context() { return context_; }
    EmfPlusGraphicsState& State() { return context_.State(); }
    EmfPlusObjectTable& Objects() { return context_.Objects(); }
    GroupItem& Root() { return *context_.State().Target().RootGroup(); }
    bool Failed() const { return conversion_->Failed(); }

private:
    std::shared_ptr<MetafileDocument> document_;
    std::shared_ptr<ConversionContext> conversion_;
    EmfPlusPlaybackContext context_;
    EmfPlusRecordPlayer player_;
};

}  // namespace zelkar::graphics::metafile::testing
