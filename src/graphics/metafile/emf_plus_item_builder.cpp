/*
 * Builds display items from the operands of drawing records. A fill operand is first read from the
 * record, then resolved against the object table, and the brush goes to PathShape along with a pen
 * id. AddLineCaps can take PathShape's result directly, since it passes null through. Both image
 * calls convert the source to pixels, reject one without area, compute a matrix and share
 * ImageGroup. Null from the shape and image calls means there is nothing to draw.
 */
#include "graphics/metafile/emf_plus_item_builder.hpp"

#include <cmath>

#include "graphics/line_caps.hpp"
#include "graphics/metafile/emf_plus_images.hpp"
#include "graphics/metafile/emf_plus_playback_context.hpp"
#include "graphics/metafile/emf_record_reader.hpp"

namespace zelkar::graphics::metafile {

namespace {

constexpr uint16_t kColourOperandFlag = 0x8000;

// A source rectangle without area maps onto nothing.
bool HasArea(RectangleF s) { return s.Width != 0 && s.Height != 0 && std::isfinite(s.Width) && std::isfinite(s.Height); }

// The image's item is shared by every draw of that image, so the matrix and clip go on a new group
// and never on the item.
std::shared_ptr<GroupItem> ImageGroup(EmfPlusPlaybackContext& context, EmfPlusImageObject& image, RectangleF s,
                                      const AffineMatrix& map) {
    std::shared_ptr<DrawingItem> item = image.Item(context);
    if (!item) return nullptr;
    auto group = std::make_shared<GroupItem>();
    group->Add(std::move(item));
    group->SetMatrix(map);
    // The clip is in source pixels, like the item, so a source covering part of the picture shows
    // only that part.
    group->SetClip(PathGeometry::CreateRectangle(s.X, s.Y, s.Width, s.Height));
    return group;
}

}  // namespace

// ---- Brush operands

void EmfPlusBrushSource::Read(const EmfPlusRecordHeader& header, ByteCursor& r) {
    // Only the flag tells a colour from an id, so Read has to run before Resolve can choose
    // between them.
    isColour_ = (header.flags & kColourOperandFlag) != 0;
    if (isColour_) {
        colour_ = EmfRecordReader::ReadArgb(r);
    } else {
        id_ = r.U32LE();
    }
}

std::shared_ptr<Brush> EmfPlusBrushSource::Resolve(const EmfPlusObjectTable& objects) const {
    if (isColour_) return std::make_shared<SolidBrush>(colour_);
    return objects.Get<Brush>(id_);
}

// ---- Shapes

std::shared_ptr<PathItem> EmfPlusItemBuilder::PathShape(EmfPlusPlaybackContext& context,
                                                        std::shared_ptr<PathGeometry> geometry, uint32_t penId,
                                                        std::shared_ptr<Brush> brush) {
    std::shared_ptr<Pen> pen;
    // Tested before the lookup because the table returns null for ids above 255: kNoPen would look
    // like a missing pen and the fill would be dropped.
    if (penId != kNoPen) {
        const std::shared_ptr<EmfPlusPenObject> object = context.Objects().Get<EmfPlusPenObject>(penId);
        if (!object) return nullptr;
        pen = object->pen;
        // The reported mark sits in the pen object the table shares, so it holds across all shapes
        // using that pen. The shape is still built.
        if (object->unsupportedCap && !object->reported) {
            context.ReportUnsupported();
            object->reported = true;
        }
    }
    if (!pen && !brush) return nullptr;
    return std::make_shared<PathItem>(std::move(geometry), std::move(pen), std::move(brush));
}

std::shared_ptr<DrawingItem> EmfPlusItemBuilder::AddLineCaps(std::shared_ptr<PathItem> item) {
    if (!item || !item->pen) return item;
    const std::shared_ptr<LineCapRecord>& record = item->pen->GetLineCaps();
    if (!record) return item;
    std::vector<std::shared_ptr<DrawingItem>> caps;
    // The cap shapes are computed from the untrimmed item, so this comes before TrimForCaps. A pen
    // whose record yields no shapes leaves the item as it was, without a group.
    LineCapBuilder::AddCapShapes(caps, *item, *record);
    if (caps.empty()) return item;
    auto group = std::make_shared<GroupItem>();
    // The trimmed line goes in first and the caps after it.
    group->Add(ArrowLineTrimmer::TrimForCaps(item, record.get()));
    for (auto& cap : caps) group->Add(std::move(cap));
    return group;
}

// ---- Images

std::shared_ptr<GroupItem> EmfPlusItemBuilder::DrawImage(EmfPlusPlaybackContext& context, EmfPlusImageObject& image,
                                                         int32_t sourceUnit, RectangleF source,
                                                         RectangleF destination) {
    const RectangleF s = context.Units().RectToPixels(sourceUnit, source);
    if (!HasArea(s)) return nullptr;
    // For example, a 100 x 50 source at (0, 0) and a 200 x 100 destination at (10, 10) give a
    // scale of 2, and pixel (50, 25) lands on (110, 60). A zero source width or height would leave
    // no such scale, hence the test above.
    const AffineMatrix map = AffineMatrix::FromRectToRect(s.X, s.Y, s.Width, s.Height, destination.X, destination.Y,
                                                          destination.Width, destination.Height);
    return ImageGroup(context, image, s, map);
}

std::shared_ptr<GroupItem> EmfPlusItemBuilder::DrawImagePoints(EmfPlusPlaybackContext& context,
                                                               EmfPlusImageObject& image, int32_t sourceUnit,
                                                               RectangleF source, const std::vector<PointF>& points) {
    // Checked before the source rectangle, so a wrong count throws even when nothing would have
    // been drawn.
    if (points.size() != 3) ThrowArgument("points", "DrawImagePoints takes three points.");
    const RectangleF s = context.Units().RectToPixels(sourceUnit, source);
    if (!HasArea(s)) return nullptr;
    const AffineMatrix map = AffineMatrix::FromRectToParallelogram(&points, s.X, s.Y, s.Width, s.Height);
    return ImageGroup(context, image, s, map);
}

ArgbColor EmfPlusItemBuilder::TextColour(const std::shared_ptr<Brush>& brush) {
    // The cast of a null brush gives null, so a missing brush also ends in black.
    if (auto* solid = dynamic_cast<const SolidBrush*>(brush.get())) return solid->GetColor();
    return ArgbColor::FromArgb(0xFF000000u);
}

}  // namespace zelkar::graphics::metafile
