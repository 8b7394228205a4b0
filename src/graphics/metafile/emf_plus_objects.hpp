#pragma once
// EMF+ Object records: the data of one object, possibly continued over
// several records, assembled and parsed by object type into the object
// table. Brushes, pens and regions are read here; paths by the path reader;
// images, fonts and string formats by their own readers.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "graphics/brushes.hpp"
#include "graphics/metafile/emf_plus_object_table.hpp"
#include "graphics/metafile/emf_plus_records.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

class EmfPlusPlaybackContext;

class EmfPlusObjectAssembler {
public:
    explicit EmfPlusObjectAssembler(EmfPlusPlaybackContext& context) : context_(context) {}

    // One Object record; the cursor spans the record and stands behind its
    // header. Negative sizes are format failures.
    void PlayObject(const EmfPlusRecordHeader& header, ByteCursor& record);
    bool InContinuation() const { return continuing_; }

private:
    void Append(ByteCursor& record, int64_t count);
    void Complete();

    EmfPlusPlaybackContext& context_;
    std::vector<uint8_t> buffer_;
    int64_t totalSize_ = 0;
    int32_t type_ = 0;
    uint8_t id_ = 0;
    bool continuing_ = false;
};

namespace EmfPlusObjectParser {

// The object of that type made of the data; none (monostate) for types
// that are not kept (image attributes, custom line caps, unknown types).
EmfPlusObject Parse(EmfPlusPlaybackContext& context, int32_t type, std::span<const uint8_t> data);

// Each reads one object at the cursor's position, its version first; the
// object's data end at the cursor's end.
std::shared_ptr<Brush> ReadBrush(ByteCursor& r, EmfPlusPlaybackContext& context);
std::shared_ptr<EmfPlusPenObject> ReadPen(ByteCursor& r, EmfPlusPlaybackContext& context);
// None when its node tree nests deeper than the data recursion limit (the
// conversion is then marked failed).
std::shared_ptr<PolygonRegion> ReadRegion(ByteCursor& r, EmfPlusPlaybackContext& context);

// An EMF+ line cap value on one end of the pen; a value outside the known
// caps is an argument-out-of-range failure.
void ApplyLineCap(Pen& pen, bool start, int32_t value, float referenceWidth);

}  // namespace EmfPlusObjectParser

}  // namespace zelkar::graphics::metafile
