// Code 93: the definition against the generation side's patterns, the text
// steps of the Standard and Extended readers (shift tokens, the full-ASCII
// pairs, check characters taken off as text), and symbols drawn by zint and
// by the library's own encoders read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "code93_code16k_pictures.hpp"
#include "generation/linear/code93_encoders.hpp"
#include "linear_reading_support.hpp"
#include "support/pattern_raster.hpp"
#include "recognition/linear/code93_definition.hpp"
#include "recognition/linear/code93_line_extension.hpp"
#include "recognition/linear/code93_readers.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "symbology/check_digit.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }

// The symbol values of a text whose shift characters are written as tokens.
std::u16string Values(std::u16string_view tokens) {
    std::u16string values;
    for (size_t i = 0; i < tokens.size();) {
        const int32_t t = Code93Characters::TokenValue(tokens.substr(i));
        if (tokens[i] == u'(' && t >= 0) {
            values.push_back(static_cast<char16_t>(256 + t - 43));
            i += 3;
        } else {
            values.push_back(tokens[i++]);
        }
    }
    return values;
}

// The values of data in token form followed by its check characters C and K.
std::u16string WithCheck(std::u16string_view data) {
    const auto check = LinearCheck::CheckTextFor(Flag(R::Code93Extended), std::u16string(data));
    EXPECT_TRUE(check);
    return Values(std::u16string(data) + check.value_or(u""));
}

DecodedResult Candidate(const std::u16string& values) {
    return DecodedResult(values, 0, 0, Code93Definition::kStartStop, Code93Definition::kStartStop,
                         Flag(R::Code93Standard));
}

// What the Standard reader's text and check steps make of the values:
// "<refused>" when either refuses.
std::u16string Standard(const std::u16string& values, int32_t checkMode = 0, std::u16string* check = nullptr) {
    DecodedResult r = Candidate(values);
    if (!Code93Reader::TextStep(r)) return u"<refused>";
    if (checkMode != 2 && !Code93Reader::ValidateCheck(r)) return u"<refused>";
    if (check) *check = r.CheckText.value_or(u"<none>");
    return r.Text;
}

std::u16string Extended(const std::u16string& values, int32_t checkMode = 0, std::u16string* check = nullptr) {
    DecodedResult r = Candidate(values);
    LinearReaderSettings settings;
    settings.CheckMode = checkMode;
    if (!Code93ExtendedReader::DecodeText(r, settings)) return u"<refused>";
    if (check) *check = r.CheckText.value_or(u"<none>");
    return r.Text;
}

// Some data of the characters whose check character K (or both C and K)
// is a shift character.
std::u16string DataWithShiftChecks(bool both) {
    const std::u16string chars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char16_t a : chars)
        for (char16_t b : chars)
            for (char16_t c : chars) {
                const std::u16string data{a, b, c};
                const std::u16string v = WithCheck(data);
                const bool k = Code93Definition::IsShift(v.back()), cs = Code93Definition::IsShift(v[v.size() - 2]);
                if (both ? (k && cs) : (k && !cs)) return data;
            }
    return {};
}

TEST(Code93Definition, PatternsAreThoseOfTheEncoder) {
    const Code93Definition& d = Code93Definition::Instance();
    const auto& patterns = generation::Code93Encoder::Patterns();
    for (size_t v = 0; v < 47; ++v) {
        std::vector<int32_t> widths;
        const std::u16string_view m = patterns[v];
        for (size_t i = 0; i < m.size();) {
            size_t j = i;
            while (j < m.size() && m[j] == m[i]) ++j;
            widths.push_back(static_cast<int32_t>(j - i));
            i = j;
        }
        int16_t value = 0;
        ASSERT_TRUE(d.MatchCharacter(widths, PatternKind::Character, value)) << v;
        const int32_t expected = v < 43 ? Code93Characters::Alphabet[v] : static_cast<int32_t>(256 + v - 43);
        EXPECT_EQ(value, expected) << v;
    }
    int16_t value = 0;
    EXPECT_TRUE(d.MatchCharacter(std::vector<int32_t>{1, 1, 1, 1, 4, 1}, PatternKind::Start, value));
    EXPECT_EQ(value, 42);
    // The stop with its termination bar.
    EXPECT_TRUE(d.MatchCharacter(std::vector<int32_t>{1, 1, 1, 1, 4, 1, 1}, PatternKind::Stop, value));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(d.GetPatternLength(42), 6);
    EXPECT_EQ(d.GetReadType(), Flag(R::Code93Standard));
}

// The tokens are those the generation side writes into check texts; a
// check character that is a shift is compared as its token.
TEST(Code93Standard, ShiftTokensAndCheckTexts) {
    for (int32_t v = 256; v <= 259; ++v)
        EXPECT_EQ(Code93Definition::ShiftToken(v), Code93Characters::ShiftTokens[static_cast<size_t>(v - 256)]);
    std::u16string check;
    EXPECT_EQ(Standard(WithCheck(u"TEST"), 0, &check), u"TEST");
    EXPECT_EQ(check, *LinearCheck::CheckTextFor(Flag(R::Code93Standard), u"TEST"));
    EXPECT_EQ(Standard(WithCheck(u"TEST"), 2), u"TEST" + check);

    const std::u16string k = DataWithShiftChecks(false), ck = DataWithShiftChecks(true);
    ASSERT_FALSE(k.empty());
    ASSERT_FALSE(ck.empty());
    EXPECT_EQ(Standard(WithCheck(k), 0, &check), k);
    EXPECT_EQ(check.size(), 4u);
    EXPECT_EQ(check, *LinearCheck::CheckTextFor(Flag(R::Code93Extended), k));
    EXPECT_EQ(Standard(WithCheck(ck)), u"<refused>");
    // A shift pair in the data is the Extended reader's.
    EXPECT_EQ(Standard(WithCheck(u"(+)AB")), u"<refused>");
    EXPECT_EQ(Standard(WithCheck(u"TEST"), 0).size(), 4u);
    // A wrong check character.
    std::u16string wrong = WithCheck(u"TEST");
    wrong.back() = wrong.back() == u'A' ? u'B' : u'A';
    EXPECT_EQ(Standard(wrong), u"<refused>");
}

TEST(Code93Standard, LooksExtended) {
    EXPECT_FALSE(Code93Reader::LooksExtended(u"TESTAB"));
    EXPECT_FALSE(Code93Reader::LooksExtended(u"TESTA(%)"));
    EXPECT_FALSE(Code93Reader::LooksExtended(u"TEST(%)A"));
    EXPECT_TRUE(Code93Reader::LooksExtended(u"TEST($)(%)"));
    EXPECT_TRUE(Code93Reader::LooksExtended(u"(+)ATESTAB"));
    EXPECT_TRUE(Code93Reader::LooksExtended(u"TE(/)STAB"));
}

TEST(Code93Extended, FullAsciiPairs) {
    const auto table = Code93ExtendedReader::ShiftPairTable();
    EXPECT_EQ(table.size(), 92u);
    // Every ASCII character the encoder writes as a pair reads back.
    const auto& encoder = generation::Code93ExtendedEncoder::CheckInputTable();
    for (size_t c = 0; c < 128; ++c) {
        if (encoder[c].size() == 1) continue;
        EXPECT_EQ(Code93ExtendedReader::FindShiftPair(table, encoder[c]), static_cast<int32_t>(c)) << c;
    }
    // The pairs of DEL.
    for (const char16_t* key : {u"(%)T", u"(%)X", u"(%)Y", u"(%)Z"}) {
        EXPECT_EQ(Code93ExtendedReader::FindShiftPair(table, key), 127);
        EXPECT_EQ(Extended(WithCheck(std::u16string(key) + u"A")), u"\x7F" u"A");
    }
    EXPECT_EQ(Code93ExtendedReader::FindShiftPair(table, u"(/)M"), 256);
    EXPECT_EQ(Code93ExtendedReader::FindShiftPair(table, u"(/)D"), u'$');
}

TEST(Code93Extended, TextsAndChecks) {
    std::u16string check;
    EXPECT_EQ(Extended(WithCheck(u"(+)A(+)B1"), 0, &check), u"ab1");
    EXPECT_EQ(check, *LinearCheck::CheckTextFor(Flag(R::Code93Extended), u"(+)A(+)B1"));
    // Plain data reads as it is; the check characters stay out with check mode 2 too.
    EXPECT_EQ(Extended(WithCheck(u"TEST")), u"TEST");
    check.clear();
    EXPECT_EQ(Extended(WithCheck(u"(+)A(+)B1"), 2, &check), u"ab1");
    EXPECT_EQ(check, u"<none>");
    // A shift without a pair for its character vanishes.
    EXPECT_EQ(Extended(WithCheck(u"A(/)MB")), u"AB");
    // Two shifts in a row, in the data or as C and K.
    EXPECT_EQ(Extended(WithCheck(u"A(/)(+)B")), u"<refused>");
    EXPECT_EQ(Extended(WithCheck(DataWithShiftChecks(true))), u"<refused>");
    EXPECT_EQ(Extended(WithCheck(DataWithShiftChecks(false))), DataWithShiftChecks(false));
    std::u16string wrong = WithCheck(u"(+)A(+)B1");
    wrong[wrong.size() - 2] = wrong[wrong.size() - 2] == u'A' ? u'B' : u'A';
    EXPECT_EQ(Extended(wrong), u"<refused>");
    EXPECT_EQ(Extended(u"A"), u"<refused>");
}

// zint draws every ASCII character: a row at 2 px a module through each
// reader, then whole pictures at 1.5-4 px (2.5 px: modules of 2 and 3 px by
// turns), turned, through the read stage: every one reads.
TEST(Code93Readers, ZintSymbols) {
    constexpr int kCode93 = 25;
    struct Case { std::string data; std::u16string standard; };
    const Case cases[] = {
        {"TEST", u"TEST"},
        {"CODE 93-./$+%", u"CODE 93-./$+%"},
        {"Hello, World!", u""},
        {"a+b=c {x|y} ~", u""},
        {"\x01\x1F\x7F@`z", u""},
    };
    const uint64_t both = Flag(R::Code93Standard) | Flag(R::Code93Extended);
    std::string misses;
    for (const Case& c : cases) {
        const std::u16string text = Utf8ToUtf16(c.data);
        if (c.data.find('\x01') == std::string::npos) {
            const GrayImage image = FromModules(ZintModules(kCode93, c.data), 2, 20);
            const auto standard = ReadRow(image, &Code93Reader::Read);
            EXPECT_EQ(standard.empty() ? u"" : standard[0]->GetText(), c.standard) << c.data;
            const auto extended = ReadRow(image, &Code93ExtendedReader::Read);
            ASSERT_EQ(extended.size(), 1u) << c.data;
            EXPECT_EQ(extended[0]->GetText(), text);
        }
        // With both types asked for, a symbol of plain data gives one of
        // the two results; every result has the right text.
        for (const double px : {1.5, 2.0, 2.5, 3.0, 4.0})
            for (const double turn : {0.0, 90.0, 180.0, 270.0, 4.0, -7.0}) {
                const std::string at = c.data + " at " + std::to_string(px) + " px, " + std::to_string(turn);
                const auto r = Scan(ZintPicture(kCode93, c.data, px, turn), both);
                for (const auto& one : r) {
                    EXPECT_EQ(one.check.size() >= 2, true) << at;
                    EXPECT_EQ(one.text, one.type == Flag(R::Code93Standard) ? c.standard : text) << at;
                }
                if (r.size() != 1) misses += "\n  " + at + ": " + std::to_string(r.size());
            }
    }
    EXPECT_EQ(misses, "");
}

// zint pictures of plain and full-ASCII data read alike by the library,
// zxing-cpp and zbar (all three give the full-ASCII text), upright and turned
// (at 2 px a module zxing-cpp 1.4 reads only short ones).
TEST(Code93Readers, SameContentAsZxingAndZbar) {
    const std::string data[] = {"TEST93", "CODE 93-./$+%", "Hello, World!", "a+b=c {x|y} ~"};
    const uint64_t both = Flag(R::Code93Standard) | Flag(R::Code93Extended);
    for (const std::string& d : data)
        for (const double px : {3.0, 4.0})
            for (const double turn : {0.0, 90.0}) {
                const std::string at = d + " at " + std::to_string(px) + " px, " + std::to_string(turn);
                zelkar::testing::TestSymbol symbol;
                symbol.Zint = 25;
                symbol.Input = d;
                zelkar::testing::Degradation degradation;
                degradation.ModulePixels = px;
                degradation.TurnDegrees = turn;
                degradation.QuietModules = 10;
                const auto picture = zelkar::testing::DegradedPicture(symbol, degradation, 1);
                const auto zxing = zelkar::testing::DecodeWithZxing(picture, "Code93");
                ASSERT_EQ(zxing.size(), 1u) << at;
                EXPECT_EQ(zxing[0].text, d) << at;
                if (turn == 0) EXPECT_EQ(zelkar::testing::ZbarText(picture, "code93"), d) << at;
                const auto ours = Scan(ToGrayImage(picture), both);
                ASSERT_EQ(ours.size(), 1u) << at;
                EXPECT_EQ(Utf16ToUtf8(ours[0].text), zxing[0].text) << at;
            }
}

// Bars of other symbologies never read as Code 93 or Code 16K: Code 128,
// EAN-13, Code 39, Interleaved 2 of 5 and Codabar, upright and turned.
TEST(Code93Readers, NoReadingAcrossOtherSymbols) {
    const struct { int zint; const char* data; } others[] = {
        {20, "CODE93 IN 128"}, {13, "590123412345"}, {8, "CODE 93 TEST"}, {3, "12345678901234"},
        {18, "A1234567890B"}, {20, "12345678"},
    };
    const uint64_t ours = Flag(R::Code93Standard) | Flag(R::Code93Extended) | Flag(R::Code16K);
    for (const auto& o : others)
        for (const double turn : {0.0, 90.0, 5.0})
            for (const auto& r : Scan(ZintPicture(o.zint, o.data, 2.5, turn), ours))
                ADD_FAILURE() << o.zint << " " << o.data << " at " << turn << ": " << Utf16ToUtf8(r.text);
}

// The library's own Code 93 and Code 93 Extended with a caption and the
// text, 1.5-4 px a module, every quarter turn: every one reads. Among them
// short symbols at 4 px whose wide spaces split them into regions whose
// lines each cover a part, and the long extended one at 1.5 px, whose
// located lines lose narrow bars: their lines are sampled again beyond
// their open ends.
TEST(Code93Readers, OwnSymbols) {
    const struct { SymbologyType type; std::u16string data; uint64_t read; } cases[] = {
        {SymbologyType::Code93Standard, u"ZELKAR 93", Flag(R::Code93Standard)},
        {SymbologyType::Code93Standard, u"12345-$/+%", Flag(R::Code93Standard)},
        {SymbologyType::Code93Extended, u"Zelkar reads 93!", Flag(R::Code93Extended)},
    };
    std::string misses;
    for (const auto& c : cases)
        for (const float px : {1.5f, 2.0f, 2.5f, 3.0f, 4.0f})
            for (const float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
                const auto r = Scan(OwnPicture(c.type, c.data, px, rotation), c.read);
                for (const auto& one : r) {
                    EXPECT_EQ(one.text, c.data);
                    EXPECT_EQ(one.check.size() >= 2, true);
                }
                char at[64];
                std::snprintf(at, sizeof at, "%s %.1f %.0f", Utf16ToUtf8(c.data).c_str(), px, rotation);
                if (r.size() != 1) misses += "\n  " + std::string(at) + ": " + std::to_string(r.size());
            }
    EXPECT_EQ(misses, "");
}

// The columns [first, last] of the bars of an upright own symbol: those of
// the row with the most edges (caption and text lie above and below).
std::pair<int32_t, int32_t> BarColumns(const GrayImage& image, int32_t& barRow) {
    int32_t most = -1;
    for (int32_t y = 0; y < image.Height; ++y) {
        int32_t edges = 0;
        for (int32_t x = 1; x < image.Width; ++x)
            edges += (image.Pixels[static_cast<size_t>(x + y * image.Width)] < 128) !=
                     (image.Pixels[static_cast<size_t>(x - 1 + y * image.Width)] < 128);
        if (edges > most) {
            most = edges;
            barRow = y;
        }
    }
    int32_t first = image.Width, last = -1;
    for (int32_t x = 0; x < image.Width; ++x)
        if (image.Pixels[static_cast<size_t>(x + barRow * image.Width)] < 128) {
            first = std::min(first, x);
            last = x;
        }
    return {first, last};
}

// A symbol cut short (its start and some characters, or some characters
// and its stop, the rest of the label blank) reads as nothing, although its
// lines hold an open end: the rows sampled beyond it find no other end.
TEST(Code93Readers, CutSymbolsOnly) {
    const uint64_t both = Flag(R::Code93Standard) | Flag(R::Code93Extended);
    const struct { SymbologyType type; std::u16string data; } symbols[] = {
        {SymbologyType::Code93Standard, u"ZELKAR 93"},
        {SymbologyType::Code93Extended, u"Zelkar reads 93!"},
    };
    for (const auto& symbol : symbols)
        for (const float px : {1.5f, 2.0f, 4.0f})
            for (const double kept : {0.45, 0.7, 0.9})
                for (const bool startSide : {true, false}) {
                    GrayImage image = OwnPicture(symbol.type, symbol.data, px, 0);
                    int32_t row = 0;
                    const auto [first, last] = BarColumns(image, row);
                    ASSERT_LT(first, last);
                    const auto cut = static_cast<int32_t>(std::lround((last - first) * kept));
                    for (int32_t y = 0; y < image.Height; ++y)
                        for (int32_t x = 0; x < image.Width; ++x)
                            if (startSide ? x > first + cut : x < last - cut)
                                image.Pixels[static_cast<size_t>(x + y * image.Width)] = 255;
                    for (const int quarters : {0, 1, 2})
                        for (const auto& r : Scan(Turned(image, quarters), both))
                            ADD_FAILURE() << Utf16ToUtf8(symbol.data) << " at " << px << " px, " << kept
                                          << (startSide ? " from the start" : " to the stop") << ", turned "
                                          << quarters << ": " << Utf16ToUtf8(r.text);
                }
}

// The runs of a row (light first, 3 units a module) of the given patterns
// between quiet zones of 20 modules: 's' the start, 'e' the stop with its
// termination bar, '~' a light gap of 15 modules, a character its pattern.
std::vector<int32_t> PartRuns(std::u16string_view patterns) {
    const Code93Definition& d = Code93Definition::Instance();
    std::string modules(20, '0');
    for (const char16_t p : patterns) {
        std::vector<int32_t> widths;
        if (p == u'~') {
            modules += std::string(15, '0');
            continue;
        }
        if (p == u's') d.GetPattern(Code93Definition::kStartStop, PatternKind::Start, widths);
        else if (p == u'e') widths = {1, 1, 1, 1, 4, 1, 1};
        else d.GetPattern(static_cast<int16_t>(p), PatternKind::Character, widths);
        for (size_t i = 0; i < widths.size(); ++i) modules += std::string(static_cast<size_t>(widths[i]), i % 2 ? '0' : '1');
    }
    modules += std::string(20, '0');
    std::vector<int32_t> runs;
    for (size_t i = 0; i < modules.size(); ++i) {
        if (i == 0 || modules[i] != modules[i - 1]) runs.push_back(0);
        runs.back() += 3;
    }
    return runs;
}

// The part of a symbol a line holds: characters after a start that no stop
// ends, before a stop that no start begins, both with a broken middle; a
// whole symbol, a lone start or stop, or a start with one character hold
// none.
TEST(Code93LinePart, OpenEnds) {
    const struct { std::u16string_view row; int open; int32_t characters; } cases[] = {
        // open: -1 none, 0 both ends held, 1 open after, 2 open before. A
        // character before a light gap loses its last space to it: it does
        // not count.
        {u"sABC", 1, 2},      {u"sABCDE", 1, 4},   {u"CDe", 2, 2},       {u"ABCDEe", 2, 5},
        {u"sABC~CDe", 0, 4},  {u"sAB", -1, 0},     {u"sABCe", -1, 0},    {u"sA", -1, 0},
        {u"Ae", -1, 0},       {u"s", -1, 0},       {u"e", -1, 0},        {u"AB", -1, 0},
        {u"sABC~CDe~sX", 0, 4},
    };
    for (const auto& c : cases) {
        const auto part = Code93LineExtension::FindPart(PartRuns(c.row));
        const std::string at = Utf16ToUtf8(std::u16string(c.row));
        if (c.open < 0) {
            EXPECT_FALSE(part) << at;
            continue;
        }
        ASSERT_TRUE(part) << at;
        EXPECT_EQ(part->OpenAfter, c.open == 1) << at;
        EXPECT_EQ(part->OpenBefore, c.open == 2) << at;
        EXPECT_EQ(part->Characters, c.characters) << at;
        EXPECT_NEAR(part->Module, 3, 0.01) << at;
    }
}

// A symbol read on rows sampled beyond its located lines (short symbols at
// 4 px, whose lines each cover a part) reports the box of its own bars,
// first bar to last, not that of the rows.
TEST(Code93Readers, ReadingBeyondTheLineSpansTheSymbol) {
    const struct { std::u16string data; float rotation; } cases[] = {
        {u"ZELKAR 93", 0}, {u"12345-$/+%", 0}, {u"12345-$/+%", 270}};
    for (const auto& c : cases) {
        const GrayImage image = OwnPicture(SymbologyType::Code93Standard, c.data, 4, c.rotation);
        const bool upright = c.rotation == 0;
        // Bars along y: their extent from the picture turned a quarter
        // clockwise, whose x runs against the original y.
        int32_t row = 0;
        auto [lo, hi] = BarColumns(upright ? image : Turned(image, 1), row);
        if (!upright) std::tie(lo, hi) = std::pair{image.Height - 1 - hi, image.Height - 1 - lo};
        const auto results = ReadLinear(image, Flag(R::Code93Standard));
        const std::string at = Utf16ToUtf8(c.data) + " at " + std::to_string(c.rotation);
        ASSERT_EQ(results.size(), 1u) << at;
        EXPECT_EQ(results[0]->GetText(), c.data) << at;
        const Rectangle box = results[0]->GetBoundingBox();
        const int32_t boxLo = upright ? box.X : box.Y;
        const int32_t boxHi = (upright ? box.X + box.Width : box.Y + box.Height) - 1;
        EXPECT_LE(boxLo, lo + 2) << at;
        EXPECT_GE(boxHi, hi - 2) << at;
        // Not the whole sampled row: the box ends near the bars.
        EXPECT_GE(boxLo, lo - 12) << at;
        EXPECT_LE(boxHi, hi + 12) << at;
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing
