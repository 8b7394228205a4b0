#pragma once
// The objects a GDI playback keeps in its object table: brushes, pens,
// fonts, palettes, regions and the two DC stock placeholders, told apart by
// their kind.

#include <cstdint>
#include <memory>
#include <vector>

#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

struct GdiObjectKind {
    static constexpr int32_t kBrush = 1;
    static constexpr int32_t kPen = 2;
    static constexpr int32_t kRegion = 4;
    static constexpr int32_t kFont = 6;
    static constexpr int32_t kPalette = 10;
    static constexpr int32_t kDcStock = 11;
};

class GdiObject {
public:
    virtual ~GdiObject() = default;
    virtual int32_t GetKind() const = 0;
    // The table index the record gave, or the stock index the table gave.
    int32_t GetIndex() const { return index_; }
    void SetIndex(int32_t index) { index_ = index; }

protected:
    GdiObject() = default;
    GdiObject(const GdiObject&) = default;
    GdiObject& operator=(const GdiObject&) = default;

private:
    int32_t index_ = 0;
};

// DC_BRUSH and DC_PEN: they fill their stock slots and carry no drawing state.
class DcStockObject final : public GdiObject {
public:
    int32_t GetKind() const override { return GdiObjectKind::kDcStock; }
};

// A logical palette; selecting one changes nothing.
class GdiPaletteObject final : public GdiObject {
public:
    int32_t GetKind() const override { return GdiObjectKind::kPalette; }
    // EMR_CREATEPALETTE after its record header: ihPal, version, the entry
    // count and the entries.
    static std::shared_ptr<GdiPaletteObject> ReadEmf(ByteCursor& reader);

    std::vector<int32_t> entries;
};

}  // namespace zelkar::graphics::metafile
