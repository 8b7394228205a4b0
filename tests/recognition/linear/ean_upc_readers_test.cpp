// The EAN/UPC definitions and readers: leading digits, UPC-A, the book,
// music and serial numbers, UPC-E number systems and the add-ons.
#include <gtest/gtest.h>

#include "linear_reading_support.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "recognition/linear/ean_upc_definitions.hpp"
#include "recognition/linear/ean_upc_readers.hpp"
#include "run_builders.hpp"
#include "util/text.hpp"

namespace zelkar::recognition::testing {
namespace {

using R = BarCodeReadType;
constexpr uint64_t Flag(R t) { return static_cast<uint64_t>(ToBits(t)); }
constexpr int kEan = 13, kUpca = 34, kUpce = 37, kIsbn = 69;

// The GTIN check digit of the data.
char GtinCheck(const std::string& data) {
    int sum = 0;
    for (size_t i = 0; i < data.size(); ++i) sum += (data[data.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::string Texts(const ResultLog& log) {
    std::string s;
    for (const auto& r : log) {
        if (!s.empty()) s += " ";
        s += Utf16ToUtf8(r->GetText());
        if (r->CheckText) s += "/" + Utf16ToUtf8(*r->CheckText);
    }
    return s;
}

TEST(EanUpcDefinitions, HalvesAndGuards) {
    int16_t value = 0;
    const std::vector<int32_t> setB0 = SetB(0);
    EXPECT_TRUE(EanUpcDefinition::Ean13().MatchCharacter(setB0, PatternKind::LeftHalf, value));
    EXPECT_EQ(value, 10);
    EXPECT_FALSE(EanUpcDefinition::Upca().MatchCharacter(setB0, PatternKind::LeftHalf, value));
    EXPECT_FALSE(EanUpcDefinition::Ean8().MatchCharacter(setB0, PatternKind::LeftHalf, value));
    EXPECT_TRUE(EanUpcDefinition::Ean8().MatchCharacter(SetA(9), PatternKind::RightHalf, value));
    EXPECT_EQ(value, 19);
    EXPECT_TRUE(EanUpcDefinition::Upca().MatchCharacter(SetA(9), PatternKind::RightHalf, value));
    EXPECT_EQ(value, 29);
    EXPECT_FALSE(EanUpcDefinition::Ean13().MatchCharacter(std::vector<int32_t>{1, 1, 1}, PatternKind::LeftHalf, value));
    EXPECT_EQ(EanUpcDefinition::Ean13().GetPatternLength(257), 5);
    EXPECT_EQ(UpceDefinition::Instance().GetPatternLength(257), 6);
    EXPECT_EQ(EanUpcDefinition::Isbn().GetReadType(), Flag(R::ISBN));
    EXPECT_EQ(EanUpcDefinition::Ean13().GetCharacterPatterns().Count(), 30u);
}

TEST(EanReaders, LeadingDigitsAndCheckModes) {
    // Every leading digit through the parity of the left half.
    for (const std::string data : {"012345678901", "123456789012", "234567890123", "345678901234", "400638133393",
                                   "590123412345", "629104150021", "750103131130", "841300006550", "978020137962"})
        EXPECT_EQ(Texts(ReadZint(kEan, data, &Ean13Reader::Read)), data + "/" + GtinCheck(data)) << data;
    LinearReaderSettings unchecked;
    unchecked.CheckMode = 2;
    EXPECT_EQ(Texts(ReadZint(kEan, "590123412345", &Ean13Reader::Read, unchecked)), "5901234123457");
    // The other EAN/UPC readers on the same symbols.
    EXPECT_EQ(Texts(ReadZint(kEan, "012345678901", &UpcaReader::Read)), "12345678901/2");
    EXPECT_EQ(Texts(ReadZint(kEan, "590123412345", &UpcaReader::Read)), "");
    EXPECT_EQ(Texts(ReadZint(kUpca, "01234567890", &UpcaReader::Read)), "01234567890/5");
    EXPECT_EQ(Texts(ReadZint(kEan, "590123412345", &Ean8Reader::Read)), "");
    EXPECT_EQ(Texts(ReadZint(kEan, "9638507", &Ean8Reader::Read)), "9638507/4");
    EXPECT_EQ(Texts(ReadZint(kEan, "9638507", &Ean13Reader::Read)), "");
}

TEST(EanReaders, WrongCheckDigitDropsTheCandidate) {
    Runs runs = Ean13Runs("5901234123458");  // check should be 7
    const GrayImage image = RowPicture(runs);
    EXPECT_EQ(Texts(ReadRow(image, &Ean13Reader::Read)), "");
    LinearReaderSettings unchecked;
    unchecked.CheckMode = 2;
    EXPECT_EQ(Texts(ReadRow(image, &Ean13Reader::Read, unchecked)), "5901234123458");
}

TEST(EanReaders, BookMusicAndSerialNumbers) {
    EXPECT_EQ(Texts(ReadZint(kIsbn, "9781234567897", &IsbnReader::Read)), "978123456789/7");
    EXPECT_EQ(Texts(ReadZint(kEan, "979123456789", &IsbnReader::Read)), "979123456789/6");
    // 979-0 is ISMN, not ISBN.
    EXPECT_EQ(Texts(ReadZint(kEan, "979012345678", &IsbnReader::Read)), "");
    EXPECT_EQ(Texts(ReadZint(kEan, "979012345678", &IsmnReader::Read)), "979012345678/5");
    EXPECT_EQ(Texts(ReadZint(kEan, "978123456789", &IsmnReader::Read)), "");
    // ISSN: the seven serial digits and their check character.
    EXPECT_EQ(Texts(ReadZint(kEan, "977123456700", &IssnReader::Read)), "12345679/3");
    EXPECT_EQ(Texts(ReadZint(kEan, "977000000300", &IssnReader::Read)), "00000035/4");
    EXPECT_EQ(Texts(ReadZint(kEan, "977000000600", &IssnReader::Read)), "0000006X/5");
    EXPECT_EQ(IssnReader::IssnCheckCharacter(u"0317847"), u'1');
    EXPECT_EQ(IssnReader::ToIssn(u"9770317847001"), u"03178471");
    EXPECT_FALSE(IsbnReader::Accept(u"97812345678"));
    EXPECT_TRUE(IsbnReader::Accept(u"97812345678901"));
    EXPECT_FALSE(IsmnReader::Accept(u"97901234567850"));
}

TEST(EanReaders, LeadingDigitTable) {
    EXPECT_EQ(Ean13Reader::LeadingDigit(u"FFFFFFTTTTTT"), u'0');
    EXPECT_EQ(Ean13Reader::LeadingDigit(u"FSSFSFTTTTTT"), u'9');
    EXPECT_EQ(Ean13Reader::LeadingDigit(u"FFFSFFTTTTTT"), std::nullopt);
    EXPECT_EQ(Ean13Reader::LeadingDigit(u"FFFFFTTTTTT"), std::nullopt);
    // Twelve values without a parity pattern fail; 13 stand as they are.
    auto candidate = DecodedResult::FromText(std::u16string{0, 0, 0, 13, 0, 0, 20, 20, 20, 20, 20, 20}, 0);
    EXPECT_FALSE(Ean13Reader::BuildText(*candidate));
    candidate = DecodedResult::FromText(std::u16string(13, 21), 0);
    EXPECT_TRUE(Ean13Reader::BuildText(*candidate));
    EXPECT_EQ(candidate->Text, u"1111111111111");
}

TEST(UpceReader, NumberSystemsAndExpansion) {
    EXPECT_EQ(Texts(ReadZint(kUpce, "0123456", &UpceReader::Read)), "0123456/5");
    EXPECT_EQ(Texts(ReadZint(kUpce, "1234565", &UpceReader::Read)), "1234565/6");
    LinearReaderSettings unchecked;
    unchecked.CheckMode = 2;
    EXPECT_EQ(Texts(ReadZint(kUpce, "0123456", &UpceReader::Read, unchecked)), "01234565");
    const struct { const char16_t* in; const char16_t* out; } cases[] = {
        {u"0123450", u"01200000345"}, {u"0123451", u"01210000345"}, {u"0123452", u"01220000345"},
        {u"0123453", u"01230000045"}, {u"0120453", u""},            {u"0123454", u"01234000005"},
        {u"0123455", u"01234500005"}, {u"0123459", u"01234500009"}, {u"2123455", u""},
        {u"012345", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(UpceReader::ExpandToUpca(c.in), c.out) << Utf16ToUtf8(c.in);
    // d6 = 3 with d3 of 0-2 fits no number system, whatever the check digit.
    for (char16_t check = u'0'; check <= u'9'; ++check) {
        auto candidate = DecodedResult::FromText(std::u16string(u"120453") + check, Flag(R::UPCE));
        EXPECT_FALSE(UpceReader::ValidateCheck(*candidate));
    }
}

// A UPC-E row of digits in the given number sets between the start and the
// end guard, quiet zones of 10 modules.
Runs UpceRuns(const std::string& digits, const std::string& sets) {
    Runs runs;
    Append(runs, {10, 1, 1, 1}, 2);
    for (size_t i = 0; i < digits.size(); ++i)
        Append(runs, sets[i] == 'A' ? SetA(digits[i] - '0') : SetB(digits[i] - '0'), 2);
    Append(runs, {1, 1, 1, 1, 1, 1, 10}, 2);
    return runs;
}

TEST(UpceReader, SixDigitsInTheNumberSystemOfTheirSets) {
    // 123456 of number system 0 has the check digit 5 (sets BAABBA), of
    // number system 1 the check digit 2 (sets AABBAB).
    EXPECT_EQ(Texts(ReadRow(RowPicture(UpceRuns("123456", "BAABBA")), &UpceReader::Read)), "0123456/5");
    EXPECT_EQ(Texts(ReadRow(RowPicture(UpceRuns("123456", "AABBAB")), &UpceReader::Read)), "1123456/2");
    // Sets of number system 1 with the check digit of number system 0: no
    // symbol, though 0123456 holds check digit 5.
    EXPECT_EQ(Texts(ReadRow(RowPicture(UpceRuns("123456", "ABBAAB")), &UpceReader::Read)), "");
    // Seven digits between the guards are no UPC-E, though the seventh is
    // the check digit of the first six.
    EXPECT_EQ(Texts(ReadRow(RowPicture(UpceRuns("1234565", "AAAAAAA")), &UpceReader::Read)), "");
    EXPECT_EQ(Texts(ReadRow(RowPicture(UpceRuns("01234565", "AAAAAAAA")), &UpceReader::Read)), "");
}

TEST(SupplementReader, AddOns) {
    // Each add-on as zint draws it behind an EAN-13, then alone.
    EXPECT_EQ(Texts(ReadZint(kEan, "590123412345+12", &SupplementReader::Read)), "12");
    EXPECT_EQ(Texts(ReadZint(kEan, "590123412345+52495", &SupplementReader::Read)), "52495");
    const std::string addOn = "1011" + std::string("0011001") + "01" + "0010011";  // 12 (mod 4 = 0): A, A
    EXPECT_EQ(Texts(ReadRow(FromModules(addOn, 2, 10), &SupplementReader::Read)), "12");
    // Two on one line.
    const std::string second = "1011" + std::string("0110011") + "01" + "0110011";  // 11 (mod 4 = 3): B, B
    const std::string both = addOn + std::string(12, '0') + second;
    EXPECT_EQ(Texts(ReadRow(FromModules(both, 2, 10), &SupplementReader::Read)), "12 11");
    // Digits whose number sets are not those of their value: a misread digit
    // (12 drawn B, A; 11 drawn A, A) gives nothing.
    const std::string wrongSets = "1011" + std::string("0110011") + "01" + "0010011" + std::string(12, '0') +
                                  "1011" + "0011001" + "01" + "0011001";
    EXPECT_EQ(Texts(ReadRow(FromModules(wrongSets, 2, 10), &SupplementReader::Read)), "");
    // Two digits need a quiet zone behind them; a line ending right after the
    // second digit has none (and is not read past its end).
    EXPECT_EQ(Texts(ReadRow(FromModules(addOn + "0001", 2, 10, 12), &SupplementReader::Read)), "");
    Runs runs = {20, 2, 2, 4};
    Append(runs, SetA(1), 2);
    Append(runs, {1, 1}, 2);
    Append(runs, SetA(2), 2);
    EXPECT_FALSE(SupplementReader::FindAddOn(runs, 0));
    // The standard quiet zone of 5 modules where the line ends is enough; in
    // the middle of a line more than 6 are needed.
    Runs atEnd = runs, inside = runs;
    atEnd.push_back(10);
    inside.insert(inside.end(), {10, 2, 40});
    EXPECT_TRUE(SupplementReader::FindAddOn(atEnd, 0));
    EXPECT_FALSE(SupplementReader::FindAddOn(inside, 0));
    runs.push_back(20);
    auto r = SupplementReader::FindAddOn(runs, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text, u"12");
    EXPECT_EQ(r->FirstElement, 1);
    EXPECT_EQ(r->LastElement, 13);
    EXPECT_FLOAT_EQ(r->Quality, 100.0f);
}

TEST(SupplementReader, DigitsAtTheirOwnWidthStandOnTheirCheck) {
    // Runs of a photographed 55999 (bars about a pixel thinner than spaces,
    // a module of 2.7 pixels): at the guard's module width the first digit
    // does not fit, at its own width every digit does, and the number sets
    // LLGGL are those of the check 5. The label's edge follows closely.
    const Runs photo = {40, 2, 3, 5, 3, 5, 9, 2, 4, 2, 3, 5, 9, 2, 3, 3, 6, 2,
                        3, 8, 3, 2, 6, 3, 3, 8, 3, 2, 9, 2, 3, 6, 6, 2, 40};
    auto r = SupplementReader::FindAddOn(photo, 0);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Text, u"55999");
    EXPECT_EQ(r->LastElement, 31);
    // The third digit in set A instead (LLLGL): no check holds it.
    Runs wrongSet = photo;
    const int32_t a9[] = {9, 2, 3, 5};
    std::copy(std::begin(a9), std::end(a9), wrongSet.begin() + 16);
    EXPECT_FALSE(SupplementReader::FindAddOn(wrongSet, 0));
    // A separator whose space and bar are not two modules together.
    Runs wideSeparator = photo;
    wideSeparator[8] = 9;
    EXPECT_FALSE(SupplementReader::FindAddOn(wideSeparator, 0));
}

TEST(SupplementReader, MisreadDigitsFailTheCheckOfTheirSets) {
    // 02601 (check 9: sets A A B A B) drawn at an even module width, read at
    // the guard's width, then with one digit of its set changed: a wrong digit
    // (the 1 read as 4, the 2 as 7 in turned photos) gives no add-on.
    const auto draw = [](const std::vector<std::string>& digits) {
        std::string m = "1011";
        for (size_t i = 0; i < digits.size(); ++i) m += (i > 0 ? "01" : "") + digits[i];
        return FromModules(m, 2, 10);
    };
    const std::string a0 = "0001101", a2 = "0010011", a7 = "0111011", b6 = "0000101", b1 = "0110011",
                      b4 = "0011101";
    struct Case {
        std::vector<std::string> digits;
        const char* text;
    } cases[] = {
        {{a0, a2, b6, a0, b1}, "02601"},
        {{a0, a2, b6, a0, b4}, ""},
        {{a0, a7, b6, a0, b1}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Texts(ReadRow(draw(c.digits), &SupplementReader::Read)), c.text) << c.text;
}

TEST(SupplementReader, NumberSetsOfTheCheck) {
    struct Case {
        std::vector<int16_t> values;  // 0-9 set A, 10-19 set B
        bool holds;
    } cases[] = {
        {{5, 5, 19, 19, 9}, true},      // 55999: check 5, LLGGL
        {{5, 5, 9, 19, 9}, false},      // LLLGL
        {{15, 2, 14, 9, 5}, true},      // 52495: check 1, GLGLL
        {{0, 0, 0, 0, 0}, false},       // check 0 is GGLLL
        {{10, 10, 0, 0, 0}, true},
        {{1, 2}, true},                 // 12 mod 4 = 0: LL
        {{1, 1}, false},                // 11 mod 4 = 3 is GG
        {{1, 12}, false},
        {{2, 11}, true},                // 21 mod 4 = 1: LG
        {{11, 13}, false},              // 13 mod 4 = 1 is LG, not GG
        {{12, 13}, true},               // 23 mod 4 = 3: GG
        {{21, 2}, false},               // a right-half digit has no number set
        {{1, 2, 3}, false},
        {std::vector<int16_t>(12, 9), false},  // a long list: no add-on, no overflow
    };
    for (const auto& c : cases) {
        std::string name;
        for (int16_t v : c.values) name += std::to_string(v) + " ";
        EXPECT_EQ(SupplementReader::ParityHolds(c.values), c.holds) << name;
    }
}

}  // namespace
}  // namespace zelkar::recognition::testing
