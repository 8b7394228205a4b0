#pragma once
// The GDI objects of one playback by table index. WMF objects take the
// lowest free slot of a table sized by the header; EMF objects carry their
// own index, and the table starts with the twenty stock objects at the
// indexes 0x80000000 + n.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "graphics/argb_color.hpp"
#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/gdi_object.hpp"

namespace zelkar::graphics::metafile {

class GdiObjectTable {
public:
    static constexpr uint32_t kStockBit = 0x80000000u;
    static constexpr int32_t kStockCount = 20;

    // The families of the stock fonts.
    static const std::u16string& StockFamily(int32_t stockNumber);
    // The colour of LTGRAY_BRUSH.
    static constexpr uint32_t kLightGray = 0xFFC0C0C0u;

    GdiObjectTable(bool emf, std::shared_ptr<TypefaceSource> typefaces);

    // EMF: while fewer than 20 entries are used, the object takes the next
    // stock index; otherwise its own. WMF: an object takes the lowest free
    // slot (no free slot fails), none fills a new slot left free.
    void Add(std::shared_ptr<GdiObject> object);
    // EMF: stock indexes stay; others go. WMF: the slot becomes free.
    void Delete(int32_t index);
    // WMF: the lowest free slot; a table without one fails.
    int32_t FindFreeSlot() const;
    void AddPlaceholders(int32_t count);
    // A null brush for the colour 0x00000000, else a solid one.
    void AddSolidBrush(ArgbColor color);
    // A null pen for the colour 0x00000000.
    void AddPen(ArgbColor color);
    void AddFont(const std::u16string& faceName);
    void AddStockObjects();

    // The object at the index, none when there is none.
    std::shared_ptr<GdiObject> Get(int32_t index) const;
    size_t UsedCount() const { return objects_.size(); }
    bool IsEmf() const { return emf_; }

private:
    // Stores the entry; WMF tables also keep their free slots and how far
    // the slots from 0 run without a gap, so that a free slot is found
    // without walking the table.
    void Put(int32_t index, std::shared_ptr<GdiObject> object);

    std::unordered_map<int32_t, std::shared_ptr<GdiObject>> objects_;
    std::shared_ptr<TypefaceSource> typefaces_;
    int32_t counter_ = 0;
    bool emf_;
    std::set<int32_t> free_;
    int32_t gapless_ = 0;
};

}  // namespace zelkar::graphics::metafile
