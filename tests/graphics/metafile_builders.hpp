#pragma once
// Small builders of hand-made EMF and WMF streams for the metafile tests.

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "util/stream.hpp"

namespace zelkar::graphics::metafile::testing {

using Bytes = std::vector<uint8_t>;

inline void PutU16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutI32(Bytes& b, int32_t v) { PutU32(b, static_cast<uint32_t>(v)); }
inline void PutF32(Bytes& b, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutU32(b, u);
}
inline void SetU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline std::shared_ptr<MemoryStream> StreamOf(const Bytes& bytes) { return std::make_shared<MemoryStream>(bytes); }

// The sample with one to four bytes changed at random places (a third of
// them to 0xFF).
inline Bytes Flipped(Bytes b, std::mt19937& rng) {
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int i = 0; i < flips; ++i) {
        const size_t at = rng() % b.size();
        b[at] = (rng() % 3 == 0) ? static_cast<uint8_t>(0xFF) : static_cast<uint8_t>(rng());
    }
    return b;
}

// Little-endian fields of a record's payload.
class Fields {
public:
    Fields& U8(uint8_t v) {
        b_.push_back(v);
        return *this;
    }
    Fields& U16(uint16_t v) {
        PutU16(b_, v);
        return *this;
    }
    Fields& I16(int16_t v) { return U16(static_cast<uint16_t>(v)); }
    Fields& U32(uint32_t v) {
        PutU32(b_, v);
        return *this;
    }
    Fields& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Fields& I32s(const std::vector<int32_t>& values) {
        for (int32_t v : values) I32(v);
        return *this;
    }
    Fields& F32(float v) {
        PutF32(b_, v);
        return *this;
    }
    Fields& Raw(const Bytes& bytes) {
        b_.insert(b_.end(), bytes.begin(), bytes.end());
        return *this;
    }
    Fields& Utf16(const std::u16string& text) {
        for (char16_t c : text) U16(static_cast<uint16_t>(c));
        return *this;
    }
    // left, top, right, bottom.
    Fields& RectL(int32_t l, int32_t t, int32_t r, int32_t b) { return I32s({l, t, r, b}); }
    // An identity XFORM.
    Fields& Identity() { return F32(1).F32(0).F32(0).F32(1).F32(0).F32(0); }
    // Zeros up to a multiple of four bytes.
    Fields& Pad4() {
        while (b_.size() % 4 != 0) b_.push_back(0);
        return *this;
    }
    // Offsets inside a record count from its start: 8 header bytes, then these fields.
    uint32_t NextOffset() const { return static_cast<uint32_t>(8 + b_.size()); }
    const Bytes& Data() const { return b_; }

private:
    Bytes b_;
};

// One EMF record: type, size and the fields.
inline Bytes EmfRecord(int32_t type, const Fields& fields) {
    Bytes b;
    PutI32(b, type);
    PutU32(b, static_cast<uint32_t>(8 + fields.Data().size()));
    b.insert(b.end(), fields.Data().begin(), fields.Data().end());
    return b;
}

// RGNDATA of rectangles (left, top, right, bottom each).
inline Fields RegionData(const std::vector<std::vector<int32_t>>& rectangles) {
    Fields f;
    f.U32(32).U32(1).U32(static_cast<uint32_t>(rectangles.size())).U32(static_cast<uint32_t>(16 * rectangles.size()));
    f.RectL(0, 0, 0, 0);
    for (const auto& r : rectangles) f.I32s(r);
    return f;
}

// A bottom-up 32-bit DIB (40-byte header, no colour table) of ARGB pixels
// given top row first; BitsOffset is the header's size.
struct Dib32 {
    int32_t width = 1, height = 1;
    std::vector<uint32_t> pixels;  // width * height, top row first

    static constexpr uint32_t kHeaderSize = 40;
    Bytes Header() const {
        Fields f;
        f.U32(40).I32(width).I32(height).U16(1).U16(32).U32(0).U32(static_cast<uint32_t>(Bits().size()));
        f.I32(2835).I32(2835).U32(0).U32(0);
        return f.Data();
    }
    Bytes Bits() const {
        Bytes b;
        for (int32_t y = height - 1; y >= 0; --y) {
            for (int32_t x = 0; x < width; ++x) PutU32(b, pixels[static_cast<size_t>(y * width + x)]);
        }
        return b;
    }
};

struct EmfSpec {
    int32_t frameLeft = 0, frameTop = 0, frameRight = 10000, frameBottom = 5000;  // 0.01 mm
    int32_t pixelsX = 1024, pixelsY = 768;
    int32_t millimetresX = 320, millimetresY = 240;
    uint32_t headerSize = 108;  // 88 leaves the micrometre size out
    int32_t micrometresX = 320000, micrometresY = 240000;
};

// EMR_HEADER followed by records; Finish appends EMR_EOF.
class EmfBuilder {
public:
    explicit EmfBuilder(const EmfSpec& s = {}) {
        PutU32(b_, 1);
        PutU32(b_, s.headerSize);
        for (int i = 0; i < 4; ++i) PutI32(b_, 0);  // rclBounds
        PutI32(b_, s.frameLeft);
        PutI32(b_, s.frameTop);
        PutI32(b_, s.frameRight);
        PutI32(b_, s.frameBottom);
        PutU32(b_, 0x464D4520);  // " EMF"
        PutU32(b_, 0x10000);
        PutU32(b_, 0);  // nBytes, set by Finish
        PutU32(b_, 0);  // nRecords
        PutU16(b_, 1);
        PutU16(b_, 0);
        PutU32(b_, 0);
        PutU32(b_, 0);
        PutU32(b_, 0);
        PutI32(b_, s.pixelsX);
        PutI32(b_, s.pixelsY);
        PutI32(b_, s.millimetresX);
        PutI32(b_, s.millimetresY);
        if (s.headerSize >= 108) {
            PutU32(b_, 0);
            PutU32(b_, 0);
            PutU32(b_, 0);
            PutI32(b_, s.micrometresX);
            PutI32(b_, s.micrometresY);
        }
        b_.resize(s.headerSize, 0);
    }
    // A record of 32-bit fields, its size counting them.
    EmfBuilder& Record(int32_t type, const std::vector<int32_t>& fields = {}) {
        PutI32(b_, type);
        PutU32(b_, static_cast<uint32_t>(8 + 4 * fields.size()));
        for (int32_t f : fields) PutI32(b_, f);
        return *this;
    }
    EmfBuilder& Record(int32_t type, const Fields& fields) {
        const Bytes r = EmfRecord(type, fields);
        b_.insert(b_.end(), r.begin(), r.end());
        return *this;
    }
    // A record whose size field says what the caller wants.
    EmfBuilder& RawRecord(int32_t type, uint32_t size, const Bytes& payload = {}) {
        PutI32(b_, type);
        PutU32(b_, size);
        b_.insert(b_.end(), payload.begin(), payload.end());
        return *this;
    }
    EmfBuilder& XForm(int32_t type, float m11, float m12, float m21, float m22, float dx, float dy,
                      std::vector<int32_t> tail = {}) {
        PutI32(b_, type);
        PutU32(b_, static_cast<uint32_t>(8 + 24 + 4 * tail.size()));
        for (float f : {m11, m12, m21, m22, dx, dy}) PutF32(b_, f);
        for (int32_t f : tail) PutI32(b_, f);
        return *this;
    }
    // An EMF+ comment carrying an EMF+ header (dual when the flag is set).
    EmfBuilder& EmfPlusHeader(bool dual) {
        PutI32(b_, 70);
        PutU32(b_, 8 + 4 + 4 + 28);  // the comment's data: "EMF+" and the 28-byte EMF+ header
        PutU32(b_, 4 + 28);
        PutU32(b_, 0x2B464D45);  // "EMF+"
        PutU16(b_, 0x4001);
        PutU16(b_, dual ? 1 : 0);
        PutU32(b_, 28);
        PutU32(b_, 16);
        PutU32(b_, 0xDBC01002);
        PutU32(b_, 0);
        PutU32(b_, 96);
        PutU32(b_, 96);
        return *this;
    }
    EmfBuilder& Append(const Bytes& record) {
        b_.insert(b_.end(), record.begin(), record.end());
        return *this;
    }
    Bytes Finish(bool eof = true) {
        if (eof) Record(14, {0, 16, 20});
        SetU32(b_, 48, static_cast<uint32_t>(b_.size()));
        return b_;
    }
    Bytes& Data() { return b_; }

private:
    Bytes b_;
};

// A WMF: META_HEADER (optionally behind a placeable header), records and
// META_EOF.
class WmfBuilder {
public:
    explicit WmfBuilder(uint16_t objects = 3) : objects_(objects) {}
    WmfBuilder& Placeable(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t inch,
                          bool goodChecksum = true) {
        placeable_ = true;
        bounds_[0] = left;
        bounds_[1] = top;
        bounds_[2] = right;
        bounds_[3] = bottom;
        inch_ = inch;
        goodChecksum_ = goodChecksum;
        return *this;
    }
    // A record of 16-bit parameters.
    WmfBuilder& Record(uint16_t function, const std::vector<int16_t>& params = {}) {
        PutU32(records_, static_cast<uint32_t>(3 + params.size()));
        PutU16(records_, function);
        for (int16_t p : params) PutU16(records_, static_cast<uint16_t>(p));
        return *this;
    }
    Bytes Finish() {
        Record(0);
        Bytes b;
        if (placeable_) {
            const uint16_t words[] = {0xCDD7, 0x9AC6, 0, static_cast<uint16_t>(bounds_[0]),
                                      static_cast<uint16_t>(bounds_[1]), static_cast<uint16_t>(bounds_[2]),
                                      static_cast<uint16_t>(bounds_[3]), static_cast<uint16_t>(inch_), 0, 0};
            uint16_t sum = 0;
            for (uint16_t w : words) {
                PutU16(b, w);
                sum ^= w;
            }
            PutU16(b, goodChecksum_ ? sum : static_cast<uint16_t>(sum ^ 1));
        }
        PutU16(b, 1);  // memory metafile
        PutU16(b, 9);
        PutU16(b, 0x300);
        PutU32(b, static_cast<uint32_t>((18 + records_.size()) / 2));
        PutU16(b, objects_);
        PutU32(b, 5);
        PutU16(b, 0);
        b.insert(b.end(), records_.begin(), records_.end());
        return b;
    }

private:
    uint16_t objects_;
    bool placeable_ = false;
    int16_t bounds_[4] = {};
    int16_t inch_ = 0;
    bool goodChecksum_ = true;
    Bytes records_;
};

}  // namespace zelkar::graphics::metafile::testing
