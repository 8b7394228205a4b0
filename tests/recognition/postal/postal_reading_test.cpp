// Postal symbols read from pictures: zint's Intelligent Mail, RM4SCC,
// Australia Post, POSTNET and PLANET symbols in every orientation, the
// library's own pictures with captions at 150 to 600 dpi, with their corners
// and angles, and the stage's rules (one result per symbol, check digits).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recognition/postal/postal_read_stage.hpp"
#include "symbology/postal_tables.hpp"
#include "util/text.hpp"
#include "postal_test_support.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;

const uint64_t kPostal = PostalReader::ReadTypes();

// The box of the dark pixels.
Rectangle DarkBox(const GrayImage& image) {
    int32_t x0 = image.Width, y0 = image.Height, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < image.Height; ++y)
        for (int32_t x = 0; x < image.Width; ++x)
            if (image.Pixels[static_cast<size_t>(x + y * image.Width)] < 128) {
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return {x0, y0, x1 - x0, y1 - y0};
}

// The result's corners span the box within a few pixels.
void ExpectCornersAround(const DecodedResult& result, const Rectangle& box, int32_t slack) {
    ASSERT_EQ(result.Points().size(), 4u);
    const Rectangle r = result.GetBoundingBox();
    EXPECT_NEAR(r.X, box.X, slack);
    EXPECT_NEAR(r.Y, box.Y, slack);
    EXPECT_NEAR(r.X + r.Width, box.X + box.Width, slack);
    EXPECT_NEAR(r.Y + r.Height, box.Y + box.Height, slack);
}

struct ZintCase {
    const char* name;
    int symbology;
    const char* data;
    R type;
    const char16_t* text;
    const char16_t* check;  // none: nullptr
};

const ZintCase kZintCases[] = {
    {"IM example 1", BARCODE_USPS_IMAIL, "01234567094987654321", R::OneCode, u"01234567094987654321", nullptr},
    {"IM example 2", BARCODE_USPS_IMAIL, "01234567094987654321-01234", R::OneCode, u"0123456709498765432101234",
     nullptr},
    {"IM example 3", BARCODE_USPS_IMAIL, "01234567094987654321-012345678", R::OneCode,
     u"01234567094987654321012345678", nullptr},
    {"IM example 4", BARCODE_USPS_IMAIL, "01234567094987654321-01234567891", R::OneCode,
     u"0123456709498765432101234567891", nullptr},
    {"RM4SCC", BARCODE_RM4SCC, "SN34RD1A", R::RM4SCC, u"SN34RD1A", u"K"},
    {"RM4SCC long", BARCODE_RM4SCC, "W1J0TT3BZ9", R::RM4SCC, u"W1J0TT3BZ9", nullptr},
    {"Australia Post 37", BARCODE_AUSPOST, "39987520", R::AustraliaPost, u"1139987520", nullptr},
    {"Australia Post 52", BARCODE_AUSPOST, "32211324AB1x#", R::AustraliaPost, nullptr, nullptr},
    {"Australia Post 67", BARCODE_AUSPOST, "32211324Ab 12 cD#e", R::AustraliaPost, nullptr, nullptr},
    {"POSTNET 5", BARCODE_POSTNET, "12345", R::Postnet, u"12345", u"5"},
    {"POSTNET 9", BARCODE_POSTNET, "123456789", R::Postnet, u"123456789", u"5"},
    {"POSTNET 11", BARCODE_POSTNET, "12345678901", R::Postnet, u"12345678901", u"4"},
    {"PLANET 11", BARCODE_PLANET, "12345678901", R::Planet, u"12345678901", u"4"},
    {"PLANET 13", BARCODE_PLANET, "1234567890123", R::Planet, u"1234567890123", u"9"},
};

TEST(PostalReading, ZintSymbolsInEveryOrientation) {
    for (const ZintCase& c : kZintCases) {
        for (int rotate : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(c.name) + " turned " + std::to_string(rotate));
            const GrayImage image = ZintPicture(c.symbology, c.data, 1.0f, rotate);
            ASSERT_GT(image.Width, 0);
            const ResultLog results = ReadPostal(image, kPostal);
            ASSERT_EQ(results.size(), 1u);
            DecodedResult& r = *results[0];
            EXPECT_EQ(r.ReadType, Flag(c.type));
            if (c.text) EXPECT_EQ(r.GetText(), c.text);
            if (c.check) EXPECT_EQ(r.CheckText, std::u16string(c.check));
            EXPECT_EQ(r.Angle, static_cast<float>(rotate));
            EXPECT_GT(r.Quality, 90.0f);
            ExpectCornersAround(r, DarkBox(image), 4);
        }
    }
}

TEST(PostalReading, AShortPixelArrayReadsAsItsPicturePaddedWithWhite) {
    // The missing pixels of a short array read as white: the lines through
    // them are sampled point by point, the others straight from the array,
    // and both give the whole picture's readings in every direction.
    for (const ZintCase& c : {kZintCases[0], kZintCases[4], kZintCases[9]}) {
        for (int rotate : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(c.name) + " turned " + std::to_string(rotate));
            const GrayImage whole = ZintPicture(c.symbology, c.data, 1.0f, rotate);
            ASSERT_GT(whole.Width, 0);
            GrayImage cut = whole;
            cut.Pixels.resize(cut.Pixels.size() - static_cast<size_t>(whole.Width) * 10 - 3);
            const ResultLog expected = ReadPostal(whole, kPostal), results = ReadPostal(cut, kPostal);
            ASSERT_EQ(results.size(), expected.size());
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0]->GetText(), expected[0]->GetText());
            EXPECT_EQ(results[0]->Angle, expected[0]->Angle);
            EXPECT_EQ(results[0]->Points(), expected[0]->Points());
            EXPECT_EQ(results[0]->Quality, expected[0]->Quality);
        }
    }
}

TEST(PostalReading, AustraliaPostCustomerInformationModes) {
    // zint: 13 characters are format 59 with C-encoded customer information,
    // 16 digits format 59 with N-encoded information, 18 characters format 62.
    const GrayImage c52 = ZintPicture(BARCODE_AUSPOST, "32211324AB1x#");
    const GrayImage n52 = ZintPicture(BARCODE_AUSPOST, "3221132412345678");
    const GrayImage c67 = ZintPicture(BARCODE_AUSPOST, "32211324Ab 12 cD#e");
    const uint64_t mask = Flag(R::AustraliaPost);
    auto text = [&](const GrayImage& image, int32_t mode) {
        const ResultLog r = ReadPostal(image, mask, 0, mode);
        return r.size() == 1 ? r[0]->GetText() : u"(none)";
    };
    EXPECT_EQ(text(c52, 0), u"5932211324AB1x#");
    EXPECT_EQ(text(n52, 1), u"593221132412345678");
    EXPECT_EQ(text(c67, 0), u"6232211324Ab 12 cD#e");
    // Mode 2 (the default) writes the sixteen bar values as digits 0 to 3.
    const std::u16string raw = text(c52, 2);
    EXPECT_EQ(raw.size(), 26u);
    EXPECT_EQ(raw.substr(0, 10), u"5932211324");
    EXPECT_EQ(raw.find_first_not_of(u"0123", 10), std::u16string::npos);
}

struct OwnCase {
    const char* name;
    int32_t type;  // BarCodeType; 0: Australia Post through the engine
    const char16_t* data;
    int32_t format;
    R readType;
    const char16_t* text;
};

const OwnCase kOwnCases[] = {
    {"POSTNET", 20, u"12345", 0, R::Postnet, u"12345"},
    {"POSTNET 11", 20, u"12345678901", 0, R::Postnet, u"12345678901"},
    {"PLANET 13", 21, u"1234567890123", 0, R::Planet, u"1234567890123"},
    {"Intelligent Mail", 31, u"01234567094987654321", 0, R::OneCode, u"01234567094987654321"},
    {"Intelligent Mail routed", 31, u"0123456709498765432101234567891", 0, R::OneCode,
     u"0123456709498765432101234567891"},
    {"RM4SCC", 37, u"SN34RD1A", 0, R::RM4SCC, u"SN34RD1A"},
    {"Australia Post 11", 0, u"39987520", 11, R::AustraliaPost, u"1139987520"},
    {"Australia Post 59", 0, u"39987520AB1x#", 59, R::AustraliaPost, nullptr},
    {"Australia Post 62", 0, u"39987520Ab 12 cD#e", 62, R::AustraliaPost, nullptr},
};

TEST(PostalReading, OwnPicturesWithCaptionsAtEveryResolution) {
    for (const OwnCase& c : kOwnCases) {
        for (float dpi : {150.0f, 300.0f, 600.0f}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(static_cast<int>(dpi)));
            const GrayImage image =
                c.type ? GeneratedPicture(c.type, c.data, dpi) : GeneratedAustraliaPost(c.data, c.format, dpi);
            ASSERT_GT(image.Width, 0);
            const ResultLog results = ReadPostal(image, kPostal);
            ASSERT_EQ(results.size(), 1u);
            EXPECT_EQ(results[0]->ReadType, Flag(c.readType));
            if (c.text) EXPECT_EQ(results[0]->GetText(), c.text);
            EXPECT_EQ(results[0]->Angle, 0.0f);
            EXPECT_EQ(results[0]->Points().size(), 4u);
        }
    }
}

// A POSTNET picture of the digits as given (check digit included): frame
// bar, five bars a digit, frame bar; px pixels a module.
GrayImage PostnetPicture(const std::u16string& digits, int32_t px, int32_t tall, int32_t low) {
    std::vector<bool> bars{true};
    for (char16_t d : digits)
        for (char16_t b : symbology::kPostnetBars[static_cast<size_t>(d - u'0')]) bars.push_back(b == u'1');
    bars.push_back(true);
    const int32_t border = 20 * px;
    GrayImage image(static_cast<int32_t>(bars.size()) * 2 * px + 2 * border, tall + 2 * border, 255);
    for (size_t i = 0; i < bars.size(); ++i) {
        const int32_t h = bars[i] ? tall : low;
        for (int32_t x = 0; x < px; ++x)
            for (int32_t y = 0; y < h; ++y)
                image.Pixels[static_cast<size_t>(border + static_cast<int32_t>(2 * i) * px + x) +
                             static_cast<size_t>(border + tall - 1 - y) * image.Width] = 0;
    }
    return image;
}

TEST(PostalReading, PostnetCheckDigitIsVerified) {
    const uint64_t mask = Flag(R::Postnet);
    const ResultLog good = ReadPostal(PostnetPicture(u"123455", 3, 40, 16), mask);
    ASSERT_EQ(good.size(), 1u);
    EXPECT_EQ(good[0]->GetText(), u"12345");
    EXPECT_EQ(good[0]->CheckText, std::u16string(u"5"));
    // A wrong check digit: no result, unless check mode 2 keeps every digit.
    EXPECT_TRUE(ReadPostal(PostnetPicture(u"123457", 3, 40, 16), mask).empty());
    const ResultLog unchecked = ReadPostal(PostnetPicture(u"123457", 3, 40, 16), mask, 2);
    ASSERT_EQ(unchecked.size(), 1u);
    EXPECT_EQ(unchecked[0]->GetText(), u"123457");
    EXPECT_EQ(unchecked[0]->CheckText, std::nullopt);
    // Read by the Planet table the keys are not found.
    EXPECT_TRUE(ReadPostal(PostnetPicture(u"123455", 3, 40, 16), Flag(R::Planet)).empty());
}

TEST(PostalReading, OneResultPerSymbolAndStageRules) {
    // Two different symbols on different rows both appear, each once,
    // though each crosses many scan lines.
    const GrayImage a = ZintPicture(BARCODE_POSTNET, "12345");
    const GrayImage b = ZintPicture(BARCODE_RM4SCC, "SN34RD1A");
    GrayImage both(std::max(a.Width, b.Width), a.Height + b.Height, 255);
    for (int32_t y = 0; y < a.Height; ++y)
        std::copy_n(&a.Pixels[static_cast<size_t>(y) * a.Width], a.Width, &both.Pixels[static_cast<size_t>(y) * both.Width]);
    for (int32_t y = 0; y < b.Height; ++y)
        std::copy_n(&b.Pixels[static_cast<size_t>(y) * b.Width], b.Width,
                    &both.Pixels[static_cast<size_t>(y + a.Height) * both.Width]);
    const ResultLog results = ReadPostal(both, kPostal);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0]->GetText(), u"12345");
    EXPECT_EQ(results[1]->GetText(), u"SN34RD1A");

    // The stage appends only when a postal type is asked for.
    GrayScene scene{GrayImage(a)};
    scene.context.ReadTypes = Flag(R::Code128) | Flag(R::QR);
    PostalReadStage stage;
    stage.Run(scene.context);
    EXPECT_TRUE(scene.context.Results.empty());
    scene.context.ReadTypes = Flag(R::Postnet);
    stage.Run(scene.context);
    EXPECT_EQ(scene.context.Results.size(), 1u);

    // A blank picture and one of stripes give nothing.
    EXPECT_TRUE(ReadPostal(GrayImage(300, 200, 255), kPostal).empty());
    std::vector<int32_t> stripes(80, 3);
    EXPECT_TRUE(ReadPostal(VerticalBars(400, 100, 40, stripes), kPostal).empty());
}

}  // namespace
}  // namespace zelkar::recognition::testing
