/*
 * Reads a logical palette from its EMF record into an object that carries both its entries and the
 * table index under which the object table files it.
 */
#include "graphics/metafile/gdi_object.hpp"

#include "graphics/metafile/emf_record_reader.hpp"

namespace zelkar::graphics::metafile {

std::shared_ptr<GdiPaletteObject> GdiPaletteObject::ReadEmf(ByteCursor& reader) {
    auto palette = std::make_shared<GdiPaletteObject>();
    palette->SetIndex(reader.I32LE());
    reader.I16LE();  // version
    const int16_t count = reader.I16LE();
    palette->entries = EmfRecordReader::ReadInt32Array(reader, count);
    return palette;
}

}  // namespace zelkar::graphics::metafile
