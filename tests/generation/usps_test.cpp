// USPS Intelligent Mail: the worked examples of USPS-B-3200, the zint
// program's dump, the display text, rejected data, the arithmetic on the
// 102-bit value and the metrics.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "generation/core/encoder_factory.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/linear_gs1_postal/usps_encoder.hpp"
#include "postal_support.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::generation {
namespace {

using testing::PatternRows;
using testing::ZintRows;

// The pattern's bars as the letters of the published bar strings.
std::string Letters(const std::u16string& pattern) {
    std::string out;
    // Bars stand at even indices and the gaps between them at odd ones, hence the step of two. A
    // full bar is written as 1 in the pattern and becomes F; the letters A, D and T pass through
    // unchanged.
    for (size_t i = 0; i < pattern.size(); i += 2) out.push_back(pattern[i] == u'1' ? 'F' : static_cast<char>(pattern[i]));
    return out;
}

// Each call builds its own engine and encoder, so no state carries over between symbols. The
// display text is copied out after encoding, because Encode sets it as a side effect.
std::u16string Encode(const std::u16string& data, std::u16string* display = nullptr) {
    GeneratorEngine engine;
    UspsEncoder encoder(engine);
    std::u16string pattern = encoder.Encode(data);
    if (display) *display = encoder.DisplayText;
    return pattern;
}

struct Example {
    std::string routing;
    std::string bars;
};

const std::vector<Example>& Examples() {
    static const std::vector<Example> examples = {
        {"", "ATTFATTDTTADTAATTDTDTATTDAFDDFADFDFTFFFFFTATFAAAATDFFTDAADFTFDTDT"},
        {"01234", "DTTAFADDTTFTDTFTFDTDDADADAFADFATDDFTAAAFDTTADFAAATDFDTDFADDDTDFFT"},
        {"012345678", "ADFTTAFDTTTTFATTADTAAATFTFTATDAAAFDDADATATDTDTTDFDTDATADADTDFFTFA"},
        {"01234567891", "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
    };
    return examples;
}

constexpr const char* kTracking = "01234567094987654321";

TEST(Usps, PublishedExamples) {
    for (const auto& e : Examples()) {
        const std::u16string pattern = Encode(Latin1ToUtf16(kTracking + e.routing));
        // 65 bars and the 64 gaps between them make 129 characters. The loop below checks that
        // each gap is a single 0.
        ASSERT_EQ(pattern.size(), 129u) << e.routing;
        for (size_t i = 1; i < pattern.size(); i += 2) ASSERT_EQ(pattern[i], u'0');
        EXPECT_EQ(Letters(pattern), e.bars) << e.routing;
    }
}

TEST(Usps, RowsEqualZint) {
    std::vector<std::string> data;
    // zint expects a dash between the 20 tracking digits and the routing code. The encoder gets
    // the same string and drops the dash.
    for (const auto& e : Examples()) data.push_back(kTracking + (e.routing.empty() ? "" : "-" + e.routing));
    std::mt19937 random(85);
    for (int i = 0; i < 6; ++i) {
        std::string d;
        // The second digit must lie between 0 and 4, as the encoder rejects a 5 there, so it is
        // drawn from five values.
        for (int k = 0; k < 20; ++k) d.push_back(static_cast<char>('0' + (k == 1 ? random() % 5 : random() % 10)));
        // The six rounds walk through the permitted routing lengths and give 0, 5, 9, 11, 0 and 5
        // digits.
        const int routing = std::vector<int>{0, 5, 9, 11}[static_cast<size_t>(i % 4)];
        if (routing) d.push_back('-');
        for (int k = 0; k < routing; ++k) d.push_back(static_cast<char>('0' + random() % 10));
        data.push_back(d);
    }
    data.push_back("94999999999999999999-99999999999");  // the largest value
    data.push_back("00000000000000000000");
    for (const auto& d : data) {
        EXPECT_EQ(PatternRows(Encode(Latin1ToUtf16(d)), true), ZintRows(85, d)) << d;
    }
}

TEST(Usps, DisplayTextGroupsTheDigits) {
    struct Case {
        std::u16string data, display;
    };
    // The tracking digits are split 2, 3, 6 and 9, and a routing code is split 5, 4 and 2 as far
    // as it reaches.
    for (const Case& c : {
             Case{u"01234567094987654321", u"01 234 567094 987654321"},
             Case{u"0123456709498765432101234", u"01 234 567094 987654321 01234"},
             Case{u"01234567094987654321012345678", u"01 234 567094 987654321 01234 5678"},
             Case{u"0123456709498765432101234567891", u"01 234 567094 987654321 01234 5678 91"},
         }) {
        std::u16string display;
        Encode(c.data, &display);
        EXPECT_EQ(display, c.display);
    }
}

TEST(Usps, PunctuationIsDropped) {
    EXPECT_EQ(Encode(u"01-234 (567094) 987654321/01234.5678.91"), Encode(u"0123456709498765432101234567891"));
}

TEST(Usps, InvalidDataFails) {
    // The digit count has to be 20, 25, 29 or 31. Letters are dropped like punctuation, so ABC
    // leaves no digits at all and fails as well.
    for (const std::u16string& bad : {
             std::u16string(u"0123456709498765432"),             // 19 digits
             std::u16string(u"01234567094987654321012345"),      // routing code of 6
             std::u16string(u"01234567094987654321012"),         // routing code of 3
             std::u16string(u"05234567094987654321"),            // second digit 5
             std::u16string(u"ABC"),
         }) {
        GeneratorEngine engine;
        UspsEncoder encoder(engine);
        EXPECT_THROW(encoder.Encode(bad), BarcodeException) << Utf16ToUtf8(bad);
    }
}

TEST(Usps, ValueArithmetic) {
    // Adding a digit to 0x...FFFFFF carries through bytes 10 down to 0.
    UspsEncoder::Value value{};
    // Byte 0 is the most significant. With the twelve bytes below it at 0xFF, adding 1 has to turn
    // them all to zero and leave a 1 in byte 0, which shows that the carry runs the whole length.
    for (size_t i = 1; i < 13; ++i) value[i] = 0xFF;
    UspsEncoder::AddDigit(value, 1);
    EXPECT_EQ(value[0], 1u);
    for (size_t i = 1; i < 13; ++i) EXPECT_EQ(value[i], 0u) << i;

    // Multiplying then dividing gives the value back with remainder 0.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        UspsEncoder::Value v{};
        // Two bits in the top byte leave room for the multiplication: at most 3 times ten plus the
        // carry from below stays under 40, so nothing is lost off the top.
        v[0] = random() & 0x03;
        for (size_t i = 1; i < 13; ++i) v[i] = random() & 0xFF;
        UspsEncoder::Value w = v;
        UspsEncoder::MultiplyBy(w, 10);
        UspsEncoder::AddDigit(w, 7);
        // DivideBy leaves the quotient in its argument and returns the remainder. The 7 added
        // after the multiplication must therefore come back, and w must equal the starting value
        // again.
        EXPECT_EQ(UspsEncoder::DivideBy(w, 10), 7u);
        EXPECT_EQ(w, v);
    }
}

TEST(Usps, CharacterTables) {
    // There are 1287 ways to set 5 of 13 bits and 78 ways to set 2. With the right size, no
    // duplicates and the right bit count, each possible value appears exactly once.
    for (auto [n, length] : {std::pair{5, size_t{1287}}, std::pair{2, size_t{78}}}) {
        const auto table = UspsEncoder::BuildNof13Table(n, length);
        ASSERT_EQ(table.size(), length);
        EXPECT_EQ(std::set<uint32_t>(table.begin(), table.end()).size(), length);
        for (uint32_t v : table) EXPECT_EQ(std::popcount(v), n);
    }
    const auto five = UspsEncoder::BuildNof13Table(5, 1287);
    EXPECT_EQ(five[0], 31u);        // 0b0000000011111
    EXPECT_EQ(five[1], 7936u);      // its mirror image
    EXPECT_EQ(five[1286], 496u);    // the first palindrome, 0b0000111110000, at the top
}

TEST(Usps, MetricsAndBarExtents) {
    GeneratorEngine engine;
    UspsEncoder encoder(engine);
    encoder.ComputeMetrics();
    EXPECT_EQ(encoder.LayoutInfo.ModuleWidth, 2);
    EXPECT_EQ(encoder.LayoutInfo.BarHeight, 13);
    EXPECT_EQ(encoder.LayoutInfo.AscenderExtension, 4);

    // LayoutBars works from ModulePattern and the metrics, so both have to be set before it is
    // called.
    encoder.ModulePattern = encoder.Encode(Latin1ToUtf16(kTracking));
    const BarRectangles r = encoder.LayoutBars(0);
    ASSERT_EQ(r.Bars.size(), 65u);
    const std::string letters = Letters(encoder.ModulePattern);
    for (size_t k = 0; k < 65; ++k) {
        const Rectangle& bar = r.Bars[k];
        // A bar of 2 and a gap of 2 give a pitch of 4. Of the height of 13 the extensions take 4
        // at each end, so the middle part runs from 4 to 9: A adds the upper extension, D the
        // lower one, F both and T none.
        EXPECT_EQ(bar.X, static_cast<int32_t>(4 * k));
        EXPECT_EQ(bar.Width, 2);
        const int32_t top = bar.Y, bottom = bar.Y + bar.Height;
        switch (letters[k]) {
            case 'F': EXPECT_EQ(top, 0); EXPECT_EQ(bottom, 13); break;
            case 'A': EXPECT_EQ(top, 0); EXPECT_EQ(bottom, 9); break;
            case 'D': EXPECT_EQ(top, 4); EXPECT_EQ(bottom, 13); break;
            case 'T': EXPECT_EQ(top, 4); EXPECT_EQ(bottom, 9); break;
            default: ADD_FAILURE() << letters[k];
        }
    }
    // Out-of-range values fall back; the module stays one pixel at 20 dpi.
    engine.SetDpiX(20);
    UspsEncoder low(engine);
    low.ComputeMetrics();
    EXPECT_EQ(low.LayoutInfo.ModuleWidth, 1);
}

TEST(Usps, FactoryRow) {
    GeneratorEngine engine;
    // Comparing typeid on the dereferenced result demands exactly this class, where a dynamic_cast
    // would also accept one derived from it.
    EXPECT_EQ(typeid(*EncoderFactory::Create(SymbologyType::OneCode, engine)), typeid(UspsEncoder));
}

}  // namespace
}  // namespace zelkar::generation
