/*
 * Computes the matrix that carries logical coordinates to device coordinates while a metafile
 * plays. A chosen map mode fills in window and viewport extents, later extent calls take effect or
 * are ignored depending on that mode, and PageTransform turns the current values into a matrix on
 * demand. The EMF form derives its defaults from device sizes and keeps isotropic units square by
 * shrinking the viewport. The WMF form derives them from the document's frame and adjusts the
 * window instead. Registered listeners are told after changes made through the setters.
 */
#include "graphics/metafile/map_mode_state.hpp"

#include <algorithm>
#include <cmath>

#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

namespace {

// Zero and NaN both give 0.
double Sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }
float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Nearest integer, halves to even, kept as a float.
float Rint(double v) { return static_cast<float>(std::nearbyint(v)); }

// An aspect ratio made of file values; one without meaning (a zero side) is 1.
double UsableRatio(double r) { return std::isfinite(r) && r > 0 ? r : 1.0; }

}  // namespace

void TransformState::AddListener(TransformListener* listener) {
    // Null and repeated registrations are dropped, so a listener is told once per change.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void TransformState::RemoveListener(TransformListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TransformState::NotifyTransformChanged() {
    // A listener may remove itself while being told.
    const std::vector<TransformListener*> listeners = listeners_;
    // Listeners are told in order of registration; one added during this round is not in the copy
    // and first hears of the next change.
    for (TransformListener* l : listeners) l->OnTransformChanged();
}

AffineMatrix MapModeState::PageTransform() const {
    if (viewportExtent.X == 0) throw InvalidOperationException("The horizontal viewport extent is zero.");
    if (viewportExtent.Y == 0) throw InvalidOperationException("The vertical viewport extent is zero.");
    // The zero test avoids a division by zero; with scale 0 every coordinate of that axis lands on
    // the viewport origin.
    const float sx = windowExtent.X == 0 ? 0.0f : viewportExtent.X / windowExtent.X;
    const float sy = windowExtent.Y == 0 ? 0.0f : viewportExtent.Y / windowExtent.Y;
    AffineMatrix m;
    // Appended steps act on a point in this order. With window origin 10 and extent 100, viewport
    // origin 50 and extent 200, x = 60 becomes (60 - 10) * 2 + 50 = 150.
    m.Translate(MatrixOrder::Append, -windowOrigin.X, -windowOrigin.Y);
    m.Scale(MatrixOrder::Append, sx, sy);
    m.Translate(MatrixOrder::Append, viewportOrigin.X, viewportOrigin.Y);
    return m;
}

AffineMatrix MapModeState::GetTransform() const {
    // Built anew on each call, so values written directly to the public origins and extents count
    // at once. The failures of PageTransform pass through.
    AffineMatrix m = PageTransform();
    m.MultiplyPrepend(world_);
    return m;
}

void MapModeState::SetMapMode(int32_t mode) {
    // Selecting the current mode again must not reset extents that were set since, so it returns
    // before the defaults.
    if (mode == mapMode_) return;
    if (mode < MapMode::kText || mode > MapMode::kAnisotropic) return;
    mapMode_ = mode;
    // Anisotropic has no branch: it keeps the extents left by the previous mode until new ones are
    // set.
    if (mode == MapMode::kText) {
        SetTextDefaults();
    } else if (mode <= MapMode::kTwips) {
        SetMetricDefaults(mode);
    } else if (mode == MapMode::kIsotropic) {
        SetIsotropicDefaults();
    }
    NotifyTransformChanged();
}

void MapModeState::ModifyWorldTransform(const AffineMatrix& matrix, int32_t mode) {
    // A left multiply lets the matrix act before the present world transform, a right multiply
    // after it. An unknown mode throws with the world transform unchanged and no listener told.
    switch (mode) {
        case WorldTransformMode::kIdentity: world_ = AffineMatrix(); break;
        case WorldTransformMode::kLeftMultiply: world_.MultiplyPrepend(matrix); break;
        case WorldTransformMode::kRightMultiply: world_.Multiply(matrix, MatrixOrder::Append); break;
        case WorldTransformMode::kSet: world_ = matrix; break;
        default: throw InvalidOperationException("Unknown world transform mode " + std::to_string(mode) + ".");
    }
    NotifyTransformChanged();
}

MapModeSnapshot MapModeState::Snapshot() const {
    return MapModeSnapshot{world_.Clone(), mapMode_, windowOrigin, windowExtent, viewportOrigin, viewportExtent};
}

void MapModeState::Restore(const MapModeSnapshot& snapshot) {
    // The fields are written directly because SetMapMode would replace the saved extents with
    // defaults. Listeners are told last, when the whole state is back in place.
    mapMode_ = snapshot.mapMode;
    windowOrigin = snapshot.windowOrigin;
    windowExtent = snapshot.windowExtent;
    viewportOrigin = snapshot.viewportOrigin;
    viewportExtent = snapshot.viewportExtent;
    world_ = snapshot.worldTransform;
    NotifyTransformChanged();
}

// ---- EMF

EmfMapModeState::EmfMapModeState(Size pixels, Size millimetres, Size micrometres)
    : MapModeState(MapMode::kText), pixels_(pixels), millimetres_(millimetres), micrometres_(micrometres) {
    windowExtent = PointF{1, 1};
    viewportExtent = PointF{1, 1};
}

void EmfMapModeState::SetTextDefaults() {
    windowExtent = PointF{1, 1};
    viewportExtent = PointF{1, 1};
}

void EmfMapModeState::SetMetricDefaults(int32_t mode) {
    // Ordered like the map modes from kLoMetric to kTwips, so the index holds only for modes 2 to
    // 6, which SetMapMode ensures. The last value is 25.4 / 1440.
    static constexpr double kMillimetresPerUnit[] = {0.1, 0.01, 0.254, 0.0254, 0.017638888};
    MetricDefaults(kMillimetresPerUnit[mode - MapMode::kLoMetric]);
}

void EmfMapModeState::MetricDefaults(double u) {
    // The negative height makes logical y grow upwards. A device 320 mm and 1280 pixels wide gets,
    // at u = 0.1, a window extent of 3200, so one unit is 0.4 pixels.
    viewportExtent = PointF{static_cast<float>(pixels_.Width), -static_cast<float>(pixels_.Height)};
    windowExtent = PointF{Rint(millimetres_.Width / u), Rint(millimetres_.Height / u)};
}

void EmfMapModeState::SetIsotropicDefaults() {
    windowExtent = PointF{static_cast<float>(static_cast<double>(millimetres_.Width) * 10),
                          static_cast<float>(static_cast<double>(millimetres_.Height) * 10)};
    viewportExtent = PointF{static_cast<float>(pixels_.Width), -static_cast<float>(pixels_.Height)};
    // If the millimetre and micrometre sizes have the same proportions, they cancel and the pixel
    // ratio remains. A zero side makes the product 0, infinite or NaN, which AdjustViewport takes
    // as ratio 1.
    const double px = std::fabs(static_cast<double>(pixels_.Width) / pixels_.Height);
    const double um = std::fabs(static_cast<double>(micrometres_.Width) / micrometres_.Height);
    const double mm = std::fabs(static_cast<double>(millimetres_.Width) / millimetres_.Height);
    AdjustViewport(px / um * mm);
}

void EmfMapModeState::AdjustViewport(double r) {
    r = UsableRatio(r);
    const double vx = viewportExtent.X, vy = viewportExtent.Y;
    // Shrinks the side that is too long for width / height = r and keeps its sign. From (1000,
    // -1000), r = 2 gives (1000, -500) and r = 0.5 gives (500, -1000).
    if (std::fabs(vy) * r < std::fabs(vx)) {
        viewportExtent.X = Rint(Sign(vx) * std::fabs(vy) * r);
    } else {
        viewportExtent.Y = Rint(Sign(vy) * std::fabs(vx) / r);
    }
}

void EmfMapModeState::SetWindowExt(float x, float y) {
    if (mapMode_ == MapMode::kIsotropic) {
        // The old ratios must be read before the window is overwritten. Going from window 100 x
        // 100 to 200 x 100 with viewport (500, -500) gives ratio 2 and viewport (500, -250), so
        // both axes stay at 2.5 pixels per unit.
        const double rOld = std::fabs(static_cast<double>(windowExtent.X) / windowExtent.Y);
        const double rNew = std::fabs(static_cast<double>(x) / y);
        const double rViewport = std::fabs(static_cast<double>(viewportExtent.X) / viewportExtent.Y);
        windowExtent = PointF{x, y};
        AdjustViewport(rViewport * rNew / rOld);
    } else if (mapMode_ == MapMode::kAnisotropic) {
        windowExtent = PointF{x, y};
    }
    NotifyTransformChanged();
}

void EmfMapModeState::SetViewportExt(float x, float y) {
    if (mapMode_ == MapMode::kIsotropic) {
        // The ratio of the old viewport is kept and the new extent only serves as a box: ratio 2
        // in a box of 300 x 300 gives 300 x 150.
        const double r = std::fabs(static_cast<double>(viewportExtent.X) / viewportExtent.Y);
        viewportExtent = PointF{x, y};
        AdjustViewport(r);
    } else if (mapMode_ == MapMode::kAnisotropic) {
        viewportExtent = PointF{x, y};
    }
    NotifyTransformChanged();
}

void EmfMapModeState::ScaleViewportExt(const ExtentScale& scale) {
    // Passing through SetViewportExt applies the same mode rules and the isotropic fit.
    const PointF scaled = scale.Apply(viewportExtent.X, viewportExtent.Y);
    SetViewportExt(scaled.X, scaled.Y);
}

// ---- WMF

WmfMapModeState::WmfMapModeState(PointF windowOrigin_, PointF windowExtent_, PointF viewportOrigin_,
                                 PointF viewportExtent_, SizeF frame, PointF resolutionScale)
    : MapModeState(MapMode::kAnisotropic), scale_(resolutionScale), frame_(frame) {
    // The viewport extent is taken as given; the resolution scale is applied only when a map mode
    // sets its defaults.
    windowOrigin = windowOrigin_;
    windowExtent = windowExtent_;
    viewportOrigin = viewportOrigin_;
    viewportExtent = viewportExtent_;
}

void WmfMapModeState::ApplyResolutionScale() {
    // Multiplies in place, so it must run exactly once after each fresh assignment of the viewport
    // extent.
    viewportExtent.X = viewportExtent.X * scale_.X;
    viewportExtent.Y = viewportExtent.Y * scale_.Y;
}

void WmfMapModeState::SetTextDefaults() {
    windowExtent = PointF{1, 1};
    viewportExtent = PointF{1, 1};
    ApplyResolutionScale();
}

void WmfMapModeState::SetMetricDefaults(int32_t mode) {
    static constexpr float kPointsPerUnit[] = {0.28346458f, 0.028346457f, 0.71999997f, 0.072000004f, 0.05f};
    MetricDefaults(kPointsPerUnit[mode - MapMode::kLoMetric]);
}

void WmfMapModeState::MetricDefaults(float p) {
    // The frame size cancels out of the page scale: width 200 at p = 0.05 gives window 4000, and
    // 200 / 4000 is 0.05 again, before the resolution scale.
    viewportExtent = PointF{frame_.Width, -frame_.Height};
    windowExtent = PointF{frame_.Width / p, frame_.Height / p};
    ApplyResolutionScale();
}

// Uses the same factor as kLoMetric; later window extents are then fitted by FitWindow.
void WmfMapModeState::SetIsotropicDefaults() { MetricDefaults(0.28346458f); }

void WmfMapModeState::FitWindow(float x, float y) {
    const float c = static_cast<float>(UsableRatio(std::fabs(viewportExtent.X / viewportExtent.Y)));
    // Enlarges the window to the viewport's proportions, so the requested area fits inside. With a
    // 200 x 100 viewport, c is 2: a window of 300 x 100 becomes 300 x 150, and 100 x 100 becomes
    // 200 x 100.
    if (c < std::fabs(x / y)) {
        windowExtent = PointF{x, Sign(y) * std::fabs(x) / c};
    } else {
        windowExtent = PointF{Sign(x) * std::fabs(y) * c, y};
    }
}

void WmfMapModeState::SetWindowExt(float x, float y) {
    if (mapMode_ == MapMode::kIsotropic) {
        FitWindow(x, y);
    } else if (mapMode_ == MapMode::kAnisotropic) {
        windowExtent = PointF{x, y};
    }
    NotifyTransformChanged();
}

void WmfMapModeState::SetViewportExt(float, float) {
    // The viewport stays the document's frame (scaled by the resolution), so
    // that the picture keeps filling its bounds.
    NotifyTransformChanged();
}

void WmfMapModeState::ScaleViewportExt(const ExtentScale& scale) {
    // Scaling does change the viewport, unlike SetViewportExt. In isotropic mode the window must
    // then be refitted, since the viewport's proportions may have changed.
    if (mapMode_ == MapMode::kIsotropic) {
        viewportExtent = scale.Apply(viewportExtent.X, viewportExtent.Y);
        FitWindow(windowExtent.X, windowExtent.Y);
    } else if (mapMode_ == MapMode::kAnisotropic) {
        viewportExtent = scale.Apply(viewportExtent.X, viewportExtent.Y);
    }
    NotifyTransformChanged();
}

}  // namespace zelkar::graphics::metafile
