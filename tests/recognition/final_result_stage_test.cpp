// The final result stage: stray and doubtful readings dropped, repeated and
// overlapping readings merged, symbol ends widened to their real edges.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "linear_test_support.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "recognition/linear/linear_result_rules.hpp"
#include "recognition/pipeline/result_post_process_stage.hpp"
#include "recognition/pipeline/stage_factory.hpp"
#include "support/command_output.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {
namespace {

using R = BarCodeReadType;
using testing::GrayScene;

// Turns a type into its bit mask, the form that ReadTypes and ReadType hold, so that several types
// can be joined with |.
constexpr uint64_t T(R t) { return static_cast<uint64_t>(ToBits(t)); }

// Corners of the box from (x0, y0) to (x1, y1): top-left, top-right,
// bottom-right, bottom-left.
std::vector<Point> Box(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // The order of the corners matters to the rules under test: corners 0 and 3 form the left
    // edge, 1 and 2 the right one. Several rules compare or lengthen the 0-3 edge.
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// The default quality of 100 keeps the quality rules out of a test that does not set one. The
// tests compare logs of these shared pointers, so a match means the very same result object, not
// one with equal text.
std::shared_ptr<DecodedResult> Make(std::u16string text, R type, std::vector<Point> corners, float quality = 100) {
    auto r = DecodedResult::FromTextAndPoints(std::move(text), T(type), std::move(corners));
    r->Quality = quality;
    return r;
}

// A null entry becomes 0, so a slot that a pass emptied but did not remove shows up in the
// comparison.
std::vector<uint64_t> Types(const ResultLog& log) {
    std::vector<uint64_t> types;
    for (const auto& r : log) types.push_back(r ? r->ReadType : 0);
    return types;
}

// Both constructors ask for all supported types, and a test that needs a narrower request
// overwrites ReadTypes. Tests fill the log and hand over the context, through which the stage
// changes that same log.
struct StageScene : GrayScene {
    ResultPostProcessStage stage;
    StageScene(int32_t w = 200, int32_t h = 120) : GrayScene(w, h) { context.ReadTypes = T(R::AllSupportedTypes); }
    explicit StageScene(GrayImage image) : GrayScene(std::move(image)) { context.ReadTypes = T(R::AllSupportedTypes); }
};

TEST(FinalResultStage, SupplementsAndPharmacodes) {
    struct Case {
        const char* name;
        uint64_t readTypes;
        std::vector<R> found;
        std::vector<R> left;
    };
    const uint64_t all = T(R::AllSupportedTypes);
    // What was asked for decides as much as what was found. A lone add-on stays only when it is
    // the sole type requested, and beside a Code 128 it goes. Two Pharmacodes go when all types
    // are requested but stay under a narrower request, while one beside a Code 128 goes even
    // though both were asked for.
    const Case cases[] = {
        {"add-on beside its EAN-13", all, {R::EAN13, R::Supplement}, {R::EAN13, R::Supplement}},
        {"lone add-on", all, {R::Supplement}, {}},
        {"lone add-on, asked for alone", T(R::Supplement), {R::Supplement}, {R::Supplement}},
        {"add-on beside a Code 128", all, {R::Code128, R::Supplement}, {R::Code128}},
        {"two Pharmacodes, all types", all, {R::Pharmacode, R::Pharmacode}, {}},
        {"two Pharmacodes, asked for alone", T(R::Pharmacode), {R::Pharmacode, R::Pharmacode},
         {R::Pharmacode, R::Pharmacode}},
        {"one Pharmacode", all, {R::Pharmacode}, {R::Pharmacode}},
        {"Pharmacode beside a Code 128", T(R::Pharmacode) | T(R::Code128), {R::Pharmacode, R::Code128}, {R::Code128}},
        {"two Pharmacodes, some types", T(R::Pharmacode) | T(R::Code128), {R::Pharmacode, R::Pharmacode},
         {R::Pharmacode, R::Pharmacode}},
    };
    for (const Case& c : cases) {
        StageScene scene;
        scene.context.ReadTypes = c.readTypes;
        int32_t x = 2;
        for (R type : c.found) {  // side by side, apart
            // All results carry the same text, so they must lie apart or the merging rules could
            // join them: the first box spans columns 2 to 42, the next 62 to 102.
            scene.log.push_back(Make(u"12345", type, Box(x, 10, x + 40, 50)));
            x += 60;
        }
        scene.stage.Run(scene.context);
        std::vector<uint64_t> expected;
        for (R type : c.left) expected.push_back(T(type));
        EXPECT_EQ(Types(scene.log), expected) << c.name;
    }
}

TEST(FinalResultStage, SameTextReadingsCloseTogetherMerge) {
    struct Case {
        int32_t offset;  // between the 0-3 edges
        size_t left;
    };
    // The offset shifts the left edge of the second box. Up to 3 pixels the two readings become
    // one, at 4 both remain.
    for (const Case c : {Case{2, 1}, Case{3, 1}, Case{4, 2}}) {
        StageScene scene;
        auto shorter = Make(u"CODE39", R::Code39Standard, Box(10, 10, 60, 40));
        auto longer = Make(u"CODE39", R::Code39Standard, Box(10 + c.offset, 10, 60, 45));
        scene.log = {shorter, longer};
        scene.stage.MergeSameTextSameType(scene.context);
        ASSERT_EQ(scene.log.size(), c.left) << c.offset;
        if (c.left == 1) {
            // The result with the longer 0-3 edge stays, 35 pixels against 30, although it comes
            // second in the log.
            EXPECT_EQ(scene.log[0], longer);
        }
    }
    // Other text, no shared type bit or a matrix type: no merge.
    const std::vector<std::pair<std::shared_ptr<DecodedResult>, std::shared_ptr<DecodedResult>>> kept = {
        {Make(u"A1", R::Code128, Box(10, 10, 60, 40)), Make(u"A2", R::Code128, Box(10, 10, 60, 40))},
        {Make(u"A1", R::Code128, Box(10, 10, 60, 40)), Make(u"A1", R::Code93Standard, Box(10, 10, 60, 40))},
        {Make(u"A1", R::QR, Box(10, 10, 60, 40)), Make(u"A1", R::QR, Box(10, 10, 60, 45))},
    };
    // The boxes of each pair start at the same corner, so only the text or the type can keep the
    // two apart.
    for (const auto& [a, b] : kept) {
        StageScene scene;
        scene.log = {a, b};
        scene.stage.MergeSameTextSameType(scene.context);
        EXPECT_EQ(scene.log.size(), 2u);
    }
    // A merge candidate without four corners is passed by.
    StageScene scene;
    // Two corners give no 0-3 edge to measure, so this result must be skipped before corner 3 is
    // read.
    scene.log = {Make(u"A1", R::Code128, {{1, 1}, {5, 1}}), Make(u"A1", R::Code128, Box(10, 10, 60, 40))};
    EXPECT_NO_THROW(scene.stage.MergeSameTextSameType(scene.context));
    EXPECT_EQ(scene.log.size(), 2u);
}

TEST(FinalResultStage, EqualBoxes) {
    {  // Same type: the better reading stays; on equal quality the earlier one.
        StageScene scene;
        auto worse = Make(u"111", R::Code128, Box(10, 10, 60, 40), 60);
        auto better = Make(u"222", R::Code128, Box(10, 10, 60, 40), 90);
        auto twin = Make(u"333", R::Code128, Box(10, 10, 60, 40), 90);
        scene.log = {worse, better, twin};
        scene.stage.DropEqualBoxes(scene.context);
        // The pass empties a slot instead of erasing it, so the positions of the others hold while
        // it runs. Quality 60 loses to 90, and the twin, also at 90, loses to the earlier entry.
        EXPECT_EQ(scene.log, (ResultLog{nullptr, better, nullptr}));
    }
    {  // The EAN-13 form of a UPC-A reading goes, whole stage.
        StageScene scene;
        auto ean = Make(u"0036000291452", R::EAN13, Box(10, 10, 90, 50));
        auto upc = Make(u"036000291452", R::UPCA, Box(10, 10, 90, 50));
        scene.log = {ean, upc};
        scene.stage.Run(scene.context);
        // The EAN-13 text is the UPC-A text with a 0 in front. The UPC-A form stays although it
        // comes second with equal quality, and after the whole stage no null entry is left.
        EXPECT_EQ(scene.log, ResultLog{upc});
    }
    {  // Another EAN-13 number over the same box is no UPC-A form: both stay.
        StageScene scene;
        auto ean = Make(u"4006381333931", R::EAN13, Box(10, 10, 90, 50));
        auto upc = Make(u"036000291452", R::UPCA, Box(10, 10, 90, 50));
        scene.log = {upc, ean};
        scene.stage.Run(scene.context);
        EXPECT_EQ(scene.log, (ResultLog{upc, ean}));
    }
}

TEST(FinalResultStage, OverlappingResults) {
    // Slightly tilted, so that an order by y differs from the corner order.
    const std::vector<Point> ean13Corners = {{20, 22}, {120, 20}, {120, 60}, {20, 62}};
    const std::vector<Point> ean8Corners = {{30, 12}, {80, 10}, {80, 70}, {30, 68}};
    // The sides come from the EAN-13 and the top and bottom from the EAN-8, corner by corner:
    // corner 0 takes x 20 and the smaller y of 22 and 12, corner 2 takes x 120 and the larger y of
    // 60 and 70.
    const std::vector<Point> widened = {{20, 12}, {120, 10}, {120, 70}, {20, 68}};
    // Both orders are run because the type must decide which result stays, not its place in the
    // log.
    for (bool eanFirst : {true, false}) {  // EAN-13 over EAN-8: the EAN-13 widens over it
        StageScene scene;
        auto ean13 = Make(u"4006381333931", R::EAN13, ean13Corners);
        auto ean8 = Make(u"96385074", R::EAN8, ean8Corners);
        scene.log = eanFirst ? ResultLog{ean13, ean8} : ResultLog{ean8, ean13};
        scene.stage.MergeOverlapping(scene.context);
        ASSERT_EQ(scene.log, ResultLog{ean13}) << eanFirst;
        EXPECT_EQ(ean13->Points(), widened) << eanFirst;
        EXPECT_EQ(ean8->Points(), ean8Corners) << "the dropped result keeps its corner order";
    }
    {  // EAN-13 and UPC-A may overlap.
        StageScene scene;
        // The numbers differ in their last digit, so this UPC-A is not the other reading without
        // its leading 0. The two stay because their types may coexist.
        scene.log = {Make(u"0036000291452", R::EAN13, Box(20, 20, 120, 60)),
                     Make(u"036000291451", R::UPCA, Box(30, 10, 80, 70))};
        scene.stage.MergeOverlapping(scene.context);
        EXPECT_EQ(scene.log.size(), 2u);
    }
    struct Same {
        float heightA, qualityA, heightB, qualityB;
        bool aStays;
    };
    // When just one of the two has a height of 0, that one stays, even with quality 50 against 90.
    // Otherwise the better quality stays, and a tie goes to the one that comes first.
    const Same same[] = {
        {0, 50, 12, 90, true},    // only a without height
        {12, 90, 0, 50, false},   // only b without height
        {12, 50, 12, 90, false},  // better quality
        {12, 90, 12, 90, true},   // tie: a
        {0, 40, 0, 60, false},
    };
    for (const Same& c : same) {
        StageScene scene;
        auto a = Make(u"ABC", R::Code128, Box(20, 20, 120, 60), c.qualityA);
        auto b = Make(u"ABD", R::Code128, Box(40, 30, 140, 70), c.qualityB);
        a->Height = c.heightA;
        b->Height = c.heightB;
        scene.log = {a, b};
        scene.stage.MergeOverlapping(scene.context);
        EXPECT_EQ(scene.log, ResultLog{c.aStays ? a : b}) << c.heightA << " " << c.qualityA;
        // Corners are not united for two results of the same type: b reaches down to row 70, yet a
        // keeps its bottom at 60.
        EXPECT_EQ(a->Points(), Box(20, 20, 120, 60));
    }
    {  // An MSI without its check, which the doubt pass drops, never
       // displaces the symbol it overlaps (an Aztec read beside it).
        StageScene scene;
        auto msi = Make(u"123456", R::MSI, Box(20, 20, 120, 60));
        msi->Vote = std::make_unique<TextVote>();
        // The vote makes this a hard case: a linear reading with votes normally holds against a
        // two-dimensional one, as PairRules shows, so the missing check text has to count first.
        msi->Vote->Add(u"123456");
        auto aztec = Make(u"KF5::Prison", R::Aztec, Box(10, 10, 130, 130));
        scene.log = {msi, aztec};
        scene.stage.MergeOverlapping(scene.context);
        EXPECT_EQ(scene.log, ResultLog{aztec});
    }
    {  // Apart: both stay; a result without corners is passed by.
        StageScene scene;
        // The boxes span columns 0 to 10 and 20 to 30 and share none, so the equal text plays no
        // part.
        scene.log = {Make(u"ABC", R::Code128, Box(0, 0, 10, 10)), Make(u"ABC", R::Code93Standard, Box(20, 0, 30, 10))};
        scene.stage.MergeOverlapping(scene.context);
        EXPECT_EQ(scene.log.size(), 2u);
        scene.log.push_back(Make(u"ABC", R::Code128, {}));
        EXPECT_NO_THROW(scene.stage.MergeOverlapping(scene.context));
        EXPECT_EQ(scene.log.size(), 3u);
    }
}

TEST(FinalResultStage, PairRules) {
    struct Coexist {
        R a, b;
        bool both;
    };
    const Coexist coexist[] = {
        {R::Supplement, R::Code128, true}, {R::Code39Standard, R::ISBN, true}, {R::ISSN, R::QR, true},
        {R::ISMN, R::ISMN, true},          {R::UPCA, R::EAN13, true},          {R::EAN13, R::UPCA, true},
        {R::Code128, R::DataMatrix, true}, {R::EAN8, R::EAN13, false},         {R::QR, R::Code128, false},
    };
    // CanCoexist takes the bit masks of the two types, not results, so text, quality and position
    // cannot influence it.
    for (const Coexist& c : coexist) EXPECT_EQ(ResultPair::CanCoexist(T(c.a), T(c.b)), c.both) << T(c.a) << " " << T(c.b);

    struct Prefer {
        R a;
        std::u16string textA;
        R b;
        std::u16string textB;
        bool bStays;
    };
    // bStays is the answer expected from PreferOther(a, b), true when the second result should
    // win. Postnet and Planet are decided by the longer text, 12 against 123. Pairs listed in both
    // orders, such as Data Matrix with QR Code, show that there the type decides and not the
    // order.
    const Prefer prefer[] = {
        {R::Postnet, u"12", R::Planet, u"123", true},
        {R::Postnet, u"123", R::Planet, u"12", false},
        {R::OneCode, u"1", R::Code128, u"1", true},
        {R::MicroPdf417, u"1", R::Pdf417, u"1", true},
        {R::Pdf417, u"1", R::MicroPdf417, u"1", false},
        {R::Code128, u"1", R::QR, u"1", true},  // no vote record
        {R::DataMatrix, u"1", R::QR, u"1", true},
        {R::QR, u"1", R::DataMatrix, u"1", false},
        {R::EAN8, u"1", R::UPCA, u"1", true},
        {R::EAN13, u"1", R::EAN8, u"1", false},
        {R::Code39Extended, u"1", R::VIN, u"1", true},
        {R::ItalianPost25, u"1", R::ITF14, u"1", true},
        {R::Interleaved2of5, u"1", R::ITF6, u"1", true},
        {R::GS1Code128, u"1", R::SSCC18, u"1", true},
        {R::Code128, u"1", R::SwissPostParcel, u"1", true},
        {R::GS1Code128, u"1", R::Code128, u"1", false},
        {R::MSI, u"1", R::Code39Standard, u"1", true},
        {R::Code39Standard, u"1", R::MSI, u"1", false},
    };
    for (const Prefer& c : prefer) {
        auto a = Make(c.textA, c.a, Box(0, 0, 9, 9));
        auto b = Make(c.textB, c.b, Box(0, 0, 9, 9));
        EXPECT_EQ(ResultPair::PreferOther(*a, *b), c.bStays) << T(c.a) << " " << T(c.b);
    }
    // A linear reading confirmed by votes holds against a two-dimensional one;
    // an empty vote record does not.
    auto voted = Make(u"ABC", R::Code128, Box(0, 0, 9, 9));
    auto qr = Make(u"ABC", R::QR, Box(0, 0, 9, 9));
    voted->Vote = std::make_unique<TextVote>();
    // Having a vote object is not enough. Until a text is added to it, the reading is treated like
    // one without votes and the QR Code wins.
    EXPECT_TRUE(ResultPair::PreferOther(*voted, *qr));
    voted->Vote->Add(u"ABC");
    EXPECT_FALSE(ResultPair::PreferOther(*voted, *qr));

    // Only the tops and bottoms move out; nothing moves in.
    auto kept = Make(u"1", R::EAN13, {{10, 10}, {50, 12}, {52, 40}, {8, 42}});
    auto dropped = Make(u"1", R::EAN8, {{5, 5}, {60, 20}, {40, 50}, {12, 30}});
    // Corner 0 moves from (10, 10) to (5, 5) and corner 2 from (52, 40) to (52, 50). Corner 1
    // keeps (50, 12) although the dropped box reaches x 60 there, because y 20 lies further in
    // than 12.
    ResultPostProcessStage::UniteCorners(*kept, *dropped);
    EXPECT_EQ(kept->Points(), (std::vector<Point>{{5, 5}, {50, 12}, {52, 50}, {8, 42}}));
    auto three = Make(u"1", R::EAN8, {{5, 5}, {60, 20}, {40, 50}});
    // UniteCorners needs four corners on both results and throws otherwise, so a caller has to
    // sort out partial results beforehand.
    EXPECT_THROW(ResultPostProcessStage::UniteCorners(*kept, *three), ArgumentOutOfRangeException);
}

// Dark bars of width 5 from column 40 to 94 (every 10 pixels) on rows 20-79.
GrayImage BarsWithEnds() {
    // Six bars result, at columns 40-44, 50-54 and so on up to 90-94, with light gaps of 5 between
    // them. The box used with them ends exactly on the outer edges of the first and last bar.
    GrayImage image(160, 100, 255);
    for (int32_t y = 20; y <= 79; ++y)
        for (int32_t x = 40; x <= 94; ++x)
            if ((x - 40) % 10 < 5) image.Pixels[static_cast<size_t>(x + y * 160)] = 20;
    return image;
}

TEST(FinalResultStage, EndsMoveOutToTheBarEdges) {
    StageScene scene(BarsWithEnds());
    // Rows 40 to 59 are only the middle of the bars, which leaves 20 dark rows above and 20 below
    // for the ends to move over.
    auto code = Make(u"ABC", R::Code128, Box(40, 40, 94, 59));
    auto qr = Make(u"ABC", R::QR, Box(40, 40, 94, 59));
    auto aztec = Make(u"ABC", R::Aztec, Box(40, 40, 94, 59));
    // Its 0-3 edge crosses all bars: unchanged.
    auto across = Make(u"ABC", R::Code128, {{40, 40}, {40, 59}, {94, 59}, {94, 40}});
    scene.log = {code, qr, aztec, across};
    LinearResultRules::ExtendEnds(scene.context);
    // Code 128 and Aztec grow to the full bar height of rows 20 to 79, while the QR Code over the
    // same pixels is left as it was.
    EXPECT_EQ(code->Points(), Box(40, 20, 94, 79));
    EXPECT_EQ(qr->Points(), Box(40, 40, 94, 59));
    EXPECT_EQ(aztec->Points(), Box(40, 20, 94, 79));
    EXPECT_EQ(across->Points(), (std::vector<Point>{{40, 40}, {40, 59}, {94, 59}, {94, 40}}));

    // A slanted edge moves along its own direction; a light end stays.
    auto slanted = Make(u"ABC", R::Code128, {{41, 50}, {56, 50}, {56, 60}, {43, 70}});
    scene.log = {slanted};
    LinearResultRules::ExtendEnds(scene.context);
    const auto& p = slanted->Points();
    EXPECT_EQ(p[0], (Point{40, 40}));  // step (-0.1, -1): 10 dark samples, then the light column 39
    // Nine steps down from (43, 70) reach x 43.9, which is stored as 44. The tenth would be row
    // 80, below the bars.
    EXPECT_EQ(p[3], (Point{44, 79}));  // step (0.1, 1): 9 dark samples, then the light row 80
    // Column 56 falls in the gap from 55 to 59, since (56 - 40) % 10 is 6, so the search ends
    // before its first step.
    EXPECT_EQ(p[1], (Point{56, 50})) << "a light column";
    EXPECT_EQ(p[2], (Point{56, 60}));

    // Fewer than four corners: the result keeps them, the scan goes on.
    scene.log = {Make(u"ABC", R::Code128, {{1, 1}, {2, 2}, {3, 3}})};
    EXPECT_NO_THROW(LinearResultRules::ExtendEnds(scene.context));
    EXPECT_EQ(scene.log[0]->Points(), (std::vector<Point>{{1, 1}, {2, 2}, {3, 3}}));
}

TEST(FinalResultStage, DoubtfulReadings) {
    // A full-quality reading of eight characters that stays in each case where it appears. It is
    // there because some rules act differently when the doubtful reading is the only one.
    auto other = [] { return Make(u"HELLO123", R::Code128, Box(0, 60, 150, 90)); };
    auto msi = [](float quality) {
        auto r = Make(u"12", R::MSI, Box(0, 0, 100, 30), quality);
        // The check text separates this reading from the MSI without one: here the two-character
        // length is what counts against it.
        r->CheckText = u"7";
        return r;
    };
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<DecodedResult>> found;
        std::vector<bool> stays;
    };
    // Twenty Code 11 characters over 100 pixels leave 5 pixels each and are doubted, over 140 they
    // have 7 and stay. Beside another result, a two-character Code 128 stays at quality 80 and
    // goes at 70, while three characters stay at 70. Alone, the same weak Code 128 stays, but a
    // two-character Code 11 still goes at 85. An empty text is dropped for the linear type and
    // kept for the QR Code.
    const Case cases[] = {
        {"long Code 11 over a short width, with another",
         {Make(u"12345678901234567890", R::Code11, Box(0, 0, 100, 30)), other()},
         {false, true}},
        {"long Code 11 over a short width, alone", {Make(u"12345678901234567890", R::Code11, Box(0, 0, 100, 30))}, {true}},
        {"long Code 11 over a wide span", {Make(u"12345678901234567890", R::Code11, Box(0, 0, 140, 30)), other()},
         {true, true}},
        {"two-character MSI with check text", {msi(80), other()}, {false, true}},
        {"MSI without check text", {Make(u"123456", R::MSI, Box(0, 0, 100, 30)), other()}, {false, true}},
        {"two-character Code 128 of quality 80", {Make(u"AB", R::Code128, Box(0, 0, 100, 30), 80), other()},
         {true, true}},
        {"two-character Code 128 of quality 70", {Make(u"AB", R::Code128, Box(0, 0, 100, 30), 70), other()},
         {false, true}},
        {"long Code 128 of quality 70", {Make(u"ABC", R::Code128, Box(0, 0, 100, 30), 70), other()}, {true, true}},
        {"single two-character Code 11 of quality 95", {Make(u"12", R::Code11, Box(0, 0, 100, 30), 95)}, {true}},
        {"single two-character Code 11 of quality 85", {Make(u"12", R::Code11, Box(0, 0, 100, 30), 85)}, {false}},
        {"single two-character Code 128 of quality 70", {Make(u"12", R::Code128, Box(0, 0, 100, 30), 70)}, {true}},
        {"empty texts", {Make(u"", R::QR, Box(0, 0, 9, 9)), Make(u"", R::Code128, {}), other()}, {true, false, true}},
        // Symbols read through their error correction are never doubted for their length.
        {"two-character Aztec of quality 0", {Make(u"AB", R::Aztec, Box(0, 0, 30, 30), 0), other()}, {true, true}},
        {"two-character Data Matrix of quality 50", {Make(u"AB", R::DataMatrix, Box(0, 0, 30, 30), 50), other()},
         {true, true}},
        {"one-character Micro QR of quality 0", {Make(u"1", R::MicroQR, Box(0, 0, 30, 30), 0), other()}, {true, true}},
        {"two-character PDF417 and QR Code of quality 0",
         {Make(u"AB", R::Pdf417, Box(0, 0, 30, 30), 0), Make(u"C", R::QR, Box(40, 0, 70, 30), 0)},
         {true, true}},
    };
    for (const Case& c : cases) {
        StageScene scene;
        scene.log = c.found;
        scene.stage.DropDoubtfulResults(scene.context);
        ResultLog expected;
        for (size_t i = 0; i < c.found.size(); ++i)
            if (c.stays[i]) expected.push_back(c.found[i]);
        // The survivors must be the same objects in their old order, with the dropped ones removed
        // and not nulled.
        EXPECT_EQ(scene.log, expected) << c.name;
    }
    // Without two corners the width rule passes the result by; the others still apply.
    StageScene scene;
    auto oneCorner = Make(u"12345678901234567890", R::Code11, {{1, 1}});
    auto msiWithoutCheck = Make(u"123456", R::MSI, {});
    scene.log = {oneCorner, msiWithoutCheck, other()};
    EXPECT_NO_THROW(scene.stage.DropDoubtfulResults(scene.context));
    // The Code 11 would be long enough to doubt, but one corner gives no width to hold against it.
    // The MSI goes for its missing check text, which needs no corners at all.
    EXPECT_EQ(scene.log.size(), 2u);
    EXPECT_EQ(scene.log[0], oneCorner);
}

// A result with fewer than four corners passes by the rules that need them
// and ends no scan; the other results are still merged.
TEST(FinalResultStage, FewCornersEndNoScan) {
    for (const std::vector<Point>& few : {std::vector<Point>{}, std::vector<Point>{{100, 70}},
                                          std::vector<Point>{{100, 70}, {140, 70}, {140, 100}}}) {
        StageScene scene;
        auto partial = Make(u"SAME", R::Code128, few);
        auto twin = Make(u"SAME", R::Code128, Box(20, 20, 60, 50));
        // One pixel beside the twin is within the 3 that allow a merge. The 0-3 edges are equally
        // long, 30 pixels, and the earlier result stays.
        auto twinClose = Make(u"SAME", R::Code128, Box(21, 20, 61, 50));
        scene.log = {partial, twin, twinClose};
        ASSERT_NO_THROW(scene.stage.Run(scene.context)) << few.size();
        // The partial result stands first in the log, so this also shows that skipping it does not
        // end the loop before the twins are reached.
        EXPECT_EQ(scene.log, (ResultLog{partial, twin})) << few.size();
    }
}

TEST(FinalResultStage, OffAxisAngles) {
    // Within 0 to 360 an angle is off axis from 5 degrees away from the nearest multiple of 90: 85
    // and 95 are off, 86 and 94 are not. Values outside that range are not wrapped, so -1 and 361
    // count as off although they lie one degree from an axis.
    const std::pair<float, bool> cases[] = {
        {0, false},   {4, false},   {4.99f, false}, {5, true},    {6, true},     {-1, true},
        {85, true},   {86, false},  {94, false},    {95, true},   {175, true},   {180, false},
        {270, false}, {275, true},  {355, true},    {356, false}, {360, false},  {361, true},
    };
    for (auto [angle, off] : cases) EXPECT_EQ(LinearResultRules::IsOffAxisAngle(angle), off) << angle;
}

// Bars of width 7 on the rows 0 modulo 3, of width 3 on the others.
GrayImage ShiftingRows() {
    GrayImage image(160, 60, 255);
    for (int32_t y = 0; y < 60; ++y) {
        // Row 30 has wide bars and differs from both 29 and 31. Row 31 differs only from the row
        // above it, and row 32 only from the one below. A test therefore picks the number of
        // differing neighbours by its centre row.
        const int32_t width = y % 3 == 0 ? 7 : 3;
        for (int32_t x = 10; x < 150; ++x)
            if (((x - 10) / width) % 2 == 0) image.Pixels[static_cast<size_t>(x + y * 160)] = 20;
    }
    return image;
}

TEST(FinalResultStage, UnsteadyLinearReadings) {
    struct Case {
        const char* name;
        R type;
        int32_t centreRow;  // of the box
        float angle;
        bool located;
        bool stays;
    };
    // Most linear types go only when both neighbour rows differ, but UPC-E and Matrix 2 of 5 go as
    // soon as one does. A located result, a slanted one and a two-dimensional one are left alone
    // even when both differ.
    const Case cases[] = {
        {"one neighbour row differs", R::Code128, 31, 0, false, true},
        {"one neighbour row differs, strict type", R::UPCE, 31, 0, false, false},
        {"one neighbour row differs, Matrix 2 of 5", R::Matrix2of5, 31, 0, false, false},
        {"both neighbour rows differ", R::Code128, 30, 0, false, false},
        {"both differ, located", R::Code128, 30, 0, true, true},
        {"both differ, slanted", R::Code128, 30, 30, false, true},
        {"both differ, nearly upright", R::Code128, 30, 4, false, false},
        {"both differ, two-dimensional", R::QR, 30, 0, false, true},
        {"the row below differs, strict type", R::UPCE, 32, 0, false, false},
        // A neighbour row outside the picture never differs.
        {"first row, the row below differs", R::Code128, 0, 0, false, true},
        {"last row, the row above steady, strict type", R::UPCE, 59, 0, false, true},
    };
    for (const Case& c : cases) {
        StageScene scene(ShiftingRows());
        // The box reaches 10 rows to each side so that its middle falls on centreRow. For rows 0
        // and 59 it sticks out of the 60-row picture, which the rule has to cope with.
        auto r = Make(u"ABCDEF", c.type, Box(10, c.centreRow - 10, 149, c.centreRow + 10));
        // An angle of 4 still counts as upright and 30 does not, in line with the limit of 5
        // degrees in OffAxisAngles.
        r->Angle = c.angle;
        r->Located = c.located;
        scene.log = {r};
        LinearResultRules::DropUnsteadyLinear(scene.context);
        EXPECT_EQ(scene.log.size(), c.stays ? 1u : 0u) << c.name;
    }
    // Steady bars keep even the strict types; an upright box samples columns.
    StageScene scene(testing::VerticalBars(160, 100, 20, {3, 3, 7, 3, 3, 7, 3, 3}));
    auto wide = Make(u"ABCDEF", R::UPCE, Box(20, 10, 70, 40));
    // This box is 20 wide and 80 high, the one above 50 wide and 30 high, so the two take their
    // samples in different directions over the same bars.
    auto upright = Make(u"ABCDEF", R::UPCE, Box(20, 10, 40, 90));
    scene.log = {wide, upright};
    LinearResultRules::DropUnsteadyLinear(scene.context);
    EXPECT_EQ(scene.log, (ResultLog{wide, upright}));
    // A picture one row high has no neighbour rows at all.
    StageScene row(testing::VerticalBars(100, 1, 10, {3, 3, 7, 3, 3, 7, 3, 3}));
    // UPC-E is the sharpest choice here: one differing neighbour would be enough to drop it, so
    // counting a row outside the picture as different would show at once.
    auto single = Make(u"ABCDEF", R::UPCE, Box(10, 0, 60, 0));
    row.log = {single};
    LinearResultRules::DropUnsteadyLinear(row.context);
    EXPECT_EQ(row.log, (ResultLog{single}));
}

// zint's two-character Aztec and Data Matrix beside a QR Code: a scan for
// every type keeps all three.
TEST(FinalResultStage, ShortCorrectedSymbolsBesideOthers) {
    const std::string dir = ::testing::TempDir() + "zelkar_short_" + std::to_string(getpid());
    const std::string picture = dir + "/three.png";
    // The commands are chained with &&, so three.png appears only if all the steps before it
    // succeed. The +append option sets the three pictures side by side.
    zelkar::testing::CommandOutput("mkdir -p '" + dir + "' && cd '" + dir +
                                   "' && zint -b 92 --scale=4 --quietzones -o az.png -d AB && "
                                   "zint -b 58 --scale=4 --quietzones -o qr.png -d Other && "
                                   "zint -b 71 --scale=4 --quietzones -o dm.png -d AB && "
                                   "convert az.png qr.png dm.png -background white -gravity center +append three.png");
    // A missing tool or a failed drawing step ends the test here, before it could pass for a
    // reading error.
    ASSERT_TRUE(std::filesystem::exists(picture));
    ImageScanner scanner(Utf8ToUtf16(picture));
    scanner.Session().MoveNext();
    // A multiset leaves the order of the results open but still counts them, so a symbol reported
    // twice fails where a plain set would hide it.
    std::multiset<std::pair<std::u16string, uint64_t>> found;
    for (const auto& info : scanner.GetResults()) found.insert({info->DataString, info->BarCodeReadType});
    std::filesystem::remove_all(dir);
    EXPECT_EQ(found, (std::multiset<std::pair<std::u16string, uint64_t>>{
                         {u"AB", T(R::Aztec)}, {u"AB", T(R::DataMatrix)}, {u"Other", T(R::QR)}}));
}

TEST(FinalResultStage, EndsEveryScan) {
    auto stage = CreateStage(StageKind::ResultPostProcess);
    // The cast gives null for any other stage, so this ties the factory's kind to the class that
    // the tests above run directly.
    ASSERT_NE(dynamic_cast<ResultPostProcessStage*>(stage.get()), nullptr);

    auto settings = std::make_shared<generation::BarcodeSettings>();
    settings->SetData(u"Final123");
    generation::BarCodeGenerator generator(settings);
    const std::vector<uint8_t> png = generator.GenerateImageBytes();
    ImageScanner scanner(MemoryStream::Fixed(png, false));
    EXPECT_NO_THROW(scanner.Session().MoveNext());
    const auto results = scanner.GetResults();
    // Exactly one result means the readings of the symbol were brought together. The check also
    // has to stop the test, since results[0] is read next.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->DataString, u"Final123");
}

}  // namespace
}  // namespace zelkar::recognition
