#pragma once
// The current transform of a GDI playback: the world transform of the
// device context followed by the page transform of map mode, window and
// viewport. The EMF and WMF forms differ in how the metric and isotropic map
// modes set the extents.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/affine_matrix.hpp"
#include "graphics/metafile/extent_scale.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

// Follows a transform state; told whenever its transform changes.
class TransformListener {
public:
    virtual ~TransformListener() = default;
    virtual void OnTransformChanged() = 0;
};

class TransformState {
public:
    virtual ~TransformState() = default;
    virtual AffineMatrix GetTransform() const = 0;

    // Listeners are not owned; one that goes away removes itself first.
    void AddListener(TransformListener* listener);
    void RemoveListener(TransformListener* listener);
    void NotifyTransformChanged();

private:
    std::vector<TransformListener*> listeners_;
};

struct MapMode {
    static constexpr int32_t kText = 1;
    static constexpr int32_t kLoMetric = 2;
    static constexpr int32_t kHiMetric = 3;
    static constexpr int32_t kLoEnglish = 4;
    static constexpr int32_t kHiEnglish = 5;
    static constexpr int32_t kTwips = 6;
    static constexpr int32_t kIsotropic = 7;
    static constexpr int32_t kAnisotropic = 8;
};

struct WorldTransformMode {
    static constexpr int32_t kIdentity = 1;
    static constexpr int32_t kLeftMultiply = 2;
    static constexpr int32_t kRightMultiply = 3;
    static constexpr int32_t kSet = 4;
};

struct MapModeSnapshot {
    AffineMatrix worldTransform;
    int32_t mapMode = MapMode::kText;
    PointF windowOrigin;
    PointF windowExtent;
    PointF viewportOrigin;
    PointF viewportExtent;
};

class MapModeState : public TransformState {
public:
    // World transform first, then the page transform.
    AffineMatrix GetTransform() const override;
    virtual void SetTextDefaults() = 0;
    virtual void SetIsotropicDefaults() = 0;
    virtual void SetWindowExt(float x, float y) = 0;
    virtual void SetViewportExt(float x, float y) = 0;
    virtual void ScaleViewportExt(const ExtentScale& scale) = 0;

    // Fails when a viewport extent component is 0; a zero window extent
    // component gives scale 0 on that axis.
    AffineMatrix PageTransform() const;
    void SetMapMode(int32_t mode);
    void ModifyWorldTransform(const AffineMatrix& matrix, int32_t mode);
    MapModeSnapshot Snapshot() const;
    void Restore(const MapModeSnapshot& snapshot);

    // Origins are set directly; the caller announces the change.
    const AffineMatrix& WorldTransform() const { return world_; }
    int32_t GetMapMode() const { return mapMode_; }
    PointF windowOrigin;
    PointF windowExtent;
    PointF viewportOrigin;
    PointF viewportExtent;

protected:
    explicit MapModeState(int32_t mapMode) : mapMode_(mapMode) {}
    // Extents for metric map modes 2-6, by mode.
    virtual void SetMetricDefaults(int32_t mode) = 0;

    AffineMatrix world_;
    int32_t mapMode_;
};

class EmfMapModeState final : public MapModeState {
public:
    // From the header's device size in pixels, millimetres and micrometres.
    EmfMapModeState(Size pixels, Size millimetres, Size micrometres);

    void SetTextDefaults() override;
    void SetIsotropicDefaults() override;
    void SetWindowExt(float x, float y) override;
    void SetViewportExt(float x, float y) override;
    void ScaleViewportExt(const ExtentScale& scale) override;

    // u millimetres per logical unit.
    void MetricDefaults(double u);
    void AdjustViewport(double ratio);

    const Size& DevicePixels() const { return pixels_; }
    const Size& DeviceMillimetres() const { return millimetres_; }
    const Size& DeviceMicrometres() const { return micrometres_; }

protected:
    void SetMetricDefaults(int32_t mode) override;

private:
    Size pixels_;
    Size millimetres_;
    Size micrometres_;
};

class WmfMapModeState final : public MapModeState {
public:
    // Map mode 8 with the given extents and origins.
    WmfMapModeState(PointF windowOrigin, PointF windowExtent, PointF viewportOrigin, PointF viewportExtent,
                    SizeF frame, PointF resolutionScale);

    void SetTextDefaults() override;
    void SetIsotropicDefaults() override;
    void SetWindowExt(float x, float y) override;
    void SetViewportExt(float x, float y) override;
    void ScaleViewportExt(const ExtentScale& scale) override;

    // p points per logical unit.
    void MetricDefaults(float p);
    void ApplyResolutionScale();
    void FitWindow(float x, float y);

    const SizeF& Frame() const { return frame_; }
    const PointF& ResolutionScale() const { return scale_; }

protected:
    void SetMetricDefaults(int32_t mode) override;

private:
    PointF scale_;
    SizeF frame_;
};

}  // namespace zelkar::graphics::metafile
