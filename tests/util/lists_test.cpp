/*
 * Checks the growable value lists and the list sorted by key: how capacity grows, which arguments
 * are refused with which exception, and where elements end up after inserting and removing.
 * Several cases run as a sequence on one list, so a later expectation depends on the calls before
 * it. Capacity and count are separate throughout, and some cases reach the storage behind the
 * count through Items.
 */
#include <gtest/gtest.h>

#include "util/errors.hpp"
#include "util/lists.hpp"

using namespace zelkar;

TEST(ValueLists, GrowthAndIndexChecks) {
    IntList ints(0);
    PointFList points(0);
    // The first add to a list without storage allocates 4 slots, and the fifth doubles them to 8.
    const int32_t expected[] = {4, 4, 4, 4, 8};
    for (int i = 0; i < 5; ++i) {
        ints.Add(i);
        points.Add(static_cast<float>(i), 0.0f);
        EXPECT_EQ(ints.Capacity(), expected[i]);
        EXPECT_EQ(points.Capacity(), expected[i]);
    }
    EXPECT_THROW(ints.CheckIndex(5), ArgumentOutOfRangeException);
    EXPECT_NO_THROW(ints.CheckIndex(4));
    EXPECT_THROW(IntList(0).CheckIndex(0), ArgumentOutOfRangeException);
    EXPECT_THROW(IntList(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(ints.CheckRange(-1, 1), ArgumentOutOfRangeException);
    EXPECT_THROW(ints.CheckRange(0, -1), ArgumentOutOfRangeException);
    // Start 3 and count 3 are each acceptable alone, but together they pass the end of five
    // elements. That gives ArgumentException, whereas a negative number gives the out-of-range
    // type.
    EXPECT_THROW(ints.CheckRange(3, 3), ArgumentException);
    EXPECT_NO_THROW(ints.CheckRange(3, 2));
    EXPECT_EQ(ints.ToString(), u"0, 1, 2, 3, 4");
    EXPECT_TRUE(ints.Contains(4));
    EXPECT_FALSE(ints.Contains(5));
    EXPECT_FALSE(IntList().Contains(0));
}

TEST(ValueLists, SetCapacity) {
    IntList ints(2);
    ints.Add(1);
    ints.Add(2);
    // Capacity may not fall below the count, since that would cut off elements.
    EXPECT_THROW(ints.SetCapacity(1), ArgumentOutOfRangeException);
    ints.SetCapacity(10);
    EXPECT_EQ(ints.Capacity(), 10);
    EXPECT_EQ(ints.ToArray(), (std::vector<int32_t>{1, 2}));
    IntList empty(8);
    empty.SetCapacity(0);
    EXPECT_EQ(empty.Capacity(), 0);
    RectangleFList rects;
    // Storage must be ensured first, because the next line writes straight into a slot the count
    // does not cover yet. SetCount then makes that slot part of the list.
    rects.EnsureCapacity(rects.Count() + 1);
    rects.Items()[0] = RectangleF{1, 2, 3, 4.5f};
    rects.SetCount(1);
    EXPECT_EQ(rects.ToString(), u"{X=1,Y=2,Width=3,Height=4.5}");
    EXPECT_THROW(rects.SetCount(5), ArgumentOutOfRangeException);
}

TEST(PointFList, InsertRemoveAndSelfInsertion) {
    PointFList list(0);
    list.Add(0, 0);
    list.Add(1, 1);
    list.Add(2, 2);
    // The source is the list being changed, so opening the gap moves part of what is to be copied.
    // Inserting 0, 1, 2 at index 1 must give 0, 0, 1, 2, 1, 2.
    list.InsertRange(1, &list);
    ASSERT_EQ(list.Count(), 6);
    const float xs[] = {0, 0, 1, 2, 1, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(list[i].X, xs[i]) << i;

    list.Insert(list.Count(), 9, 9);  // at count appends
    EXPECT_EQ(list[6], (PointF{9, 9}));
    // The count is 7 here, so 7 would still append but 8 would leave a hole.
    EXPECT_THROW(list.Insert(8, 0, 0), ArgumentOutOfRangeException);
    list.RemoveAt(6);
    EXPECT_EQ(list.Count(), 6);
    // The slot behind the new end is reset to zero, which is visible because Items still reaches
    // it.
    EXPECT_EQ(list.Items()[6], (PointF{0, 0}));
    list.RemoveAt(0);
    EXPECT_EQ(list[0].X, 0);
    EXPECT_EQ(list[1].X, 1);
    EXPECT_THROW(list.RemoveAt(5), ArgumentOutOfRangeException);
    EXPECT_THROW(list.InsertRange(0, nullptr), ArgumentNullException);
    EXPECT_EQ(list.ToArray().size(), 5u);
}

TEST(PointFList, OverACallersArray) {
    auto array = std::make_shared<std::vector<PointF>>(std::vector<PointF>{{1, 1}, {2, 2}});
    // With false the list works directly on the caller's array, so writes show up there. With true
    // it takes a copy and the array stays as it was.
    PointFList shared(array, false);
    shared[0].X = 7;
    EXPECT_EQ((*array)[0].X, 7);
    PointFList copied(array, true);
    copied[1].X = 9;
    EXPECT_EQ((*array)[1].X, 2);
    EXPECT_EQ(copied.Count(), 2);
    EXPECT_THROW(PointFList(nullptr, true), ArgumentNullException);
}

TEST(IntList, Equality) {
    IntList a, b;
    a.Add(1);
    b.Add(1);
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.Equals(nullptr));
    b.Add(2);
    EXPECT_FALSE(a.Equals(&b));
}

TEST(IntSortedList, KeepsKeysAscending) {
    IntSortedList<std::shared_ptr<IntList>> table;
    for (int k : {5, 1, 3}) table.Add(k, std::make_shared<IntList>());
    EXPECT_EQ(table.GetKeyAt(0), 1);
    EXPECT_EQ(table.GetKeyAt(1), 3);
    EXPECT_EQ(table.GetKeyAt(2), 5);
    // Add refuses a present key and leaves the list alone, while SetValue replaces the value or
    // inserts a missing key at its sorted place.
    EXPECT_THROW(table.Add(3, nullptr), ArgumentException);
    EXPECT_EQ(table.Count(), 3);
    auto x = std::make_shared<IntList>();
    table.SetValue(3, x);
    EXPECT_EQ(table.GetValueOrNull(3), x);
    EXPECT_EQ(table.Count(), 3);
    table.SetValue(4, x);
    // The keys are now 1, 3, 4, 5, which puts 4 at index 2.
    EXPECT_EQ(table.IndexOfKey(4), 2);
    EXPECT_EQ(table.IndexOfKey(2), -1);
    EXPECT_EQ(table.GetValueOrNull(2), nullptr);
    EXPECT_THROW(table.GetKeyAt(4), ArgumentOutOfRangeException);
    EXPECT_THROW(table.GetValueAt(-1), ArgumentOutOfRangeException);
    EXPECT_THROW(table.InsertAt(0, 100, nullptr), ArgumentException);  // would break the order

    IntSortedList<int32_t> grow;
    for (int k = 0; k < 16; ++k) grow.Add(k * 2, k);
    EXPECT_EQ(grow.Capacity(), 16);
    // The seventeenth key doubles the capacity from 16 to 32, and as the smallest key it also
    // moves the other sixteen up by one.
    grow.Add(-1, 0);
    EXPECT_EQ(grow.Capacity(), 32);
    EXPECT_EQ(grow.GetKeyAt(0), -1);
    EXPECT_THROW(IntSortedList<int32_t>(-1), ArgumentOutOfRangeException);
    IntSortedList<int32_t> zero(0);
    // From zero capacity the first add goes to 16, unlike the value lists, which start at 4.
    zero.Add(1, 1);
    EXPECT_EQ(zero.Capacity(), 16);
}
