// Linear readings that pass their check by chance: EAN-8, UPC-A and
// Code 128 guesses need a good fit, an EAN-13 and a UPC-A of one symbol that share
// the right half keep the better reading of the left, a reading outvoted at
// its place goes, and add-ons misread on sharpened rows fail their check.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "recognition/linear/linear_merge_passes.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::recognition {
namespace {

// The read types by the header's names.
constexpr uint64_t kEan13 = ZELKAR_READ_EAN13, kUpca = ZELKAR_READ_UPCA, kEan8 = ZELKAR_READ_EAN8,
                   kUpce = ZELKAR_READ_UPCE, kCode128 = ZELKAR_READ_CODE128;

const std::string kData = std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/linear/";

std::vector<std::string> Texts(const std::string& file, int64_t readTypes) {
    auto scanner = ImageScanner::ForTypes(Utf8ToUtf16(kData + file), readTypes);
    scanner->Session().MoveNext();  // false when nothing is read
    std::vector<std::string> texts;
    for (const auto& info : scanner->GetResults()) texts.push_back(Utf16ToUtf8(info->DataString));
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A line box from x to x + 200 at height y.
std::shared_ptr<DecodedResult> Reading(const char16_t* text, uint64_t type, const char16_t* check, float quality,
                                       int32_t x, int32_t y) {
    auto r = DecodedResult::FromTextAndPoints(text, type, {{x, y}, {x + 200, y}, {x + 200, y + 4}, {x, y + 4}});
    r->CheckText = check;
    r->Quality = quality;
    return r;
}

std::vector<std::u16string> Kept(ResultLog list) {
    LinearMergePasses::DropMisreadLeftHalves(list);
    std::vector<std::u16string> texts;
    for (const auto& r : list) texts.push_back(r->GetText());
    return texts;
}

TEST(GuessedReadings, MisreadLeftHalfOfOneSymbolIsDropped) {
    const auto ean = [](float q, int32_t x, int32_t y) { return Reading(u"404578703431", kEan13, u"8", q, x, y); };
    const struct {
        const char* name;
        ResultLog list;
        std::vector<std::u16string> kept;
    } cases[] = {
        {"UPC-A misread of the left half, lower quality",
         {ean(93, 0, 0), Reading(u"07579503431", kUpca, u"8", 84, 5, 20)},
         {u"404578703431"}},
        {"the EAN-13 reading is the worse one",
         {ean(80, 0, 0), Reading(u"07579503431", kUpca, u"8", 90, 5, 20)},
         {u"07579503431"}},
        {"an EAN-13 misread by another EAN-13",
         {Reading(u"179020875284", kEan13, u"3", 82, 0, 10), Reading(u"590123875284", kEan13, u"3", 95, 0, 0)},
         {u"590123875284"}},
        {"equal quality keeps both",
         {ean(90, 0, 0), Reading(u"07579503431", kUpca, u"8", 90, 5, 20)},
         {u"404578703431", u"07579503431"}},
        {"a UPC-A and the EAN-13 of its number are one reading",
         {Reading(u"002701100695", kEan13, u"1", 95, 0, 0), Reading(u"02701100695", kUpca, u"1", 85, 0, 10)},
         {u"002701100695", u"02701100695"}},
        {"different check digits",
         {ean(93, 0, 0), Reading(u"07579503431", kUpca, u"2", 84, 5, 20)},
         {u"404578703431", u"07579503431"}},
        {"different right halves",
         {ean(93, 0, 0), Reading(u"07579503432", kUpca, u"8", 84, 5, 20)},
         {u"404578703431", u"07579503432"}},
        {"two labels apart",
         {ean(93, 0, 0), Reading(u"07579503431", kUpca, u"8", 84, 600, 0)},
         {u"404578703431", u"07579503431"}},
        {"other symbologies",
         {Reading(u"40457870", kEan8, u"3", 93, 0, 0), Reading(u"07579503431", kUpca, u"8", 84, 5, 20)},
         {u"40457870", u"07579503431"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Kept(c.list), c.kept) << c.name;
}

// ean13-1/14 turned by 6 degrees: an EAN-13 whose left half (sets A and B)
// a guessed UPC-A reading forced into set A, passing the check digit, while
// the EAN-13 itself was lost to it; an ITF symbol turned by 2 degrees whose
// sharpened rows gave a guessed EAN-8 passing its check.
TEST(GuessedReadings, TurnedPhotosGiveNoGuessedReadingOfTheWrongSymbology) {
    EXPECT_EQ(Texts("ean13-left-half-turned.png", ZELKAR_READ_EAN13 | ZELKAR_READ_UPCA | ZELKAR_READ_EAN8),
              std::vector<std::string>{"356007016944"});
    EXPECT_EQ(Texts("itf-turned-2.png", ZELKAR_READ_EAN13 | ZELKAR_READ_UPCA | ZELKAR_READ_EAN8),
              std::vector<std::string>{});
}

// itf-1/13 turned by 9 degrees: a sharpened row's candidates all read one
// Code 128 text, at a fit of 77.
TEST(GuessedReadings, AgreeingCode128GuessesNeedAGoodFit) {
    EXPECT_EQ(Texts("itf-turned-9.png", ZELKAR_READ_CODE128), std::vector<std::string>{});
}

// upca-extension-1/10 turned by -2 degrees: its sharpened rows read the
// add-on 02601 as 07601 on most lines; the misread digit's number set does
// not hold the add-on's check, so only the right add-on stands.
TEST(GuessedReadings, AddOnMisreadOnSharpenedRowsIsRefused) {
    EXPECT_EQ(Texts("upca-add-on-turned.png", ZELKAR_READ_UPCA | ZELKAR_READ_SUPPLEMENT),
              (std::vector<std::string>{"02601", "02701100695"}));
}

// A reading read on the given number of lines.
std::shared_ptr<DecodedResult> ReadOn(int32_t lines, const char16_t* text, uint64_t type, float quality, int32_t x,
                                      int32_t y) {
    auto r = Reading(text, type, u"", quality, x, y);
    if (lines > 1) {
        r->Vote = std::make_unique<TextVote>();
        for (int32_t i = 0; i < lines; ++i) r->Vote->Add(text);
    }
    return r;
}

TEST(GuessedReadings, ReadingOutvotedAtOnePlaceIsDropped) {
    const struct {
        const char* name;
        ResultLog list;
        std::vector<std::u16string> kept;
    } cases[] = {
        {"a guess on 2 lines against 17",
         {ReadOn(17, u"0012345", kUpce, 73, 0, 0), ReadOn(2, u"0011445", kUpce, 85, 2, 20)},
         {u"0012345"}},
        {"the outvoted one first, on 1 line against 3",
         {ReadOn(1, u"0011445", kUpce, 85, 2, 20), ReadOn(3, u"0012345", kUpce, 80, 0, 0)},
         {u"0012345"}},
        {"2 lines against 5 keep both",
         {ReadOn(5, u"0012345", kUpce, 73, 0, 0), ReadOn(2, u"0011445", kUpce, 85, 2, 20)},
         {u"0012345", u"0011445"}},
        {"along the same bars, no corner inside",
         {ReadOn(9, u"40457870", kEan8, 90, 0, 0), ReadOn(1, u"40451870", kEan8, 85, 30, 6)},
         {u"40457870"}},
        {"two labels apart",
         {ReadOn(9, u"40457870", kEan8, 90, 0, 0), ReadOn(1, u"40451870", kEan8, 85, 600, 0)},
         {u"40457870", u"40451870"}},
        {"different types",
         {ReadOn(9, u"02701100695", kUpca, 90, 0, 0), ReadOn(1, u"002701100695", kEan13, 85, 0, 2)},
         {u"02701100695", u"002701100695"}},
        {"other symbologies",
         {ReadOn(9, u"ABC", kCode128, 90, 0, 0), ReadOn(1, u"ABD", kCode128, 85, 0, 2)},
         {u"ABC", u"ABD"}},
    };
    for (const auto& c : cases) {
        ResultLog list = c.list;
        LinearMergePasses::DropOutvotedReadings(list);
        std::vector<std::u16string> texts;
        for (const auto& r : list) texts.push_back(r->GetText());
        EXPECT_EQ(texts, c.kept) << c.name;
    }
}

// upce-1/2 turned by -4 degrees: one row's guess read 0011445 on two lines
// of one region at a better fit than the 0012345 of 36 lines; upca-extension-1/11
// turned by -4: rows read its add-on 02601 as 02604, whose number sets are
// those of 02601.
TEST(GuessedReadings, TurnedPhotosGiveNoOutvotedOrUncheckedReading) {
    EXPECT_EQ(Texts("upce-guess-turned.png", ZELKAR_READ_UPCE), std::vector<std::string>{"0012345"});
    EXPECT_EQ(Texts("upca-add-on-turned-2.png", ZELKAR_READ_UPCA | ZELKAR_READ_SUPPLEMENT),
              (std::vector<std::string>{"02601", "02701100695"}));
}

}  // namespace
}  // namespace zelkar::recognition
