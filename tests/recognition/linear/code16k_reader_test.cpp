// Code 16K: row numbers from start and stop patterns, the rows of one symbol
// joined through the code sets with both check characters, the stacked-row
// merge of the read stage, and symbols of 2-16 rows drawn by zint and by the
// library's own encoder read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "code93_code16k_pictures.hpp"
#include "generation/linear_gs1_postal/code16k_encoder.hpp"
#include "recognition/linear/code16k_definition.hpp"
#include "recognition/linear/code16k_reader.hpp"
#include "recognition/linear/grid_line_source.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }
constexpr int kZintCode16K = 23;

std::shared_ptr<DecodedResult> Row(int32_t number, const std::u16string& values, int32_t group = 1,
                                   uint64_t type = Flag(R::Code16K)) {
    auto r = std::make_shared<DecodedResult>(values, 0, 0, 220, 240, type);
    r->RowNumber = number;
    r->GroupNumber = group;
    return r;
}

// The rows of a symbol of n rows whose values after the mode are the given
// ones, padded, with the two check characters at the end.
ResultLog Symbol(int32_t n, int32_t mode, std::u16string data) {
    std::u16string values(1, static_cast<char16_t>(7 * (n - 2) + mode));
    values += data;
    while (values.size() < static_cast<size_t>(5 * n - 2)) values.push_back(103);
    const std::u16string check = *LinearCheck::CheckTextFor(Flag(R::Code16K), values);
    const size_t sep = check.find(u';');
    values.push_back(static_cast<char16_t>(std::stoi(Utf16ToUtf8(check.substr(0, sep)))));
    values.push_back(static_cast<char16_t>(std::stoi(Utf16ToUtf8(check.substr(sep + 1)))));
    ResultLog rows;
    for (int32_t r = 0; r < n; ++r) rows.push_back(Row(r + 1, values.substr(static_cast<size_t>(5 * r), 5)));
    return rows;
}

std::u16string Decoded(const ResultLog& rows) {
    const auto d = Code16KReader::DecodeStackedRows(rows);
    return d ? d->first : u"<none>";
}

TEST(Code16KDefinition, RowNumbersOfTheEncodersRows) {
    const Code16KDefinition& d = Code16KDefinition::Instance();
    for (int32_t row = 1; row <= 16; ++row) {
        const auto* p = generation::Code16KEncoder::FindRow(row);
        ASSERT_NE(p, nullptr);
        int16_t start = 0, stop = 0;
        ASSERT_TRUE(d.MatchCharacter(std::vector<int32_t>(p->StartWidths.begin(), p->StartWidths.end()),
                                     PatternKind::Start, start));
        ASSERT_TRUE(d.MatchCharacter(std::vector<int32_t>(p->StopWidths.begin(), p->StopWidths.end()),
                                     PatternKind::Stop, stop));
        EXPECT_EQ(Code16KReader::RowNumberOf(start, stop), row);
    }
    EXPECT_EQ(Code16KReader::RowNumberOf(220, 244), 9);   // P1 and P5
    EXPECT_EQ(Code16KReader::RowNumberOf(220, 241), -1);  // P1 and P2
    EXPECT_EQ(Code16KReader::RowNumberOf(219, 239), -1);
    // The symbol characters are the encoder's.
    const auto& chars = generation::Code16KEncoder::Characters();
    for (int16_t v = 0; v <= 106; ++v) {
        const auto& w = chars[static_cast<size_t>(v)].Pattern;
        int16_t value = -1;
        ASSERT_TRUE(d.MatchCharacter(std::vector<int32_t>(w.begin(), w.end()), PatternKind::Character, value));
        EXPECT_EQ(value, v);
    }
    EXPECT_EQ(Code16KCodeSetTable::Instance().LookupText(42, 2), u"42");
    EXPECT_THROW(Code16KCodeSetTable::Instance().LookupText(107, 0), Error);
}

TEST(Code16KRows, CodeSetsFunctionsAndChecks) {
    // Set B, two rows: the mode and the check characters leave no text.
    ResultLog two = Symbol(2, 1, {33, 34});
    const auto d = Code16KReader::DecodeStackedRows(two);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->first, u"AB");
    const std::u16string last = two.back()->Text;
    EXPECT_EQ(d->second, Utf8ToUtf16(std::to_string(last[3]) + ";" + std::to_string(last[4])));
    const struct { int32_t rows, mode; std::u16string data, text; } cases[] = {
        {2, 0, {33, 65, 66}, u"A\x01\x02"},                    // set A controls
        {2, 2, {12, 34, 100, 33}, u"1234A"},                   // set C, then code B
        {3, 1, {33, 34, 35, 36, 99, 12, 34, 56}, u"ABCD123456"}, // code C in row 2, digits in rows 2 and 3
        {2, 1, {96, 97, 103, 33}, u"A"},                       // FNC3, FNC2, pad
        {2, 1, {102, 16, 17}, u"\uE0F101"},                    // FNC1 as the FNC1 marker
        {2, 1, {100, 33, 34}, u"\u00C1B"},                     // FNC4 marks one character
        {2, 0, {101, 33, 34}, u"\u00C1B"},                     // FNC4 of set A is value 101
        {3, 1, {101, 33, 100, 34, 99, 12}, u"AB12"},            // code A, code B, code C
    };
    for (const auto& c : cases) EXPECT_EQ(Decoded(Symbol(c.rows, c.mode, c.data)), c.text) << Utf16ToUtf8(c.text);
    // Modes with an implied FNC1 or shifts, and the shift characters 104-106
    // in the data, are not read.
    for (int32_t mode : {3, 4, 5, 6}) EXPECT_EQ(Decoded(Symbol(2, mode, {33})), u"<none>") << mode;
    for (char16_t v : {98, 104, 105, 106}) EXPECT_EQ(Decoded(Symbol(2, 1, {33, v, 33})), u"<none>") << int(v);
    EXPECT_EQ(Decoded(Symbol(2, 0, {98, 65, 33})), u"<none>");
    EXPECT_EQ(Decoded(Symbol(2, 2, {98, 10})), u"9810");  // in set C, 98 is a digit pair
    // A wrong check character; a missing row; a mode for another row count.
    ResultLog wrong = Symbol(2, 1, {33, 34});
    wrong.back()->Text[4] = static_cast<char16_t>((wrong.back()->Text[4] + 1) % 107);
    EXPECT_EQ(Decoded(wrong), u"<none>");
    ResultLog missing = Symbol(3, 1, {33});
    missing.erase(missing.begin() + 1);
    EXPECT_EQ(Decoded(missing), u"<none>");
    ResultLog three = Symbol(3, 1, {33});
    three.pop_back();
    EXPECT_EQ(Decoded(three), u"<none>");
    EXPECT_EQ(Decoded({}), u"<none>");
}

// Two lines that read one row differently make the symbol fail, even when
// one of the two readings passes the check.
TEST(Code16KRows, ContradictoryReadingsOfARowFailTheSymbol) {
    ResultLog rows = Symbol(3, 1, {33, 34, 35, 36, 37, 38});
    EXPECT_EQ(Decoded(rows), u"ABCDEF");
    std::u16string other = rows[1]->Text;
    other[0] = 40;
    rows.push_back(Row(2, other));
    EXPECT_EQ(Decoded(rows), u"<none>");
    // The same reading twice is one reading.
    ResultLog twice = Symbol(3, 1, {33, 34, 35, 36, 37, 38});
    twice.push_back(Row(2, twice[1]->Text));
    EXPECT_EQ(Decoded(twice), u"ABCDEF");
    // Through the merge pass: no result at all.
    LinearMergePasses::MergeStackedRows(rows, &Code16KReader::DecodeStackedRows);
    EXPECT_TRUE(rows.empty());
}

TEST(Code16KMerge, GroupsOfRows) {
    ResultLog list = Symbol(3, 1, {33, 34, 35});
    // A reading of another type in the same region neither completes nor
    // breaks the symbol.
    list.push_back(Row(-1, u"X", 1, Flag(R::Code128)));
    ResultLog other = Symbol(2, 1, {40});
    for (auto& r : other) r->GroupNumber = 2;
    list.insert(list.end(), other.begin(), other.end());
    ResultLog incomplete = Symbol(3, 1, {41});
    incomplete.erase(incomplete.begin());
    for (auto& r : incomplete) r->GroupNumber = 3;
    list.insert(list.end(), incomplete.begin(), incomplete.end());
    LinearMergePasses::MergeStackedRows(list, &Code16KReader::DecodeStackedRows);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->ReadType, Flag(R::Code128));
    EXPECT_EQ(list[1]->GetText(), u"ABC");
    EXPECT_FALSE(list[1]->CheckText->empty());
    EXPECT_EQ(list[2]->GetText(), u"H");
}

// Equal values in two rows (repeated data) are two rows, not one reading.
TEST(Code16KMerge, EqualRowsAreKeptApart) {
    ResultCollector collector(std::make_shared<ResultsByType>());
    const ResultLog rows = Symbol(4, 1, {33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33, 33});
    ASSERT_EQ(rows[1]->Text, rows[2]->Text);
    ResultLog list;
    for (const auto& r : rows) collector.MergeInto(list, r);
    ASSERT_EQ(list.size(), 4u);
    LinearMergePasses::MergeStackedRows(list, &Code16KReader::DecodeStackedRows);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetText(), std::u16string(14, u'A'));
}

TEST(Code16KReader, OnlyLocatedLinesGiveRows) {
    const std::vector<std::string> rows = zelkar::testing::ZintRows(kZintCode16K, "AB");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(ReadRow(FromModules(rows[0], 2, 20), &Code16KReader::Read).empty());
}

// The grid lines laid over a picture whose regions gave no line read rows
// too, each row with its number: a row left to right, and one turned upside
// down right to left.
TEST(Code16KReader, GridLinesGiveRows) {
    const std::vector<std::string> rows = zelkar::testing::ZintRows(kZintCode16K, "Hello World 123");
    ASSERT_GE(rows.size(), 3u);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (const bool backwards : {false, true}) {
            GrayScene scene(FromModules(backwards ? std::string(rows[r].rbegin(), rows[r].rend()) : rows[r], 2, 20));
            scene.context.ReadTypes = Flag(R::Code16K);
            const int32_t w = scene.context.Gray->Width, y = 10;
            ScanSourceSet set(scene.context);
            GridScanLine line(backwards ? w - 1 : 0, y, backwards ? 0 : w - 1, y, scene.context, set.NewCollector(),
                              &set, backwards ? 180.0f : 0.0f);
            Code16KReader::Read(line, {});
            ASSERT_EQ(line.Results().size(), 1u) << r << (backwards ? " backwards" : "");
            EXPECT_EQ(line.Results()[0]->RowNumber, static_cast<int32_t>(r + 1));
            EXPECT_EQ(line.Results()[0]->GetText().size(), Code16KReader::kRowCharacters);
        }
    }
}

// zint symbols of 2 to 16 rows with code-set changes across rows, at 1.5-4
// px a module (2.5 px: modules of 2 and 3 px by turns), upright, quarter
// turns, small angles.
TEST(Code16KReader, ZintSymbols) {
    const std::string texts[] = {
        "AB",
        "Hello World 123",
        "1234567890123456abcDEF",
        "Mixed 0123456789 and UPPER 42",
        // 16 rows
        "Code 16K: mixed 0123456789 digits, lower case and UPPER CASE\x01\x02 ACROSS THE ROWS",
        // 13 rows
        std::string(70, '7') + "abcdefghij" + std::string(20, '9') + "XYZ",
    };
    std::string misses;
    for (const std::string& text : texts) {
        for (const double px : {1.5, 2.0, 2.5, 3.0, 4.0}) {
            for (const double turn : {0.0, 90.0, 180.0, 270.0, 3.0, -4.0, 7.0}) {
                const auto r = Scan(ZintPicture(kZintCode16K, text, px, turn), Flag(R::Code16K));
                const std::string at = std::to_string(text.size()) + " characters at " + std::to_string(px) +
                                       " px, " + std::to_string(turn) + " degrees";
                for (const auto& one : r) {
                    EXPECT_EQ(Utf16ToUtf8(one.text), text) << at;
                    EXPECT_EQ(one.type, Flag(R::Code16K));
                    EXPECT_NE(one.check.find(u';'), std::u16string::npos);
                }
                if (r.size() != 1) misses += "\n  " + at + ": " + std::to_string(r.size());
            }
        }
    }
    EXPECT_EQ(misses, "");
    // zint writes a control character among lower-case letters with a shift
    // (98) that it follows as a latch: such symbols give nothing rather than
    // one of two texts.
    EXPECT_TRUE(ReadLinear(ZintPicture(kZintCode16K, "ab\x01" "cd\x02" "ef", 3, 0), Flag(R::Code16K)).empty());
}

// Scans of pictures read and not read at 1.5 px give the same results
// again in another order: nothing of one scan reaches the next.
TEST(Code16KReader, RepeatedScansAgree) {
    const std::string tall = std::string(70, '7') + "abcdefghij" + std::string(20, '9') + "XYZ";
    const struct { std::string text; double turn; } cases[] = {
        {tall, 90}, {tall, 270}, {"Hello World 123", 3}, {"Hello World 123", 0}, {"AB", 7}, {"Hello World 123", -4}};
    std::vector<GrayImage> pictures;
    for (const auto& c : cases) pictures.push_back(ZintPicture(kZintCode16K, c.text, 1.5, c.turn));
    const auto texts = [](const ResultLog& log) {
        std::vector<std::u16string> out;
        for (const auto& r : log) out.push_back(r->GetText());
        return out;
    };
    std::vector<std::vector<std::u16string>> first;
    for (const GrayImage& p : pictures) first.push_back(texts(ReadLinear(p, Flag(R::Code16K))));
    for (size_t i = pictures.size(); i-- > 0;)
        EXPECT_EQ(texts(ReadLinear(pictures[i], Flag(R::Code16K))), first[i])
            << cases[i].text << " at " << cases[i].turn;
    // One of them at least reads, so the comparison is not of empty lists only.
    EXPECT_EQ(first[0].size(), 1u);
}

// The library's own Code 16K with a caption above and its text below.
TEST(Code16KReader, OwnSymbols) {
    const std::u16string texts[] = {u"Zelkar", u"Own 16K 0123456789", u"12345678901234567890",
                                    u"Own 16K of many rows: 0123456789 abcdefghijklmnop ABCDEFGHIJKLMNOP"};
    std::string misses;
    for (const auto& text : texts)
        for (const float px : {1.5f, 2.0f, 2.5f, 3.0f, 4.0f})
            for (const float rotation : {0.0f, 90.0f, 180.0f, 270.0f}) {
                const auto r = Scan(OwnPicture(SymbologyType::Code16K, text, px, rotation), Flag(R::Code16K));
                for (const auto& one : r) EXPECT_EQ(one.text, text);
                if (r.size() != 1)
                    misses += "\n  " + Utf16ToUtf8(text) + " at " + std::to_string(px) + " px, " +
                              std::to_string(rotation) + ": " + std::to_string(r.size()) + " results";
            }
    EXPECT_EQ(misses, "");
}

}  // namespace
}  // namespace zelkar::recognition::testing
