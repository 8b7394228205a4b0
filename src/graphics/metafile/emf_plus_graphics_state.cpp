/*
 * Holds the state that EMF+ records draw under: unit conversion, world and page transforms, the
 * clip region and a stack of saved states. Points go through the world transform first and the
 * page transform second. Clip shapes are taken through the combined matrix as they are set, so the
 * stored region does not move when the transform changes later. Changes to transform or clip drop
 * the cached values and then notify. Save stores copies under an id, and Restore brings them back
 * by that id.
 */
#include "graphics/metafile/emf_plus_graphics_state.hpp"

#include <algorithm>
#include <cmath>

#include "graphics/display_list_renderer.hpp"
#include "graphics/paints.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

// ---- Units

double EmfPlusUnitConverter::ToPixels(int32_t unit, double value) const {
    // With dpiX 96, each of 72 points, 1 inch, 300 document units and 25.4 millimetres gives 96
    // pixels. The horizontal resolution serves for both axes.
    switch (unit) {
        case EmfPlusUnit::kWorld:
        case EmfPlusUnit::kDisplay:
        case EmfPlusUnit::kPixel: return value;
        case EmfPlusUnit::kPoint: return value / 72 * dpiX;
        case EmfPlusUnit::kInch: return value * dpiX;
        case EmfPlusUnit::kDocument: return value / 300 * dpiX;
        case EmfPlusUnit::kMillimeter: return value * dpiX / 25.4;
        default: ThrowArgumentOutOfRange("unit", "Unknown EMF+ unit " + std::to_string(unit) + ".");
    }
}

RectangleF EmfPlusUnitConverter::RectToPixels(int32_t unit, RectangleF r) const {
    // Converts the edges and takes the size as their difference; the sums are formed in double to
    // avoid float rounding. In inches at 96 dpi, X = 1 and Width = 2 give x = 96, right = 288 and
    // a width of 192.
    const double x = ToPixels(unit, r.X), y = ToPixels(unit, r.Y);
    const double right = ToPixels(unit, double{r.X} + r.Width), bottom = ToPixels(unit, double{r.Y} + r.Height);
    return RectangleF{static_cast<float>(x), static_cast<float>(y), static_cast<float>(right - x),
                      static_cast<float>(bottom - y)};
}

// ---- Transforms

void EmfPlusTransformState::Changed() {
    // Cleared before the notification, so that a listener asking for the combined matrix gets the
    // new one.
    combined_.reset();
    NotifyTransformChanged();
}

void EmfPlusTransformState::ModifyWorld(const AffineMatrix& matrix, int32_t mode) {
    switch (mode) {
        case WorldTransformMode::kIdentity: world_ = AffineMatrix(); break;
        case WorldTransformMode::kSet: world_ = matrix; break;
        case WorldTransformMode::kLeftMultiply: world_.Multiply(matrix, MatrixOrder::Prepend); break;
        case WorldTransformMode::kRightMultiply: world_.Multiply(matrix, MatrixOrder::Append); break;
        default: ThrowArgumentOutOfRange("mode", "Unknown world-transform mode " + std::to_string(mode) + ".");
    }
    Changed();
}

void EmfPlusTransformState::SetPage(const EmfPlusUnitConverter& units, int32_t unit, float scale) {
    float s = static_cast<float>(units.ToPixels(unit, scale));
    // A zero or non-finite scale falls back to one whole unit, since GetFont and BeginContainer
    // divide by the page scale.
    if (s == 0 || !std::isfinite(s)) s = static_cast<float>(units.ToPixels(unit, 1.0));
    page_ = AffineMatrix();
    page_.ScalePrepend(s, s);
    pageScale_ = s;
    Changed();
}

AffineMatrix EmfPlusTransformState::GetCombined() const {
    if (!combined_) {
        // Multiply works in place, so the product is built in a copy and world_ stays as it is.
        AffineMatrix m = world_;
        m.Multiply(page_, MatrixOrder::Append);
        combined_ = m;
    }
    return *combined_;
}

void EmfPlusTransformState::Apply(const Snapshot& snapshot) {
    page_ = snapshot.page;
    world_ = snapshot.world;
    Changed();
}

// ---- Clip

std::unique_ptr<PolygonRegion> EmfPlusClipState::GetEffectiveRegion() const {
    return region_ ? region_->CloneUnique() : nullptr;
}

void EmfPlusClipState::Combine(const PolygonRegion& region, int32_t mode) {
    // Checked before anything is changed, so a bad mode leaves the clip as it was; it also means
    // that the default branch below can only be mode 5.
    if (mode < 0 || mode > 5) ThrowArgumentOutOfRange("mode", "Unknown combine mode " + std::to_string(mode) + ".");
    // A null region_ means that no clip is set. The modes that combine need an operand, so they
    // start from a default region; mode 0 replaces it anyway.
    if (!region_ && mode != 0) region_ = std::make_unique<PolygonRegion>();
    switch (mode) {
        case 0: region_ = region.CloneUnique(); break;
        case 1: region_->Intersect(region); break;
        case 2: region_->Union(region); break;
        case 3: region_->Xor(region); break;
        case 4: region_->Exclude(region); break;
        default: region_->Complement(region); break;
    }
    DropCachedGeometry();
    NotifyClipChanged();
}

void EmfPlusClipState::Offset(float dx, float dy) {
    if ((dx == 0 && dy == 0) || !region_) return;
    region_->Transform(raster::Matrix::Translate(dx, dy));
    DropCachedGeometry();
    NotifyClipChanged();
}

void EmfPlusClipState::Reset() {
    region_.reset();
    DropCachedGeometry();
    NotifyClipChanged();
}

EmfPlusClipState::Copy EmfPlusClipState::TakeCopy() const {
    // The region is cloned, so later in-place changes to the clip do not reach the saved copy.
    return {region_ ? region_->CloneUnique() : nullptr, CachedGeometry()};
}

void EmfPlusClipState::Apply(const Copy& copy) {
    region_ = copy.region ? copy.region->CloneUnique() : nullptr;
    // The cached geometry belongs to the restored region, so it is put back instead of being
    // dropped.
    SetCachedGeometry(copy.geometry);
    NotifyClipChanged();
}

// ---- Saved states

bool EmfPlusStateStack::Push(EmfPlusSavedState state) {
    if (states_.size() >= kMaxStates) return false;
    states_.push_back(std::move(state));
    return true;
}

// Searches from the newest state down, and removes the match together with all states saved after
// it. With the ids 5, 7 and 9, PopTo(7) finds index 1 and leaves only 5. An unknown id changes
// nothing.
std::optional<EmfPlusSavedState> EmfPlusStateStack::PopTo(uint32_t id) {
    const auto found = std::find_if(states_.rbegin(), states_.rend(),
                                    [id](const EmfPlusSavedState& s) { return s.id == id; });
    if (found == states_.rend()) return std::nullopt;
    const size_t index = static_cast<size_t>(states_.rend() - found) - 1;
    // Has to be moved out before resize destroys the element.
    EmfPlusSavedState state = std::move(states_[index]);
    states_.resize(index);
    return state;
}

// ---- The graphics state

EmfPlusGraphicsState::EmfPlusGraphicsState(RectangleF bounds) : clip_(bounds), target_(clip_, transform_, bounds) {}

void EmfPlusGraphicsState::CombineClip(PolygonRegion region, int32_t mode) {
    region.Transform(MatrixConverter::ToRasterMatrix(transform_.GetCombined()));
    clip_.Combine(region, mode);
}

void EmfPlusGraphicsState::SetClipRect(int32_t mode, RectangleF r) {
    CombineClip(PolygonRegion::FromRectangle(r.X, r.Y, r.Width, r.Height), mode);
}

void EmfPlusGraphicsState::SetClipPath(int32_t mode, const graphics::PathGeometry& path) {
    std::unique_ptr<graphics::PathGeometry> copy = path.Clone();
    CombineClip(PolygonRegion::FromPath(RasterPathWalker::ToPath(*copy)), mode);
}

void EmfPlusGraphicsState::OffsetClip(float dx, float dy) {
    const AffineMatrix m = transform_.GetCombined();
    // An offset is a vector, so only the linear part of the matrix applies and the translation is
    // left out: under a scale of 2, (3, 4) becomes (6, 8).
    clip_.Offset(dx * m.m11 + dy * m.m21, dx * m.m12 + dy * m.m22);
}

bool EmfPlusGraphicsState::Save(uint32_t id) { return stack_.Push({clip_.TakeCopy(), transform_.Take(), id}); }

void EmfPlusGraphicsState::Restore(uint32_t id) {
    std::optional<EmfPlusSavedState> state = stack_.PopTo(id);
    if (!state) return;
    clip_.Apply(state->clip);
    transform_.Apply(state->transform);
}

bool EmfPlusGraphicsState::BeginContainer(const EmfPlusUnitConverter& units, RectangleF destination,
                                          RectangleF source, int32_t unit, uint32_t id) {
    // Saved before any early exit below, so that a container whose mapping is skipped can still be
    // ended with its id.
    if (!Save(id)) return false;
    // The source rectangle in the units of the world: its unit in pixels,
    // over the page scale.
    const double k = units.ToPixels(unit, 1.0) / transform_.PageScale();
    const double sw = source.Width * k, sh = source.Height * k;
    // An empty or non-finite source cannot be mapped to the destination; the container then keeps
    // the current transform.
    if (sw == 0 || sh == 0 || !std::isfinite(sw) || !std::isfinite(sh)) return true;
    AffineMatrix map = AffineMatrix::FromRectToRect(
        static_cast<float>(source.X * k), static_cast<float>(source.Y * k), static_cast<float>(sw),
        static_cast<float>(sh), destination.X, destination.Y, destination.Width, destination.Height);
    // Multiplied from the left, so the mapping applies before the existing world transform. A 100
    // by 50 source at the origin with k = 1 and a 200 by 100 destination there scale by 2.
    transform_.ModifyWorld(map, WorldTransformMode::kLeftMultiply);
    return true;
}

}  // namespace zelkar::graphics::metafile
