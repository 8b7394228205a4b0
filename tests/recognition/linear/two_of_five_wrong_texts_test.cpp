// The wrong texts typical of the 2 of 5 family and the test that keeps them
// out: a short Interleaved 2 of 5 reading inside a longer symbol (a start
// pattern, four narrow elements, and a stop pattern, wide bar, narrow space,
// narrow bar, occur inside symbols), narrow/wide patterns forced onto the
// bars of EAN/UPC and Code 128, and widths that do not separate into two
// classes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linear_reading_support.hpp"
#include "recognition/linear/code39_codabar_widths.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"
#include "recognition/linear/two_of_five_readers.hpp"
#include "recognition/linear/two_width_reading_check.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "two_of_five_symbols.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }
constexpr uint64_t kTwoOfFive = ReadFlagRange(R::Standard2of5, R::ITF6) |
                                ReadFlags({R::DeutschePostIdentcode, R::DeutschePostLeitcode, R::OPC});

std::vector<std::string> Texts(const ResultLog& log) {
    std::vector<std::string> out;
    for (const auto& r : log) out.push_back(Utf16ToUtf8(r->GetText() + r->CheckText.value_or(u"")));
    return out;
}

const LinearReaderEntry kInterleavedReaders[] = {&Interleaved2of5Reader::Read, &ItalianPost25Reader::Read,
                                                 &Itf14Reader::Read, &Itf6Reader::Read, &IdentcodeReader::Read,
                                                 &LeitcodeReader::Read, &OpcReader::Read};

// The elements from..to (exclusive) of the widths.
Widths Cut(const Widths& w, size_t from, size_t to) { return Widths(w.begin() + from, w.begin() + to); }

// A line of the locator over the middle row's pixels from..to, padded with
// 200 light values on each side as the locator's first probe of a region
// is: its light ends say nothing about the picture beside them.
ResultLog ReadLocatedPart(const GrayImage& picture, int32_t from, int32_t to, LinearReaderEntry reader) {
    GrayScene scene{GrayImage(picture)};
    auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
    const int32_t y = picture.Height / 2;
    LocatedScanLine line(from, y, to - 1, y, scene.context, collector);
    std::vector<uint8_t> values(200, 255);
    for (int32_t x = from; x < to; ++x)
        values.push_back(picture.Pixels[static_cast<size_t>(x + y * picture.Width)] < 128 ? 0 : 255);
    values.insert(values.end(), 200, 255);
    line.BuildRuns(values);
    line.ValueOrigin = {static_cast<float>(from - 200), static_cast<float>(y)};
    line.ValueStep = {1, 0};
    reader(line, {});
    return line.Results();
}

// A located line over part of a longer symbol, from its start to the end of
// one of its bars or from the start of one of its bars to its end: the
// padding would pass any quiet zone test on the line; the picture beside the
// part holds the symbol's other bars. Pairs 10, 12, 50 and 84 begin with
// wide bar, narrow space, narrow bar, a stop pattern; pair 00 with four
// narrow elements, a start pattern.
TEST(TwoOfFiveWrongTexts, ReadingInsideALongerSymbolIsRefused) {
    const std::string digits = "00109912335084127766";
    const Widths full = ItfWidths(digits);
    const GrayImage picture = WidthsPicture(full, 2, 12, 12, 20);
    std::vector<int32_t> edges = {24};  // pixel where each element starts, the quiet zone before them
    for (double w : full) edges.push_back(edges.back() + static_cast<int32_t>(w * 2));
    for (LinearReaderEntry reader : kInterleavedReaders) {
        for (size_t end = 5; end < full.size(); end += 2)
            EXPECT_TRUE(ReadLocatedPart(picture, 0, edges[end], reader).empty()) << "up to element " << end;
        for (size_t begin = 2; begin + 4 < full.size(); begin += 2)
            EXPECT_TRUE(ReadLocatedPart(picture, edges[begin], picture.Width, reader).empty())
                << "from element " << begin;
    }
    const auto whole = ReadLocatedPart(picture, 0, picture.Width, &Interleaved2of5Reader::Read);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(whole[0]->GetText()), digits);
}

// The picture's edge may cut a quiet zone (the engine asks for none where a
// line ends), not a bar: a symbol cut through a bar gives no reading of its
// first or last part.
TEST(TwoOfFiveWrongTexts, SymbolCutThroughABarGivesNoShortReading) {
    const std::string digits = "00109912335084127766";
    const Widths full = ItfWidths(digits);
    LinearReaderSettings unchecked;
    unchecked.CheckMode = 2;
    for (const LinearReaderSettings& settings : {LinearReaderSettings{}, unchecked}) {
        for (size_t end = 5; end < full.size(); end += 2) {
            const GrayImage picture = WidthsPicture(Cut(full, 0, end), 2, 12, 0);
            for (LinearReaderEntry reader : kInterleavedReaders)
                EXPECT_TRUE(ReadRow(picture, reader, settings).empty()) << "cut after element " << end;
        }
        for (size_t begin = 2; begin + 4 < full.size(); begin += 2) {
            const GrayImage picture = WidthsPicture(Cut(full, begin, full.size()), 2, 0, 12);
            for (LinearReaderEntry reader : kInterleavedReaders)
                EXPECT_TRUE(ReadRow(picture, reader, settings).empty()) << "cut before element " << begin;
        }
    }
    EXPECT_EQ(Texts(ReadRow(WidthsPicture(full, 2), &Interleaved2of5Reader::Read)), std::vector<std::string>{digits});
}

// The whole stage over the long symbol upright, turned and tilted: its one
// reading is the whole symbol.
TEST(TwoOfFiveWrongTexts, LongSymbolGivesOnlyItsWholeReading) {
    const std::string digits = "00109912335084127766";
    const GrayImage picture = WidthsPicture(ItfWidths(digits), 2, 12, 12, 60);
    for (const GrayImage& p : {picture, Turned(picture, 1), RotatedBy(picture, 4), RotatedBy(picture, -8)}) {
        const auto texts = Texts(ReadLinear(p, kTwoOfFive));
        ASSERT_FALSE(texts.empty());
        for (const auto& t : texts) EXPECT_EQ(t, digits);
    }
}

// EAN-13, UPC-A, EAN-8 and Code 128 symbols drawn by zint, scanned for every
// 2 of 5 type: their bars of one to four modules are no narrow/wide symbol.
TEST(TwoOfFiveWrongTexts, OtherSymbologiesGiveNoTwoOfFiveReading) {
    const struct { int zint; const char* data; } symbols[] = {
        {13, "590123412345"}, {13, "400638133393"}, {13, "123456789012"}, {13, "000000000000"},
        {13, "978030640615"}, {34, "03600029145"},  {13, "9638507"},      {20, "1234567890"},
        {20, "00112233445566"}, {20, "Hello World"},
    };
    for (const auto& s : symbols)
        for (int32_t px : {2, 3}) {
            const GrayImage picture = FromModules(ZintModules(s.zint, s.data), px, 40 * px);
            EXPECT_TRUE(ReadLinear(picture, kTwoOfFive).empty())
                << s.data << " at " << px << ": " << ::testing::PrintToString(Texts(ReadLinear(picture, kTwoOfFive)));
        }
}

TEST(TwoWidthReadingCheck, WidthsMustSeparateIntoTwoClasses) {
    // An ITF pair 17 between start and stop at 4 pixels a module, wide 3.
    const std::vector<int32_t> classes = {1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 1, 1};
    const struct { std::vector<int32_t> widths; bool clean; const char* what; } cases[] = {
        {{4, 4, 4, 4, 12, 4, 4, 4, 4, 4, 4, 12, 12, 12, 12, 4, 4}, true, "ideal"},
        {{5, 3, 5, 3, 13, 3, 5, 3, 5, 3, 5, 11, 13, 11, 13, 3, 5}, true, "print gain: bars a pixel wider"},
        {{4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 12, 16, 12, 12, 4, 4}, false, "wide bars of 2 and 4 modules"},
        {{4, 4, 4, 4, 12, 4, 4, 4, 13, 4, 4, 12, 12, 12, 12, 4, 4}, false, "a narrow bar wider than a wide one"},
        {{4, 4, 4, 4, 5, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 4, 4}, false, "ratio 1.25"},
        {{4, 4, 4, 4, 18, 4, 4, 4, 4, 4, 4, 18, 18, 18, 18, 4, 4}, false, "ratio 4.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TwoWidthReadingCheck::ClassifiesCleanly(c.widths, classes, 20, 1.8f, 3.2f), c.clean) << c.what;
}

TEST(TwoWidthReadingCheck, QuietZones) {
    using M = TwoWidthReadingCheck::Margin;
    // Narrow 2, widest space 6, quiet zone of 6 narrow.
    const struct { M margin; bool quiet; const char* what; } cases[] = {
        {{12, 0, false}, true, "six narrow widths"},
        {{11, 0, false}, false, "less, followed by a bar"},
        {{2, 0, true}, true, "light up to the picture's edge, which may cut the quiet zone"},
        {{0.5, 0, true}, false, "the edge cuts a bar"},
        {{8, 10, false}, true, "a bearer bar"},
        {{8, 4, false}, true, "a bearer bar of two narrow widths"},
        {{8, 3, false}, false, "a narrower bar"},
        {{6, 10, false}, false, "no wider than a space before the bearer"},
    };
    for (const auto& c : cases) EXPECT_EQ(TwoWidthReadingCheck::IsQuiet(c.margin, 2, 6, 6.0f), c.quiet) << c.what;
}

}  // namespace
}  // namespace zelkar::recognition::testing

namespace zelkar::recognition::testing {
namespace {

// A reading of the first eight digits of a ten-digit ITF along its bars
// goes; the same digits elsewhere in the picture, or inside a reading of
// another family, stay.
TEST(TwoOfFiveWrongTexts, PartOfALongerReadingAtItsPlaceGoes) {
    auto reading = [](std::u16string text, R type, int32_t x, int32_t y, int32_t w) {
        return DecodedResult::FromTextAndPoints(std::move(text), Flag(type), {{x, y}, {x + w, y}, {x + w, y + 40}, {x, y + 40}});
    };
    ResultLog list = {reading(u"00536119", R::Interleaved2of5, 10, 10, 160),
                      reading(u"0053611912", R::Interleaved2of5, 10, 12, 200),
                      reading(u"00536119", R::Interleaved2of5, 10, 400, 160),
                      reading(u"536119", R::Code128, 10, 10, 120)};
    LinearMergePasses::DropInnerTwoOfFiveReadings(list);
    std::vector<std::string> texts;
    for (const auto& r : list) texts.push_back(Utf16ToUtf8(r->GetText()) + "@" + std::to_string(r->Points()[0].Y));
    EXPECT_EQ(texts, (std::vector<std::string>{"0053611912@12", "00536119@400", "536119@10"}));
}

}  // namespace
}  // namespace zelkar::recognition::testing

namespace zelkar::recognition::testing {
namespace {

// A located row across a short ITF, upright and turned by small angles,
// read from its first bar to its last, or between a bar inside it (the
// reading holding a wide space) and an end: the end bars
// of the whole reading have light beside their middle; a bar inside has the
// symbol's next bars beside it, wherever the row crosses it (a tilted
// symbol's row leaves through the bars' tips). A picture of one-pixel
// modules is not judged.
TEST(TwoOfFiveWrongTexts, EndBarsFollowedAlongTheirLength) {
    const Widths widths = ItfWidths("0053");
    for (const double degrees : {0.0, -10.0, 10.0}) {
        const GrayImage picture = RotatedBy(WidthsPicture(widths, 3, 12, 12, 60), degrees);
        GrayScene scene{GrayImage(picture)};
        auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
        const int32_t y = picture.Height / 2;
        LocatedScanLine line(0, y, picture.Width - 1, y, scene.context, collector);
        std::vector<uint8_t> values(200, 255);
        for (int32_t x = 0; x < picture.Width; ++x)
            values.push_back(picture.Pixels[static_cast<size_t>(x + y * picture.Width)] < 128 ? 0 : 255);
        values.insert(values.end(), 200, 255);
        line.BuildRuns(values);
        line.ValueOrigin = {-200, static_cast<float>(y)};
        line.ValueStep = {1, 0};
        const auto bars = static_cast<int32_t>(line.GetRunLengths(line.GetThreshold()).size()) - 2;
        ASSERT_EQ(bars, static_cast<int32_t>(widths.size())) << degrees;
        const auto held = DecodedResult::FromText(u"", Flag(R::Interleaved2of5));
        DecodedResult& reading = *held;
        reading.FirstElement = 1;
        reading.LastElement = bars;
        EXPECT_TRUE(NarrowWideReading::EndBarsStandAlone(line, reading)) << degrees;
        // Bars of the second pair and the stop's wide bar; from a bar of the
        // first pair on.
        for (int32_t last : {17, 21, 25}) {
            reading.LastElement = last;
            EXPECT_FALSE(NarrowWideReading::EndBarsStandAlone(line, reading)) << degrees << " up to " << last;
        }
        for (int32_t first : {7, 11}) {
            reading.FirstElement = first;
            reading.LastElement = bars;
            EXPECT_FALSE(NarrowWideReading::EndBarsStandAlone(line, reading)) << degrees << " from " << first;
        }
    }
    const GrayImage fine = WidthsPicture(widths, 1, 12, 12, 60);
    GrayScene scene{GrayImage(fine)};
    auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
    LocatedScanLine line(0, 30, fine.Width - 1, 30, scene.context, collector);
    std::vector<uint8_t> values;
    for (int32_t x = 0; x < fine.Width; ++x) values.push_back(fine.Pixels[static_cast<size_t>(x + 30 * fine.Width)] < 128 ? 0 : 255);
    line.BuildRuns(values);
    line.ValueOrigin = {0, 30};
    line.ValueStep = {1, 0};
    auto fineReading = DecodedResult::FromText(u"", Flag(R::Interleaved2of5));
    DecodedResult& reading = *fineReading;
    reading.FirstElement = 1;
    reading.LastElement = 9;
    EXPECT_TRUE(NarrowWideReading::EndBarsStandAlone(line, reading));
}

}  // namespace
}  // namespace zelkar::recognition::testing
