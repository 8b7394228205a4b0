// The Code 128 family: code sets, function characters out of band, FNC4
// extended ASCII, the check character, GS1-128 forms and the parcel labels.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "linear_reading_support.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/code128_definition.hpp"
#include "recognition/linear/code128_reader.hpp"
#include "run_builders.hpp"
#include "support/scoped_locale.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }
constexpr int kCode128 = 20, kGs1_128 = 16;

// The text DecodeText makes of data values after a start value; "<refused>"
// when it refuses.
std::u16string Decode(int16_t start, std::initializer_list<char16_t> values) {
    DecodedResult r(std::u16string(values), 0, 0, start, 106, Flag(R::Code128));
    return Code128Reader::DecodeText(r) ? r.Text : u"<refused>";
}

struct Reading {
    std::u16string text;
    uint64_t type = 0;
    std::optional<std::u16string> check;
};

std::vector<Reading> Read(const std::string& data, LinearReaderEntry reader, int type = kCode128,
                          uint64_t mask = (uint64_t{1} << 53) - 1, const LinearReaderSettings& settings = {}) {
    std::vector<Reading> out;
    for (const auto& r : ReadZint(type, data, reader, settings, mask))
        out.push_back({r->GetText(), r->ReadType, r->CheckText});
    return out;
}

TEST(Code128Text, CodeSets) {
    EXPECT_EQ(Decode(105, {12, 34, 100, 33}), u"1234A");
    EXPECT_EQ(Decode(105, {96, 97, 98, 99}), u"96979899");
    // A shift reads one value in the other set; the set stays.
    EXPECT_EQ(Decode(103, {33, 98, 65, 65}), (std::u16string{u'A', u'a', 1}));
    EXPECT_EQ(Decode(104, {33, 98, 65, 65}), (std::u16string{u'A', 1, u'a'}));
    EXPECT_EQ(Decode(104, {33, 98}), u"A");  // a shift at the end is ignored
    EXPECT_EQ(Decode(104, {98, 102}), u"<refused>");
    // 101 switches set B to A; 99 to C; values from 103 stand for nothing.
    EXPECT_EQ(Decode(104, {101, 65, 99, 7, 103}), (std::u16string{1, u'0', u'7'}));
    EXPECT_EQ(Decode(106, {33}), u"<refused>");
}

TEST(Code128Text, FunctionCharactersTravelOutOfBand) {
    // The letters f, a, `, d and e are letters; FNC1-3 are markers.
    EXPECT_EQ(Decode(104, {70, 65, 64, 68, 69}), u"fa`de");
    EXPECT_EQ(Decode(104, {102, 16, 96, 97}), u"\uE0F10\uE0F3\uE0F2");
    // FNC4: one marks the next character, two latch; under the latch one
    // FNC4 gives a plain character.
    EXPECT_EQ(Decode(103, {101, 33}), u"\u00C1");
    EXPECT_EQ(Decode(104, {100, 100, 33, 34, 100, 35, 100, 100, 36}), u"\u00C1\u00C2CD");
    EXPECT_EQ(Decode(104, {100, 98, 65}), u"\u0081");  // the shifted character is marked
    // The FNC1 setting: the literal in front, or every FNC1 removed.
    LinearReaderSettings keep, remove;
    remove.RemoveFnc1 = true;
    EXPECT_EQ(Code128Reader::ApplyFnc1Setting(keep, u"\uE0F101\uE0F1x").second, u"[FNC1]01\uE0F1x");
    EXPECT_EQ(Code128Reader::ApplyFnc1Setting(remove, u"\uE0F101\uE0F1x").second, u"01x");
    EXPECT_FALSE(Code128Reader::ApplyFnc1Setting(keep, u"fred").first);
}

TEST(Code128Reader, Symbols) {
    for (const char* data : {"fred", "off", "aardvark", "Hello World", "1234567890", "a1b2c3d4"}) {
        const auto r = Read(data, &Code128Reader::Read);
        ASSERT_EQ(r.size(), 1u) << data;
        EXPECT_EQ(Utf16ToUtf8(r[0].text), data);
        EXPECT_EQ(r[0].type, Flag(R::Code128));
        ASSERT_TRUE(r[0].check);
        EXPECT_EQ(r[0].check->size(), 1u);
    }
    // Control characters in set A, extended ASCII through FNC4.
    auto r = ReadRow(FromModules(ZintModules(kCode128, "A\\tB\\x01' --esc '"), 2, 20), &Code128Reader::Read);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->GetText(), (std::u16string{u'A', u'\t', u'B', 1}));
    EXPECT_EQ(Read("Ä", &Code128Reader::Read).at(0).text, u"\u00C4");
    // The check character's code is the check value: 104 + 70 + 2*82 + ...
    EXPECT_EQ(Read("fred", &Code128Reader::Read)[0].check,
              std::u16string(1, (104 + 70 + 2 * 82 + 3 * 69 + 4 * 68) % 103));
    // Without validation the check character leaves the text unchecked.
    LinearReaderSettings unchecked;
    unchecked.CheckMode = 2;
    r = ReadZint(kCode128, "fred", &Code128Reader::Read, unchecked);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->GetText(), u"fred");
    EXPECT_FALSE(r[0]->CheckText);
}

TEST(Code128Reader, UnreadableCheckCharacterIsKeptWithoutCheck) {
    const Runs runs = Code128UnreadableCheck();
    const GrayImage image = RowPicture(runs);
    const auto r = ReadRow(image, &Code128Reader::Read);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->GetText(), u"AB");
    EXPECT_FALSE(r[0]->CheckText);
}

// Rows of located lines read with the candidates of the second pass. Where
// the candidates disagree, the one reading that passes the check is kept
// only when it fits the row: an ink-spread Code 128 (bars about a pixel
// wider than the spaces, candidates fitting at 90-93) keeps its text; rows of
// an ITF symbol turned by 2.5 and 4 degrees, whose bars fit Code 128's
// patterns at 68 and 75 and gave "V34H" and "5", give nothing.
TEST(Code128Reader, GuessAmongCandidatesMustFitTheRow) {
    const struct { Runs runs; std::u16string text; } rows[] = {
        {{199, 7, 3, 4, 7, 10, 7, 13, 4, 3, 3, 11, 3, 3, 7, 10, 4, 7, 6, 7, 4, 6, 4, 13, 4, 7, 6, 7, 4, 6, 7, 14, 3,
          4, 10, 3, 4, 7, 10, 10, 3, 4, 3, 7, 199},
         u"[FNC1]168901"},
        {{43, 8, 4, 7, 24, 9, 28, 8, 4, 3, 5, 8, 9, 4, 6, 3, 4, 8, 8, 5, 8, 3, 6, 8, 4, 9, 9, 4, 4, 4, 9, 4, 5, 4, 9,
          8, 5, 9, 4, 10, 4, 4, 40},
         u""},
        {{138, 2, 2, 2, 4, 2, 2, 4, 1, 5, 3, 2, 2, 2, 2, 5, 3, 2, 2, 2, 4, 4, 3, 2, 2, 3, 138}, u""},
    };
    LinearReaderSettings second;
    second.CollectCandidates = true;
    for (const auto& row : rows) {
        GrayScene scene{GrayImage(1, 1, 255)};
        auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
        LocatedScanLine line(0, 0, 400, 0, scene.context, collector);
        std::vector<uint8_t> pixels;
        for (size_t i = 0; i < row.runs.size(); ++i)
            pixels.insert(pixels.end(), static_cast<size_t>(row.runs[i]), i % 2 == 0 ? 255 : 0);
        line.BuildRuns(pixels);
        Code128Reader::Read(line, second);
        std::set<std::u16string> texts;
        for (const auto& r : line.Results()) texts.insert(r->GetText());
        const std::set<std::u16string> expected =
            row.text.empty() ? std::set<std::u16string>{} : std::set<std::u16string>{row.text};
        EXPECT_EQ(texts, expected) << row.runs.size() << " runs";
    }
}

TEST(Gs1Code128Reader, ElementStrings) {
    const uint64_t all = (uint64_t{1} << 53) - 1;
    auto one = [&](const std::string& data, uint64_t mask) {
        const auto r = Read(data, &Gs1Code128Reader::Read, kGs1_128, mask);
        return r.size() == 1 ? r[0]
                             : Reading{u"<" + std::u16string(1, static_cast<char16_t>('0' + r.size())) + u">", 0, {}};
    };
    const struct { const char* data; uint64_t mask; const char* text; R type; } cases[] = {
        {"[01]12345678901231", Flag(R::EAN14), "(01)12345678901231", R::EAN14},
        {"[01]12345678901231", Flag(R::GS1Code128), "(01)12345678901231", R::EAN14},
        {"[01]12345678901231", Flag(R::SCC14), "(01)12345678901231", R::SCC14},
        {"[01]12345678901231", all, "(01)12345678901231", R::SCC14},
        {"[00]123456789012345675", Flag(R::SSCC18), "(00)123456789012345675", R::SSCC18},
        {"[10]ABC[21]XYZ", all, "(10)ABC(21)XYZ", R::GS1Code128},
        {"[01]12345678901231[10]fff[21]off", all, "(01)12345678901231(10)fff(21)off", R::GS1Code128},
    };
    for (const auto& c : cases) {
        const Reading r = one(c.data, c.mask);
        EXPECT_EQ(Utf16ToUtf8(r.text), c.text) << c.data;
        EXPECT_EQ(r.type, Flag(c.type)) << c.data;
    }
    // Data that is no element string stays Code 128; an 'f' is never FNC1.
    const auto plain = Read("fred", &Gs1Code128Reader::Read, kCode128, all);
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0].text, u"fred");
    EXPECT_EQ(plain[0].type, Flag(R::Code128));
}

TEST(ParcelReaders, Layouts) {
    const std::string eparcel =
        std::string("019") + "123" + "45" + "ABC" + "1234567" + "12" + "34" + "5" + "6" + "9" + "1234";
    ASSERT_EQ(eparcel.size(), 29u);
    EXPECT_TRUE(AustralianPosteParcelReader::MatchesLayout(Utf8ToUtf16(eparcel)));
    EXPECT_EQ(Read(eparcel, &AustralianPosteParcelReader::Read).at(0).type, Flag(R::AustralianPosteParcel));
    std::string lower = eparcel;
    lower[9] = 'b';
    EXPECT_EQ(Read(lower, &AustralianPosteParcelReader::Read).at(0).type, Flag(R::Code128));

    const struct { const char* data; R type; const char* check; } swiss[] = {
        {"0003", R::SwissPostParcel, nullptr},
        {"0009", R::Code128, nullptr},
        {"981234567890123456", R::SwissPostParcel, nullptr},
        {"RR123456785CH", R::SwissPostParcel, "5"},
        {"Rb123456785CH", R::SwissPostParcel, "5"},
    };
    for (const auto& c : swiss) {
        const auto r = Read(c.data, &SwissPostParcelReader::Read);
        ASSERT_EQ(r.size(), 1u) << c.data;
        EXPECT_EQ(r[0].type, Flag(c.type)) << c.data;
        EXPECT_EQ(Utf16ToUtf8(r[0].text), c.data);
        if (c.check) {
            EXPECT_EQ(r[0].check, Utf8ToUtf16(c.check));
        }
    }
    // An item number with a wrong check digit is not reported at all.
    EXPECT_TRUE(Read("RR123456780CH", &SwissPostParcelReader::Read).empty());
    // Upper-casing and digits follow ASCII whatever the culture: a Turkish 'i'
    // still upper-cases to 'I'.
    zelkar::testing::ScopedCultureName turkish(u"tr-TR");
    const auto dotted = Read("Ri123456785CH", &SwissPostParcelReader::Read);
    ASSERT_EQ(dotted.size(), 1u);
    EXPECT_EQ(dotted[0].type, Flag(R::SwissPostParcel));
}

// Every Code 128 based reader of a line shares one decode of it (the check
// decides alike for the Code 128 and GS1-128 definitions); each still gets
// readings of its own, equal to what it reads alone, in both passes and with
// the check skipped.
TEST(Code128Readers, ShareTheLineDecodeYetReadAsAlone) {
    auto pixelsOf = [](const GrayImage& image) {
        std::vector<uint8_t> px;
        for (int32_t x = 0; x < image.Width; ++x) px.push_back(image.GetPixel(x, 0) < 128 ? 0 : 255);
        return px;
    };
    // The ink-spread row that reads only through candidates.
    const Runs spread = {199, 7, 3, 4, 7, 10, 7, 13, 4, 3, 3, 11, 3, 3, 7, 10, 4, 7, 6, 7, 4, 6, 4, 13, 4, 7, 6,
                         7, 4, 6, 7, 14, 3, 4, 10, 3, 4, 7, 10, 10, 3, 4, 3, 7, 199};
    std::vector<uint8_t> spreadPixels;
    for (size_t i = 0; i < spread.size(); ++i)
        spreadPixels.insert(spreadPixels.end(), static_cast<size_t>(spread[i]), i % 2 == 0 ? 255 : 0);
    const std::vector<std::vector<uint8_t>> rows = {pixelsOf(FromModules(ZintModules(kGs1_128,
                                                                                     "[01]12345678901231[10]AB1"),
                                                                         2, 1)),
                                                    pixelsOf(FromModules(ZintModules(kCode128, "RR123456785CH"), 2, 1)),
                                                    spreadPixels};
    const LinearReaderEntry readers[] = {&Code128Reader::Read, &Gs1Code128Reader::Read, &SwissPostParcelReader::Read,
                                         &AustralianPosteParcelReader::Read, &Gs1Code128Reader::Read};
    using Seen = std::vector<std::tuple<std::u16string, uint64_t, std::optional<std::u16string>, float>>;
    auto seen = [](const ResultLog& log, size_t from) {
        Seen out;
        for (size_t i = from; i < log.size(); ++i)
            out.emplace_back(log[i]->GetText(), log[i]->ReadType, log[i]->CheckText, log[i]->Quality);
        return out;
    };
    for (int mode = 0; mode < 3; ++mode) {
        LinearReaderSettings settings;
        settings.CollectCandidates = mode >= 1;
        if (mode == 2) settings.CheckMode = 2;
        for (size_t r = 0; r < rows.size(); ++r) {
            GrayScene scene{GrayImage(1, 1, 255)};
            scene.context.ReadTypes = (uint64_t{1} << 53) - 1;
            auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
            LocatedScanLine shared(0, 0, 400, 0, scene.context, collector);
            shared.BuildRuns(rows[r]);
            int32_t index = 100;
            for (LinearReaderEntry reader : readers) {
                const size_t before = shared.Results().size();
                reader(shared, settings);
                const Seen together = seen(shared.Results(), before);
                LocatedScanLine alone(0, 0, 400, 0, scene.context, collector);
                alone.Index = shared.Index;
                alone.BuildRuns(rows[r]);
                // Another line read between them: nothing of the shared one is at hand.
                LocatedScanLine other(0, 0, 400, 0, scene.context, collector);
                other.Index = ++index;
                other.BuildRuns(std::vector<uint8_t>(300, 255));
                Code128Reader::Read(other, settings);
                reader(alone, settings);
                EXPECT_EQ(together, seen(alone.Results(), 0)) << "mode " << mode << " row " << r;
                for (size_t i = before; i < shared.Results().size(); ++i)
                    for (size_t j = 0; j < i; ++j) EXPECT_NE(shared.Results()[i].get(), shared.Results()[j].get());
            }
            if (r < 2 || mode == 1)
                EXPECT_FALSE(shared.Results().empty()) << "mode " << mode << " row " << r;
        }
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing
