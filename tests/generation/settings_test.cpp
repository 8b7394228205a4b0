// Public settings and generator: defaults, the order of ApplySettings and
// where it stops, conditional copies, the settings copy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "generation/core/generator_engine.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {
namespace {

// Pins the values of a freshly constructed BarcodeSettings. Other tests lean on them: the copy
// test expects an untouched destination to keep type 9 and a white background, and the
// ApplySettings tests change only some fields and let the rest pass as valid defaults.
TEST(BarcodeSettings, Defaults) {
    BarcodeSettings s;
    EXPECT_EQ(s.Type, 9);
    EXPECT_EQ(s.GetData(), u"");
    EXPECT_EQ(s.BarHeight, 15.0f);
    EXPECT_EQ(s.TopMargin, 1.0f);
    EXPECT_EQ(s.LeftMargin, 4.0f);
    EXPECT_EQ(s.RightMargin, 4.0f);
    EXPECT_EQ(s.BottomMargin, 1.0f);
    EXPECT_EQ(s.TopTextMargin, 0.0f);
    EXPECT_EQ(s.TextMargin, 1.0f);
    EXPECT_EQ(s.UseChecksum, 1);
    EXPECT_EQ(s.Unit, 6);
    EXPECT_TRUE(s.ShowText);
    EXPECT_FALSE(s.ShowTextOnBottom);
    EXPECT_EQ(s.TextAlignment, 1);
    EXPECT_EQ(s.ImageWidth, 100.0f);
    EXPECT_EQ(s.ImageHeight, 60.0f);
    EXPECT_TRUE(s.AutoResize);
    EXPECT_EQ(s.DpiX, 96.0f);
    EXPECT_EQ(s.DpiY, 96.0f);
    EXPECT_EQ(s.CodabarStartChar, u'A');
    EXPECT_EQ(s.CodabarStopChar, u'A');
    EXPECT_EQ(s.SupSpace, 4.0f);
    EXPECT_EQ(s.WideNarrowRatio, 3.0f);
    EXPECT_EQ(s.BorderWidth, 1.0f);
    EXPECT_EQ(s.X, 0.6f);
    EXPECT_EQ(s.Y, 2.0f);
    EXPECT_EQ(s.Code128SetMode, 3);
    EXPECT_EQ(s.AztecErrorCorrection, 23);
    EXPECT_EQ(s.MacroFileIndex, -1);
    EXPECT_EQ(s.TopTextAligment, 1);
    EXPECT_EQ(s.BottomTextAligment, 1);
    // ToArgb packs a colour into 32 bits with alpha in the top byte, so 0xFF000000 is opaque black
    // and 0xFFFFFFFF opaque white.
    EXPECT_EQ(ToArgb(s.BackColor), 0xFFFFFFFFu);
    EXPECT_EQ(ToArgb(s.BorderColor), 0xFF000000u);
    EXPECT_EQ(ToArgb(s.TopTextColor), 0xFF000000u);
    EXPECT_EQ(ToArgb(s.BottomTextColor), 0xFF000000u);
    EXPECT_EQ(ToArgb(s.FontColor), 0xFF000000u);
    // The background carries its known-colour identity as well as its ARGB value, so replacing it
    // with an equal FromArgb colour could change this field while the check above still passed.
    EXPECT_EQ(s.BackColor.KnownColor, kKnownColorWhite);
    // TextColor and BarColor are compared without ToArgb because they are plain ARGB numbers,
    // unlike the Color fields above.
    EXPECT_EQ(s.TextColor, 0xFF000000u);
    EXPECT_EQ(s.BarColor, 0xFF000000u);
    // A default-constructed Color is 0, which has zero alpha and so is fully transparent, not
    // opaque black.
    EXPECT_EQ(ToArgb(Color{}), 0u);
    EXPECT_EQ(ToArgb(Color::FromArgb(0x12345678u)), 0x12345678u);
}

// GetData returns the Data2D text only while the data itself is empty. Setting the data to "12"
// takes over from "ABC", yet Data2D keeps its own value.
TEST(BarcodeSettings, DataFallsBackToData2D) {
    BarcodeSettings s;
    s.SetData2D(u"ABC");
    EXPECT_EQ(s.GetData(), u"ABC");
    s.SetData(u"12");
    EXPECT_EQ(s.GetData(), u"12");
    EXPECT_EQ(s.GetData2D(), u"ABC");
}

// Members are initialised in declaration order, which matters here: the generator needs the
// settings to exist, and the engine is a reference into the generator. Data is filled in because
// ApplySettings rejects empty data. The tests change the settings after the generator is built,
// and the next ApplySettings call picks the changes up.
struct Fixture {
    std::shared_ptr<BarcodeSettings> settings = std::make_shared<BarcodeSettings>();
    BarCodeGenerator generator{settings};
    GeneratorEngine& engine = generator.Engine();
    Fixture() { settings->SetData(u"123456"); }
};

// Null settings are refused in the constructor already, so the failure does not wait for the first
// ApplySettings.
TEST(BarCodeGenerator, NullSettingsFail) { EXPECT_THROW(BarCodeGenerator(nullptr), ArgumentNullException); }

// Sets many fields away from their defaults, applies them once and reads them back from the
// engine. Some inputs are outside the accepted range on purpose, to show which ones are adjusted
// on the way instead of causing an exception.
TEST(BarCodeGenerator, ApplySettingsCopiesEverything) {
    Fixture f;
    BarcodeSettings& s = *f.settings;
    s.Type = 24;
    s.Unit = 2;
    s.AutoResize = false;
    s.BarHeight = 20;
    // Three spaces count as blank, so the engine receives an empty string rather than the spaces.
    s.SetData2D(u"   ");
    s.TopText = u"top";
    s.ShowTopText = true;
    s.TopTextAligment = 2;
    s.TopTextMargin = 3;
    s.TopTextColor = Color::FromArgb(0xFF112233u);
    s.BottomText = u"bottom";
    s.ShowBottomText = true;
    s.BottomTextAligment = 0;
    s.BottomTextColor = Color::FromArgb(0xFF445566u);
    // Whole turns are removed before the angle reaches the engine: 450 - 360 = 90.
    s.Rotate = 450;
    s.LeftMargin = 5;
    s.TextMargin = 2;
    s.BackColor = Color{};
    // ShowText is true by default, so this flag alone decides the placement, and the engine ends
    // up with TextPosition 1.
    s.ShowTextOnBottom = true;
    s.TextAlignment = 2;
    s.UseChecksum = 4;
    s.ImageWidth = 200;
    s.ImageHeight = 90;
    s.DpiX = 300;
    // Zero is accepted as a resolution; the failure table below shows that -1 is not.
    s.DpiY = 0;
    s.ResolutionType = 1;
    s.SupData = u"12";
    s.BorderColor = Color::FromArgb(0x80FF0000u);
    s.X = 2;
    // Values below -1 are raised to -1, so -7 arrives as -1.
    s.MacroFileIndex = -7;
    // The error correction is capped, so 100 arrives as 95.
    s.AztecErrorCorrection = 100;
    // A negative layer count passes unchanged, while a count that is too large, such as 40, is not
    // copied at all.
    s.AztecLayers = -4;
    s.FontColor = Color::FromArgb(0xFF00FF00u);

    f.generator.ApplySettings();
    const GeneratorEngine& e = f.engine;
    EXPECT_EQ(e.SymbologyFlag, SymbologyType::QR);
    EXPECT_EQ(e.Unit, 2);
    EXPECT_FALSE(e.AutoResize);
    EXPECT_EQ(e.BarHeight(), 20.0f);
    EXPECT_EQ(e.Data(), u"123456");
    EXPECT_EQ(e.Data2D(), u"");  // blank
    EXPECT_EQ(e.TopCaption->Text, u"top");
    EXPECT_TRUE(e.TopCaption->Visible);
    EXPECT_EQ(e.TopCaption->Alignment, 2);
    EXPECT_EQ(e.TopCaption->Margin(), 3.0f);
    EXPECT_EQ(e.TopCaption->Color, 0xFF112233u);
    EXPECT_EQ(e.BottomCaption->Text, u"bottom");
    EXPECT_TRUE(e.BottomCaption->Visible);
    EXPECT_EQ(e.BottomCaption->Alignment, 0);
    EXPECT_EQ(e.BottomCaption->Color, 0xFF445566u);
    EXPECT_EQ(e.Rotation, 90.0f);
    EXPECT_EQ(e.Margins.Left(), 5.0f);
    EXPECT_EQ(e.TextMargin(), 2.0f);
    EXPECT_EQ(e.BackColor, 0u);
    EXPECT_EQ(e.TextPosition, 1);
    EXPECT_EQ(e.TextAlignment, 2);
    EXPECT_EQ(e.UseChecksum, 4);
    EXPECT_EQ(e.ImageWidth(), 200.0f);
    EXPECT_EQ(e.ImageHeight(), 90.0f);
    EXPECT_EQ(e.Resolution.DpiX(), 300.0f);
    EXPECT_EQ(e.Resolution.DpiY(), 0.0f);
    EXPECT_EQ(e.Resolution.ResolutionType, 1);
    EXPECT_EQ(e.SupData, u"12");
    EXPECT_EQ(e.BorderColor, 0x80FF0000u);
    EXPECT_EQ(e.XDimension(), 2.0f);
    EXPECT_EQ(e.MacroFileIndex, -1);
    EXPECT_EQ(e.AztecErrorCorrection(), 95);
    EXPECT_EQ(e.AztecLayers, -4);
    EXPECT_EQ(e.TextColor, 0xFF000000u);  // FontColor is not applied
}

// Checks how type numbers turn into symbologies and how angles are reduced. Each case builds a new
// Fixture, so a flag or angle left by the case before cannot make the next one pass.
TEST(BarCodeGenerator, TypeMappingAndRotation) {
    struct Case {
        int64_t type;
        SymbologyType flag;
    };
    // Numbers outside the mapping, here -5 and 41, fall back to Codabar without an exception, the
    // same symbology that 0 selects. 40 is still mapped.
    for (const Case& c : {Case{0, SymbologyType::Codabar}, Case{41, SymbologyType::Codabar},
                          Case{-5, SymbologyType::Codabar}, Case{3, SymbologyType::Standard2of5},
                          Case{31, SymbologyType::OneCode}, Case{37, SymbologyType::RM4SCC},
                          Case{40, SymbologyType::MicroQR}, Case{12, SymbologyType::EAN128}}) {
        Fixture f;
        f.settings->Type = c.type;
        f.generator.ApplySettings();
        EXPECT_EQ(f.engine.SymbologyFlag, c.flag) << c.type;
    }
    struct Turn {
        float rotate, expected;
    };
    // The reduction keeps the sign, as a floating-point remainder does: -450 becomes -90, not 270,
    // and 360 becomes 0. Fractions such as 0.5 are not rounded.
    for (const Turn& t : {Turn{-90, -90}, Turn{450, 90}, Turn{-450, -90}, Turn{360, 0}, Turn{0.5f, 0.5f}}) {
        Fixture f;
        f.settings->Rotate = t.rotate;
        f.generator.ApplySettings();
        EXPECT_EQ(f.engine.Rotation, t.expected) << t.rotate;
    }
    Fixture f;
    f.settings->Rotate = std::numeric_limits<float>::quiet_NaN();
    f.generator.ApplySettings();  // NaN passes; it later means no turn
    // NaN never compares equal to itself, so EXPECT_EQ would fail even when the value passes
    // through; isnan is the usable check.
    EXPECT_TRUE(std::isnan(f.engine.Rotation));
}

// Each bad value stops ApplySettings at its step: what comes before is applied,
// what comes after is not.
TEST(BarCodeGenerator, ApplySettingsStopsAtTheFirstBadValue) {
    // One row per rejected setting. The two predicates bracket the failing step: one looks at a
    // value written before it, the other at a value due after it that must still hold the engine's
    // own default.
    struct Case {
        const char* name;
        std::function<void(BarcodeSettings&)> spoil;
        // Bar height, data, image size and X, for instance, fail with BarcodeException, while
        // margins, caption margins and resolution fail with an argument exception.
        bool argumentFailure;  // else BarcodeException
        std::function<bool(const GeneratorEngine&)> earlierApplied;
        std::function<bool(const GeneratorEngine&)> laterSkipped;
    };
    // The rows follow the order in which ApplySettings writes the engine, so moving a step there
    // can break a row here. The image height, for example, is applied before the width: with a
    // height of -1 the engine's width is still its own 120, not the 100 from the settings.
    const std::vector<Case> cases = {
        {"bar height 0", [](BarcodeSettings& s) { s.BarHeight = 0; }, false,
         [](const GeneratorEngine& e) { return e.Unit == 2; },
         [](const GeneratorEngine& e) { return e.Data() == u"0123456789"; }},
        {"empty data", [](BarcodeSettings& s) { s.SetData(u""); }, false,
         [](const GeneratorEngine& e) { return e.BarHeight() == 7.0f; },
         [](const GeneratorEngine& e) { return e.ITF14BearerBars == 0; }},
        {"top caption margin -1", [](BarcodeSettings& s) { s.TopTextMargin = -1; }, true,
         [](const GeneratorEngine& e) { return e.TopCaption->Text == u"T" && e.ITF14BearerBars == 2; },
         [](const GeneratorEngine& e) { return e.BottomCaption->Text.empty(); }},
        {"left margin -1", [](BarcodeSettings& s) { s.LeftMargin = -1; }, true,
         [](const GeneratorEngine& e) { return e.Rotation == 10.0f; },
         [](const GeneratorEngine& e) { return e.Margins.Right() == 4.0f; }},
        {"bottom margin -1", [](BarcodeSettings& s) { s.BottomMargin = -1; }, true,
         [](const GeneratorEngine& e) { return e.Margins.Right() == 8.0f; },
         [](const GeneratorEngine& e) { return e.TextMargin() == 1.0f; }},
        {"text margin NaN", [](BarcodeSettings& s) { s.TextMargin = std::nanf(""); }, false,
         [](const GeneratorEngine& e) { return e.Margins.Bottom() == 2.0f; },
         [](const GeneratorEngine& e) { return e.BackColor == kArgbWhite; }},
        {"image height -1", [](BarcodeSettings& s) { s.ImageHeight = -1; }, false,
         [](const GeneratorEngine& e) { return e.UseChecksum == 0; },
         [](const GeneratorEngine& e) { return e.ImageWidth() == 120.0f; }},
        {"image width -1", [](BarcodeSettings& s) { s.ImageWidth = -1; }, false,
         [](const GeneratorEngine& e) { return e.ImageHeight() == 50.0f; },
         [](const GeneratorEngine& e) { return e.ColumnCount == 0; }},
        {"dpi y -1", [](BarcodeSettings& s) { s.DpiY = -1; }, true,
         [](const GeneratorEngine& e) { return e.Resolution.DpiX() == 200.0f; },
         [](const GeneratorEngine& e) { return e.Resolution.ResolutionType == 0; }},
        {"supplement space -1", [](BarcodeSettings& s) { s.SupSpace = -1; }, false,
         [](const GeneratorEngine& e) { return e.SupData == u"12345"; },
         [](const GeneratorEngine& e) { return e.WideNarrowRatio() == 3.0f; }},
        {"ratio 0", [](BarcodeSettings& s) { s.WideNarrowRatio = 0; }, false,
         [](const GeneratorEngine& e) { return e.SupplementSpace() == 6.0f; },
         [](const GeneratorEngine& e) { return !e.HasBorder; }},
        {"border width -1", [](BarcodeSettings& s) { s.BorderWidth = -1; }, false,
         [](const GeneratorEngine& e) { return e.HasBorder; },
         [](const GeneratorEngine& e) { return e.BorderColor == kArgbBlack; }},
        {"X 0", [](BarcodeSettings& s) { s.X = 0; }, false,
         [](const GeneratorEngine& e) { return e.BorderDashStyle == 3; },
         [](const GeneratorEngine& e) { return e.YDimension() == 2.0f; }},
        {"Y NaN", [](BarcodeSettings& s) { s.Y = std::nanf(""); }, false,
         [](const GeneratorEngine& e) { return e.XDimension() == 1.5f; },
         [](const GeneratorEngine& e) { return e.XYRatio == 0.0f && e.Code128SetMode == 3; }},
    };
    for (const Case& c : cases) {
        // A new engine per case starts from defaults, which the checks for skipped steps compare
        // against.
        Fixture f;
        BarcodeSettings& s = *f.settings;
        // Valid values that mostly serve to differ from the engine's defaults, so that an applied
        // step can be told from a skipped one: ColumnCount is 3 here but 0 in a new engine. A
        // field added to the table needs such a value here too.
        s.Unit = 2;
        s.BarHeight = 7;
        s.ITF14BearerBars = 2;
        s.TopText = u"T";
        s.BottomText = u"B";
        s.Rotate = 10;
        s.RightMargin = 8;
        s.BottomMargin = 2;
        s.BackColor = Color::FromArgb(0xFF010203u);
        s.UseChecksum = 0;
        s.ImageHeight = 50;
        s.ColumnCount = 3;
        s.DpiX = 200;
        s.ResolutionType = 2;
        s.SupData = u"12345";
        s.SupSpace = 6;
        s.WideNarrowRatio = 2.5f;
        s.HasBorder = true;
        s.BorderColor = Color::FromArgb(0xFF0000FFu);
        s.BorderDashStyle = 3;
        s.X = 1.5f;
        s.XYRatio = 2;
        s.Code128SetMode = 1;
        // Runs after the valid values are set, so the bad value replaces the good one, such as a
        // bar height of 0 in place of 7.
        c.spoil(s);
        // EXPECT_THROW takes one fixed exception type, while the expected type here depends on the
        // row, so the handlers check it.
        try {
            f.generator.ApplySettings();
            // Reached only when ApplySettings returns normally. The failure is non-fatal, so the
            // engine checks below still run and show how far the call got.
            ADD_FAILURE() << c.name << ": no failure";
        } catch (const BarcodeException&) {
            EXPECT_FALSE(c.argumentFailure) << c.name;
        } catch (const ArgumentException&) {
            EXPECT_TRUE(c.argumentFailure) << c.name;
        }
        // The engine is read after the exception: nothing is rolled back, so the steps before the
        // bad value remain in effect.
        EXPECT_TRUE(c.earlierApplied(f.engine)) << c.name;
        EXPECT_TRUE(c.laterSkipped(f.engine)) << c.name;
    }
}

// Some out-of-range values are neither clamped nor rejected but skipped, leaving what an earlier
// call stored.
TEST(BarCodeGenerator, ConditionalCopiesKeepEarlierValues) {
    Fixture f;
    f.settings->AztecLayers = 5;
    f.settings->MacroSegmentIndex = 4;
    // This first call puts 5 and 4 into the engine. Without it, the checks could not tell a kept
    // value from a reset to the default.
    f.generator.ApplySettings();
    f.settings->AztecLayers = 40;
    // Unlike MacroFileIndex, where -7 is turned into -1, a negative segment index leaves the
    // engine's 4 in place.
    f.settings->MacroSegmentIndex = -3;
    f.generator.ApplySettings();
    EXPECT_EQ(f.engine.AztecLayers, 5);
    EXPECT_EQ(f.engine.MacroSegmentIndex, 4);
    // No logo: the logo caption stays as it was (visible, no picture).
    EXPECT_TRUE(f.engine.LogoCaption->Visible);
    EXPECT_EQ(f.engine.LogoCaption->Image, nullptr);

    // A failed call leaves the generator usable.
    f.settings->LeftMargin = -1;
    EXPECT_THROW(f.generator.ApplySettings(), ArgumentException);
    f.settings->LeftMargin = 2;
    EXPECT_NO_THROW(f.generator.ApplySettings());
    EXPECT_EQ(f.engine.Margins.Left(), 2.0f);
}

// Type 40 is a valid setting, so ApplySettings succeeds; the exception comes only when a renderer
// is requested.
TEST(BarCodeGenerator, MicroQrHasNoEncoder) {
    Fixture f;
    f.settings->Type = 40;
    f.generator.ApplySettings();
    EXPECT_THROW(f.engine.CreateRenderer(), BarcodeException);
}

// CopySettings takes the destination first and copies only part of the fields. Each source value
// checked as unchanged differs from the default, so an accidental copy would show.
TEST(BarCodeGenerator, CopySettings) {
    BarcodeSettings src, dst;
    src.SetData2D(u"42");
    src.Unit = 4;
    src.Rotate = 33;
    src.QRCodeECL = 2;
    src.Type = 24;
    src.AztecLayers = 3;
    src.TopTextAligment = 0;
    src.ShowBottomText = true;
    src.BackColor = Color{};
    src.TopTextMargin = 9;
    src.BottomText = u"b";
    BarCodeGenerator::CopySettings(dst, src);
    EXPECT_EQ(dst.GetData(), u"42");
    // GetData alone could not tell which field was filled, because it falls back to Data2D; this
    // line checks Data2D itself.
    EXPECT_EQ(dst.GetData2D(), u"42");
    EXPECT_EQ(dst.Unit, 4);
    EXPECT_EQ(dst.Rotate, 33.0f);
    EXPECT_EQ(dst.QRCodeECL, 2);
    // Left unchanged.
    EXPECT_EQ(dst.Type, 9);
    EXPECT_EQ(dst.AztecLayers, 0);
    EXPECT_EQ(dst.TopTextAligment, 1);
    EXPECT_FALSE(dst.ShowBottomText);
    EXPECT_EQ(ToArgb(dst.BackColor), 0xFFFFFFFFu);
    EXPECT_EQ(dst.TopTextMargin, 0.0f);
    EXPECT_EQ(dst.BottomText, u"");
}

}  // namespace
}  // namespace zelkar::generation
