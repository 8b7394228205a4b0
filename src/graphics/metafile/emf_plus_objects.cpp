/*
 * Gathers the data of object records, parses it into a typed object and stores that in the object
 * table under its id. An object that fits one record is parsed at once; a continued one is
 * collected in a buffer over several records, during which the assembler remembers the id, type
 * and total size from the first. Parsing then dispatches on the type, and regions are read here as
 * a recursive tree of nodes.
 */
#include "graphics/metafile/emf_plus_objects.hpp"

#include "graphics/display_list_renderer.hpp"
#include "graphics/metafile/emf_plus_fonts.hpp"
#include "graphics/metafile/emf_plus_images.hpp"
#include "graphics/metafile/emf_plus_path_reader.hpp"
#include "graphics/metafile/emf_plus_playback_context.hpp"
#include "graphics/metafile/emf_record_reader.hpp"
#include "util/limits.hpp"

namespace zelkar::graphics::metafile {

namespace {

constexpr uint16_t kContinuedFlag = 0x8000;

// Guards the casts to size_t: a dataSize of 3 less the 4-byte total size leaves -1, which would
// turn into an enormous count.
int64_t NonNegative(int64_t size) {
    if (size < 0) throw FormatException("An EMF+ object declares a negative size.");
    return size;
}

// Region node types.
constexpr uint32_t kNodeAnd = 1;
// Types 1 to 5 are the combining nodes; the range test in ReadNode needs them contiguous.
constexpr uint32_t kNodeComplement = 5;
constexpr uint32_t kNodeRect = 0x10000000;
constexpr uint32_t kNodePath = 0x10000001;
constexpr uint32_t kNodeEmpty = 0x10000002;

// Nodes are stored in prefix order: a type, then for a combining node its whole left subtree and
// its whole right one. When the depth limit is hit, the cursor stands inside an unread subtree and
// nothing after it can be located, so null passes up through every level and the entire region is
// given up.
std::shared_ptr<PolygonRegion> ReadNode(ByteCursor& r, EmfPlusPlaybackContext& context, int depth) {
    if (depth > limits::kMaxDataRecursion) {
        context.ReportUnsupported();
        return nullptr;
    }
    const uint32_t type = r.U32LE();
    if (type >= kNodeAnd && type <= kNodeComplement) {
        std::shared_ptr<PolygonRegion> left = ReadNode(r, context, depth + 1);
        if (!left) return nullptr;
        std::shared_ptr<PolygonRegion> right = ReadNode(r, context, depth + 1);
        if (!right) return nullptr;
        // The result is built in the right operand, which this call owns. The last two depend on
        // order: with left spanning x 0 to 10 and right 5 to 20, type 4 leaves 0 to 5 and type 5
        // leaves 10 to 20.
        switch (type) {
            case 1: right->Intersect(*left); break;
            case 2: right->Union(*left); break;
            case 3: right->Xor(*left); break;
            case 4: right->Complement(*left); break;  // left minus right
            default: right->Exclude(*left); break;    // right minus left
        }
        return right;
    }
    switch (type) {
        case kNodeRect: {
            const RectangleF b = EmfRecordReader::ReadRectF(r);
            return std::make_shared<PolygonRegion>(PolygonRegion::FromRectangle(b.X, b.Y, b.Width, b.Height));
        }
        case kNodePath: {
            r.U32LE();  // path length
            std::unique_ptr<PathGeometry> path = EmfPlusPathReader::ReadPath(r, context.Conversion());
            return std::make_shared<PolygonRegion>(PolygonRegion::FromPath(RasterPathWalker::ToPath(*path)));
        }
        // A default PolygonRegion is infinite, so an empty one has to come from a rectangle
        // without area.
        case kNodeEmpty: return std::make_shared<PolygonRegion>(PolygonRegion::FromRectangle(0, 0, 0, 0));
        default: return std::make_shared<PolygonRegion>();  // infinite, and every other value
    }
}

// A null pointer stored in the variant would still count as an object and replace the table entry,
// so null becomes monostate.
template <class T>
EmfPlusObject Kept(std::shared_ptr<T> object) {
    if (!object) return std::monostate{};
    return object;
}

}  // namespace

// ---- Assembling

void EmfPlusObjectAssembler::Append(ByteCursor& record, int64_t count) {
    const std::span<const uint8_t> bytes = record.Bytes(static_cast<size_t>(NonNegative(count)));
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void EmfPlusObjectAssembler::PlayObject(const EmfPlusRecordHeader& header, ByteCursor& record) {
    const bool continued = (header.flags & kContinuedFlag) != 0;
    // While an object is being continued, the id and type in this record's header are not looked
    // at.
    if (continuing_) {
        record.I32LE();  // the total size again
        Append(record, int64_t{header.dataSize} - 4);
        // Either a record without the flag or reaching the total ends the object. With a total of
        // 100, parts of 60 and 40 complete it on the second record even if that one is still
        // flagged as continued.
        if (continued && static_cast<int64_t>(buffer_.size()) < totalSize_) return;
        Complete();
        return;
    }
    buffer_.clear();
    id_ = header.ObjectId();
    // The mask drops the continuation flag, which shifts down into bit 7: flags of 0x8305 give
    // 0x83, then type 3.
    type_ = (header.flags >> 8) & 0x7F;
    if (continued) {
        continuing_ = true;
        totalSize_ = NonNegative(record.I32LE());
        Append(record, int64_t{header.dataSize} - 4);
        return;
    }
    totalSize_ = header.dataSize;
    Append(record, header.dataSize);
    Complete();
}

void EmfPlusObjectAssembler::Complete() {
    // Idle again whatever the parse gives.
    struct Idle {
        EmfPlusObjectAssembler& a;
        ~Idle() {
            a.continuing_ = false;
            a.buffer_.clear();
            // Clearing alone keeps the capacity, which may be large after an image. Parsed objects
            // must own their data, as no view into the buffer outlives this call.
            a.buffer_.shrink_to_fit();
        }
    } idle{*this};
    EmfPlusObject object = EmfPlusObjectParser::Parse(context_, type_, buffer_);
    // An empty result leaves the id's earlier object in place, and later records go on using it.
    if (!std::holds_alternative<std::monostate>(object)) context_.Objects().Set(id_, std::move(object));
}

// ---- Parsing

namespace EmfPlusObjectParser {

EmfPlusObject Parse(EmfPlusPlaybackContext& context, int32_t type, std::span<const uint8_t> data) {
    // The cursor covers exactly the object's data; the image reader relies on that end for encoded
    // pictures.
    ByteCursor r(data);
    switch (type) {
        case EmfPlusObjectType::kBrush: return Kept(ReadBrush(r, context));
        case EmfPlusObjectType::kPen: return Kept(ReadPen(r, context));
        case EmfPlusObjectType::kPath:
            return Kept(std::shared_ptr<PathGeometry>(EmfPlusPathReader::ReadPath(r, context.Conversion())));
        case EmfPlusObjectType::kRegion: return Kept(ReadRegion(r, context));
        case EmfPlusObjectType::kImage: return Kept(EmfPlusImageReader::Read(r, context));
        case EmfPlusObjectType::kFont: return Kept(EmfPlusFontReader::ReadFont(r));
        case EmfPlusObjectType::kStringFormat: return Kept(EmfPlusFontReader::ReadStringFormat(r));
        default: return std::monostate{};  // image attributes, custom line caps, unknown types
    }
}

std::shared_ptr<PolygonRegion> ReadRegion(ByteCursor& r, EmfPlusPlaybackContext& context) {
    r.U32LE();  // version
    // The count is not needed, because the node types themselves determine where the tree ends.
    r.U32LE();  // node count
    return ReadNode(r, context, 1);
}

}  // namespace EmfPlusObjectParser

}  // namespace zelkar::graphics::metafile
