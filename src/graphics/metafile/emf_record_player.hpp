#pragma once
// Plays the records of an EMF, one at a time, with the record's fields at
// the reader's position. Mapping records change the mapping state; records
// that cannot be reproduced raise the unsupported flag; drawing records and
// every other record are skipped.

#include <cstdint>
#include <memory>

#include "graphics/display_list.hpp"
#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/map_mode_state.hpp"
#include "graphics/metafile/metafile_document.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

class EmfRecordPlayer {
public:
    EmfRecordPlayer(std::shared_ptr<MetafileDocument> document, ByteCursor& reader, bool emulateRasterOps,
                    std::shared_ptr<TypefaceSource> typefaces);

    void Play(int32_t type);
    bool Unsupported() const { return unsupported_; }
    std::shared_ptr<GroupItem> GetRootGroup() const { return root_; }
    MapModeState& Mapping() { return *mapping_; }
    bool EmulateRasterOps() const { return emulateRasterOps_; }
    const std::shared_ptr<TypefaceSource>& Typefaces() const { return typefaces_; }
    void Dispose() {}

private:
    std::shared_ptr<MetafileDocument> document_;
    ByteCursor& reader_;
    bool emulateRasterOps_;
    std::shared_ptr<TypefaceSource> typefaces_;
    std::unique_ptr<MapModeState> mapping_;
    std::shared_ptr<GroupItem> root_;
    bool unsupported_ = false;
};

}  // namespace zelkar::graphics::metafile
