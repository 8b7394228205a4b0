#pragma once
// The clip of a playback: polygon regions in device coordinates, handed to
// the output targets as a clip geometry that is built once per change.
// GdiClipState is the form of the GDI players, with the clip region, the
// meta region and the region modes.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/metafile/polygon_region.hpp"
#include "graphics/path_geometry.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

// Something that follows a clip state (an output target): on a change it
// drops its clip group so that the next item opens one with the new clip.
class ClipStateListener {
public:
    virtual ~ClipStateListener() = default;
    virtual void OnClipChanged() = 0;
};

class ClipState {
public:
    // Clip geometries reaching beyond this in any direction are cut to the bounds.
    static constexpr float kGeometryLimit = 4000000.0f;

    explicit ClipState(RectangleF bounds) : bounds_(bounds) {}
    ClipState(const ClipState&) = delete;
    ClipState& operator=(const ClipState&) = delete;
    virtual ~ClipState() = default;

    // A new region, or none for no clip.
    virtual std::unique_ptr<PolygonRegion> GetEffectiveRegion() const = 0;

    // Listeners are not owned; one added twice is told twice.
    void AddListener(ClipStateListener* listener);
    void RemoveListener(ClipStateListener* listener);
    void NotifyClipChanged();

    // The clip as a geometry (cached until the next change), or none.
    std::shared_ptr<graphics::PathGeometry> GetClipGeometry();
    static bool IsBeyondLimits(const graphics::PathGeometry& geometry);
    // A clip geometry without figures: nothing drawn is visible.
    bool IsAllClipped();

    const RectangleF& Bounds() const { return bounds_; }
    const std::shared_ptr<graphics::PathGeometry>& CachedGeometry() const { return cached_; }

protected:
    void DropCachedGeometry() { cached_.reset(); }
    void SetCachedGeometry(std::shared_ptr<graphics::PathGeometry> geometry) { cached_ = std::move(geometry); }

private:
    std::shared_ptr<graphics::PathGeometry> cached_;
    std::vector<ClipStateListener*> listeners_;
    RectangleF bounds_;
};

// The clip part of a saved device context.
struct ClipSnapshot {
    std::unique_ptr<PolygonRegion> clipRegion;
    std::unique_ptr<PolygonRegion> metaRegion;
    std::shared_ptr<graphics::PathGeometry> cachedGeometry;  // shared, not copied
};

// Region modes of the GDI combine operations.
struct RegionMode {
    static constexpr int32_t kAnd = 1;
    static constexpr int32_t kOr = 2;
    static constexpr int32_t kXor = 3;
    static constexpr int32_t kDiff = 4;
    static constexpr int32_t kCopy = 5;
};

class GdiClipState : public ClipState {
public:
    explicit GdiClipState(RectangleF bounds) : ClipState(bounds) {}

    // No meta region: the clip region; both: the meta region intersected
    // with the clip region; meta region only: the meta region.
    std::unique_ptr<PolygonRegion> GetEffectiveRegion() const override;

    // Combines the region (which stays the caller's) into the clip region.
    // Without a clip region, AND starts from the infinite region and OR,
    // XOR and DIFF from the bounds. Other modes than 1-5 change no region;
    // every mode announces a change.
    void Combine(const PolygonRegion& region, int32_t mode);
    // No clip region; the meta region stays.
    void Reset();
    // Moves the clip region; nothing for (0, 0) or without a clip region.
    void Offset(float dx, float dy);
    // Folds the clip region into the meta region and clears the clip
    // region. The effective clip does not change, so nothing is announced.
    void SetMetaRegion();

    ClipSnapshot Snapshot() const;
    void Restore(const ClipSnapshot& snapshot);

    const PolygonRegion* CurrentClipRegion() const { return clip_.get(); }
    const PolygonRegion* MetaRegion() const { return meta_.get(); }

private:
    void Changed();
    std::unique_ptr<PolygonRegion> clip_;
    std::unique_ptr<PolygonRegion> meta_;
};

}  // namespace zelkar::graphics::metafile
