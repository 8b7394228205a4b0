/*
 * Checks the number series, list and string helpers and the value types used as hash keys. The
 * cases share no state and concentrate on empty input, reversed bounds, order and equality. Bad
 * ranges are reported in two ways: sums throw, while extracting a part returns an empty optional,
 * so callers must handle each in its own way.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "util/errors.hpp"
#include "util/object.hpp"
#include "util/series.hpp"

using namespace zelkar;

TEST(IntSeries, Statistics) {
    const IntSeries s{4, 1, 9};
    EXPECT_EQ(s.Sum(), 14);
    EXPECT_FLOAT_EQ(s.Mean(), 4.6666665f);
    // Bounds are inclusive and may come in either order: 2 to 0 adds 4, 1 and 9.
    EXPECT_EQ(s.RangeSum(2, 0), 14);
    EXPECT_EQ(s.RangeSum(1, 1), 1);
    EXPECT_EQ(s.Min(), 1);
    EXPECT_EQ(s.Max(), 9);
    EXPECT_EQ(s.MaxAtMost(5), 4);
    // When no element is low enough, the result is the int minimum, which a caller cannot tell
    // from a real element of that value.
    EXPECT_EQ(s.MaxAtMost(0), -2147483648);
    EXPECT_THROW(s.RangeSum(0, 3), IndexOutOfRangeException);
    EXPECT_THROW(s.RangeSum(-1, 0), IndexOutOfRangeException);
    ASSERT_TRUE(s.SubSeries(2, 1).has_value());
    // Swapped bounds still yield the elements in their stored order, 1 before 9.
    EXPECT_EQ(*s.SubSeries(2, 1), (IntSeries{1, 9}));
    EXPECT_FALSE(s.SubSeries(-1, 1).has_value());
    EXPECT_FALSE(s.SubSeries(0, 3).has_value());

    const IntSeries empty;
    // An empty series has a sum and mean of 0 but no smallest or largest element, so Min and Max
    // throw.
    EXPECT_EQ(empty.Mean(), 0.0f);
    EXPECT_EQ(empty.Sum(), 0);
    EXPECT_THROW(empty.Min(), IndexOutOfRangeException);
    EXPECT_THROW(empty.Max(), IndexOutOfRangeException);

    const IntSeries big{2147483647, 1};  // sums wrap
    EXPECT_EQ(big.Sum(), -2147483647 - 1);
    EXPECT_EQ(big.RangeSum(0, 1), -2147483647 - 1);
}

TEST(FloatSeries, StatisticsIgnoreNaN) {
    // Both values lie below the int range, so a maximum search that started from 0 or from the int
    // minimum would return its starting value.
    const FloatSeries s{-3e9f, -5e9f};
    EXPECT_EQ(s.Max(), -3e9f);
    EXPECT_EQ(s.Min(), -5e9f);
    EXPECT_EQ(s.Sum(), -8e9f);
    // The NaN sits before the largest value on purpose. Every ordered comparison with NaN is
    // false, so a search that took it over would never move on to 3.
    const FloatSeries withNan{1.0f, std::numeric_limits<float>::quiet_NaN(), 3.0f};
    EXPECT_EQ(withNan.Max(), 3.0f);
    EXPECT_EQ(FloatSeries{}.Sum(), 0.0f);
    EXPECT_THROW(FloatSeries{}.Max(), IndexOutOfRangeException);
}

TEST(IntSeriesList, ContainsAndTrim) {
    IntSeriesList list;
    const std::vector<int32_t> a{1, 2}, b{3};
    list.AddOrTrimOdd(&a);
    list.AddOrTrimOdd(&b);
    list.AddOrTrimOdd(&a);
    EXPECT_TRUE(list.ContainsSeries(IntSeries{1, 2}));
    EXPECT_FALSE(list.ContainsSeries({2, 1}));
    // A null argument adds nothing and removes one entry if the count is odd: 3 becomes 2, and the
    // next call leaves 2 alone.
    list.AddOrTrimOdd(nullptr);
    EXPECT_EQ(list.size(), 2u);
    list.AddOrTrimOdd(nullptr);
    EXPECT_EQ(list.size(), 2u);
}

TEST(ListTools, Operations) {
    const std::vector<int32_t> v{1, 2, 2, 3};
    // Bounds are inclusive and interchangeable here too, giving indexes 1 to 3.
    EXPECT_EQ(*ListTools::SubRange(v, 3, 1), (std::vector<int32_t>{2, 2, 3}));
    EXPECT_FALSE(ListTools::SubRange(v, 0, 4).has_value());
    EXPECT_EQ(ListTools::CountOf(v, 2), 2);
    EXPECT_FALSE(ListTools::SequenceEqual(v, nullptr));
    const std::vector<int32_t> empty;
    EXPECT_TRUE(ListTools::SequenceEqual(empty, &empty));
    const auto copy = ListTools::Copy(v);
    EXPECT_TRUE(ListTools::SequenceEqual(v, &copy));
}

TEST(UniqueList, KeepsFirstOccurrence) {
    UniqueList<int32_t> ints;
    EXPECT_TRUE(ints.AddIfAbsent(3));
    EXPECT_FALSE(ints.AddIfAbsent(3));
    EXPECT_TRUE(ints.AddIfAbsent(1));
    // Items keep the order in which they were first added; they are not sorted.
    EXPECT_EQ(ints.Items(), (std::vector<int32_t>{3, 1}));
    ints.Clear();
    EXPECT_FALSE(ints.Any());
}

TEST(PointSorter, ExchangeSortDoesNotKeepOrder) {
    std::vector<Point> points{{0, 5}, {1, 2}, {2, 5}, {3, 1}};
    PointSorter::SortByY(points);
    // The two points with Y 5 come out in reverse of their input order. A stable sort would put
    // {0, 5} first and change this result.
    EXPECT_EQ(points, (std::vector<Point>{{3, 1}, {1, 2}, {2, 5}, {0, 5}}));
}

TEST(StringTools, JoinSplitReverse) {
    EXPECT_EQ(StringTools::Join({u"a", std::nullopt, u"b"}, u",", false), u"a,b");
    // With true as last argument each part is trimmed and blank ones are skipped. With false
    // blanks stay, but absent parts are left out together with their separator.
    EXPECT_EQ(StringTools::Join({u"a", u"   ", u" b "}, u",", true), u"a,b");
    EXPECT_EQ(StringTools::Join({u"a", u"   "}, u",", false), u"a,   ");
    EXPECT_EQ(StringTools::Join({std::nullopt}, u",", false), u"");
    EXPECT_EQ(StringTools::Join({u"1", u"2"}, u"", false), u"12");
    // Empty pieces are dropped, so a text made up of separators gives no pieces at all.
    EXPECT_EQ(StringTools::Split(u"a;;b", u";"), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(StringTools::Split(u";", u";"), (std::vector<std::u16string>{}));
    // The separator counts as a whole string, so the single dash in b-c does not split.
    EXPECT_EQ(StringTools::Split(u"a--b-c", u"--"), (std::vector<std::u16string>{u"a", u"b-c"}));
    // Reversal goes by UTF-16 unit, so the surrogate pair D83D DE00 comes out as DE00 D83D.
    EXPECT_EQ(StringTools::Reverse(u"ab\U0001F600"), (std::u16string{0xDE00, 0xD83D, u'b', u'a'}));
    EXPECT_EQ(StringTools::Reverse(u""), u"");
}

TEST(PairKey, HashesAndEquality) {
    const PairKey<int32_t, int32_t> a(3, 5), b(5, 3), c(3, 5);
    // The hash combines both halves with exclusive or: 3 ^ 5 and 5 ^ 3 are both 6. Swapped pairs
    // therefore collide, and equality has to compare the halves in order.
    EXPECT_EQ(a.GetHashCode(), 6);
    EXPECT_EQ(b.GetHashCode(), 6);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a == c);
    // A character contributes its code in both the low and the high 16 bits, and 65 * 65537 is
    // exactly that.
    EXPECT_EQ((PairKey<int32_t, char16_t>(0, u'A').GetHashCode()), 65 * 65537);
    EXPECT_EQ((PairKey<bool, int32_t>(true, 4).GetHashCode()), 5);
    const PairKey<Point, Point> p({1, 2}, {3, 4}), q({1, 2}, {3, 4});
    EXPECT_TRUE(p == q);
    EXPECT_EQ(p.GetHashCode(), q.GetHashCode());
    auto object = std::make_shared<Object>();
    const PairKey<std::shared_ptr<Object>, int32_t> o1(object, 1), o2(object, 1), o3(std::make_shared<Object>(), 1);
    EXPECT_TRUE(o1 == o2);
    // Pointer halves compare by object, so a second Object makes a different key.
    EXPECT_FALSE(o1 == o3);
    std::unordered_set<PairKey<int32_t, int32_t>, PairKeyHash> set{a, b, c};
    // The pair c equals a and is dropped, while b shares their hash and must still be kept.
    EXPECT_EQ(set.size(), 2u);
    enum class Kind { A = 3 };
    const ValueTriple<bool, int32_t, Kind> triple{true, -2, Kind::A};
    // The enumerator is printed as its number.
    EXPECT_EQ(triple.ToString(), u"(True, -2, 3)");
    IntBox box(4);
    box.Value = 5;
    EXPECT_EQ(box.Value, 5);
}
