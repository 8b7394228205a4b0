#pragma once
// GDI pen objects, read from the pen records of WMF and EMF, and the pens
// they give to the display list.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/argb_color.hpp"
#include "graphics/brushes.hpp"
#include "graphics/metafile/gdi_object.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

// The PenStyle bits.
struct PenStyle {
    static constexpr int32_t kTypeMask = 0xF;
    static constexpr int32_t kSolid = 0;
    static constexpr int32_t kDash = 1;
    static constexpr int32_t kDot = 2;
    static constexpr int32_t kDashDot = 3;
    static constexpr int32_t kDashDotDot = 4;
    static constexpr int32_t kNull = 5;
    static constexpr int32_t kUserStyle = 7;
    static constexpr int32_t kEndCapMask = 0xF00;
    static constexpr int32_t kEndCapRound = 0x000;
    static constexpr int32_t kEndCapSquare = 0x100;
    static constexpr int32_t kEndCapFlat = 0x200;
    static constexpr int32_t kJoinMask = 0xF000;
    static constexpr int32_t kJoinRound = 0x0000;
    static constexpr int32_t kJoinBevel = 0x1000;
    static constexpr int32_t kJoinMiter = 0x2000;
};

// How the pen's line is painted.
struct PenBrushType {
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kSolid = 1;
    static constexpr int32_t kHatched = 2;
    static constexpr int32_t kPattern = 3;
};

class GdiPenObject final : public GdiObject {
public:
    int32_t GetKind() const override { return GdiObjectKind::kPen; }

    // META_CREATEPENINDIRECT: style, width x, width y, colour.
    static std::shared_ptr<GdiPenObject> ReadWmf(ByteCursor& reader);
    // EMR_CREATEPEN after the record header: ihPen, style, width x and y, colour.
    static std::shared_ptr<GdiPenObject> ReadEmf(ByteCursor& record);
    // EMR_EXTCREATEPEN after the record header (offsets from the record start).
    static std::shared_ptr<GdiPenObject> ReadEmfExtended(ByteCursor& record);

    // None for a null pen. Caps or joins outside the known styles fail here.
    std::shared_ptr<Pen> CreatePen(ArgbColor background) const;

    ArgbColor color = ArgbColor::FromArgb(0xFF000000u);
    std::optional<std::vector<uint8_t>> patternPicture;  // BMP bytes
    std::vector<int32_t> styleEntries;                     // user dash lengths
    int32_t style = PenStyle::kSolid;
    float width = 1;
    int32_t hatch = 0;
    int32_t brushType = PenBrushType::kSolid;

private:
    void ApplyNullStyle();
};

}  // namespace zelkar::graphics::metafile
