#pragma once
// The objects EMF+ records define and later records name by an 8-bit id:
// brushes, pens, paths, regions, images, fonts and string formats.

#include <array>
#include <cstdint>
#include <memory>
#include <variant>

#include "graphics/brushes.hpp"
#include "graphics/metafile/polygon_region.hpp"
#include "graphics/path_geometry.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

class EmfPlusImageObject;
class EmfPlusFontObject;
struct EmfPlusStringFormat;

// A pen, and whether it carries a custom cap that is not drawn (reported
// once, when the pen is first used).
struct EmfPlusPenObject {
    std::shared_ptr<Pen> pen;
    bool unsupportedCap = false;
    bool reported = false;
};

using EmfPlusObject =
    std::variant<std::monostate, std::shared_ptr<Brush>, std::shared_ptr<EmfPlusPenObject>, std::shared_ptr<PathGeometry>,
                 std::shared_ptr<PolygonRegion>, std::shared_ptr<EmfPlusImageObject>,
                 std::shared_ptr<EmfPlusFontObject>, std::shared_ptr<EmfPlusStringFormat>>;

class EmfPlusObjectTable {
public:
    // Replaces what the id held.
    void Set(uint8_t id, EmfPlusObject object) { entries_[id] = std::move(object); }
    bool Has(uint8_t id) const { return !std::holds_alternative<std::monostate>(entries_[id]); }
    // The object of that kind under the id, null when the id holds none (ids
    // above 255 hold none); an object of another kind is an invalid-cast
    // failure.
    template <class T>
    std::shared_ptr<T> Get(uint32_t id) const {
        if (id > 0xFF) return nullptr;
        const EmfPlusObject& entry = entries_[id];
        if (std::holds_alternative<std::monostate>(entry)) return nullptr;
        if (const auto* object = std::get_if<std::shared_ptr<T>>(&entry)) return *object;
        throw InvalidCastException("The EMF+ object " + std::to_string(id) + " is of another kind.");
    }
    void Clear() { entries_.fill(std::monostate{}); }

private:
    std::array<EmfPlusObject, 256> entries_;
};

}  // namespace zelkar::graphics::metafile
