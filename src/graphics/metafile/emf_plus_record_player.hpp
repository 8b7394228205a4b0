#pragma once
// Plays the EMF+ records that EMF comment records carry: object records go
// to the object assembler, state records to the graphics state, drawing
// records to the item builder, whose items go to the graphics state's
// vector target in record order.

#include <cstdint>
#include <memory>

#include "graphics/metafile/emf_plus_objects.hpp"
#include "graphics/metafile/emf_plus_playback_context.hpp"
#include "graphics/metafile/emf_plus_records.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

class EmfPlusRecordPlayer {
public:
    explicit EmfPlusRecordPlayer(EmfPlusPlaybackContext& context) : context_(context), assembler_(context) {}

    // The EMF+ records of one comment record: the cursor spans the metafile
    // and stands behind the comment's 8-byte EMF record header, which ends
    // at recordEnd. The records end with the comment's data (never past the
    // comment record) or at EndOfFile; with stopOnUnsupported, as soon as
    // the conversion is marked failed.
    void PlayComment(ByteCursor& reader, uint64_t recordEnd, bool stopOnUnsupported);
    // One record; the cursor spans it (cut at the end of the data) and
    // stands behind its header. False for EndOfFile.
    bool Dispatch(const EmfPlusRecordHeader& header, ByteCursor& record);

    // Set by GetDC, cleared by the next comment that carries EMF+ records.
    bool GetDc() const { return getDc_; }
    EmfPlusObjectAssembler& Assembler() { return assembler_; }

private:
    bool PlayStateRecord(const EmfPlusRecordHeader& header, ByteCursor& r);
    bool PlayTransformRecord(const EmfPlusRecordHeader& header, ByteCursor& r);
    bool PlayClipRecord(const EmfPlusRecordHeader& header, ByteCursor& r);
    // emf_plus_drawing_records.cpp
    bool PlayDrawingRecord(const EmfPlusRecordHeader& header, ByteCursor& r);
    bool PlayImageOrTextRecord(const EmfPlusRecordHeader& header, ByteCursor& r);
    void Add(std::shared_ptr<DrawingItem> item);

    EmfPlusPlaybackContext& context_;
    EmfPlusObjectAssembler assembler_;
    bool getDc_ = false;
};

}  // namespace zelkar::graphics::metafile
