#pragma once
// EMF+ font objects (a family and an em size in a unit, made into a font at
// the current page scale) and string formats (the layout options of
// DrawString).

#include <cstdint>
#include <memory>
#include <string>

#include "graphics/font.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

class EmfPlusPlaybackContext;

struct EmfPlusStringFormat {
    static constexpr uint32_t kRightToLeft = 0x0001;
    static constexpr uint32_t kVertical = 0x0002;
    static constexpr uint32_t kNoWrap = 0x1000;
    static constexpr uint32_t kLineLimit = 0x2000;
    static constexpr uint32_t kNoClip = 0x4000;

    // What a DrawString without a format in the table uses.
    static const EmfPlusStringFormat& Defaults();
    bool Has(uint32_t flag) const { return (flags & flag) != 0; }

    uint32_t flags = 0;
    int32_t alignment = 0;  // 0 near, 1 centre, 2 far
    int32_t lineAlignment = 0;
    float leadingMargin = 0;
    float trailingMargin = 0;
    float tracking = 1;
    int32_t trimming = 0;
};

class EmfPlusFontObject {
public:
    // The font at the current page scale: the cached one while the page
    // scale stays (or the unit is pixels), else a new one. The face is
    // looked up once. An em size of zero (or not finite) counts as 1.
    std::shared_ptr<Font> GetFont(EmfPlusPlaybackContext& context);

    float emSize = 0;
    int32_t sizeUnit = 0;
    std::u16string family;
    int32_t style = 0;  // the record's style without the underline bit
    bool underline = false;

private:
    std::shared_ptr<const fonts::FontFace> face_;
    std::shared_ptr<Font> font_;
    float pageScale_ = 0;
};

struct EmfPlusFontReader {
    // The objects' data at the cursor, their version first.
    static std::shared_ptr<EmfPlusFontObject> ReadFont(ByteCursor& r);
    static std::shared_ptr<EmfPlusStringFormat> ReadStringFormat(ByteCursor& r);
};

}  // namespace zelkar::graphics::metafile
