// The 2 of 5 definitions and the ten readers: pair matching, element counts,
// the texts of the interleaved forms, their length rules and check policies
// under every check mode, on symbols drawn by zint and built element by
// element.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "linear_reading_support.hpp"
#include "recognition/linear/decoding_engine.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "recognition/linear/row_decoder.hpp"
#include "recognition/linear/two_of_five_definitions.hpp"
#include "recognition/linear/two_of_five_readers.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "two_of_five_symbols.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }
// zint's symbology numbers.
constexpr int kZintMatrix = 2, kZintInterleaved = 3, kZintIata = 4, kZintIndustrial = 7, kZintLeitcode = 21,
              kZintIdentcode = 22, kZintItf14 = 89;

struct Reading {
    std::string text;
    std::optional<std::string> check;
    uint64_t type = 0;
    bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Reading& r) {
    return os << r.text << "|" << (r.check ? *r.check : "<none>") << "|" << r.type;
}

std::vector<Reading> Readings(const ResultLog& log) {
    std::vector<Reading> out;
    for (const auto& r : log)
        out.push_back({Utf16ToUtf8(r->GetText()),
                       r->CheckText ? std::optional<std::string>(Utf16ToUtf8(*r->CheckText)) : std::nullopt, r->ReadType});
    return out;
}

LinearReaderSettings Mode(int32_t checkMode) {
    LinearReaderSettings s;
    s.CheckMode = checkMode;
    return s;
}

std::vector<Reading> ReadBuilt(const Widths& widths, LinearReaderEntry reader, int32_t checkMode = 0) {
    return Readings(ReadRow(WidthsPicture(widths, 2), reader, Mode(checkMode)));
}

std::vector<Reading> ReadDrawn(int zint, const std::string& data, LinearReaderEntry reader, int32_t checkMode = 0) {
    return Readings(ReadZint(zint, data, reader, Mode(checkMode)));
}

Reading One(std::string text, std::optional<std::string> check, R type) { return {std::move(text), std::move(check), Flag(type)}; }

TEST(TwoOfFiveDefinitions, InterleavedPairs) {
    const auto& itf = Interleaved2of5Definition::Instance();
    int16_t value = -1;
    // Bars of 1 (w n n n w), spaces of 7 (n n n w w).
    const std::vector<int32_t> pair17 = {3, 1, 1, 1, 1, 1, 1, 3, 3, 3};
    EXPECT_TRUE(itf.MatchCharacter(pair17, PatternKind::Character, value));
    EXPECT_EQ(value, 17);
    // Wide written 2 matches as well.
    EXPECT_TRUE(itf.MatchCharacter(std::vector<int32_t>{2, 1, 1, 1, 1, 1, 1, 2, 2, 2}, PatternKind::Character, value));
    EXPECT_EQ(value, 17);
    // An unknown digit on the spaces (three wide), and 5 or 9 widths.
    EXPECT_FALSE(itf.MatchCharacter(std::vector<int32_t>{3, 3, 1, 3, 1, 3, 1, 1, 3, 1}, PatternKind::Character, value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(itf.MatchCharacter(std::vector<int32_t>{1, 1, 3, 3, 1}, PatternKind::Character, value));
    EXPECT_FALSE(itf.MatchCharacter(std::vector<int32_t>{3, 1, 1, 1, 1, 1, 1, 3, 3}, PatternKind::Character, value));
    // Start and stop go to the plain lists.
    EXPECT_TRUE(itf.MatchCharacter(std::vector<int32_t>{1, 1, 1, 1}, PatternKind::Start, value));
    EXPECT_EQ(value, TwoOfFiveValues::kStart);
    EXPECT_TRUE(itf.MatchCharacter(std::vector<int32_t>{2, 1, 1}, PatternKind::Stop, value));
    EXPECT_EQ(value, TwoOfFiveValues::kStop);
    EXPECT_EQ(itf.GetPatternLength(TwoOfFiveValues::kStart), 4);
    EXPECT_EQ(itf.GetPatternLength(TwoOfFiveValues::kStop), 3);
    EXPECT_EQ(itf.GetPatternLength(42), 10);
}

TEST(TwoOfFiveDefinitions, ItfFormsMatchTheSamePatternsUnderTheirOwnFlags) {
    const LinearSymbologyDefinition* forms[] = {&Itf14Definition::Instance(), &Itf6Definition::Instance()};
    const auto& itf = Interleaved2of5Definition::Instance();
    for (int pair = 0; pair < 100; ++pair) {
        const std::string digits = std::to_string(pair / 10) + std::to_string(pair % 10);
        const Widths w = ItfWidths(digits);
        const std::vector<int32_t> widths(w.begin() + 4, w.begin() + 14);
        int16_t expected = -1;
        ASSERT_TRUE(itf.MatchCharacter(widths, PatternKind::Character, expected));
        EXPECT_EQ(expected, pair);
        for (const auto* form : forms) {
            int16_t value = -1;
            EXPECT_TRUE(form->MatchCharacter(widths, PatternKind::Character, value));
            EXPECT_EQ(value, pair);
        }
    }
    EXPECT_EQ(Itf14Definition::Instance().GetReadType(), Flag(R::ITF14));
    EXPECT_EQ(Itf6Definition::Instance().GetReadType(), Flag(R::ITF6));
    EXPECT_EQ(itf.GetReadType(), Flag(R::Interleaved2of5));
}

// The engine's candidates of a row of the widths.
size_t Candidates(const Widths& widths, const LinearSymbologyDefinition& definition) {
    const GrayImage image = WidthsPicture(widths, 2);
    GrayScene scene{GrayImage(image)};
    ScanLine line(0, image.Height / 2, image.Width - 1, image.Height / 2, scene.context);
    return LinearRowDecoder::DecodeRow(TwoWidthEngine::Instance(), line, definition, false).size();
}

// One character between start and stop: 17 elements, 19 runs with the quiet
// zones. Interleaved 2 of 5 decodes it; IATA 2 of 5 asks for 21 runs and
// decodes two digits but not one. The readers report neither: a reading
// holds four digits at least.
TEST(TwoOfFiveDefinitions, MinimumElementCounts) {
    EXPECT_EQ(Candidates(ItfWidths("42"), Interleaved2of5Definition::Instance()), 1u);
    EXPECT_EQ(Candidates(Iata25Widths("4"), Iata2of5Definition::Instance()), 0u);
    EXPECT_EQ(Candidates(Iata25Widths("40"), Iata2of5Definition::Instance()), 1u);
    EXPECT_TRUE(ReadBuilt(ItfWidths("42"), &Interleaved2of5Reader::Read).empty());
    EXPECT_TRUE(ReadBuilt(Iata25Widths("406"), &Iata2of5Reader::Read, 2).empty());
    EXPECT_TRUE(ReadBuilt(Matrix25Widths("624"), &Matrix2of5Reader::Read).empty());
    EXPECT_EQ(ReadBuilt(ItfWidths("4206"), &Interleaved2of5Reader::Read),
              (std::vector<Reading>{One("4206", std::nullopt, R::Interleaved2of5)}));
    EXPECT_EQ(ReadBuilt(Iata25Widths("4062"), &Iata2of5Reader::Read, 2),
              (std::vector<Reading>{One("4062", std::nullopt, R::IATA2of5)}));
}

TEST(TwoOfFiveReaders, NonInterleavedFormsOfZint) {
    // Industrial 2 of 5 is zint's name of Standard 2 of 5, zint's "Standard"
    // is Matrix 2 of 5.
    EXPECT_EQ(ReadDrawn(kZintIndustrial, "1234567", &Standard2of5Reader::Read),
              (std::vector<Reading>{One("1234567", std::nullopt, R::Standard2of5)}));
    EXPECT_EQ(ReadDrawn(kZintMatrix, "9876543210", &Matrix2of5Reader::Read),
              (std::vector<Reading>{One("9876543210", std::nullopt, R::Matrix2of5)}));
    // IATA: mandatory check (12345670 checks), none with check mode 2.
    EXPECT_EQ(ReadDrawn(kZintIata, "12345670", &Iata2of5Reader::Read),
              (std::vector<Reading>{One("1234567", "0", R::IATA2of5)}));
    EXPECT_TRUE(ReadDrawn(kZintIata, "12345671", &Iata2of5Reader::Read).empty());
    EXPECT_EQ(ReadDrawn(kZintIata, "12345671", &Iata2of5Reader::Read, 2),
              (std::vector<Reading>{One("12345671", std::nullopt, R::IATA2of5)}));
    // Standard and Matrix validate their optional check with mode 1 only.
    EXPECT_EQ(ReadDrawn(kZintIndustrial, "12345670", &Standard2of5Reader::Read, 1),
              (std::vector<Reading>{One("1234567", "0", R::Standard2of5)}));
    EXPECT_TRUE(ReadDrawn(kZintMatrix, "12345671", &Matrix2of5Reader::Read, 1).empty());
    // Each reader reads its own form only.
    EXPECT_TRUE(ReadDrawn(kZintMatrix, "12345670", &Standard2of5Reader::Read).empty());
    EXPECT_TRUE(ReadDrawn(kZintIndustrial, "12345670", &Matrix2of5Reader::Read).empty());
}

TEST(TwoOfFiveReaders, PairsKeepTheirLeadingZeros) {
    EXPECT_EQ(Interleaved2of5Reader::PairsToDigits(u"\x01\x17\x2D"), u"012345");
    EXPECT_EQ(Interleaved2of5Reader::PairsToDigits(std::u16string{0, 9, 10, 99}), u"00091099");
    EXPECT_EQ(ReadDrawn(kZintInterleaved, "012345", &Interleaved2of5Reader::Read),
              (std::vector<Reading>{One("012345", std::nullopt, R::Interleaved2of5)}));
}

TEST(TwoOfFiveReaders, InterleavedAndItalianPostCheckOnlyInModeOne) {
    for (const auto& [reader, type] : {std::pair{&Interleaved2of5Reader::Read, R::Interleaved2of5},
                                       std::pair{&ItalianPost25Reader::Read, R::ItalianPost25}}) {
        EXPECT_EQ(ReadBuilt(ItfWidths("12345670"), reader), (std::vector<Reading>{One("12345670", std::nullopt, type)}));
        EXPECT_EQ(ReadBuilt(ItfWidths("12345670"), reader, 1), (std::vector<Reading>{One("1234567", "0", type)}));
        EXPECT_TRUE(ReadBuilt(ItfWidths("12345671"), reader, 1).empty());
        EXPECT_EQ(ReadBuilt(ItfWidths("12345671"), reader, 2), (std::vector<Reading>{One("12345671", std::nullopt, type)}));
    }
}

TEST(TwoOfFiveReaders, Itf14ChecksAnyEvenLength) {
    EXPECT_EQ(ReadDrawn(kZintItf14, "1234567890123", &Itf14Reader::Read),
              (std::vector<Reading>{One("1234567890123", "1", R::ITF14)}));
    EXPECT_EQ(ReadBuilt(ItfWidths("00012345678905"), &Itf14Reader::Read),
              (std::vector<Reading>{One("0001234567890", "5", R::ITF14)}));
    // The number of digits is not tested; a wrong check digit is.
    EXPECT_EQ(ReadBuilt(ItfWidths("12345670"), &Itf14Reader::Read),
              (std::vector<Reading>{One("1234567", "0", R::ITF14)}));
    EXPECT_TRUE(ReadBuilt(ItfWidths("00012345678904"), &Itf14Reader::Read).empty());
    EXPECT_EQ(ReadBuilt(ItfWidths("00012345678904"), &Itf14Reader::Read, 2),
              (std::vector<Reading>{One("00012345678904", std::nullopt, R::ITF14)}));
}

TEST(TwoOfFiveReaders, Itf6TakesSixDigitsUnchecked) {
    for (int32_t mode : {0, 1, 2}) {
        EXPECT_EQ(ReadBuilt(ItfWidths("123457"), &Itf6Reader::Read, mode),
                  (std::vector<Reading>{One("123457", std::nullopt, R::ITF6)}));
        EXPECT_EQ(ReadBuilt(ItfWidths("123456"), &Itf6Reader::Read, mode),
                  (std::vector<Reading>{One("123456", std::nullopt, R::ITF6)}));
        EXPECT_TRUE(ReadBuilt(ItfWidths("12345670"), &Itf6Reader::Read, mode).empty());
        EXPECT_TRUE(ReadBuilt(ItfWidths("1234"), &Itf6Reader::Read, mode).empty());
    }
}

TEST(TwoOfFiveReaders, DeutschePostLengthsMarkTheForm) {
    // zint adds the check digit of both forms.
    const auto ident = ReadDrawn(kZintIdentcode, "56310243031", &IdentcodeReader::Read);
    ASSERT_EQ(ident.size(), 1u);
    EXPECT_EQ(ident[0].text, "56310243031");
    EXPECT_EQ(ident[0].type, Flag(R::DeutschePostIdentcode));
    ASSERT_TRUE(ident[0].check);
    const auto leit = ReadDrawn(kZintLeitcode, "2132103012301", &LeitcodeReader::Read);
    ASSERT_EQ(leit.size(), 1u);
    EXPECT_EQ(leit[0].text, "2132103012301");
    EXPECT_EQ(leit[0].type, Flag(R::DeutschePostLeitcode));
    ASSERT_TRUE(leit[0].check);
    // The same lengths with another check digit are dropped, other lengths
    // stay Interleaved 2 of 5 with all their digits and no check.
    const char wrongIdent = ident[0].check->at(0) == '9' ? '0' : static_cast<char>(ident[0].check->at(0) + 1);
    const char wrongLeit = leit[0].check->at(0) == '9' ? '0' : static_cast<char>(leit[0].check->at(0) + 1);
    EXPECT_TRUE(ReadBuilt(ItfWidths(std::string("56310243031") + wrongIdent), &IdentcodeReader::Read).empty());
    EXPECT_TRUE(ReadBuilt(ItfWidths(std::string("2132103012301") + wrongLeit), &LeitcodeReader::Read).empty());
    EXPECT_EQ(ReadBuilt(ItfWidths(std::string("56310243031") + wrongIdent), &IdentcodeReader::Read, 2),
              (std::vector<Reading>{One(std::string("56310243031") + wrongIdent, std::nullopt, R::DeutschePostIdentcode)}));
    for (LinearReaderEntry reader : {&IdentcodeReader::Read, &LeitcodeReader::Read}) {
        EXPECT_EQ(ReadBuilt(ItfWidths("1234567891"), reader),
                  (std::vector<Reading>{One("1234567891", std::nullopt, R::Interleaved2of5)}));
    }
    // An Identcode's length is no Leitcode and the other way round.
    EXPECT_EQ(ReadDrawn(kZintIdentcode, "56310243031", &LeitcodeReader::Read),
              (std::vector<Reading>{One("56310243031" + *ident[0].check, std::nullopt, R::Interleaved2of5)}));
}

TEST(TwoOfFiveReaders, OpcIsAlwaysChecked) {
    const std::string data = "123456789";
    // The OPC check of the nine digits, found by trying each.
    std::optional<std::string> found;
    for (char c = '0'; c <= '9'; ++c) {
        const auto r = ReadBuilt(ItfWidths(data + c), &OpcReader::Read);
        if (r.empty()) continue;
        EXPECT_FALSE(found) << "two check digits pass";
        found = std::string(1, c);
        EXPECT_EQ(r, (std::vector<Reading>{One(data, found, R::OPC)}));
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(ReadBuilt(ItfWidths(data + "0"), &OpcReader::Read, 2),
              (std::vector<Reading>{One(data + "0", std::nullopt, R::OPC)}));
}

// Every reader of the family reads its symbols at 2 and 4 pixels a module
// with wide elements of 2, 2.5 and 3 modules.
TEST(TwoOfFiveReaders, WideToNarrowRatios) {
    const struct { Widths widths; LinearReaderEntry reader; std::string text; } symbols[] = {
        {Standard25Widths("31415926"), &Standard2of5Reader::Read, "31415926"},
        {Matrix25Widths("31415926"), &Matrix2of5Reader::Read, "31415926"},
        {ItfWidths("31415926"), &Interleaved2of5Reader::Read, "31415926"},
    };
    for (double wide : {2.0, 2.5, 3.0}) {
        const Widths widths[] = {Standard25Widths("31415926", wide), Matrix25Widths("31415926", wide),
                                 ItfWidths("31415926", wide)};
        for (size_t i = 0; i < 3; ++i)
            for (double px : {2.0, 4.0}) {
                const auto r = Readings(ReadRow(WidthsPicture(widths[i], px), symbols[i].reader));
                ASSERT_EQ(r.size(), 1u) << i << " wide " << wide << " at " << px;
                EXPECT_EQ(r[0].text, symbols[i].text);
            }
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing

namespace zelkar::recognition::testing {
namespace {

// The merge keeps ITF-14 readings of 14 digits only: a validated reading
// holds 13 in its text and the check digit apart, and stays.
TEST(TwoOfFiveReaders, Itf14OfFourteenDigitsWithItsCheckApartStays) {
    auto reading = [](std::u16string text, std::optional<std::u16string> check) {
        auto r = DecodedResult::FromTextAndPoints(std::move(text), Flag(R::ITF14), {{0, 0}, {9, 0}, {9, 9}, {0, 9}});
        r->CheckText = std::move(check);
        return r;
    };
    ResultLog list = {reading(u"1234567890123", u"1"), reading(u"1234567890123", std::nullopt),
                      reading(u"123456789012", u"8")};
    LinearMergePasses::DropHalfLengthTwins(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->CheckText, std::optional<std::u16string>(u"1"));
}

}  // namespace
}  // namespace zelkar::recognition::testing
