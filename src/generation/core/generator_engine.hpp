#pragma once
// The engine-side settings model behind a generator: every value the
// encoders and the renderer read, with setters that check what they accept.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "generation/core/graphics_fwd.hpp"
#include "symbology/symbology_type.hpp"
#include "generation/core/text_encoding.hpp"
#include "util/object.hpp"

namespace zelkar::generation {

class BarcodeRenderer;

// Opaque colour values of the engine (ARGB).
inline constexpr uint32_t kArgbBlack = 0xFF000000u;
inline constexpr uint32_t kArgbWhite = 0xFFFFFFFFu;

// One text block: a caption or the logo.
class CaptionSettings {
public:
    CaptionSettings() = default;
    // The margin is checked first: a negative one is an argument failure.
    CaptionSettings(std::u16string text, bool visible, int32_t alignment, uint32_t color,
                    std::shared_ptr<graphics::Font> font, float margin);

    uint32_t Color = kArgbBlack;
    std::shared_ptr<graphics::Font> Font;
    std::u16string Text;
    std::shared_ptr<graphics::ImageBase> Image;
    int32_t Alignment = 0;  // 0 left, 1 centre, any other value right
    bool Visible = false;

    float Margin() const { return margin_; }
    void SetMargin(float margin);  // >= 0 (NaN passes), else argument failure

private:
    float margin_ = 0;
};

class MarginSettings {
public:
    MarginSettings() = default;
    // Checks left, right, top, bottom in this order, then stores all four.
    MarginSettings(float left, float right, float top, float bottom);

    float Left() const { return left_; }
    float Right() const { return right_; }
    float Top() const { return top_; }
    float Bottom() const { return bottom_; }
    // Each checks (>= 0, NaN passes), stores, then notifies (side 0..3).
    void SetLeft(float v);
    void SetRight(float v);
    void SetTop(float v);
    void SetBottom(float v);

    std::function<void(int32_t side, float value)> Changed;

    bool Equals(const MarginSettings& other) const;
    int32_t GetHashCode() const;
    std::u16string ToString() const;

private:
    void Set(int32_t side, float& field, float value);
    float left_ = 0, right_ = 0, top_ = 0, bottom_ = 0;
};

class ResolutionSettings {
public:
    ResolutionSettings() = default;
    ResolutionSettings(float dpiX, float dpiY, int32_t resolutionType);

    float DpiX() const { return dpiX_; }
    float DpiY() const { return dpiY_; }
    int32_t ResolutionType = 0;
    void SetDpiX(float v);  // >= 0 (NaN passes), else argument failure
    void SetDpiY(float v);

    bool Equals(const ResolutionSettings& other) const;
    std::u16string ToString() const;

private:
    float dpiX_ = 96, dpiY_ = 96;
};

class GeneratorEngine : public Object {
public:
    GeneratorEngine();
    ~GeneratorEngine() override;
    GeneratorEngine(const GeneratorEngine&) = delete;
    GeneratorEngine& operator=(const GeneratorEngine&) = delete;

    // Validated setters: a rejected value raises BarcodeException and leaves
    // the field unchanged.
    void SetData(const std::u16string& text);    // not empty; also sets Data2D
    void SetData2D(const std::u16string& text);  // blank gives empty; cut to 1000
    void SetImageWidth(float v);                 // >= 0
    void SetImageHeight(float v);                // >= 0
    void SetBorderWidth(float v);                // >= 0
    void SetSupplementSpace(float v);            // >= 0
    void SetTextMargin(float v);                 // >= 0
    void SetXDimension(float v);                 // > 0
    void SetYDimension(float v);                 // > 0
    void SetBarHeight(float v);                  // > 0
    void SetWideNarrowRatio(float v);            // > 0
    void SetAztecErrorCorrection(int32_t v);     // clamped to 5..95
    // Resolution setters (argument failure below 0).
    void SetDpiX(float v) { Resolution.SetDpiX(v); }
    void SetDpiY(float v) { Resolution.SetDpiY(v); }

    const std::u16string& Data() const { return data_; }
    const std::u16string& Data2D() const { return data2D_; }
    float ImageWidth() const { return imageWidth_; }
    float ImageHeight() const { return imageHeight_; }
    float BorderWidth() const { return borderWidth_; }
    float SupplementSpace() const { return supplementSpace_; }
    float TextMargin() const { return textMargin_; }
    float XDimension() const { return xDimension_; }
    float YDimension() const { return yDimension_; }
    float BarHeight() const { return barHeight_; }
    float WideNarrowRatio() const { return wideNarrowRatio_; }
    int32_t AztecErrorCorrection() const { return aztecErrorCorrection_; }

    // A new encoder for SymbologyFlag, kept as Renderer.
    std::shared_ptr<BarcodeRenderer> CreateRenderer();
    // CreateRenderer, then its Render.
    std::shared_ptr<graphics::BitmapImage> Generate();
    std::u16string ToString() const;
    // Forgets the text font and releases the captions' pictures.
    void Dispose();

    SymbologyType SymbologyFlag = SymbologyType::Code128;
    std::u16string SupData;
    const TextEncoding* Encoding = &TextEncoding::Utf8();
    uint32_t TextColor = kArgbBlack;
    uint32_t BarColor = kArgbBlack;
    uint32_t BackColor = kArgbWhite;
    uint32_t BorderColor = kArgbBlack;
    std::shared_ptr<graphics::Font> TextFont;
    MarginSettings Margins{4, 4, 1, 1};
    std::shared_ptr<CaptionSettings> TopCaption;
    std::shared_ptr<CaptionSettings> LogoCaption;
    std::shared_ptr<CaptionSettings> BottomCaption;
    ResolutionSettings Resolution{96, 96, 0};
    int32_t TextPosition = 1;  // 0 above, 1 below, 2 none
    int32_t TextAlignment = 1;
    int32_t BorderDashStyle = 0;
    int32_t Code128SetMode = 3;
    int32_t PostalFormatCode = 11;
    int32_t UseChecksum = 1;
    int32_t ColumnCount = 0;
    int32_t RowCount = 0;
    int32_t DataMatrixMode = 0;
    int32_t DataMatrixSymbolShape = 0;
    int32_t Pdf417DataMode = 0;
    int32_t Pdf417ECL = 0;
    int32_t QRCodeECL = 0;
    int32_t QRCodeDataMode = 0;
    int32_t AztecLayers = 0;
    int32_t ITF14BearerBars = 0;
    int32_t MacroSegmentCount = 0;
    int32_t MacroSegmentIndex = 0;
    int32_t MacroFileIndex = -1;
    int32_t Ean128InputMode = 0;
    float XYRatio = 0;
    float PostnetShortBarHeight = 5;
    float PlanetShortBarHeight = 5;
    float Rotation = 0;
    int32_t Unit = 6;
    char16_t CodabarStartChar = u'A';
    char16_t CodabarStopChar = u'A';
    bool ShowCheckSumChar = false;
    bool AutoResize = true;
    bool HasBorder = false;
    bool ShowStartCharAndStopChar = false;
    bool Pdf417Truncated = false;
    std::shared_ptr<BarcodeRenderer> Renderer;

private:
    std::u16string data_;
    std::u16string data2D_;
    float imageWidth_ = 120;
    float imageHeight_ = 30;
    float borderWidth_ = 0.6f;
    float supplementSpace_ = 4;
    float textMargin_ = 1;
    float xDimension_ = 0.6f;
    float yDimension_ = 2;
    float barHeight_ = 15;
    float wideNarrowRatio_ = 3;
    int32_t aztecErrorCorrection_ = 23;
};

}  // namespace zelkar::generation
