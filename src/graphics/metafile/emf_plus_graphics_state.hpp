#pragma once
// The state EMF+ records change between drawing records: EMF+ units, the
// page and world transforms, the clip (a polygon region in device space) and
// the stack that Save/Restore and the containers share. Items go to a vector
// target that follows the transform and the clip.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "graphics/metafile/clip_state.hpp"
#include "graphics/metafile/map_mode_state.hpp"
#include "graphics/metafile/output_targets.hpp"
#include "graphics/metafile/polygon_region.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

// The EMF+ unit codes.
struct EmfPlusUnit {
    static constexpr int32_t kWorld = 0;
    static constexpr int32_t kDisplay = 1;
    static constexpr int32_t kPixel = 2;
    static constexpr int32_t kPoint = 3;
    static constexpr int32_t kInch = 4;
    static constexpr int32_t kDocument = 5;
    static constexpr int32_t kMillimeter = 6;
};

// Only the horizontal resolution enters conversions, for both axes.
class EmfPlusUnitConverter {
public:
    // Units 0-6 to pixels; another unit is an argument-out-of-range failure.
    double ToPixels(int32_t unit, double value) const;
    // Both corners converted, the size taken between them.
    RectangleF RectToPixels(int32_t unit, RectangleF rectangle) const;

    double dpiX = 96.0;
    double dpiY = 96.0;
};

// The world matrix, then the page matrix.
class EmfPlusTransformState final : public TransformState {
public:
    struct Snapshot {
        AffineMatrix page;
        AffineMatrix world;
    };

    AffineMatrix GetTransform() const override { return GetCombined(); }

    // World-transform modes 1 identity, 2 prepend, 3 append, 4 set; another
    // mode is an argument-out-of-range failure.
    void ModifyWorld(const AffineMatrix& matrix, int32_t mode);
    // The page matrix scales by the scale in pixels; a scale of zero (or not
    // finite) counts as 1 of the unit.
    void SetPage(const EmfPlusUnitConverter& units, int32_t unit, float scale);
    AffineMatrix GetCombined() const;

    // The page scale is neither saved nor restored.
    Snapshot Take() const { return {page_, world_}; }
    void Apply(const Snapshot& snapshot);

    const AffineMatrix& World() const { return world_; }
    const AffineMatrix& Page() const { return page_; }
    float PageScale() const { return pageScale_; }

private:
    void Changed();

    AffineMatrix page_;
    mutable std::optional<AffineMatrix> combined_;
    AffineMatrix world_;
    float pageScale_ = 1.0f;
};

// The clip region of the EMF+ records, none for no clip.
class EmfPlusClipState final : public ClipState {
public:
    struct Copy {
        std::unique_ptr<PolygonRegion> region;
        std::shared_ptr<graphics::PathGeometry> geometry;
    };

    using ClipState::ClipState;

    std::unique_ptr<PolygonRegion> GetEffectiveRegion() const override;

    // Combine modes 0 replace, 1 intersect, 2 union, 3 xor, 4 exclude, 5
    // complement; another mode is an argument-out-of-range failure. Without
    // a clip, modes other than replace start from the infinite region.
    void Combine(const PolygonRegion& region, int32_t mode);
    void Offset(float dx, float dy);
    void Reset();
    Copy TakeCopy() const;
    void Apply(const Copy& copy);

    const PolygonRegion* Region() const { return region_.get(); }

private:
    std::unique_ptr<PolygonRegion> region_;
};

struct EmfPlusSavedState {
    EmfPlusClipState::Copy clip;
    EmfPlusTransformState::Snapshot transform;
    uint32_t id = 0;
};

class EmfPlusStateStack {
public:
    // Saved states beyond this many are refused.
    static constexpr size_t kMaxStates = 10000;

    EmfPlusStateStack() { states_.reserve(10); }
    // False, saving nothing, when the stack is full.
    bool Push(EmfPlusSavedState state);
    // Pops every state down to and including the newest one with the id and
    // returns that one; without such a state the stack stays as it is.
    std::optional<EmfPlusSavedState> PopTo(uint32_t id);
    size_t Count() const { return states_.size(); }

private:
    std::vector<EmfPlusSavedState> states_;
};

class EmfPlusGraphicsState {
public:
    // A clip state over the bounds, and the target following both states.
    explicit EmfPlusGraphicsState(RectangleF bounds);
    EmfPlusGraphicsState(const EmfPlusGraphicsState&) = delete;
    EmfPlusGraphicsState& operator=(const EmfPlusGraphicsState&) = delete;

    // The region (world coordinates) moved into device space, then combined.
    void CombineClip(PolygonRegion region, int32_t mode);
    void SetClipRect(int32_t mode, RectangleF rectangle);
    void SetClipPath(int32_t mode, const graphics::PathGeometry& path);
    // Offsets by the vector (dx, dy) mapped through the current transform.
    void OffsetClip(float dx, float dy);
    // False when the stack is full.
    bool Save(uint32_t id);
    // Restore and EndContainer: nothing when no state has the id.
    void Restore(uint32_t id);
    // Saves, then maps the source rectangle (in the unit) onto the
    // destination rectangle (world units) before the world transform.
    bool BeginContainer(const EmfPlusUnitConverter& units, RectangleF destination, RectangleF source, int32_t unit,
                        uint32_t id);

    EmfPlusTransformState& Transform() { return transform_; }
    EmfPlusClipState& Clip() { return clip_; }
    EmfPlusStateStack& Stack() { return stack_; }
    VectorTarget& Target() { return target_; }

private:
    EmfPlusTransformState transform_;
    EmfPlusStateStack stack_;
    EmfPlusClipState clip_;
    VectorTarget target_;
};

}  // namespace zelkar::graphics::metafile
