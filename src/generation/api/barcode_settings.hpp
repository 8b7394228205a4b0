#pragma once
// The public description of one barcode picture: a plain record that checks
// and converts nothing. Every check happens when a generator applies it.

#include <cstdint>
#include <memory>
#include <string>

#include "generation/core/graphics_fwd.hpp"
#include "interop/value_types/known_colors.hpp"
#include "symbology/symbology_type.hpp"
#include "util/object.hpp"
#include "util/value_types.hpp"

namespace zelkar::generation {

enum class CodabarChar : int32_t { A = 65, B = 66, C = 67, D = 68 };
enum class Pdf417DataMode : int32_t { Auto = 0, Text = 1, Numeric = 2, Byte = 3 };
enum class Pdf417ECL : int32_t { Level0 = 0, Level1, Level2, Level3, Level4, Level5, Level6, Level7, Level8 };
enum class QRCodeDataMode : int32_t { Auto = 0, Numeric = 1, AlphaNumber = 2, Byte = 4 };
enum class QRCodeECL : int32_t { L = 0, M = 1, Q = 2, H = 3 };
enum class ResolutionKind : int32_t { Graphics = 0, UseDpi = 1, Printer = 2 };

// Known colours of the platform used by the defaults.
inline constexpr int16_t kKnownColorBlack = static_cast<int16_t>(::zelkar::KnownColor::Black);
inline constexpr int16_t kKnownColorWhite = static_cast<int16_t>(::zelkar::KnownColor::White);
// The ARGB form of a colour value: the ARGB value when it is set, else the
// known colour's, else 0 (transparent).
inline uint32_t ToArgb(const Color& color) { return color.Argb(); }

class BarcodeSettings : public Object {
public:
    BarcodeSettings();

    // Data and Data2D each fall back to the other when empty.
    std::u16string GetData() const { return data_.empty() ? data2D_ : data_; }
    std::u16string GetData2D() const { return data2D_.empty() ? data_ : data2D_; }
    void SetData(std::u16string v) { data_ = std::move(v); }
    void SetData2D(std::u16string v) { data2D_ = std::move(v); }

    int64_t Type = 9;
    std::u16string SupData;
    std::u16string TopText;
    std::u16string BottomText;
    std::shared_ptr<graphics::Font> TextFont;
    std::shared_ptr<graphics::Font> TopTextFont;
    std::shared_ptr<graphics::Font> BottomTextFont;
    std::shared_ptr<graphics::ImageBase> QRCodeLogoImage;
    float BarHeight = 15;
    float TopMargin = 1;
    float LeftMargin = 4;
    float RightMargin = 4;
    float BottomMargin = 1;
    float TopTextMargin = 0;
    float TextMargin = 1;
    int32_t UseChecksum = 1;
    int32_t ITF14BearerBars = 0;
    int32_t Unit = 6;
    int32_t TextRenderingHint = 0;
    float Rotate = 0;
    bool ShowText = true;
    bool ShowTextOnBottom = false;
    int32_t TextAlignment = 1;
    bool UseAntiAlias = false;
    float ImageWidth = 100;
    float ImageHeight = 60;
    bool AutoResize = true;
    int32_t ColumnCount = 0;
    int32_t RowCount = 0;
    float DpiX = 96;
    float DpiY = 96;
    int32_t ResolutionType = 0;
    bool ShowCheckSumChar = false;
    char16_t CodabarStartChar = u'A';
    char16_t CodabarStopChar = u'A';
    bool ShowStartCharAndStopChar = false;
    float SupSpace = 4;
    float WideNarrowRatio = 3;
    bool HasBorder = false;
    float BorderWidth = 1;
    Color BorderColor;
    int32_t BorderDashStyle = 0;
    float X = 0.6f;
    float Y = 2;
    float XYRatio = 0;
    int32_t Code128SetMode = 3;
    int32_t Pdf417DataMode = 0;
    int32_t Pdf417ECL = 0;
    bool Pdf417Truncated = false;
    int32_t AztecLayers = 0;
    int32_t AztecErrorCorrection = 23;
    int32_t DataMatrixSymbolShape = 0;
    int32_t MacroFileIndex = -1;
    int32_t MacroSegmentIndex = 0;
    int32_t QRCodeDataMode = 0;
    int32_t QRCodeECL = 0;
    bool ShowTopText = false;
    Color TopTextColor;
    int32_t TopTextAligment = 1;
    bool ShowBottomText = false;
    Color BottomTextColor;
    int32_t BottomTextAligment = 1;
    Color BackColor;
    Color FontColor;
    // Fixed at opaque black; nothing can change them.
    uint32_t TextColor = 0xFF000000u;
    uint32_t BarColor = 0xFF000000u;

private:
    std::u16string data_;
    std::u16string data2D_;
};

}  // namespace zelkar::generation
