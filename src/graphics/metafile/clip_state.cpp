/*
 * Keeps the clip of a playback and hands it out as a path geometry. The GDI form holds a clip
 * region and a meta region; GetEffectiveRegion joins them, and GetClipGeometry converts the result
 * and caches it. Changes to the effective clip must drop or replace that cache before the
 * listeners are told, since a listener may ask for the geometry at once. A null region means no
 * clip, while an empty one hides everything.
 */
#include "graphics/metafile/clip_state.hpp"

#include <algorithm>
#include <cmath>

#include "graphics/metafile/region_data_converter.hpp"

namespace zelkar::graphics::metafile {

namespace {

// Null stays null, which keeps "no clip" apart from an empty region.
std::unique_ptr<PolygonRegion> CopyOf(const std::unique_ptr<PolygonRegion>& region) {
    return region ? region->CloneUnique() : nullptr;
}

}  // namespace

// ---- ClipState

void ClipState::AddListener(ClipStateListener* listener) {
    if (listener != nullptr) listeners_.push_back(listener);
}

// Removes every entry of the listener, so one added twice is gone after a single call.
void ClipState::RemoveListener(ClipStateListener* listener) { std::erase(listeners_, listener); }

void ClipState::NotifyClipChanged() {
    // A listener may remove itself while being told.
    const std::vector<ClipStateListener*> listeners = listeners_;
    // The loop runs over the copy, so a listener removed by an earlier one is still told and must
    // still exist.
    for (ClipStateListener* listener : listeners) listener->OnClipChanged();
}

std::shared_ptr<graphics::PathGeometry> ClipState::GetClipGeometry() {
    if (cached_) return cached_;
    std::unique_ptr<PolygonRegion> region = GetEffectiveRegion();
    // The lack of a clip is not cached, so the region is asked for again on the next call.
    if (!region) return nullptr;
    std::shared_ptr<graphics::PathGeometry> geometry = RegionDataConverter::ToPathGeometry(*region);
    if (IsBeyondLimits(*geometry)) {
        // The cut is made on the region, which is this call's own copy, so the stored regions keep
        // their full extent.
        region->IntersectRectangle(bounds_.X, bounds_.Y, bounds_.Width, bounds_.Height);
        geometry = RegionDataConverter::ToPathGeometry(*region);
    }
    cached_ = geometry;
    return geometry;
}

bool ClipState::IsBeyondLimits(const graphics::PathGeometry& geometry) {
    const RectangleF b = graphics::BoundsAccumulator::GetBounds(&geometry, false, 0);
    auto beyond = [](float v) { return std::fabs(v) > kGeometryLimit; };
    return beyond(b.X) || beyond(b.Y) || beyond(b.X + b.Width) || beyond(b.Y + b.Height);
}

bool ClipState::IsAllClipped() {
    const std::shared_ptr<graphics::PathGeometry> geometry = GetClipGeometry();
    // No geometry means no clip, so only an existing geometry without figures counts as all
    // clipped.
    return geometry && geometry->FigureCount() == 0;
}

// ---- GdiClipState

std::unique_ptr<PolygonRegion> GdiClipState::GetEffectiveRegion() const {
    if (!meta_) return CopyOf(clip_);
    std::unique_ptr<PolygonRegion> region = meta_->CloneUnique();
    if (clip_) region->Intersect(*clip_);
    return region;
}

void GdiClipState::Changed() {
    DropCachedGeometry();
    NotifyClipChanged();
}

void GdiClipState::Combine(const PolygonRegion& region, int32_t mode) {
    // COPY needs no starting region because it replaces the clip. An unknown mode leaves clip_
    // null here and passes through the switch without touching it. DIFF starts from the bounds, so
    // excluding a rectangle inside them leaves the bounds with a hole.
    if (!clip_) {
        const RectangleF& b = Bounds();
        if (mode == RegionMode::kAnd) {
            clip_ = std::make_unique<PolygonRegion>();
        } else if (mode == RegionMode::kOr || mode == RegionMode::kXor || mode == RegionMode::kDiff) {
            clip_ = std::make_unique<PolygonRegion>(PolygonRegion::FromRectangle(b.X, b.Y, b.Width, b.Height));
        }
    }
    switch (mode) {
        case RegionMode::kAnd: clip_->Intersect(region); break;
        case RegionMode::kOr: clip_->Union(region); break;
        case RegionMode::kXor: clip_->Xor(region); break;
        case RegionMode::kDiff: clip_->Exclude(region); break;
        case RegionMode::kCopy: clip_ = region.CloneUnique(); break;
        default: break;
    }
    Changed();
}

void GdiClipState::Reset() {
    clip_.reset();
    Changed();
}

void GdiClipState::Offset(float dx, float dy) {
    if ((dx == 0 && dy == 0) || !clip_) return;
    clip_->Transform(raster::Matrix::Translate(dx, dy));
    Changed();
}

void GdiClipState::SetMetaRegion() {
    if (meta_) {
        if (clip_) meta_->Intersect(*clip_);
    } else {
        // Without a meta region the clip region takes its place. The effective clip stays the same
        // either way, so the cached geometry remains valid.
        meta_ = CopyOf(clip_);
    }
    clip_.reset();
}

ClipSnapshot GdiClipState::Snapshot() const { return {CopyOf(clip_), CopyOf(meta_), CachedGeometry()}; }

void GdiClipState::Restore(const ClipSnapshot& snapshot) {
    // The regions are copied again, so the snapshot stays intact and can be restored more than
    // once.
    clip_ = CopyOf(snapshot.clipRegion);
    meta_ = CopyOf(snapshot.metaRegion);
    // The saved geometry belongs to the saved regions and spares a rebuild; Changed would drop it.
    // If none was cached at the time, the next request builds it.
    SetCachedGeometry(snapshot.cachedGeometry);
    NotifyClipChanged();
}

}  // namespace zelkar::graphics::metafile
