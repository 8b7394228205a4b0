// Engine setters, unit conversion, the byte splitter, the settings parts and
// the encoder factory's routing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/encoder_factory.hpp"
#include "generation/core/generator_engine.hpp"
#include "symbology/symbology_type.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {
namespace {

// Every ordered comparison with NaN is false, so a plain test for negative values lets it through.
// The tests below fix which setters refuse it and which accept it.
const float kNaN = std::nanf("");

TEST(GeneratorEngine, Defaults) {
    GeneratorEngine e;
    EXPECT_EQ(e.SymbologyFlag, SymbologyType::Code128);
    EXPECT_FALSE(e.Data().empty());
    // Linear and 2D data are held separately but start out equal.
    EXPECT_EQ(e.Data2D(), e.Data());
    EXPECT_EQ(e.ImageWidth(), 120.0f);
    EXPECT_EQ(e.ImageHeight(), 30.0f);
    EXPECT_EQ(e.BorderWidth(), 0.6f);
    EXPECT_EQ(e.XDimension(), 0.6f);
    EXPECT_EQ(e.YDimension(), 2.0f);
    EXPECT_EQ(e.BarHeight(), 15.0f);
    EXPECT_EQ(e.TextPosition, 1);
    EXPECT_EQ(e.PostalFormatCode, 11);
    EXPECT_EQ(e.MacroFileIndex, -1);
    EXPECT_EQ(e.AztecErrorCorrection(), 23);
    EXPECT_EQ(e.BackColor, 0xFFFFFFFFu);
    // The order of the arguments is left, right, top, bottom.
    EXPECT_TRUE(e.Margins.Equals(MarginSettings(4, 4, 1, 1)));
    EXPECT_FALSE(e.TopCaption->Visible);
    EXPECT_EQ(e.TopCaption->Alignment, 0);
    EXPECT_TRUE(e.LogoCaption->Visible);
    // 65001 is the code page number of UTF-8.
    EXPECT_EQ(e.Encoding->CodePage(), 65001);
}

// SetData refuses empty text and also overwrites the 2D data. SetData2D is more lenient: text of
// blanks alone becomes empty, and anything over 1000 UTF-16 units is cut without an exception.
TEST(GeneratorEngine, DataSetters) {
    GeneratorEngine e;
    EXPECT_THROW(e.SetData(u""), BarcodeException);
    e.SetData(u"A");
    EXPECT_EQ(e.Data(), u"A");
    EXPECT_EQ(e.Data2D(), u"A");
    e.SetData2D(u"   ");
    EXPECT_EQ(e.Data2D(), u"");
    e.SetData2D(std::u16string(1500, u'x'));
    EXPECT_EQ(e.Data2D().size(), 1000u);
    e.SetData2D(u" a ");
    EXPECT_EQ(e.Data2D(), u" a ");  // stored untrimmed
}

TEST(GeneratorEngine, ValueSetters) {
    GeneratorEngine e;
    // Pointers to the setter and getter let one loop apply the same rules to each property.
    // zeroAllowed separates sizes that may vanish from those that must stay positive.
    struct Case {
        void (GeneratorEngine::*set)(float);
        float (GeneratorEngine::*get)() const;
        bool zeroAllowed;
    };
    const Case cases[] = {
        {&GeneratorEngine::SetImageWidth, &GeneratorEngine::ImageWidth, true},
        {&GeneratorEngine::SetImageHeight, &GeneratorEngine::ImageHeight, true},
        {&GeneratorEngine::SetBorderWidth, &GeneratorEngine::BorderWidth, true},
        {&GeneratorEngine::SetSupplementSpace, &GeneratorEngine::SupplementSpace, true},
        {&GeneratorEngine::SetTextMargin, &GeneratorEngine::TextMargin, true},
        {&GeneratorEngine::SetXDimension, &GeneratorEngine::XDimension, false},
        {&GeneratorEngine::SetYDimension, &GeneratorEngine::YDimension, false},
        {&GeneratorEngine::SetBarHeight, &GeneratorEngine::BarHeight, false},
        {&GeneratorEngine::SetWideNarrowRatio, &GeneratorEngine::WideNarrowRatio, false},
    };
    for (const Case& c : cases) {
        const float before = (e.*c.get)();
        EXPECT_THROW((e.*c.set)(-1), BarcodeException);
        EXPECT_THROW((e.*c.set)(kNaN), BarcodeException);
        // A refused value must leave the old one in place, so the check has to come before the
        // store.
        EXPECT_EQ((e.*c.get)(), before);
        if (c.zeroAllowed) {
            (e.*c.set)(0);
            EXPECT_EQ((e.*c.get)(), 0.0f);
        } else {
            EXPECT_THROW((e.*c.set)(0), BarcodeException);
        }
        (e.*c.set)(2.5f);
        EXPECT_EQ((e.*c.get)(), 2.5f);
    }
    // This setter limits the value to 5 through 95 and does not throw: 3 becomes 5 and 100 becomes
    // 95.
    e.SetAztecErrorCorrection(3);
    EXPECT_EQ(e.AztecErrorCorrection(), 5);
    e.SetAztecErrorCorrection(100);
    EXPECT_EQ(e.AztecErrorCorrection(), 95);
    e.SetAztecErrorCorrection(50);
    EXPECT_EQ(e.AztecErrorCorrection(), 50);
}

TEST(SettingsParts, ArgumentChecksAndEquality) {
    EXPECT_THROW(MarginSettings(1, -1, 0, 0), ArgumentException);
    // Unlike the engine's setters, the margin check accepts NaN and stops only negative values.
    EXPECT_NO_THROW(MarginSettings(kNaN, 0, 0, 0));
    MarginSettings m(1, 2, 3, 4);
    int notified = -1;
    // The callback reports the side as an index in constructor order, so top is 2.
    m.Changed = [&](int32_t side, float) { notified = side; };
    m.SetTop(7);
    EXPECT_EQ(notified, 2);
    EXPECT_THROW(m.SetBottom(-0.5f), ArgumentException);
    EXPECT_EQ(m.Bottom(), 4.0f);
    // Equality looks at the four margins alone: m carries a callback and the new object has none,
    // yet they are equal. Equal margins must also give equal hashes.
    EXPECT_TRUE(MarginSettings(1, 2, 7, 4).Equals(m));
    EXPECT_EQ(MarginSettings(1, 2, 7, 4).GetHashCode(), m.GetHashCode());
    // The hash works on whole numbers: left enters unshifted, right shifted by 13 and bottom by 7.
    // A bottom of 1.9 counts as 1, and a NaN left adds nothing, which leaves 1 << 7.
    EXPECT_EQ(MarginSettings(1, 0, 0, 0).GetHashCode(), 1);
    EXPECT_EQ(MarginSettings(0, 1, 0, 0).GetHashCode(), 1 << 13);
    EXPECT_EQ(MarginSettings(kNaN, 0, 0, 1.9f).GetHashCode(), 1 << 7);
    EXPECT_EQ(m.ToString(), u"Left=1, Right=2, Top=7, Bottom=4");

    EXPECT_THROW(ResolutionSettings(-1, 96, 0), ArgumentException);
    EXPECT_TRUE(ResolutionSettings(300, 300, 1).Equals(ResolutionSettings(300, 300, 1)));
    // The resolution type takes part in equality, so the same dpi values alone are not enough.
    EXPECT_FALSE(ResolutionSettings(300, 300, 1).Equals(ResolutionSettings(300, 300, 0)));
    EXPECT_EQ(ResolutionSettings(96, 72, 2).ToString(), u"DpiX=96, DpiY=72, ResolutionType=Printer");

    CaptionSettings caption;
    EXPECT_THROW(caption.SetMargin(-1), ArgumentException);
    caption.SetMargin(kNaN);
    EXPECT_TRUE(std::isnan(caption.Margin()));
}

TEST(UnitConverter, Conversions) {
    struct Case {
        int32_t unit;
        float dpi, value, pixels, inches, millimetres;
    };
    // Units 1, 3 and 5 count 75, 72 and 300 to the inch, unit 4 is inches, unit 6 millimetres, and
    // unit 2 is already pixels. For other codes the pixel conversion returns the value unchanged
    // while inches and millimetres are 0, so a caller cannot tell an unknown unit from a zero
    // length.
    const Case cases[] = {
        {6, 96, 25.4f, 96, 1, 25.4f},
        {2, 300, 10, 10, 10.0f / 300.0f, 10.0f * 25.4f / 300.0f},
        {1, 96, 75, 96, 1, 75 * 0.339f},
        {3, 144, 72, 144, 1, 72 * 0.353f},
        {4, 96, 2, 192, 2, 50.8f},
        {5, 600, 300, 600, 1, 300 * 0.085f},
        {0, 96, 10, 10, 0, 0},
        {7, 96, 10, 10, 0, 0},
        {-1, 96, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(UnitConverter::ToPixels(c.unit, c.dpi, c.value), c.pixels) << c.unit;
        EXPECT_FLOAT_EQ(UnitConverter::ToInches(c.unit, c.dpi, c.value), c.inches) << c.unit;
        EXPECT_FLOAT_EQ(UnitConverter::ToMillimeters(c.unit, c.dpi, c.value), c.millimetres) << c.unit;
    }
    // Millimetres come from a rounded factor per unit and not by way of inches: 75 x 0.339 is
    // 25.425, although the same 75 units are exactly one inch, or 25.4 mm.
    EXPECT_FLOAT_EQ(UnitConverter::ToMillimeters(1, 96, 75), 25.425f);
    // Products before divisions, in float: 50 mm at 96 dpi is 188.97.
    EXPECT_EQ(static_cast<int>(UnitConverter::ToPixels(6, 96, 50)), 188);
    // The cast drops the fraction: 20 x 96 / 25.4 is 75.59 and gives 75, not 76.
    EXPECT_EQ(static_cast<int>(UnitConverter::ToPixels(6, 96, 20)), 75);
}

TEST(SymbologyType, Mappings) {
    EXPECT_EQ(ToBits(SymbologyType::EAN128), int64_t{1} << 52);
    EXPECT_EQ(ToBits(SymbologyType::MicroQR), int64_t{1} << 53);
    // The numbers 1 to 40 must survive the way to a flag and back, which also shows that no two of
    // them share a flag.
    for (int64_t n = 1; n <= 40; ++n) {
        EXPECT_EQ(static_cast<int64_t>(ToBarCodeType(ToSymbologyType(n))), n) << n;
    }
    // Numbers outside 1 to 40 fall back to Codabar, and so do flags without a number and values
    // with two bits set. A Codabar result therefore does not prove that the input was Codabar.
    EXPECT_EQ(ToSymbologyType(0), SymbologyType::Codabar);
    EXPECT_EQ(ToSymbologyType(41), SymbologyType::Codabar);
    EXPECT_EQ(ToBarCodeType(SymbologyType::GS1Code128), BarCodeType::Codabar);
    EXPECT_EQ(ToBarCodeType(static_cast<SymbologyType>(0x3)), BarCodeType::Codabar);
    EXPECT_EQ(SymbologyTypeName(SymbologyType::DatabarLimited), "DatabarLimited");
    // A bit without a name is printed as its decimal value.
    EXPECT_EQ(SymbologyTypeName(static_cast<SymbologyType>(int64_t{1} << 51)), std::to_string(int64_t{1} << 51));
    EXPECT_EQ(BarCodeTypeName(BarCodeType::QRCode), "QRCode");
    // The group is a fixed set of flags and narrower than the name suggests: MicroQR and
    // GS1DataMatrix are outside it.
    EXPECT_TRUE(GeneratorTypeGroups::IsTwoDimensional(SymbologyType::MacroPdf417));
    EXPECT_TRUE(GeneratorTypeGroups::IsTwoDimensional(SymbologyType::DataMatrix));
    EXPECT_FALSE(GeneratorTypeGroups::IsTwoDimensional(SymbologyType::MicroQR));
    EXPECT_FALSE(GeneratorTypeGroups::IsTwoDimensional(SymbologyType::GS1DataMatrix));
    EXPECT_FALSE(GeneratorTypeGroups::IsTwoDimensional(SymbologyType::Code16K));
    EXPECT_TRUE(GeneratorTypeGroups::IsPdf417(SymbologyType::Pdf417));
    EXPECT_FALSE(GeneratorTypeGroups::IsPdf417(SymbologyType::QR));
}

TEST(EncoderFactory, Routing) {
    GeneratorEngine engine;
    auto r = EncoderFactory::Create(SymbologyType::Code128, engine);
    ASSERT_NE(r, nullptr);
    // typeid compares the exact class, so an encoder derived from Code128Encoder would fail here,
    // where a dynamic_cast would accept it.
    EXPECT_EQ(typeid(*r), typeid(Code128Encoder));
    EXPECT_EQ(r->Symbology, engine.SymbologyFlag);
    // Create throws for a flag it has no encoder for, for no bit, for several bits and for an
    // unnamed bit. It does not return null or fall back to Codabar as the type mapping does.
    for (int64_t bad : {ToBits(SymbologyType::MicroQR), int64_t{0}, int64_t{0x3}, int64_t{-1}, int64_t{1} << 51}) {
        EXPECT_THROW(EncoderFactory::Create(static_cast<SymbologyType>(bad), engine), BarcodeException) << bad;
    }
    engine.SymbologyFlag = SymbologyType::Code128;
    // Each call makes a new renderer, and the engine keeps the latest one in Renderer. Code that
    // reads engine.Renderer after a second call no longer sees the first.
    auto first = engine.CreateRenderer();
    auto second = engine.CreateRenderer();
    EXPECT_NE(first, second);
    EXPECT_EQ(engine.Renderer, second);
}

}  // namespace
}  // namespace zelkar::generation
