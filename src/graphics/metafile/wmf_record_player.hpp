#pragma once
// Plays the records of a Windows metafile onto a playback device: the
// display-list device when the picture is converted, the measuring device
// when the bounds of a WMF without placeable header are found by a dry run.
// State, mapping, clip and object records change the device-context state;
// drawing, text and bitmap records draw. Objects take the lowest free slot
// of the object table.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/display_list.hpp"
#include "graphics/metafile/bounds_device.hpp"
#include "graphics/metafile/metafile_playback_driver.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

class GdiRegionData;

// The 6 bytes that open every WMF record.
struct WmfRecordHeader {
    static constexpr int64_t kSize = 6;

    uint64_t start = 0;
    // start + size.
    uint64_t end = 0;
    uint16_t function = 0;
    // RecordSize (16-bit words) x 2, in 64 bits.
    int64_t size = 0;
};

struct WmfFunction {
    static constexpr uint16_t kEof = 0x0000;
    static constexpr uint16_t kEscape = 0x0626;
};

class WmfRecordPlayer : public MetafilePlayer {
public:
    WmfRecordPlayer(std::shared_ptr<ConversionContext> context, std::shared_ptr<MetafileDocument> document);
    ~WmfRecordPlayer() override;

    // The dry run onto the measuring device: (0, 0, |x|, |y|) of the first
    // window extent set, else the measured rectangle (negative infinite
    // width and height when nothing was measured). A failing record ends the
    // run with what was measured before it.
    RectangleF MeasureBounds();

    // Playback in steps, for the loop and for callers that feed records
    // themselves: Start makes the playback context and a device over it
    // (measuring or drawing), PlayRecord plays one record, and Finish gives
    // the root group of a drawing playback and releases both.
    void Start(bool measuring);
    // The cursor spans the record's bytes (its header included) and stands
    // behind the header; nothing is read outside it. False ends the loop.
    virtual bool PlayRecord(const WmfRecordHeader& header, ByteCursor& record);
    std::shared_ptr<GroupItem> Finish();

    PlaybackDevice& Device() { return *device_; }
    DeviceContextState& State() { return device_->State(); }
    PointF FirstWindowExtent() const { return firstWindowExtent_; }

protected:
    std::shared_ptr<GroupItem> Run() override;
    // The record loop from the document's header end.
    void PlayRecords();

private:
    bool PlayStateRecord(uint16_t function, ByteCursor& r);
    bool PlayMappingRecord(uint16_t function, ByteCursor& r);
    bool PlayObjectRecord(uint16_t function, ByteCursor& r);
    bool PlayClipRecord(uint16_t function, ByteCursor& r);
    bool PlayDrawingRecord(uint16_t function, ByteCursor& r);
    bool PlayRegionRecord(uint16_t function, ByteCursor& r);
    bool PlayTextRecord(uint16_t function, ByteCursor& r);
    bool PlayBitmapRecord(uint16_t function, const WmfRecordHeader& header, ByteCursor& r);

    // The region object at the index; any other object fails.
    const GdiRegionData& RegionAt(int32_t index);
    void TextOut(ByteCursor& r);
    void ExtTextOut(ByteCursor& r);
    // The spacing of META_EXTTEXTOUT for the text, none when the record
    // holds too few entries.
    std::optional<std::vector<PointF>> ReadSpacing(ByteCursor& r, const std::u16string& text, int32_t options,
                                                   bool glyphs, size_t stringLength);
    void DrawText(const std::u16string& text, const std::vector<PointF>* advances, std::unique_ptr<PathGeometry> clip,
                  PointF reference);
    void PatBlt(ByteCursor& r);
    // dibLength < 0: the record carries no bitmap.
    void Blit(ByteCursor& r, int32_t rasterOperation, RectangleF source, RectangleF destination, int64_t dibLength);
    // The DIB at the reader's position as BMP bytes; a 1-bit DIB takes the
    // text and background colours.
    PlaybackDevice::ImageBytes ReadBitmap(ByteCursor& r, int64_t dibLength);
    // The raster operations without a source; false for the others.
    bool PatternOperation(int32_t rasterOperation, RectangleF destination);
    void MarkUnsupported() { context_->MarkFailed(); }

    std::unique_ptr<PlaybackDevice> device_;
    // The device while measuring.
    BoundsDevice* bounds_ = nullptr;
    PointF firstWindowExtent_;
};

}  // namespace zelkar::graphics::metafile
