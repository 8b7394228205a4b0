// BarcodeRenderer: construction, the virtual operations, the human-readable
// text and the metrics of the layout.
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

// The result has 0, 2 or 5 characters: "7" becomes "70", "123" becomes "12" and "1234567" becomes
// "12345".
std::u16string NormaliseSupplement(const std::u16string& sup) {
    const size_t n = sup.size();
    if (n == 0) return {};
    if (n == 1) return sup + u"0";
    if (n <= 4) return sup.substr(0, 2);
    return sup.substr(0, 5);
}

// The layout clamps pixel values instead of rejecting them (the library's
// layout rule): a picture side of 10000 or more becomes 9999; a module
// width, bar height, border, caption margin or margin of 1000 or more
// becomes 999; the text margin and the add-on gap become 999 only above
// 1000, so exactly 1000 stays 1000.
constexpr float kSideLimit = 10000.0f;
constexpr float kClampedSide = 9999.0f;
constexpr int32_t kLengthLimit = 1000;
constexpr int32_t kClampedLength = 999;
float ClampLength(float v) { return v >= static_cast<float>(kLengthLimit) ? static_cast<float>(kClampedLength) : v; }
float ClampGap(float v) { return v > static_cast<float>(kLengthLimit) ? static_cast<float>(kClampedLength) : v; }
// No one-dimensional symbology holds a character from U+0100 upward: such a
// character fails, named, instead of being drawn as two byte characters.
void RequireByteCharacters(std::u16string_view data, SymbologyType flag) {
    for (size_t i = 0; i < data.size(); ++i) {
        const char16_t c = data[i];
        if (c < 0x100) continue;
        size_t n = 1;
        char32_t code = c;
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < data.size() && data[i + 1] >= 0xDC00 && data[i + 1] < 0xE000) {
            // Joins a surrogate pair so that the message names the whole character: D83D DE00
            // gives 0x10000 + 0xF400 + 0x200, which is U+1F600. A lone surrogate is reported under
            // its own code.
            code = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (char32_t{data[i + 1]} - 0xDC00);
            n = 2;
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
        throw BarcodeException("The " + SymbologyTypeName(flag) + " symbology cannot encode the character '" +
                               Utf16ToUtf8(data.substr(i, n)) + "' (" + hex + ").");
    }
}

}  // namespace

BarcodeRenderer::BarcodeRenderer(GeneratorEngine& engine)
    : Engine(engine),
      Symbology(engine.SymbologyFlag) {
    // One-dimensional data is checked before it is stored, so construction fails at the first
    // character above U+00FF. Two-dimensional types skip the test.
    if (!GeneratorTypeGroups::IsTwoDimensional(Symbology)) RequireByteCharacters(engine.Data(), Symbology);
    DataText = engine.Data();
    SupplementText = NormaliseSupplement(engine.SupData);
}

// ---- Virtual operations -----------------------------------------------------

std::u16string BarcodeRenderer::FilterInput(const std::u16string& text) { return text; }

// Limits its own result because ComputeMetrics does not do so after the call, so an override gets
// no limit from there. A width that comes out as 0 pixels is raised to 1, which keeps narrow bars
// from vanishing.
void BarcodeRenderer::ComputeModuleWidth() {
    int32_t m = SaturatingCast<int32_t>(ToPixels(Engine.XDimension(), Engine.Resolution.DpiX()));
    if (m >= kLengthLimit) m = kClampedLength;
    if (m == 0) m = 1;
    LayoutInfo.ModuleWidth = m;
}

// Needs no limit of its own: ComputeMetrics caps the height after the call, for overrides too.
void BarcodeRenderer::ComputeBarHeight() {
    LayoutInfo.BarHeight = SaturatingCast<int32_t>(ToPixels(Engine.BarHeight(), Engine.Resolution.DpiY()));
}

std::vector<int32_t> BarcodeRenderer::BuildMacroControlBlock() { return {}; }

// ---- Text -------------------------------------------------------------------

std::u16string BarcodeRenderer::GetDisplayText() const {
    return AppendsCheckText() ? DisplayText + CheckText : DisplayText;
}

bool BarcodeRenderer::AppendsCheckText() const {
    // The check text is added just for the two Code 128 types; with the others ShowCheckSumChar
    // does not change the display text here.
    return Engine.ShowCheckSumChar && (Symbology == SymbologyType::Code128 || Symbology == SymbologyType::GS1Code128);
}

bool BarcodeRenderer::TakesSupplement(SymbologyType flag) { return GeneratorTypeGroups::TakesSupplement(flag); }

// The constructor's NormaliseSupplement does not yield a single character, so the length test
// amounts to asking whether an add-on was given.
bool BarcodeRenderer::DrawsSupplement() const { return TakesSupplement(Symbology) && SupplementText.size() >= 2; }

void BarcodeRenderer::ThrowNothingToEncode() const {
    throw BarcodeException("The data holds no character that the " + SymbologyTypeName(Symbology) +
                           " symbology can encode.");
}

std::string BarcodeRenderer::DescribeType() const {
    return "Invalid data for the " + BarCodeTypeName(ToBarCodeType(Symbology)) + " symbology.";
}

std::u16string BarcodeRenderer::HumanReadableText() const {
    // Two-dimensional types prefer a nonblank Data2D. Otherwise the display text is used, which
    // PrepareText fills from the data, so it has to run first.
    if (GeneratorTypeGroups::IsTwoDimensional(Symbology) && !EncoderTextHelper::IsBlank(Engine.Data2D())) {
        return Engine.Data2D();
    }
    return GetDisplayText();
}

// ---- Layout -----------------------------------------------------------------

float BarcodeRenderer::ToPixels(float value, float dpi) const { return UnitConverter::ToPixels(Engine.Unit, dpi, value); }

// Metrics come first and the pattern second, so captions and bounds are worked out with pixel
// sizes and encoded data already in place.
void BarcodeRenderer::Layout() {
    ComputeMetrics();
    PrepareText();
    LayoutCaptions();
    ComputeBounds();
}

void BarcodeRenderer::ComputeMetrics() {
    SymbolLayout& l = LayoutInfo;
    const float dpiX = Engine.Resolution.DpiX();
    const float dpiY = Engine.Resolution.DpiY();
    l.Width = ToPixels(Engine.ImageWidth(), dpiX);
    if (l.Width >= kSideLimit) l.Width = kClampedSide;
    l.Height = ToPixels(Engine.ImageHeight(), dpiY);
    if (l.Height >= kSideLimit) l.Height = kClampedSide;
    // Must come before the wide width, which is a multiple of the module width.
    ComputeModuleWidth();
    // Rounds the ratio to a whole number of modules: 2.5 becomes 3, so a module of 2 pixels gives
    // wide bars of 6.
    const int64_t ratio = SaturatingCast<int64_t>(static_cast<double>(Engine.WideNarrowRatio()) + 0.5);
    l.WideWidth = SaturatingCast<int32_t>(static_cast<double>(ratio) * static_cast<double>(l.ModuleWidth));
    // A ratio that rounds to 0 would leave wide bars with no width, so they fall back to the
    // narrow one.
    if (l.WideWidth == 0) l.WideWidth = l.ModuleWidth;
    // Cleared so that an override which leaves the height alone yields 0 and not the value of an
    // earlier layout.
    l.BarHeight = 0;
    ComputeBarHeight();
    if (l.BarHeight >= kLengthLimit) l.BarHeight = kClampedLength;
    if (Engine.HasBorder) {
        l.BorderX = ClampLength(ToPixels(Engine.BorderWidth(), dpiX));
        l.BorderY = ClampLength(ToPixels(Engine.BorderWidth(), dpiY));
    } else {
        l.BorderX = 0;
        l.BorderY = 0;
    }
    // A missing or hidden caption gets a margin of 0, whatever margin was set for it.
    l.TopCaptionMargin =
        (Engine.TopCaption && Engine.TopCaption->Visible) ? ClampLength(ToPixels(Engine.TopCaption->Margin(), dpiY)) : 0;
    l.BottomCaptionMargin = (Engine.BottomCaption && Engine.BottomCaption->Visible)
                                ? ClampLength(ToPixels(Engine.BottomCaption->Margin(), dpiY))
                                : 0;
    l.MarginTop = ClampLength(ToPixels(Engine.Margins.Top(), dpiY));
    l.MarginBottom = ClampLength(ToPixels(Engine.Margins.Bottom(), dpiY));
    l.MarginLeft = ClampLength(ToPixels(Engine.Margins.Left(), dpiX));
    l.MarginRight = ClampLength(ToPixels(Engine.Margins.Right(), dpiX));
    l.TextMargin = ClampGap(ToPixels(Engine.TextMargin(), dpiY));
    l.SupplementSpace = ClampGap(ToPixels(Engine.SupplementSpace(), dpiX));
}

void BarcodeRenderer::PrepareText() {
    DisplayText = DataText;
    // A pattern that is already there is kept, so a second layout does not encode again, even if
    // DataText has changed. Empty data passes the check below and goes to Encode, while data that
    // FilterInput reduces to nothing throws.
    if (ModulePattern.empty()) {
        // Data whose every character the symbology drops would draw an empty symbol.
        if (!DataText.empty() && FilterInput(DataText).empty()) ThrowNothingToEncode();
        ModulePattern = Encode(DataText);
    }
    // Encoded at every layout whatever the symbology; DrawsSupplement is what tells whether the
    // type takes an add-on.
    SupplementPattern = EanSupplement::Encode(SupplementText);
}

}  // namespace zelkar::generation
