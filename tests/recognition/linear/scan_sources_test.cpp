// Scan sources and sets and the row grid over a picture.
#include <gtest/gtest.h>

#include <vector>

#include "../linear_test_support.hpp"
#include "recognition/linear/scan_sources.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {
namespace {

using testing::GrayScene;

// Takes the Y of each line's start, in the order of Lines(), so the comparisons below check the
// order of the rows as well as their number. The start alone is enough because a grid line keeps
// one Y from end to end.
std::vector<int32_t> Rows(const RowGridScanSourceSet& set) {
    std::vector<int32_t> rows;
    for (const auto& line : set.Lines()) rows.push_back(line->GetStart().Y);
    return rows;
}

TEST(RowGridScanSourceSet, RowsAcrossThePicture) {
    GrayScene scene(12, 10);
    // Rows begin at 1, so row 0 has no line, and go on by the step while they lie inside the
    // height of 10. Step 3 gives 1, 4, 7 and stops because 10 is outside. The counts 0, 6 and -1
    // are not taken as a step and fall back to 3.
    const struct {
        int32_t n, step;
        std::vector<int32_t> rows;
    } cases[] = {
        {0, 3, {1, 4, 7}}, {6, 3, {1, 4, 7}},   {-1, 3, {1, 4, 7}},
        {3, 3, {1, 4, 7}}, {1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {5, 5, {1, 6}},
    };
    for (const auto& c : cases) {
        RowGridScanSourceSet set(scene.context, c.n);
        EXPECT_EQ(set.Step(), c.step) << c.n;
        EXPECT_EQ(Rows(set), c.rows) << c.n;
    }
    // With a height of 1 the first grid row, 1, is already outside even at the densest step. The
    // set is then empty rather than an error, and only Current() throws.
    GrayScene flat(12, 1);
    EXPECT_TRUE(RowGridScanSourceSet(flat.context, 1).Lines().empty());
    EXPECT_THROW(RowGridScanSourceSet(flat.context, 1).Current(), ArgumentOutOfRangeException);

    // Lines run from x = 0 to the width; the enumerator starts at the first.
    RowGridScanSourceSet set(scene.context, 3);
    EXPECT_EQ(set.Cursor(), 0);
    EXPECT_EQ(set.Current()->GetStart(), (Point{0, 1}));
    EXPECT_EQ(set.Current()->GetEnd(), (Point{12, 1}));
    // The cursor already stands on a line before the first move, so a loop must use Current()
    // before it calls MoveNext(). Two moves go from row 1 to row 7. Further moves return false,
    // and Current() throws until Reset().
    EXPECT_TRUE(set.MoveNext());
    EXPECT_TRUE(set.MoveNext());
    EXPECT_EQ(set.Current()->GetStart().Y, 7);
    EXPECT_FALSE(set.MoveNext());
    EXPECT_FALSE(set.MoveNext());
    EXPECT_THROW(set.Current(), ArgumentOutOfRangeException);
    set.Reset();
    EXPECT_EQ(set.Current()->GetStart().Y, 1);
    EXPECT_TRUE(set.Sources().empty());
}

TEST(RowGridScanSourceSet, LinesReportIntoTheSet) {
    // Bars on every row; a line's samples go to the set's histogram once
    // and its results to the set's lists.
    GrayScene scene(testing::VerticalBars(20, 7, 4, {2, 3, 4}));
    // Step 2 over a height of 7 gives rows 1, 3 and 5, so Lines()[1] is row 3.
    RowGridScanSourceSet set(scene.context, 2);
    ASSERT_EQ(set.Lines().size(), 3u);
    auto& line = *set.Lines()[1];
    // The light margin of 4, the bars and gap 2, 3, 4, and the rest: 20 - 13 = 7.
    EXPECT_EQ(line.GetRunLengths(128), (std::vector<int32_t>{4, 2, 3, 4, 7}));
    line.GetRunLengths(30);
    // The row was read at two thresholds but its samples count once: dark 2 + 4 = 6, light 4 + 3 +
    // 7 = 14. Counting per call would give 12 and 28.
    EXPECT_EQ(set.Histogram()[20], 6);
    EXPECT_EQ(set.Histogram()[255], 14);  // x = 20 lies outside: 20 samples

    auto result = std::make_shared<DecodedResult>(u"R", 1, 3, 0, 0, 0x40);
    line.AddResult(result);
    // Elements 1 to 3 follow the first run of 4, so they cover x = 4 to 4 + 2 + 3 + 4 - 1 = 12. A
    // plain line has no height, so the upper and lower corners coincide on row 3.
    EXPECT_EQ(result->Points(), (std::vector<Point>{{4, 3}, {12, 3}, {12, 3}, {4, 3}}));
    ASSERT_NE(set.Results()->Find(0x40), nullptr);
    EXPECT_EQ(set.Results()->Find(0x40)->size(), 1u);
    set.Lines()[2]->GetRunLengths(128);
    set.Lines()[2]->AddResult(std::make_shared<DecodedResult>(u"R", 1, 3, 0, 0, 0x40));
    EXPECT_EQ(set.Results()->Find(0x40)->size(), 1u);  // folded into the first

    EXPECT_THROW(set.AddSample(256), ArgumentOutOfRangeException);
    EXPECT_THROW(set.AddSample(-1), ArgumentOutOfRangeException);
    // Bin 0 was still empty here, so the rejected -1 was not clamped into it.
    set.AddSample(0);
    EXPECT_EQ(set.Histogram()[0], 1);
}

TEST(ScanSource, EnumeratesItsLines) {
    GrayScene scene(10, 10);
    std::vector<std::shared_ptr<ScanLine>> lines = {std::make_shared<ScanLine>(0, 1, 9, 1, scene.context),
                                                    std::make_shared<ScanLine>(0, 2, 9, 2, scene.context)};
    ScanSource source({3, 4}, {5, 6}, lines);
    // The bounds come from the position and size passed in, not from the lines, which here lie
    // outside them.
    EXPECT_EQ(source.Bounds(), (Rectangle{3, 4, 5, 6}));
    EXPECT_EQ(source.Current(), lines[0]);
    EXPECT_TRUE(source.MoveNext());
    EXPECT_EQ(source.Current(), lines[1]);
    EXPECT_FALSE(source.MoveNext());
    EXPECT_THROW(source.Current(), ArgumentOutOfRangeException);
    source.Reset();
    EXPECT_EQ(source.Cursor(), 0);
    EXPECT_EQ(source.Current(), lines[0]);
    // A null line is refused on construction, not when the cursor reaches it.
    EXPECT_THROW(ScanSource({0, 0}, {0, 0}, {nullptr}), ArgumentNullException);
    ScanSource empty({0, 0}, {0, 0}, {});
    EXPECT_FALSE(empty.MoveNext());
    EXPECT_THROW(empty.Current(), ArgumentOutOfRangeException);

    auto located = std::make_shared<LocatedScanLine>(10, 25, 60, 25, scene.context);
    located->TopLeft = {10, 20};
    located->TopRight = {60, 20};
    located->BottomLeft = {12, 30};
    located->BottomRight = {62, 31};
    // This is not the outer box of the corners, which would start at x = 10. The left edge is 12,
    // and both ends count: width 62 - 12 + 1 = 51, height 30 - 20 + 1 = 11.
    EXPECT_EQ(ScanSource::ForLocatedLine(located)->Bounds(), (Rectangle{12, 20, 51, 11}));
}

TEST(LocatedScanSourceSet, TakesTheLocatorsLines) {
    GrayScene scene(40, 40);
    // No locator installed: no sources.
    EXPECT_TRUE(LocatedScanSourceSet(scene.context).Sources().empty());

    ScanSourceSet* filled = nullptr;
    LineLocator locator = [&](ScanSourceSet& set, ScanContext& context) {
        filled = &set;
        for (int32_t y : {5, 15}) {
            auto line = std::make_shared<LocatedScanLine>(0, y, 39, y, context, set.NewCollector(), &set);
            line->TopLeft = {0, y - 2};
            line->TopRight = {39, y - 2};
            line->BottomLeft = {0, y + 2};
            line->BottomRight = {39, y + 2};
            set.Sources().push_back(ScanSource::ForLocatedLine(line));
        }
    };
    LocatedScanSourceSet set(scene.context, locator);
    ASSERT_EQ(set.Sources().size(), 2u);
    ASSERT_NE(filled, nullptr);
    // The locator fills a set other than the one being built, yet its sources arrive here. The
    // pointer is only compared, not followed.
    EXPECT_NE(filled, static_cast<ScanSourceSet*>(&set));
    EXPECT_EQ(set.Sources()[1]->Bounds(), (Rectangle{0, 13, 40, 5}));
    // The lines report into the located set's lists.
    auto& line = *set.Sources()[0]->Current();
    line.AddResult(std::make_shared<DecodedResult>(u"L", 0, 0, 0, 0, 0x200));
    ASSERT_NE(set.Results()->Find(0x200), nullptr);
    // The first point is the line's TopLeft, y = 5 - 2 = 3, not the scanned row 5.
    EXPECT_EQ(set.Results()->Find(0x200)->front()->Points().front(), (Point{0, 3}));

    // An installed locator serves the plain constructor.
    LocatedScanSourceSet::SetLocator(locator);
    EXPECT_EQ(LocatedScanSourceSet(scene.context).Sources().size(), 2u);
    // The locator is shared by all sets built with the plain constructor and refers to the local
    // variable filled, so it must be removed before this test returns.
    LocatedScanSourceSet::SetLocator(nullptr);
    EXPECT_TRUE(LocatedScanSourceSet(scene.context).Sources().empty());
}

}  // namespace
}  // namespace zelkar::recognition
