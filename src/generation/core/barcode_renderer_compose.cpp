// The composition of BarcodeRenderer: bar rectangles, the logo, the turned
// picture's geometry, the composed layout, the fitted module width and the
// bare rendering.
#include "generation/core/barcode_renderer.hpp"
#include "generation/core/bar_layout_each.hpp"
#include "generation/core/generation_errors.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/text_drawing.hpp"
#include "generation/core/unit_converter.hpp"
#include "graphics/image.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/text.hpp"

namespace zelkar::generation {

namespace {

// The widest and tallest bare symbol of the sized rendering (the library's
// sized-rendering rule).
constexpr int32_t kBareSideLimit = 3000;

}  // namespace

// ---- Drawing ----------------------------------------------------------------

BarRectangles BarcodeRenderer::LayoutBars(int32_t rowTop) const { return LayoutBars(rowTop, nullptr); }

// An empty function selects the collecting mode, which the one-argument overload reaches by
// passing nullptr. Both modes go through the same LayoutBarsEach, so a change to the bar geometry
// belongs there and not in either branch.
BarRectangles BarcodeRenderer::LayoutBars(int32_t rowTop, const std::function<void(const Rectangle&)>& each) const {
    if (!each) {
        auto keep = [](BarRectangles& out, const Rectangle& r) { out.Bars.push_back(r); };
        return LayoutBarsEach(rowTop, keep);
    }
    auto hand = [&each](BarRectangles&, const Rectangle& r) { each(r); };
    return LayoutBarsEach(rowTop, hand);
}

// Reads BarsTop and BarsBottom, which DrawBars sets, so it must run after the bars are drawn. The
// side is a fifth of the smaller of symbol width and bar height. With a width of 200 and bars from
// 0 to 100 it is 20, and a 64 x 32 picture becomes 20 x 10 at (90, 45).
std::optional<RectangleF> BarcodeRenderer::LogoRectangle(int32_t pw, int32_t ph) const {
    const SymbolLayout& l = LayoutInfo;
    const float sw = l.SymbolSize.Width;
    const float barsHeight = l.BarsBottom - l.BarsTop;
    const float a = 0.2f * sw;
    const float b = 0.2f * barsHeight;
    const float side = std::min(a, b);
    // Written as a negation so that a NaN side is refused along with zero and negative ones. The
    // picture checks keep the divisions below from dividing by zero.
    if (!(side > 0) || side >= sw || pw <= 0 || ph <= 0) return std::nullopt;
    // The longer side of the picture gets the side; the other keeps the
    // picture's proportions, on square and non-square symbols alike.
    float width, height;
    if (pw > ph) {
        width = side;
        height = side * static_cast<float>(ph) / static_cast<float>(pw);
    } else {
        width = side * static_cast<float>(pw) / static_cast<float>(ph);
        height = side;
    }
    // Centred over the bars, not over the whole symbol: BarsTop is added because text above the
    // bars pushes them down.
    return RectangleF{(sw - width) * 0.5f, (barsHeight - height) * 0.5f + l.BarsTop, width, height};
}

// Computes the box that encloses the turned rectangle and three of its corners; the fourth follows
// from them. A 200 x 100 picture at 45 degrees needs 0.7071 * 200 + 0.7071 * 100 = 212.1 pixels
// each way, so 212 x 212.
RotationGeometry BarcodeRenderer::ComputeRotation(int32_t width, int32_t height, double a) {
    // Into (0, 360] for positive angles and [0, 360) for negative ones, as
    // repeated steps of 360 would bring it.
    if (a >= 0) {
        if (a > 360) {
            a = std::fmod(a, 360.0);
            // The remainder of 720 is 0, where stepping down by 360 while above 360 would stop at
            // 360.
            if (a == 0) a = 360;
        }
    } else {
        if (a < -360) {
            a = std::fmod(a, 360.0);
            if (a == 0) a = -360;
        }
        a += 360;
    }
    constexpr double kPi = 3.14159265358979323846;
    double theta = a * kPi / 180;
    if (theta < 0) theta = std::fmod(theta, 2 * kPi) + 2 * kPi;
    // The size of the box depends only on the magnitudes of sine and cosine; the direction of the
    // turn comes back in through the choice of quadrant below.
    const double c = std::fabs(std::cos(theta));
    const double s = std::fabs(std::sin(theta));
    const double W = width, H = height;
    RotationGeometry g;
    g.Width = RoundToInt32(c * W + s * H);
    g.Height = RoundToInt32(s * W + c * H);
    // Corners on the right or bottom edge use the rounded size, so they land on the edge of the
    // bitmap that Rotate makes from the same numbers.
    const double W2 = g.Width, H2 = g.Height;
    auto pt = [](double x, double y) { return Point{ToInt32Saturating(x), ToInt32Saturating(y)}; };
    // One case per quadrant, because each corner moves on to the next edge of the box. In the
    // first quadrant the top left corner lies on the top edge, in the second on the right, in the
    // third on the bottom and in the last on the left.
    if (theta < kPi / 2) {
        g.TopLeft = pt(s * H, 0), g.TopRight = pt(W2, s * W), g.BottomLeft = pt(0, c * H);
    } else if (theta < kPi) {
        g.TopLeft = pt(W2, c * H), g.TopRight = pt(s * H, H2), g.BottomLeft = pt(c * W, 0);
    } else if (theta < 3 * kPi / 2) {
        g.TopLeft = pt(c * W, H2), g.TopRight = pt(0, c * H), g.BottomLeft = pt(W2, s * W);
    } else {
        g.TopLeft = pt(0, s * W), g.TopRight = pt(c * W, 0), g.BottomLeft = pt(s * H, H2);
    }
    return g;
}

ComposedLayout BarcodeRenderer::ComposeLayout(int32_t bw, int32_t bh) const {
    const GeneratorEngine& e = Engine;
    const int32_t unit = e.Unit;
    // A negative margin counts as 0, and a fraction of a pixel is cut off.
    auto margin = [unit](float v, float dpi) {
        return std::max(0, SaturatingCast<int32_t>(UnitConverter::ToPixels(unit, dpi, v)));
    };
    // The margins are held in 64 bits because each may reach the 32-bit maximum and their sums
    // would overflow; the results are clamped only when stored.
    const int64_t L = margin(e.Margins.Left(), e.Resolution.DpiX());
    const int64_t R = margin(e.Margins.Right(), e.Resolution.DpiX());
    const int64_t T = margin(e.Margins.Top(), e.Resolution.DpiY());
    const int64_t B = margin(e.Margins.Bottom(), e.Resolution.DpiY());
    const CaptionSettings* top = e.TopCaption.get();
    const CaptionSettings* bottom = e.BottomCaption.get();
    ComposedLayout out;
    out.ShowTopCaption = top && top->Visible && !EncoderTextHelper::IsBlank(top->Text);
    out.ShowBottomCaption = bottom && bottom->Visible && !EncoderTextHelper::IsBlank(bottom->Text);
    out.ShowText = e.TextPosition != 2;
    const float available = static_cast<float>(bw - L - R);
    out.Text = GeneratorTypeGroups::IsTwoDimensional(Symbology) ? e.Data2D() : e.Data();

    // Measures a text and applies the line rule against a one-line sample.
    auto measure = [&](bool& shown, const std::u16string& text, const std::shared_ptr<graphics::Font>& font) {
        // A text that is already off is not measured, so the null font and empty string passed for
        // a missing caption are not used.
        if (!shown) return SizeF{};
        const SizeF size = MeasureTextBlock(text, font, e.Resolution, available);
        const SizeF line = MeasureTextBlock(u"0", font, e.Resolution, available);
        if (!(static_cast<double>(size.Height) < 2.5 * static_cast<double>(line.Height))) shown = false;
        return size;
    };
    const SizeF s1 = measure(out.ShowTopCaption, top ? top->Text : std::u16string(), top ? top->Font : nullptr);
    const SizeF s2 =
        measure(out.ShowBottomCaption, bottom ? bottom->Text : std::u16string(), bottom ? bottom->Font : nullptr);
    const SizeF s3 = measure(out.ShowText, out.Text, e.TextFont);

    const int64_t g1 = top ? SaturatingCast<int32_t>(top->Margin()) : 0;
    const int64_t g2 = bottom ? SaturatingCast<int32_t>(bottom->Margin()) : 0;
    const int64_t tm = SaturatingCast<int32_t>(e.TextMargin());
    auto whole = [](float v) { return static_cast<int64_t>(SaturatingCast<int32_t>(std::floor(v))); };
    int64_t above = T;
    // The caption's margin counts once above and once below it. A top margin of 5, a caption
    // margin of 4 and a text 20 high give 5 + 8 + 20 = 33, which is also the y of the bare
    // picture.
    if (out.ShowTopCaption) above += 2 * g1 + whole(s1.Height);
    int64_t below = B;
    if (out.ShowBottomCaption) below += 2 * g2 + whole(s2.Height);
    if (out.ShowText) below += 2 * tm + whole(s3.Height);

    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    out.Width = clamp(bw + L + R);
    out.Height = clamp(bh + above + below);
    out.Left = clamp(L);
    out.Top = clamp(above);
    // Works upward from the bare picture: with above = 33, a caption margin of 4 and a height of
    // 20 the caption starts at 9, its own margin below the top margin of 5.
    out.TopCaptionY = SaturatingCast<int32_t>(std::floor(static_cast<double>(above - g1) - s1.Height));
    out.TextY = static_cast<float>(bh + above + tm);
    out.BottomCaptionY =
        SaturatingCast<int32_t>(std::floor(static_cast<double>(out.TextY) + s3.Height + static_cast<double>(tm + g2)));

    // The width can be tested only now that it is known. Width, Height and the positions are
    // already fixed, so a text dropped here keeps its room in the picture.
    if (out.ShowTopCaption && !(s1.Width <= static_cast<float>(out.Width))) out.ShowTopCaption = false;
    if (out.ShowBottomCaption && !(s2.Width <= static_cast<float>(out.Width))) out.ShowBottomCaption = false;
    if (out.ShowText && !(s3.Width <= static_cast<float>(out.Width))) out.ShowText = false;
    return out;
}

// Measures once at the engine's XDimension, takes the ratio to the wanted size and then tries
// candidates. A single division is not enough, because margins and texts in ComposeLayout do not
// grow with the module width.
float BarcodeRenderer::ChooseFitX(int32_t w, int32_t h, const std::function<Size(float x)>& composedSize) const {
    auto fitsStrictly = [&](Size s) { return s.Width < w && s.Height < h; };
    auto fits = [&](Size s) { return s.Width <= w && s.Height <= h; };
    // Declared to return float only so that it can stand in a return statement; it always throws,
    // and the size check below relies on that to keep zero out of the divisions.
    auto noFit = [&]() -> float {
        throw SizeFitException("The symbol cannot be fitted into " + std::to_string(w) + " x " + std::to_string(h) +
                               " pixels.");
    };
    const float x0 = Engine.XDimension();
    const Size first = composedSize(x0);
    if (first.Width <= 0 || first.Height <= 0) noFit();
    // The tighter direction decides: 300 x 200 wanted and 100 x 100 measured gives min(3, 2) = 2.
    const float f = std::min(static_cast<float>(w) / static_cast<float>(first.Width),
                             static_cast<float>(h) / static_cast<float>(first.Height));
    if (std::fabs(f - 1.0f) <= 0.01f) return x0;
    if (f < 1.0f) {
        // Bounded (docs/decisions.md, generation drawing), and ended once a
        // step no longer changes X.
        constexpr int32_t kMaxSteps = 100000;
        int32_t steps = 0;
        // Goes down from x0 in steps of 0.1, so the first candidate that fits is the largest on
        // that grid. Below 0.1 the search gives up.
        for (float x = x0; x >= 0.1f && steps < kMaxSteps; x -= 0.1f, ++steps) {
            if (fitsStrictly(composedSize(x))) return x;
            // Above about 2.1 million neighbouring floats are 0.25 apart, so taking 0.1 off rounds
            // back to the same value and the loop would repeat one candidate.
            if (x - 0.1f == x) break;
        }
        return noFit();
    }
    // Here f is above 1, so x0 already fits; enlargements of less than double are not attempted.
    if (f < 2.0f) return x0;
    // The step is in multiples of x0: 0.5 for a factor of 3, 2 for a factor of 10.
    const float step = f >= 5.0f ? f / 5.0f : 0.5f;
    // The scaled width fits, so larger ones are tried until the first that does not, and the last
    // good one is kept. With f = 3 and x0 = 2 the candidates are 6, 7, 8 and so on.
    if (fitsStrictly(composedSize(f * x0))) {
        float best = f * x0;
        for (float offset = step; offset <= 15.0f; offset += step) {
            const float x = (f + offset) * x0;
            if (!fits(composedSize(x))) break;
            best = x;
        }
        return best;
    }
    // The scaled width is too large, so the factor goes down, for f = 3 through 2.5, 2, 1.5 and 1,
    // and the first fit wins.
    for (float offset = step; offset <= 15.0f && f - offset >= 1.0f; offset += step) {
        const float x = (f - offset) * x0;
        if (fits(composedSize(x))) return x;
    }
    return noFit();
}

bool BarcodeRenderer::TurnsPicture() const { return SaturatingCast<int32_t>(Engine.Rotation) != 0; }

namespace {

// The engine fields a bare rendering changes, put back when it ends.
class BareRenderScope {
public:
    // Saving the caption pointers is not enough: RenderBare changes the caption objects
    // themselves, so their text and visibility are saved as well.
    explicit BareRenderScope(GeneratorEngine& e)
        : e_(e),
          hasBorder_(e.HasBorder),
          textPosition_(e.TextPosition),
          unit_(e.Unit),
          margins_(e.Margins),
          xDimension_(e.XDimension()),
          barHeight_(e.BarHeight()),
          top_(e.TopCaption),
          bottom_(e.BottomCaption) {
        if (top_) topText_ = top_->Text, topVisible_ = top_->Visible;
        if (bottom_) bottomText_ = bottom_->Text, bottomVisible_ = bottom_->Visible;
    }
    ~BareRenderScope() {
        e_.HasBorder = hasBorder_;
        e_.TextPosition = textPosition_;
        e_.Unit = unit_;
        e_.Margins = margins_;
        e_.SetXDimension(xDimension_);  // both were accepted before
        e_.SetBarHeight(barHeight_);
        e_.TopCaption = top_;
        e_.BottomCaption = bottom_;
        if (top_) top_->Text = std::move(topText_), top_->Visible = topVisible_;
        if (bottom_) bottom_->Text = std::move(bottomText_), bottom_->Visible = bottomVisible_;
    }
    // A copy would put the fields back a second time when it ended, over changes made since.
    BareRenderScope(const BareRenderScope&) = delete;
    BareRenderScope& operator=(const BareRenderScope&) = delete;

private:
    GeneratorEngine& e_;
    bool hasBorder_;
    int32_t textPosition_;
    int32_t unit_;
    MarginSettings margins_;
    float xDimension_;
    float barHeight_;
    std::shared_ptr<CaptionSettings> top_, bottom_;
    std::u16string topText_, bottomText_;
    bool topVisible_ = false, bottomVisible_ = false;
};

}  // namespace

// The engine holds the changed settings until this returns, so no other thread may use the same
// engine meanwhile.
std::shared_ptr<graphics::BitmapImage> BarcodeRenderer::RenderBare(float x) {
    BareRenderScope scope(Engine);
    // Must be converted before Unit is changed, as ToPixels reads the engine's unit.
    const float barHeightPixels = ToPixels(Engine.BarHeight(), Engine.Resolution.DpiY());
    Engine.HasBorder = false;
    Engine.TextPosition = 2;
    for (CaptionSettings* caption : {Engine.TopCaption.get(), Engine.BottomCaption.get()}) {
        if (!caption) continue;
        caption->Visible = false;
        caption->Text.clear();
    }
    Engine.Margins.SetLeft(0);
    Engine.Margins.SetRight(0);
    Engine.Margins.SetTop(0);
    Engine.Margins.SetBottom(0);
    Engine.SetXDimension(x);
    Engine.SetBarHeight(barHeightPixels);
    // From here on the XDimension and BarHeight set above are read as pixels.
    Engine.Unit = 2;
    auto picture = Render();
    // Render has already turned the picture, so the limit applies to the turned size. The throw
    // still puts the engine back, through the scope.
    CheckBareSize(picture->GetSize());
    return picture;
}

// Exactly 3000 pixels is accepted; one side over the limit is enough to fail.
void BarcodeRenderer::CheckBareSize(Size size) {
    if (size.Width > kBareSideLimit || size.Height > kBareSideLimit) {
        throw BarcodeException("The symbol would be " + std::to_string(size.Width) + " x " +
                               std::to_string(size.Height) + " pixels, larger than " + std::to_string(kBareSideLimit) +
                               " pixels a side.");
    }
}

}  // namespace zelkar::generation
