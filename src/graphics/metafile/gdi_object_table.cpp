/*
 * Keeps the GDI objects of a playback in a map and decides under which index each one is filed.
 * Add chooses the index and Put stores the entry. In a WMF table a deleted slot stays in the map
 * as an empty entry, so its index can be handed out again, while an EMF table erases the entry.
 * AddStockObjects relies on the order of its calls and belongs on a new EMF table, before objects
 * from records are added.
 */
#include "graphics/metafile/gdi_object_table.hpp"

#include "graphics/metafile/gdi_brush_objects.hpp"
#include "graphics/metafile/gdi_font_object.hpp"
#include "graphics/metafile/gdi_pen_object.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

const std::u16string& GdiObjectTable::StockFamily(int32_t stockNumber) {
    static const std::u16string fixed = u"DejaVu Sans Mono";
    // ANSI_FIXED_FONT is fixed pitch; the other stock fonts take the default family.
    return stockNumber == 11 ? fixed : GdiFontObject::DefaultFamily();
}

GdiObjectTable::GdiObjectTable(bool emf, std::shared_ptr<TypefaceSource> typefaces)
    : typefaces_(std::move(typefaces)), emf_(emf) {}

void GdiObjectTable::Add(std::shared_ptr<GdiObject> object) {
    int32_t index;
    if (emf_) {
        if (!object) throw ArgumentNullException("An EMF table entry needs an object.");
        // The size alone tells the stock phase from later additions. Delete leaves stock indexes
        // in place, so after the first twenty the size cannot drop below twenty again and no
        // record object loses its own index.
        if (objects_.size() < kStockCount) {
            object->SetIndex(static_cast<int32_t>(kStockBit + static_cast<uint32_t>(counter_)));
            ++counter_;
        }
        index = object->GetIndex();
    } else if (object) {
        index = FindFreeSlot();
    } else {
        // In a WMF table the counter moves only for placeholders; objects reuse the slots these
        // opened.
        index = counter_++;
    }
    Put(index, std::move(object));
}

void GdiObjectTable::Put(int32_t index, std::shared_ptr<GdiObject> object) {
    if (!emf_) {
        if (object) {
            free_.erase(index);
        } else {
            free_.insert(index);
        }
    }
    objects_.insert_or_assign(index, std::move(object));
    // WMF entries are never erased, so this mark only moves forward. With slots 0, 1 and 3 present
    // it stands at 2; storing slot 2 takes it to 4.
    if (!emf_) {
        while (objects_.count(gapless_) != 0) ++gapless_;
    }
}

void GdiObjectTable::Delete(int32_t index) {
    if (emf_) {
        if ((static_cast<uint32_t>(index) & kStockBit) == 0) objects_.erase(index);
    } else {
        Put(index, nullptr);
    }
}

int32_t GdiObjectTable::FindFreeSlot() const {
    // The slots from 0 up: the first that is missing fails, the first free one is the result.
    const int64_t used = static_cast<int64_t>(objects_.size());
    const int64_t lowestFree = free_.empty() ? used : *free_.begin();
    // With slots 0 to 3 present and 1 and 3 free, the result is 1. With slots 0 and 1 in use and
    // only 5 free, the run stops at 2, below both the size 3 and the free slot 5, so the call
    // fails.
    if (gapless_ < used && gapless_ < lowestFree) {
        throw InvalidOperationException("The object table has a missing slot.");
    }
    if (lowestFree >= used) throw InvalidOperationException("The object table has no free slot.");
    return static_cast<int32_t>(lowestFree);
}

void GdiObjectTable::AddPlaceholders(int32_t count) {
    for (int32_t i = 0; i < count; ++i) Add(nullptr);
}

void GdiObjectTable::AddSolidBrush(ArgbColor color) {
    if (color.Value() == 0) {
        Add(std::make_shared<GdiNullBrushObject>());
    } else {
        Add(std::make_shared<GdiSolidBrushObject>(color));
    }
}

void GdiObjectTable::AddPen(ArgbColor color) {
    auto pen = std::make_shared<GdiPenObject>();
    if (color.Value() == 0) {
        // Both fields are needed: CreatePen tests brushType alone, so the null style by itself
        // would still give a visible pen.
        pen->style = PenStyle::kNull;
        pen->brushType = PenBrushType::kNone;
    } else {
        pen->color = color;
    }
    Add(std::move(pen));
}

void GdiObjectTable::AddFont(const std::u16string& faceName) {
    auto font = std::make_shared<GdiFontObject>(typefaces_);
    font->SetFaceName(faceName);
    Add(std::move(font));
}

void GdiObjectTable::AddStockObjects() {
    AddSolidBrush(ArgbColor::FromArgb(0xFFFFFFFFu));  // WHITE_BRUSH
    AddSolidBrush(ArgbColor::FromArgb(kLightGray));   // LTGRAY_BRUSH
    AddSolidBrush(ArgbColor::FromArgb(0xFF808080u));  // GRAY_BRUSH
    AddSolidBrush(ArgbColor(255, 64, 64, 64));        // DKGRAY_BRUSH
    AddSolidBrush(ArgbColor::FromArgb(0xFF000000u));  // BLACK_BRUSH
    AddSolidBrush(ArgbColor::FromArgb(0));            // NULL_BRUSH
    AddPen(ArgbColor::FromArgb(0xFFFFFFFFu));         // WHITE_PEN
    AddPen(ArgbColor::FromArgb(0xFF000000u));         // BLACK_PEN
    AddPen(ArgbColor::FromArgb(0));                   // NULL_PEN
    // Fills the gap so that the next addition gets 0x8000000A, the first stock font; without it
    // each later stock object would sit one index too low.
    AddPen(ArgbColor::FromArgb(0));                   // no stock object 9
    for (int32_t n = 10; n <= 14; ++n) AddFont(StockFamily(n));
    Add(std::make_shared<GdiPaletteObject>());        // DEFAULT_PALETTE
    AddFont(StockFamily(16));                         // SYSTEM_FIXED_FONT
    AddFont(StockFamily(17));                         // DEFAULT_GUI_FONT
    Add(std::make_shared<DcStockObject>());           // DC_BRUSH
    Add(std::make_shared<DcStockObject>());           // DC_PEN
}

// An empty WMF slot and an unknown index both give null, so callers cannot tell them apart.
std::shared_ptr<GdiObject> GdiObjectTable::Get(int32_t index) const {
    const auto it = objects_.find(index);
    return it == objects_.end() ? nullptr : it->second;
}

}  // namespace zelkar::graphics::metafile
