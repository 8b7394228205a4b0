#pragma once
// Display-list items of the EMF+ drawing records: path items for shapes
// (with cap shapes for the records that draw caps), groups around images,
// strings and driver strings. Coordinates stay in world units; the vector
// target's groups apply the transform.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/brushes.hpp"
#include "graphics/display_list.hpp"
#include "graphics/metafile/emf_plus_object_table.hpp"
#include "graphics/metafile/emf_plus_records.hpp"
#include "util/binary_io.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

class EmfPlusPlaybackContext;
class EmfPlusImageObject;

// The brush operand that opens every fill record.
class EmfPlusBrushSource {
public:
    // An ARGB colour when the record's flag 0x8000 is set, else a brush id.
    void Read(const EmfPlusRecordHeader& header, ByteCursor& r);
    // A solid brush of the colour, or the table's brush under the id (none
    // when it holds none).
    std::shared_ptr<Brush> Resolve(const EmfPlusObjectTable& objects) const;

private:
    uint32_t id_ = 0;
    ArgbColor colour_;
    bool isColour_ = false;
};

struct EmfPlusItemBuilder {
    // The pen id of fill records.
    static constexpr uint32_t kNoPen = 0x7FFFFFFF;

    // A path item of the geometry with the pen object under the id and the
    // brush; null when the id names no pen, or when the item would have
    // neither pen nor brush.
    static std::shared_ptr<PathItem> PathShape(EmfPlusPlaybackContext& context, std::shared_ptr<PathGeometry> geometry,
                                               uint32_t penId, std::shared_ptr<Brush> brush);
    // The item, or a group of the item trimmed for its pen's caps and the cap shapes.
    static std::shared_ptr<DrawingItem> AddLineCaps(std::shared_ptr<PathItem> item);

    // The image's item in a group that maps the source rectangle (in the
    // unit) onto the destination rectangle, clipped to the source.
    static std::shared_ptr<GroupItem> DrawImage(EmfPlusPlaybackContext& context, EmfPlusImageObject& image,
                                                int32_t sourceUnit, RectangleF source, RectangleF destination);
    // The same onto the parallelogram of three points; another count fails.
    static std::shared_ptr<GroupItem> DrawImagePoints(EmfPlusPlaybackContext& context, EmfPlusImageObject& image,
                                                      int32_t sourceUnit, RectangleF source,
                                                      const std::vector<PointF>& points);
    // The text laid out in the rectangle; null without a font object.
    static std::shared_ptr<GroupItem> DrawString(EmfPlusPlaybackContext& context, const std::u16string& text,
                                                 uint32_t formatId, std::shared_ptr<Brush> brush, uint8_t fontId,
                                                 RectangleF layout);
    // One text item per code point at its position; null for no text or a
    // singular matrix. Positions running out fail.
    static std::shared_ptr<GroupItem> DrawDriverString(EmfPlusPlaybackContext& context,
                                                       const std::vector<uint16_t>& glyphs,
                                                       EmfPlusFontObject& font, std::vector<PointF> positions,
                                                       std::shared_ptr<Brush> brush, uint32_t options,
                                                       AffineMatrix matrix);

    // The colour text is drawn in: a solid brush's colour, else opaque black.
    static ArgbColor TextColour(const std::shared_ptr<Brush>& brush);
};

}  // namespace zelkar::graphics::metafile
