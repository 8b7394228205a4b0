#pragma once
// EMF+ record and object codes, and the header every EMF+ record opens with.

#include <cstdint>

namespace zelkar::graphics::metafile {

struct EmfPlusRecordHeader {
    uint64_t start = 0;
    int32_t type = 0;  // read as a signed 16-bit value
    uint16_t flags = 0;
    int32_t size = 0;
    int32_t dataSize = 0;
    // start + size.
    uint64_t end = 0;

    static constexpr int32_t kSize = 12;
    // The low byte of the flags: the object an Object record defines, or the
    // one a drawing record uses.
    uint8_t ObjectId() const { return static_cast<uint8_t>(flags & 0xFF); }
};

struct EmfPlusRecordType {
    static constexpr int32_t kHeader = 0x4001;
    static constexpr int32_t kEndOfFile = 0x4002;
    static constexpr int32_t kGetDc = 0x4004;
    static constexpr int32_t kObject = 0x4008;
    static constexpr int32_t kClear = 0x4009;
    static constexpr int32_t kFillRects = 0x400A;
    static constexpr int32_t kDrawRects = 0x400B;
    static constexpr int32_t kFillPolygon = 0x400C;
    static constexpr int32_t kDrawLines = 0x400D;
    static constexpr int32_t kFillEllipse = 0x400E;
    static constexpr int32_t kDrawEllipse = 0x400F;
    static constexpr int32_t kFillPie = 0x4010;
    static constexpr int32_t kDrawPie = 0x4011;
    static constexpr int32_t kDrawArc = 0x4012;
    static constexpr int32_t kFillRegion = 0x4013;
    static constexpr int32_t kFillPath = 0x4014;
    static constexpr int32_t kDrawPath = 0x4015;
    static constexpr int32_t kFillClosedCurve = 0x4016;
    static constexpr int32_t kDrawClosedCurve = 0x4017;
    static constexpr int32_t kDrawCurve = 0x4018;
    static constexpr int32_t kDrawBeziers = 0x4019;
    static constexpr int32_t kDrawImage = 0x401A;
    static constexpr int32_t kDrawImagePoints = 0x401B;
    static constexpr int32_t kDrawString = 0x401C;
    static constexpr int32_t kSave = 0x4025;
    static constexpr int32_t kRestore = 0x4026;
    static constexpr int32_t kBeginContainer = 0x4027;
    static constexpr int32_t kBeginContainerNoParams = 0x4028;
    static constexpr int32_t kEndContainer = 0x4029;
    static constexpr int32_t kSetWorldTransform = 0x402A;
    static constexpr int32_t kResetWorldTransform = 0x402B;
    static constexpr int32_t kMultiplyWorldTransform = 0x402C;
    static constexpr int32_t kTranslateWorldTransform = 0x402D;
    static constexpr int32_t kScaleWorldTransform = 0x402E;
    static constexpr int32_t kRotateWorldTransform = 0x402F;
    static constexpr int32_t kSetPageTransform = 0x4030;
    static constexpr int32_t kResetClip = 0x4031;
    static constexpr int32_t kSetClipRect = 0x4032;
    static constexpr int32_t kSetClipPath = 0x4033;
    static constexpr int32_t kSetClipRegion = 0x4034;
    static constexpr int32_t kOffsetClip = 0x4035;
    static constexpr int32_t kDrawDriverString = 0x4036;
};

// Object types, bits 8-14 of an Object record's flags.
struct EmfPlusObjectType {
    static constexpr int32_t kBrush = 1;
    static constexpr int32_t kPen = 2;
    static constexpr int32_t kPath = 3;
    static constexpr int32_t kRegion = 4;
    static constexpr int32_t kImage = 5;
    static constexpr int32_t kFont = 6;
    static constexpr int32_t kStringFormat = 7;
};

// The identifier of a comment record that carries EMF+ records: "EMF+".
inline constexpr uint32_t kEmfPlusCommentId = 0x2B464D45;

}  // namespace zelkar::graphics::metafile
