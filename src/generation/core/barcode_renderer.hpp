#pragma once
// The base class of every symbology encoder. An encoder turns the data text
// into a module pattern; the base lays out symbol, human-readable text,
// add-on, captions, margins and border, draws them and turns the picture.
//
// The module pattern language (one symbol per element):
//   '1' narrow bar (m)      '2' wide bar (w)      '0' narrow space (m)
//   '*' wide space (w)      '3' double space (2m) '\n' row end
//   '.' short bar (m)       'A' ascender (m)      'D' descender (m)
//   'T' tracker (m)         'S' rows one module tall from here on
//   'M' rows of the engine's bar height from here on
//   'F' one-module gap (not in the first row)
// The measured part is the first row, up to the first '\n' and before any 'S';
// a symbol outside '0','1','2','*','3','.','A','D','T' there fails.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generation/core/generator_engine.hpp"
#include "generation/core/graphics_fwd.hpp"
#include "generation/core/sized_picture.hpp"
#include "generation/core/symbol_layout.hpp"
#include "symbology/symbology_type.hpp"
#include "generation/core/text_encoding.hpp"
#include "util/numeric.hpp"
#include "util/value_types.hpp"

namespace zelkar::generation {

// The bar rectangles of a module pattern, from the symbol origin.
struct BarRectangles {
    std::vector<Rectangle> Bars;
    int32_t Cursor = 0;  // x after the last row, plus the add-on gap
    int32_t Bottom = 0;  // y just below the last row
};

// Size and corner destinations of a picture turned clockwise.
struct RotationGeometry {
    int32_t Width = 0;
    int32_t Height = 0;
    Point TopLeft, TopRight, BottomLeft;
};

// Where a bare picture and its texts go in the composed picture of the sized
// rendering. Positions are pixels from the composed picture's top-left corner.
struct ComposedLayout {
    int32_t Width = 0;   // bare width plus left and right margins
    int32_t Height = 0;  // bare height plus the extents above and below
    int32_t Left = 0;    // x of the bare picture and of every text
    int32_t Top = 0;     // y of the bare picture
    bool ShowTopCaption = false;
    bool ShowBottomCaption = false;
    bool ShowText = false;
    int32_t TopCaptionY = 0;
    int32_t BottomCaptionY = 0;
    float TextY = 0;
    std::u16string Text;  // the human-readable text drawn below the bare picture
};

class BarcodeRenderer {
public:
    explicit BarcodeRenderer(GeneratorEngine& engine);
    virtual ~BarcodeRenderer() = default;
    BarcodeRenderer(const BarcodeRenderer&) = delete;
    BarcodeRenderer& operator=(const BarcodeRenderer&) = delete;

    // ---- Virtual operations, in slot order -------------------------------
    // The characters the symbology accepts; the base returns the text.
    virtual std::u16string FilterInput(const std::u16string& text);
    // The module pattern of the text; may set DisplayText and CheckText.
    virtual std::u16string Encode(const std::u16string& text) = 0;
    // A slot no encoder implements.
    virtual void Reserved() {}
    // Sets Layout.ModuleWidth: XDimension in pixels (DpiX), truncated, 1..999.
    virtual void ComputeModuleWidth();
    // Sets Layout.BarHeight: the engine's BarHeight in pixels (DpiY), truncated.
    virtual void ComputeBarHeight();
    // The border; ITF-14/ITF-6 and Code 16K draw their own decorations.
    virtual void DrawDecorations(graphics::GraphicsContext& graphics);
    // The human-readable text; returns how far the add-on's bars stop short
    // of the bars' bottom edge (0 for the base).
    virtual float DrawText(graphics::GraphicsContext& graphics, float barsBottom, const graphics::SolidBrush& textBrush,
                           const graphics::SolidBrush& backgroundBrush, SymbolLayout& layout,
                           const graphics::TextFormat* format, float x, float y, float width, float height);
    // The Macro PDF417 control block; empty unless a PDF417 encoder overrides it.
    virtual std::vector<int32_t> BuildMacroControlBlock();

    // ---- Text ------------------------------------------------------------
    // DisplayText, followed by CheckText when AppendsCheckText holds.
    std::u16string GetDisplayText() const;
    void SetDisplayText(std::u16string text) { DisplayText = std::move(text); }
    // ShowCheckSumChar with Code128 or GS1Code128.
    bool AppendsCheckText() const;
    // EAN-8, EAN-13, UPC-A, UPC-E, ISBN, Standard 2 of 5, Interleaved 2 of 5.
    static bool TakesSupplement(SymbologyType flag);
    // A failure-message prefix naming the public symbology.
    std::string DescribeType() const;
    // BarcodeException for data of which the symbology keeps no character.
    [[noreturn]] void ThrowNothingToEncode() const;

    // ---- Layout ----------------------------------------------------------
    // ComputeMetrics, PrepareText, LayoutCaptions, ComputeBounds.
    void Layout();
    void ComputeMetrics();
    void PrepareText();
    void LayoutCaptions();
    void ComputeBounds();
    // Width of the first row and height of all rows; BarcodeException for a
    // symbol outside the measured part's language.
    static SizeF MeasurePattern(std::u16string_view pattern, int32_t moduleWidth, int32_t barHeight,
                                int32_t wideWidth);
    // The symbol block: bars, add-on and human-readable text, whole pixels.
    SizeF MeasureSymbol(std::u16string_view pattern) const;
    // The text wrapped to a width, measured at the resolution.
    static SizeF MeasureTextBlock(const std::u16string& text, const std::shared_ptr<graphics::Font>& font,
                                  const ResolutionSettings& resolution, float maxWidth);
    // The human-readable text: the engine's Data2D for a two-dimensional
    // flag when it is not blank, else GetDisplayText.
    std::u16string HumanReadableText() const;
    // The add-on is measured and drawn (TakesSupplement and two characters).
    bool DrawsSupplement() const;

    // Installs a text drawing that measures with the function and draws
    // nothing (tests); null restores the default text drawing.
    using TextMeasurer = std::function<SizeF(const std::u16string& text, const std::shared_ptr<graphics::Font>& font,
                                             const ResolutionSettings& resolution, float maxWidth)>;
    static void SetTextMeasurer(TextMeasurer measurer);

    // ---- Drawing -------------------------------------------------------------
    // Layout, drawing on a new bitmap at the engine's resolution, and the turn.
    std::shared_ptr<graphics::BitmapImage> Render();
    // A picture of exactly the size (engine unit) with the symbol fitted and
    // centred in it; BarcodeException when the size is not a possible picture.
    std::shared_ptr<graphics::BitmapImage> RenderToSize(Size size);
    // The same picture as a region over the background, for writing its bytes.
    SizedPicture RenderSized(Size size);
    // Background, decorations, captions, then from the symbol origin the
    // bars, the text, the add-on and the logo.
    void Draw(graphics::GraphicsContext& graphics, SymbolLayout& layout);
    void DrawTopCaption(graphics::GraphicsContext& graphics);
    void DrawBottomCaption(graphics::GraphicsContext& graphics);
    // Bars of the module pattern as whole-pixel fills; sets BarsTop and
    // BarsBottom, then draws the text and the add-on.
    void DrawBars(graphics::GraphicsContext& graphics, SymbolLayout& layout);
    void DrawSupplement(graphics::GraphicsContext& graphics, float barsBottom, int32_t x, float shortening);
    void DrawLogo(graphics::GraphicsContext& graphics, SymbolLayout& layout);
    // The picture turned clockwise by the angle; multiples of 90 degrees move
    // pixels exactly. Null picture: argument-null failure.
    static std::shared_ptr<graphics::BitmapImage> Rotate(const std::shared_ptr<graphics::BitmapImage>& picture,
                                                         double degrees);
    // 0 to 3 for angles that are multiples of a quarter turn, -1 for others.
    static int QuarterTurns(double degrees);
    // The sized rendering in pixels.
    SizedPicture FitToSize(int32_t width, int32_t height);
    // The picture cut to the box of pixels whose gray level differs from the background's.
    std::shared_ptr<graphics::BitmapImage> TrimBackground(const std::shared_ptr<graphics::BitmapImage>& picture) const;
    // That box; none when the picture stays whole (no such pixel, or only the one at the origin).
    std::optional<PixelBox> TrimBox(const graphics::BitmapImage& picture) const;
    // The picture cut to the box, drawn over the background; the picture itself for none.
    std::shared_ptr<graphics::BitmapImage> Trimmed(const std::shared_ptr<graphics::BitmapImage>& picture,
                                                   const std::optional<PixelBox>& box) const;
    // Bare symbol (trimmed) with margins, captions and text around it.
    std::shared_ptr<graphics::BitmapImage> ComposeToSize(const std::shared_ptr<graphics::BitmapImage>& bare);
    // The composition c around the source: the region's pixels copied (an
    // opaque source), or with none the whole source drawn over the background.
    std::shared_ptr<graphics::BitmapImage> Compose(const graphics::BitmapImage& source,
                                                   const std::optional<PixelBox>& copied, const ComposedLayout& c);

    // A new transparent RGBA bitmap; BarcodeException when the size is not a
    // possible picture (up to 32,767 pixels a side and 2^27 pixels).
    static std::shared_ptr<graphics::BitmapImage> NewPicture(int64_t width, int64_t height);
    // The failure of NewPicture for a size it cannot make.
    static void CheckPictureSize(int64_t width, int64_t height);
    // Makes the context draw every coordinate as a pixel of its bitmap,
    // whatever the bitmap's resolution.
    static void UsePixelUnit(graphics::GraphicsContext& graphics);
    // The pixel memory: rows top first, bytes R, G, B, A, premultiplied.
    static std::vector<uint8_t> CopyPixelBytes(const graphics::BitmapImage& picture);
    // The symbol alone (no border, text, captions or margins) at module width
    // x pixels. The engine fields it changes are put back on every way out.
    std::shared_ptr<graphics::BitmapImage> RenderBare(float x);
    // A bare picture wider or taller than 3000 pixels fails with BarcodeException.
    static void CheckBareSize(Size size);
    // The bars of ModulePattern with the first row at rowTop: runs of bars
    // as one rectangle each, short, ascender, descender and tracker bars, and
    // rows switched to one module ('S') or back to the bar height ('M').
    BarRectangles LayoutBars(int32_t rowTop) const;
    // The same, each rectangle handed to the function instead of kept in Bars.
    BarRectangles LayoutBars(int32_t rowTop, const std::function<void(const Rectangle&)>& each) const;
    // Where a picture of pw x ph goes over the symbol (logo), from the symbol
    // origin; none when it would not be smaller than the symbol.
    std::optional<RectangleF> LogoRectangle(int32_t pw, int32_t ph) const;
    // The turned picture's size and where the source corners land.
    static RotationGeometry ComputeRotation(int32_t width, int32_t height, double degrees);
    // The composition around a bare picture of bw x bh pixels: margins,
    // captions and text measured at the width between the margins; a text of
    // two and a half lines or more, or wider than the composed picture, is left out.
    ComposedLayout ComposeLayout(int32_t bw, int32_t bh) const;
    // The module width X whose composed picture fits w x h, given the composed
    // size at any X (the sized rendering's search); BarcodeException when none fits.
    float ChooseFitX(int32_t w, int32_t h, const std::function<Size(float x)>& composedSize) const;
    // Render turns the picture when the rotation, truncated toward zero, is
    // not 0 (so -1 < rotation < 1 and NaN leave it unturned).
    bool TurnsPicture() const;
    // x of the human-readable text from the symbol origin.
    float ComputeTextOffset(const SymbolLayout& layout, float textWidth) const;

    // ---- Fields ------------------------------------------------------------
    GeneratorEngine& Engine;
    SymbologyType Symbology;
    std::u16string DataText;
    std::u16string SupplementText;
    std::u16string DisplayText;
    std::u16string CheckText;
    std::u16string ModulePattern;
    std::u16string SupplementPattern;
    SymbolLayout LayoutInfo;
    int32_t DataLength = 0;  // set by the factory for the GTIN containers
    // The encoders read their settings (check mode, code set, sizes, levels,
    // macro indexes ...) from Engine when they run; nothing changes them
    // during a rendering.

    // The engine's bar height in its unit, truncated toward zero.
    int32_t BarHeightUnits() const { return SaturatingCast<int32_t>(Engine.BarHeight()); }

protected:
    // Pixels of a length in the engine's unit at a resolution.
    float ToPixels(float value, float dpi) const;
};

}  // namespace zelkar::generation
