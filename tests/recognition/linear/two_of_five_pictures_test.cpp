// 2 of 5 pictures through the whole linear stage: zint's symbols (ITF-14
// with its bearer box) and the library's own (captions below) at 1.5 to 4
// pixels a module, upright, in quarter turns and turned by small angles;
// zxing-cpp and zbar read the same Interleaved 2 of 5 pictures alike.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../postal/postal_test_support.hpp"
#include "generation/core/generator_engine.hpp"
#include "support/pattern_raster.hpp"
#include "two_of_five_symbols.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;

// "text|check|type" of the readings of the scan for the mask, each once
// (the final stage folds a symbol's readings along the same bars).
std::vector<std::string> Readings(const GrayImage& picture, uint64_t mask) {
    // The set removes equal strings and sorts the rest, so the order in which the reader returns
    // results doesn't matter. It also means that a symbol reported twice with the same text, check
    // and type still counts as one here; only differing readings add an entry.
    std::set<std::string> out;
    for (const auto& r : ReadLinear(picture, mask))
        out.insert(Utf16ToUtf8(r->GetText()) + "|" + Utf16ToUtf8(r->CheckText.value_or(u"")) + "|" +
                   std::to_string(r->ReadType));
    // An absent check text was written as an empty one, so a result without a check digit reads
    // like "1234567890||type", with both bars kept.
    return {out.begin(), out.end()};
}

// Must build the same layout as Readings, since the tests compare the two as plain strings. The
// type is the decimal value of its flag, as with ReadType there.
std::string Expected(const std::string& text, const std::string& check, R type) {
    return text + "|" + check + "|" + std::to_string(Flag(type));
}

// The check digit is expected apart from the text, and an empty check means that none is reported
// separately.
struct ZintSymbol {
    int zint;
    std::string data;
    R type;
    std::string text, check;
};

// Whether the data already holds the check digit differs by row: type 4 is given "12345670" and
// reads back as "1234567" with check "0", while type 89 is given thirteen digits and its check "1"
// appears only in the reading.
const ZintSymbol kZint[] = {
    {3, "1234567890", R::Interleaved2of5, "1234567890", ""},
    {89, "1234567890123", R::ITF14, "1234567890123", "1"},
    {7, "31415926", R::Standard2of5, "31415926", ""},
    {4, "12345670", R::IATA2of5, "1234567", "0"},
    {2, "9876543210", R::Matrix2of5, "9876543210", ""},
    {22, "56310243031", R::DeutschePostIdentcode, "56310243031", "3"},
    {21, "2104012013604", R::DeutschePostLeitcode, "2104012013604", "9"},
};

TEST(TwoOfFivePictures, ZintSymbolsAtEveryScaleAndTurn) {
    for (const auto& s : kZint)
        for (float scale : {0.75f, 1.0f, 2.0f})
            for (int turn : {0, 90, 180, 270}) {
                const GrayImage picture = ZintPicture(s.zint, s.data, scale, turn);
                ASSERT_GT(picture.Width, 0) << s.data;
                // Comparing the whole list makes a missing reading, a wrong one and an extra one
                // all fail. The mask names only the symbol's own type, so confusion between types
                // asked for together is not covered.
                EXPECT_EQ(Readings(picture, Flag(s.type)), std::vector<std::string>{Expected(s.text, s.check, s.type)})
                    << s.zint << " " << s.data << " scale " << scale << " turned " << turn;
            }
}

TEST(TwoOfFivePictures, ZintSymbolsTurnedBySmallAngles) {
    for (const auto& s : kZint)
        for (double degrees : {-7.0, -3.0, 2.0, 5.0, 9.0}) {
            // The symbol is drawn upright at scale 1.5 first and the finished raster is then
            // turned, so the bars no longer follow the pixel grid.
            const GrayImage picture = RotatedBy(ZintPicture(s.zint, s.data, 1.5f), degrees);
            EXPECT_EQ(Readings(picture, Flag(s.type)), std::vector<std::string>{Expected(s.text, s.check, s.type)})
                << s.zint << " " << s.data << " turned " << degrees;
        }
}

// The library's own symbol, its caption below, at the resolution and turn.
GrayImage Generated(SymbologyType flag, const std::u16string& data, int32_t checkMode, float dpi, float rotate,
                    int32_t bearers = 0) {
    // A new engine for each picture keeps settings such as bearer bars or rotation from carrying
    // over to the next.
    generation::GeneratorEngine engine;
    engine.SymbologyFlag = flag;
    engine.SetData(data);
    engine.UseChecksum = checkMode;
    engine.ITF14BearerBars = bearers;
    engine.Rotation = rotate;
    engine.Resolution.ResolutionType = 1;
    engine.SetDpiX(dpi);
    engine.SetDpiY(dpi);
    const auto picture = engine.Generate();
    return GrayImage::FromImage(picture.get());
}

TEST(TwoOfFivePictures, OwnSymbolsWithCaptionsReadBack) {
    // The bearers field comes last with a default of 0, so only the ITF14 rows that vary it need
    // to give it. In the rows with mode 2 the text gains a digit, "12345" reading back as
    // "123450", and the check stays empty.
    const struct {
        SymbologyType flag;
        std::u16string data;
        int32_t mode;
        R type;
        std::string text, check;
        int32_t bearers = 0;
    } symbols[] = {
        {SymbologyType::Interleaved2of5, u"123456", 1, R::Interleaved2of5, "123456", ""},
        {SymbologyType::ITF14, u"1234567890123", 1, R::ITF14, "1234567890123", "1"},
        {SymbologyType::ITF14, u"1234567890123", 1, R::ITF14, "1234567890123", "1", 1},
        {SymbologyType::ITF14, u"1234567890123", 1, R::ITF14, "1234567890123", "1", 2},
        {SymbologyType::ITF6, u"12345", 2, R::ITF6, "123450", ""},
        {SymbologyType::OPC, u"123456789", 1, R::OPC, "123456789", "7"},
        {SymbologyType::ItalianPost25, u"1234567", 2, R::ItalianPost25, "12345670", ""},
        {SymbologyType::DeutschePostIdentcode, u"56310243031", 1, R::DeutschePostIdentcode, "56310243031", "3"},
        {SymbologyType::DeutschePostLeitcode, u"2104012013604", 1, R::DeutschePostLeitcode, "2104012013604", "9"},
        {SymbologyType::Standard2of5, u"1234567", 1, R::Standard2of5, "1234567", ""},
        {SymbologyType::IATA2of5, u"1234567", 1, R::IATA2of5, "1234567", "0"},
        {SymbologyType::Matrix2of5, u"1234567", 1, R::Matrix2of5, "1234567", ""},
    };
    // 1.5, 2.3 and 4 pixels a module (0.6 mm modules).
    for (const auto& s : symbols)
        for (float dpi : {64.0f, 96.0f, 170.0f})
            for (float rotate : {0.0f, 90.0f, 180.0f, 270.0f}) {
                // All four turns run only at 96 dpi, the other two resolutions keeping 0 and 90.
                // That is 4 + 2 + 2 = 8 pictures a symbol.
                if (dpi != 96.0f && rotate != 0.0f && rotate != 90.0f) continue;
                const GrayImage picture = Generated(s.flag, s.data, s.mode, dpi, rotate, s.bearers);
                EXPECT_EQ(Readings(picture, Flag(s.type)), std::vector<std::string>{Expected(s.text, s.check, s.type)})
                    << Utf16ToUtf8(s.data) << " type " << ToBits(s.type) << " bearers " << s.bearers << " at " << dpi
                    << " dpi turned " << rotate;
            }
}

zelkar::testing::GrayPicture ToPicture(const GrayImage& image) {
    return {image.Width, image.Height, image.Pixels};
}

// Interleaved 2 of 5 as zxing-cpp and zbar read it: the digits with the
// last one kept, as the reader keeps an optional check digit.
TEST(TwoOfFivePictures, SameContentAsZxingAndZbar) {
    // Interleaved 2 of 5 encodes digits in pairs. Each string here has an even length, 10 or 14,
    // so no padding digit is needed and the data can be compared unchanged, leading zeros
    // included.
    for (const std::string data : {"1234567890", "00012345678905", "0829220875", "31415926535897"}) {
        const GrayImage picture = ZintPicture(3, data, 1.0f);
        const auto ours = Readings(picture, Flag(R::Interleaved2of5));
        EXPECT_EQ(ours, std::vector<std::string>{Expected(data, "", R::Interleaved2of5)});
        const auto zx = zelkar::testing::DecodeWithZxing(ToPicture(picture), "ITF");
        // Has to stop the test when nothing was decoded, because the next line indexes the first
        // result.
        ASSERT_FALSE(zx.empty()) << data;
        EXPECT_EQ(zx[0].text, data);
        EXPECT_EQ(zelkar::testing::ZbarText(ToPicture(picture), "itf_" + data), data);
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing
