/*
 * Turns a settings object into engine state, and that state into image bytes. Both generate paths
 * start with ApplySettings, so edits to the shared settings show up in the next picture. One path
 * takes a finished bitmap from the engine and encodes it as PNG; the other has a renderer fit a
 * picture to a size and hands out its raw pixels. The engine lives as long as the generator, so a
 * value that ApplySettings skips keeps what the engine held before.
 */
#include "generation/api/bar_code_generator.hpp"

#include <cmath>
#include <limits>

#include "generation/core/barcode_renderer.hpp"
#include "graphics/bitmap_codec.hpp"
#include "graphics/image.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::generation {

// The parameter is already moved from when the body runs, so the null test must look at the
// member. The engine is built only after that test passes.
BarCodeGenerator::BarCodeGenerator(std::shared_ptr<BarcodeSettings> settings) : settings_(std::move(settings)) {
    if (!settings_) ThrowArgumentNull("settings");
    engine_ = std::make_unique<GeneratorEngine>();
}

// Values reach the engine one after another with no rollback: when a setter throws, those before
// it stay applied and those after it keep their earlier state.
void BarCodeGenerator::ApplySettings() {
    const BarcodeSettings& s = *settings_;
    GeneratorEngine& e = *engine_;
    // The captions must exist before the references below are taken; one that is already there is
    // reused and overwritten.
    if (!e.TopCaption) e.TopCaption = std::make_shared<CaptionSettings>();
    if (!e.BottomCaption) e.BottomCaption = std::make_shared<CaptionSettings>();
    if (!e.LogoCaption) e.LogoCaption = std::make_shared<CaptionSettings>();

    e.SymbologyFlag = ToSymbologyType(s.Type);
    e.Unit = s.Unit;
    e.AutoResize = s.AutoResize;
    e.SetBarHeight(s.BarHeight);
    e.SetData(s.GetData());
    e.SetData2D(s.GetData2D());
    e.ITF14BearerBars = s.ITF14BearerBars;

    CaptionSettings& top = *e.TopCaption;
    top.Text = s.TopText;
    top.Font = s.TopTextFont;
    top.Color = ToArgb(s.TopTextColor);
    top.Visible = s.ShowTopText;
    top.Alignment = s.TopTextAligment;
    top.SetMargin(s.TopTextMargin);

    CaptionSettings& bottom = *e.BottomCaption;
    bottom.Text = s.BottomText;
    bottom.Font = s.BottomTextFont;
    bottom.Visible = s.ShowBottomText;
    bottom.Alignment = s.BottomTextAligment;

    // Remainder with the sign of the dividend: -90 stays -90, 450 gives 90.
    e.Rotation = std::fmod(s.Rotate, 360.0f);

    e.Margins.SetLeft(s.LeftMargin);
    e.Margins.SetRight(s.RightMargin);
    e.Margins.SetTop(s.TopMargin);
    e.Margins.SetBottom(s.BottomMargin);
    e.SetTextMargin(s.TextMargin);

    e.BarColor = s.BarColor;
    e.BackColor = ToArgb(s.BackColor);
    bottom.Color = ToArgb(s.BottomTextColor);

    // ShowText wins over ShowTextOnBottom: false gives 2 whatever the other says. With text shown,
    // bottom gives 1 and otherwise 0, so the default settings (true, false) give 0.
    e.TextPosition = !s.ShowText ? 2 : (s.ShowTextOnBottom ? 1 : 0);
    e.TextAlignment = s.TextAlignment;
    // A null text font leaves the engine's current one in place, while the caption fonts above are
    // assigned even when null.
    if (s.TextFont) e.TextFont = s.TextFont;
    e.TextColor = s.TextColor;
    e.UseChecksum = s.UseChecksum;

    e.SetImageHeight(s.ImageHeight);
    e.SetImageWidth(s.ImageWidth);
    e.ColumnCount = s.ColumnCount;
    e.RowCount = s.RowCount;

    e.SetDpiX(s.DpiX);
    e.SetDpiY(s.DpiY);
    e.Resolution.ResolutionType = s.ResolutionType;

    e.ShowCheckSumChar = s.ShowCheckSumChar;
    e.CodabarStartChar = s.CodabarStartChar;
    e.CodabarStopChar = s.CodabarStopChar;
    e.ShowStartCharAndStopChar = s.ShowStartCharAndStopChar;
    e.SupData = s.SupData;

    e.SetSupplementSpace(s.SupSpace);
    e.SetWideNarrowRatio(s.WideNarrowRatio);

    e.HasBorder = s.HasBorder;
    e.SetBorderWidth(s.BorderWidth);
    e.BorderColor = ToArgb(s.BorderColor);
    e.BorderDashStyle = s.BorderDashStyle;

    e.SetXDimension(s.X);
    e.SetYDimension(s.Y);
    e.XYRatio = s.XYRatio;

    e.Code128SetMode = s.Code128SetMode;
    e.Pdf417DataMode = s.Pdf417DataMode;
    e.Pdf417ECL = s.Pdf417ECL;
    e.Pdf417Truncated = s.Pdf417Truncated;
    // A negative file index collapses to -1, so -7 arrives as -1; a negative segment index is not
    // passed on at all.
    e.MacroFileIndex = s.MacroFileIndex < 0 ? -1 : s.MacroFileIndex;
    if (s.MacroSegmentIndex >= 0) e.MacroSegmentIndex = s.MacroSegmentIndex;
    e.QRCodeDataMode = s.QRCodeDataMode;
    e.QRCodeECL = s.QRCodeECL;

    if (s.QRCodeLogoImage) {
        auto logo = std::make_shared<CaptionSettings>();
        logo->Image = s.QRCodeLogoImage;
        logo->Visible = true;
        logo->Alignment = 1;
        e.LogoCaption = std::move(logo);
    }
    // Layer counts outside -4 to 32 are dropped without an error: 33 leaves the engine's value as
    // it was.
    if (s.AztecLayers >= -4 && s.AztecLayers <= 32) e.AztecLayers = s.AztecLayers;
    e.SetAztecErrorCorrection(s.AztecErrorCorrection);
    e.DataMatrixSymbolShape = s.DataMatrixSymbolShape;
}

std::vector<uint8_t> BarCodeGenerator::GenerateImageBytes() {
    ApplySettings();
    const std::shared_ptr<graphics::BitmapImage> picture = engine_->Generate();
    MemoryStream png;
    graphics::BitmapEncoder::Encode(*picture, raster::EncodedFormat::Png, 1, png);
    return png.ToArray();
}

std::vector<uint8_t> BarCodeGenerator::GenerateImageBytes(Size size) {
    const SizedPicture picture = GeneratePixelPicture(size);
    std::vector<uint8_t> bytes(picture.ByteCount());
    picture.WriteBytes(bytes.data());
    return bytes;
}

SizedPicture BarCodeGenerator::GeneratePixelPicture(Size size) {
    ApplySettings();
    SizedPicture picture = engine_->CreateRenderer()->RenderSized(size);
    // Widened before multiplying, so the product is not cut to 32 bits. A picture of 23170 by
    // 23170 gives 2147395600 bytes and passes; 23171 by 23171 gives 2147580964 and throws.
    const int64_t bytes = static_cast<int64_t>(picture.Width) * picture.Height * 4;
    if (bytes > std::numeric_limits<int32_t>::max()) {
        throw BarcodeException("The picture holds more bytes than a byte record can count.");
    }
    return picture;
}

// The type, fonts, logo, colours, bottom caption and the Aztec and Data Matrix options of the
// destination stay as they are. A new setting has to be added here by hand to be copied.
void BarCodeGenerator::CopySettings(BarcodeSettings& d, const BarcodeSettings& s) {
    d.Unit = s.Unit;
    d.TextRenderingHint = s.TextRenderingHint;
    d.AutoResize = s.AutoResize;
    d.BarHeight = s.BarHeight;
    // The getters apply their fallback, so a source with empty Data and "ABC" in Data2D leaves the
    // destination with "ABC" stored in both.
    d.SetData(s.GetData());
    d.SetData2D(s.GetData2D());
    d.TopText = s.TopText;
    d.ShowTopText = s.ShowTopText;
    d.Rotate = s.Rotate;
    d.LeftMargin = s.LeftMargin;
    d.RightMargin = s.RightMargin;
    d.TopMargin = s.TopMargin;
    d.BottomMargin = s.BottomMargin;
    d.TextMargin = s.TextMargin;
    d.ShowText = s.ShowText;
    d.ShowTextOnBottom = s.ShowTextOnBottom;
    d.TextAlignment = s.TextAlignment;
    d.UseChecksum = s.UseChecksum;
    d.UseAntiAlias = s.UseAntiAlias;
    d.ImageHeight = s.ImageHeight;
    d.ImageWidth = s.ImageWidth;
    d.ColumnCount = s.ColumnCount;
    d.RowCount = s.RowCount;
    d.DpiX = s.DpiX;
    d.DpiY = s.DpiY;
    d.ResolutionType = s.ResolutionType;
    d.ShowCheckSumChar = s.ShowCheckSumChar;
    d.CodabarStartChar = s.CodabarStartChar;
    d.CodabarStopChar = s.CodabarStopChar;
    d.SupData = s.SupData;
    d.SupSpace = s.SupSpace;
    d.WideNarrowRatio = s.WideNarrowRatio;
    d.HasBorder = s.HasBorder;
    d.BorderWidth = s.BorderWidth;
    d.BorderDashStyle = s.BorderDashStyle;
    d.X = s.X;
    d.Y = s.Y;
    d.XYRatio = s.XYRatio;
    d.Code128SetMode = s.Code128SetMode;
    d.Pdf417DataMode = s.Pdf417DataMode;
    d.Pdf417ECL = s.Pdf417ECL;
    d.Pdf417Truncated = s.Pdf417Truncated;
    d.MacroFileIndex = s.MacroFileIndex;
    d.MacroSegmentIndex = s.MacroSegmentIndex;
    d.QRCodeDataMode = s.QRCodeDataMode;
    d.QRCodeECL = s.QRCodeECL;
}

}  // namespace zelkar::generation
