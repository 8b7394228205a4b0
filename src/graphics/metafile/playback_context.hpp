#pragma once
// Everything one GDI playback keeps: the current device-context state, the
// states saved by SaveDC, the object table, and the output targets that
// receive the display-list items (the vector target whose root group is the
// picture, and a raster copy once a raster operation needs one).

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/display_list.hpp"
#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/device_context_state.hpp"
#include "graphics/metafile/gdi_object_table.hpp"
#include "graphics/metafile/output_targets.hpp"

namespace zelkar::graphics::metafile {

class MetafileDocument;

class PlaybackContext {
public:
    // Saved states beyond this many are refused.
    static constexpr size_t kMaxSavedStates = 10000;

    // The document must outlive the context. No typeface source means the
    // metafile default face.
    PlaybackContext(std::shared_ptr<MetafileDocument> document, bool emf, std::shared_ptr<TypefaceSource> typefaces);
    ~PlaybackContext();
    PlaybackContext(const PlaybackContext&) = delete;
    PlaybackContext& operator=(const PlaybackContext&) = delete;

    // The item, the same object, to every target.
    void Emit(std::shared_ptr<DrawingItem> item);
    // For items carrying their own placement: under the clip groups only.
    void EmitUntransformed(std::shared_ptr<DrawingItem> item);
    // Restarts every target's output.
    void ClearTargets();
    // Made on first use from everything emitted so far.
    RasterTarget& GetRasterTarget();

    // False, saving nothing, when kMaxSavedStates are saved already.
    bool SaveDC();
    // 0 or -1: the newest state; -n: the state n levels back; n > 0 the state
    // of the n-th SaveDC. Levels beyond what is saved change nothing.
    void RestoreDC(int32_t index = -1);
    void Dispose();

    DeviceContextState& State() { return *state_; }
    GdiObjectTable& Table() { return table_; }
    VectorTarget& MainTarget() { return *main_; }
    RasterTarget* Raster() { return raster_.get(); }
    const MetafileDocument& Document() const { return *document_; }
    const std::shared_ptr<TypefaceSource>& Typefaces() const { return typefaces_; }
    size_t SavedCount() const { return saved_.size(); }

private:
    std::shared_ptr<MetafileDocument> document_;
    std::shared_ptr<TypefaceSource> typefaces_;
    GdiObjectTable table_;
    std::unique_ptr<DeviceContextState> state_;
    std::vector<SavedDeviceContext> saved_;
    std::unique_ptr<VectorTarget> main_;
    std::unique_ptr<RasterTarget> raster_;
};

}  // namespace zelkar::graphics::metafile
