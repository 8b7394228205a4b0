// The measuring of BarcodeRenderer: symbol and text sizes, captions, bounds
// and the text offset.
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

// A text drawing that measures with a function and draws nothing.
class MeasurerDrawing final : public TextDrawing {
public:
    // The function is moved in, so the drawing owns its own copy of whatever the function
    // captured.
    explicit MeasurerDrawing(BarcodeRenderer::TextMeasurer measurer) : measurer_(std::move(measurer)) {}
    SizeF Measure(const std::u16string& text, const std::shared_ptr<graphics::Font>& font,
                  const ResolutionSettings& resolution, const TextBox& box) override {
        // Of the box only the width reaches the function; position, height and the wrap flag are
        // dropped, so the function itself decides how text breaks at that width.
        return measurer_(text, font, resolution, box.Width);
    }
    void Draw(graphics::GraphicsContext&, const std::u16string&, const std::shared_ptr<graphics::Font>&, uint32_t,
              const TextBox&) override {}

private:
    BarcodeRenderer::TextMeasurer measurer_;
};
// The height limit of a measured text block (it wraps only in width).
constexpr float kTextBlockHeight = 10000.0f;

}  // namespace

// Adds up the symbol widths of the first row only and derives the row count from the pattern's
// length, so all rows must have equal length. An empty pattern measures as one row of zero width.
SizeF BarcodeRenderer::MeasurePattern(std::u16string_view pattern, int32_t moduleWidth, int32_t barHeight,
                                      int32_t wideWidth) {
    // The sum runs in 64 bits, so a long row of wide modules does not overflow before the
    // conversion to float.
    int64_t width = 0;
    size_t rowEnd = std::u16string_view::npos;
    for (size_t i = 0; i < pattern.size(); ++i) {
        switch (pattern[i]) {
            case u'0':
            case u'1':
            case u'.':
            case u'A':
            case u'D':
            case u'T':
                width += moduleWidth;
                break;
            case u'2':
            case u'*':
                width += wideWidth;
                break;
            case u'3':
                width += 2 * static_cast<int64_t>(moduleWidth);
                break;
            case u'\n':
                rowEnd = i;
                break;
            default:
                // An 'S' ends here too, which is why MeasureSymbol cuts the pattern before it.
                throw BarcodeException("The module pattern holds a symbol that cannot be measured.");
        }
        // The break inside the switch leaves only the switch; this second test is what ends the
        // loop at the first row break.
        if (rowEnd != std::u16string_view::npos) break;
    }
    // Adding one to both lengths counts a line break for the last row as well. "101\n111\n101" has
    // 11 characters and its first break at index 3, giving 12 / 4 = 3 rows; with a trailing break
    // it is 13 / 4, still 3.
    const int64_t rows = rowEnd == std::u16string_view::npos
                             ? 1
                             : (static_cast<int64_t>(pattern.size()) + 1) / (static_cast<int64_t>(rowEnd) + 1);
    return SizeF{static_cast<float>(width), static_cast<float>(rows * barHeight)};
}

// Measures the bars first, then widens the result for a supplement and heightens it for the text.
// The text never widens the symbol: it wraps at the width limit and only its block height counts.
SizeF BarcodeRenderer::MeasureSymbol(std::u16string_view pattern) const {
    const SymbolLayout& l = LayoutInfo;
    SizeF size;
    const size_t s = pattern.find(u'S');
    if (s == std::u16string_view::npos) {
        size = MeasurePattern(pattern, l.ModuleWidth, l.BarHeight, l.WideWidth);
    } else {
        // Only the part before the 'S' goes through MeasurePattern. What follows adds a fixed
        // height of one module plus the full bar height, converted at the vertical resolution, and
        // does not affect the width.
        size = MeasurePattern(pattern.substr(0, s), l.ModuleWidth, l.BarHeight, l.WideWidth);
        const int32_t fullBar = SaturatingCast<int32_t>(ToPixels(Engine.BarHeight(), Engine.Resolution.DpiY()));
        size.Height += static_cast<float>(l.ModuleWidth + static_cast<int64_t>(fullBar));
    }
    float w = std::trunc(size.Width);
    float h = std::trunc(size.Height);
    if (DrawsSupplement()) {
        // Each supplement character counts as one module: with a space of 10, a module width of 2
        // and 20 characters the symbol grows by 50. ComputeTextOffset subtracts the same amount,
        // so the two formulas must change together.
        w += l.SupplementSpace + static_cast<float>(l.ModuleWidth) * static_cast<float>(SupplementPattern.size());
    }
    if (Engine.TextPosition != 2) {
        // With AutoResize the layout width is not settled yet, since LayoutCaptions derives it
        // from this result; the limit is therefore built from the symbol width, borders and
        // margins.
        const float maxWidth = Engine.AutoResize ? w + 2 * l.BorderX + l.MarginLeft + l.MarginRight
                                                 : l.Width - 2 * l.BorderX;
        const SizeF block = MeasureTextBlock(HumanReadableText(), Engine.TextFont, Engine.Resolution, maxWidth);
        h += 2 * l.TextMargin + block.Height;
    }
    return SizeF{w, h};
}

void BarcodeRenderer::SetTextMeasurer(TextMeasurer measurer) {
    SetTextDrawing(measurer ? std::make_shared<MeasurerDrawing>(std::move(measurer)) : nullptr);
}

// The fixed height leaves the width as the only limit that makes text wrap, so the returned height
// tells how much room the wrapped block needs.
SizeF BarcodeRenderer::MeasureTextBlock(const std::u16string& text, const std::shared_ptr<graphics::Font>& font,
                                        const ResolutionSettings& resolution, float maxWidth) {
    TextBox box;
    box.Width = maxWidth;
    box.Height = kTextBlockHeight;
    box.Wrap = true;
    return CurrentTextDrawing()->Measure(text, font, resolution, box);
}

// The order matters: the symbol size gives the picture size and origin, the top caption then
// shifts the origin, and the bottom caption is placed last, from the height reached by then. A
// hidden or empty caption leaves its own layout fields untouched.
void BarcodeRenderer::LayoutCaptions() {
    SymbolLayout& l = LayoutInfo;
    l.SymbolSize = MeasureSymbol(ModulePattern);
    const float sw = l.SymbolSize.Width;
    const float sh = l.SymbolSize.Height;
    if (Engine.AutoResize) {
        l.Width = 2 * l.BorderX + l.MarginLeft + sw + l.MarginRight;
        l.Height = 2 * l.BorderY + sh + l.MarginTop + l.MarginBottom;
        l.OriginX = l.BorderX + l.MarginLeft;
        l.OriginY = l.BorderY + l.MarginTop;
    } else {
        // A fixed picture keeps its size and centres the symbol: width 300 and symbol 200 give 50.
        // A symbol of 340 would start at -20, so it starts at the border instead and overruns on
        // the right.
        l.OriginX = (l.Width - sw) * 0.5f;
        if (l.OriginX < 0) l.OriginX = l.BorderX;
        l.OriginY = (l.Height - sh) * 0.5f;
        if (l.OriginY < 0) l.OriginY = l.BorderY;
    }
    const float available = l.Width - 2 * l.BorderX;

    const CaptionSettings* top = Engine.TopCaption.get();
    if (top && top->Visible && !top->Text.empty()) {
        l.TopCaptionSize = MeasureTextBlock(top->Text, top->Font, Engine.Resolution, available);
        const float tw = l.TopCaptionSize.Width;
        const float th = l.TopCaptionSize.Height;
        if (top->Alignment == 1) {
            l.TopCaptionX = (l.Width - tw) * 0.5f;
        } else if (top->Alignment == 0) {
            l.TopCaptionX = l.BorderX;
        } else {
            l.TopCaptionX = l.Width - l.BorderX - tw;
        }
        // The origin moves down by exactly the height that was added, so the space around the
        // symbol stays as it was.
        if (Engine.AutoResize) {
            l.Height += l.TopCaptionMargin + th;
            l.TopCaptionY = l.TopCaptionMargin;
            l.OriginY += l.TopCaptionMargin + th;
        } else {
            // The height cannot grow here, so the caption takes space above the symbol. With an
            // old origin of 40, a margin of 5 and a caption height of 20, the caption starts at 20
            // and the symbol moves to 40 + 5 + 30 = 75.
            const float oldOriginY = l.OriginY;
            l.TopCaptionY = oldOriginY * 0.5f;
            l.OriginY = oldOriginY + l.TopCaptionMargin + (th + oldOriginY) * 0.5f;
        }
    }

    const CaptionSettings* bottom = Engine.BottomCaption.get();
    if (bottom && bottom->Visible && !bottom->Text.empty()) {
        l.BottomCaptionSize = MeasureTextBlock(bottom->Text, bottom->Font, Engine.Resolution, available);
        const float bw = l.BottomCaptionSize.Width;
        const float bh = l.BottomCaptionSize.Height;
        if (bottom->Alignment == 1) {
            l.BottomCaptionX = (l.Width - bw) * 0.5f;
        } else if (bottom->Alignment == 0) {
            l.BottomCaptionX = l.BorderX;
        } else {
            l.BottomCaptionX = l.Width - bw - l.BorderX;
        }
        if (Engine.AutoResize) l.Height += 2 * l.BottomCaptionMargin + bh;
        // Counted up from the bottom edge, after any growth. A height of 200 with margin 5 and
        // caption height 20 grows to 230 and puts the caption at 205, or at 195 when TextPosition
        // is 1.
        l.BottomCaptionY = l.Height - l.BottomCaptionMargin - (Engine.TextPosition == 1 ? 1.5f * bh : bh);
    }
}

// Needs the width and height settled, so it belongs after LayoutCaptions, which rewrites both
// under AutoResize.
void BarcodeRenderer::ComputeBounds() {
    LayoutInfo.FinalWidth = LayoutInfo.Width;
    LayoutInfo.FinalHeight = LayoutInfo.Height;
}

float BarcodeRenderer::ComputeTextOffset(const SymbolLayout& l, float tw) const {
    const float sw = l.SymbolSize.Width;
    const int32_t a = Engine.TextAlignment;
    const float inner = l.Width - 2 * l.BorderX;
    float span = sw;
    if (DrawsSupplement()) {
        // Takes the supplement off again, so the text aligns to the main symbol alone.
        span = sw - l.SupplementSpace - static_cast<float>(l.ModuleWidth) * static_cast<float>(SupplementPattern.size());
    }
    float x = a == 0 ? 0.0f : (a == 2 ? span - tw : (span - tw) * 0.5f);
    if (tw >= sw) x = (sw - inner) * 0.5f;
    // An offset within the symbol's width is final; the cases below handle text at least as wide
    // as its span, where the offset can turn negative.
    if (x >= 0 && x <= sw) return x;
    if (l.Width <= sw) return 0;
    if (a == 0) return (sw + 2 * l.BorderX - l.Width) * 0.5f;
    if (a == 1) return tw < l.Width ? (sw - tw) * 0.5f : 0.0f;
    return tw < l.Width ? (sw + 2 * l.BorderX - l.Width) * 0.5f + (l.Width - tw) : 0.0f;
}

}  // namespace zelkar::generation
