#pragma once
// GDI brush objects, read from the brush records of WMF and EMF, and the
// display brushes they give in the current device-context state.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/argb_color.hpp"
#include "graphics/brushes.hpp"
#include "graphics/metafile/gdi_object.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

class DeviceContextState;

// LOGBRUSH styles.
struct BrushStyle {
    static constexpr int32_t kSolid = 0;
    static constexpr int32_t kNull = 1;
    static constexpr int32_t kHatched = 2;
    static constexpr int32_t kPattern = 3;
    static constexpr int32_t kDibPatternPt = 6;
};

class GdiBrushObject : public GdiObject {
public:
    int32_t GetKind() const override { return GdiObjectKind::kBrush; }
    // The brush to draw with, or none (a null brush).
    virtual std::shared_ptr<Brush> CreateDisplayBrush(const DeviceContextState& state) const = 0;
};

class GdiSolidBrushObject final : public GdiBrushObject {
public:
    explicit GdiSolidBrushObject(ArgbColor color) : brush_(std::make_shared<SolidBrush>(color)) {}
    std::shared_ptr<Brush> CreateDisplayBrush(const DeviceContextState&) const override { return brush_; }

private:
    std::shared_ptr<SolidBrush> brush_;
};

class GdiNullBrushObject final : public GdiBrushObject {
public:
    std::shared_ptr<Brush> CreateDisplayBrush(const DeviceContextState&) const override { return nullptr; }
};

// The hatch lines in the colour over the background colour in OPAQUE mode,
// over nothing in TRANSPARENT mode.
class GdiHatchBrushObject final : public GdiBrushObject {
public:
    GdiHatchBrushObject(int32_t hatchStyle, ArgbColor color) : hatch_(hatchStyle), color_(color) {}
    std::shared_ptr<Brush> CreateDisplayBrush(const DeviceContextState& state) const override;

private:
    int32_t hatch_;
    ArgbColor color_;
};

// A picture (BMP file bytes) tiled in device space.
class GdiPatternBrushObject : public GdiBrushObject {
public:
    explicit GdiPatternBrushObject(std::vector<uint8_t> picture)
        : picture_(std::make_shared<const std::vector<uint8_t>>(std::move(picture))) {}
    std::shared_ptr<Brush> CreateDisplayBrush(const DeviceContextState& state) const override;
    const std::vector<uint8_t>& Picture() const { return *picture_; }

private:
    std::shared_ptr<const std::vector<uint8_t>> picture_;
};

// A two-colour pattern written with the reference colours, which take the
// text colour and the background colour of the state when drawn.
class GdiMonoPatternBrushObject final : public GdiPatternBrushObject {
public:
    static constexpr uint32_t kReferenceA = 0xFF000000u;  // becomes the text colour
    static constexpr uint32_t kReferenceB = 0xFFFFFFFFu;  // becomes the background colour

    using GdiPatternBrushObject::GdiPatternBrushObject;
    std::shared_ptr<Brush> CreateDisplayBrush(const DeviceContextState& state) const override;
};

// Readers of the brush records; each starts at the reader's position, and
// the EMF ones expect a reader over the whole record standing behind its
// 8-byte header (their offsets count from the record's start).
namespace GdiBrushObjects {
// By style: solid, null, hatched; any other style an opaque black solid brush.
std::shared_ptr<GdiBrushObject> FromLogBrush(int32_t style, ArgbColor color, int32_t hatch);
std::shared_ptr<GdiBrushObject> ReadWmfLogBrush(ByteCursor& reader);
std::shared_ptr<GdiBrushObject> ReadEmfLogBrush(ByteCursor& record);
std::shared_ptr<GdiBrushObject> ReadEmfDibPatternBrush(ByteCursor& record);
// A 1-bit DIB becomes a two-colour pattern; any other DIB a white solid brush.
std::shared_ptr<GdiBrushObject> ReadEmfMonoBrush(ByteCursor& record);
// The rest of the reader's bytes as the picture.
std::shared_ptr<GdiBrushObject> ReadWmfPatternBrush(ByteCursor& reader);
// Style and colour usage, then a DIB of parameterBytes - 4 bytes.
std::shared_ptr<GdiBrushObject> ReadWmfDibPatternBrush(ByteCursor& reader, int64_t parameterBytes);
}  // namespace GdiBrushObjects

}  // namespace zelkar::graphics::metafile
