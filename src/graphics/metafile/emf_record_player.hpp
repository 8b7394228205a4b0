#pragma once
// Plays the records of an EMF, one at a time, onto a display-list device:
// state, mapping, clip, path and object records change the device-context
// state; drawing, text and bitmap records draw. Records that cannot be
// reproduced raise the unsupported flag and are otherwise skipped.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/display_list.hpp"
#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/metafile_document.hpp"
#include "graphics/metafile/playback_device.hpp"
#include "util/binary_io.hpp"

namespace zelkar::graphics::metafile {

class EmfRecordPlayer {
public:
    EmfRecordPlayer(std::shared_ptr<MetafileDocument> document, bool emulateRasterOps,
                    std::shared_ptr<TypefaceSource> typefaces);
    ~EmfRecordPlayer();
    EmfRecordPlayer(const EmfRecordPlayer&) = delete;
    EmfRecordPlayer& operator=(const EmfRecordPlayer&) = delete;

    // Plays one record. The reader spans exactly the record's bytes (its
    // 8-byte header included) and stands behind the header; offsets in the
    // record count from the reader's start, and nothing is read outside it.
    void Play(int32_t type, ByteCursor& record);
    bool Unsupported() const { return unsupported_; }
    std::shared_ptr<GroupItem> GetRootGroup() { return device_->GetRootGroup(); }

    DisplayListDevice& Device() { return *device_; }
    DeviceContextState& State() { return device_->State(); }
    MapModeState& Mapping() { return device_->State().Mapping(); }
    bool EmulateRasterOps() const { return emulateRasterOps_; }
    const std::shared_ptr<TypefaceSource>& Typefaces() const { return typefaces_; }
    // Releases the playback context.
    void Dispose() { device_->Dispose(); }

private:
    // Each plays its group of records and returns false for other types.
    bool PlayStateRecord(int32_t type, ByteCursor& r);
    bool PlayMappingRecord(int32_t type, ByteCursor& r);
    bool PlayClipOrPathRecord(int32_t type, ByteCursor& r);
    bool PlayObjectRecord(int32_t type, ByteCursor& r);
    bool PlayDrawingRecord(int32_t type, ByteCursor& r);
    bool PlayRegionRecord(int32_t type, ByteCursor& r);
    bool PlayTextRecord(int32_t type, ByteCursor& r);
    bool PlayBitmapRecord(int32_t type, ByteCursor& r);

    void PolyDraw(ByteCursor& r, bool shortPoints);
    void GradientFill(ByteCursor& r);
    // One EMRTEXT structure at the reader's position.
    void ExtTextOut(ByteCursor& r, bool ansi, int32_t graphicsMode, float xScale, float yScale);
    void SmallTextOut(ByteCursor& r);
    std::u16string ReadString(ByteCursor& r, int64_t count, int32_t options, bool ansi);
    void DrawText(std::u16string text, std::vector<PointF>* advances, int32_t options, RectangleF rectangle,
                  int32_t graphicsMode, PointF reference, float xScale, float yScale);
    void Blit(ByteCursor& r, int32_t rasterOperation, const AffineMatrix& sourceTransform, RectangleF source,
              RectangleF destination, int64_t bitmapOffset, int64_t bitsOffset, int64_t bitsLength);
    void AlphaBlend(ByteCursor& r);

    std::shared_ptr<MetafileDocument> document_;
    bool emulateRasterOps_;
    std::shared_ptr<TypefaceSource> typefaces_;
    std::unique_ptr<DisplayListDevice> device_;
    bool unsupported_ = false;
};

}  // namespace zelkar::graphics::metafile
