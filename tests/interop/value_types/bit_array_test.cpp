/*
 * Tests bit arrays first through the C++ helper and then through the exports of the same names.
 * Texts of '0' and '1' become BitArray objects, which the exports hand out as handles, singly or
 * in an IntPtrArray record. The pop functions shrink a shared list and return the very element it
 * held, so those tests compare pointers as well as bits. Handles and allocations are shared by the
 * process: the failure tests compare the handle count before and after a call, and the export
 * tests end with Zelkar_FreeAllAllocated.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "interop/value_types/bit_array.hpp"
#include "util/errors.hpp"
#include "zelkar_barcode.h"
#include "support/export_results.hpp"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

using zelkar::testing::TakeError;

// Writes the bits back as text with index 0 first, the same order in which ToBitArray reads them.
std::string Bits(const BitArray& bits) {
    std::string s;
    for (int32_t i = 0; i < bits.Length(); ++i) s += bits.Get(i) ? '1' : '0';
    return s;
}

std::shared_ptr<BitArray> BitsOf(ZelkarHandle handle) { return PtrToObject<BitArray>(handle); }

// The handles of an object record: inline up to ten, else in the block of slot 0.
std::vector<ZelkarHandle> HandlesOf(const IntPtrArray& record) {
    // Copies the handles out of either layout, so that callers need not care which one a record
    // uses. With ten or fewer, the slots are the handles; above that, slot 0 is an address and
    // must not be used as a handle.
    std::vector<ZelkarHandle> handles;
    if (record.count <= 10) {
        for (int i = 0; i < record.count; ++i) handles.push_back(GetSlot(record, i));
    } else {
        const auto* block = reinterpret_cast<const int64_t*>(GetSlot(record, 0));
        handles.assign(block, block + record.count);
    }
    return handles;
}

}  // namespace

TEST(BitArray, BitsFromTexts) {
    EXPECT_EQ(BitArrayHelper::ToBitArray(u"")->Length(), 0);
    const auto bits = BitArrayHelper::ToBitArray(u"0101");
    ASSERT_EQ(bits->Length(), 4);
    EXPECT_FALSE(bits->Get(0));
    EXPECT_TRUE(bits->Get(1));
    EXPECT_FALSE(bits->Get(2));
    EXPECT_TRUE(bits->Get(3));
    // Across word boundaries.
    const std::u16string long_text = u"1000000000000000000000000000000110000000000000000000000000000001" u"1";
    // Set bits sit at 0, 31, 32, 63 and 64, on both sides of the 32 and 64 bit marks, where a
    // wrong shift or word index would show.
    EXPECT_EQ(Bits(*BitArrayHelper::ToBitArray(long_text)),
              "10000000000000000000000000000001100000000000000000000000000000011");
    // Valid indexes run from 0 to Length() - 1, so 4 is the first one past the end.
    EXPECT_THROW(bits->Get(4), ArgumentOutOfRangeException);
    EXPECT_THROW(bits->Get(-1), ArgumentOutOfRangeException);
    bits->Set(0, true);
    bits->Set(1, false);
    EXPECT_EQ(Bits(*bits), "1001");

    std::u16string withNul = u"0-1";
    // The NUL is put in by index because a string built from a literal would end at it.
    withNul[1] = u'\0';
    // Blanks are not trimmed, and U+FF12 is refused although it is a digit in Unicode: the
    // characters accepted are plain '0' and '1'.
    for (const std::u16string& text : {std::u16string(u" "), std::u16string(u"01 1"), std::u16string(u"a"),
                                       std::u16string(u"0\u00e91"), std::u16string(u"1\U0001F600"), withNul,
                                       std::u16string(u"\uFF12")}) {
        EXPECT_THROW(BitArrayHelper::ToBitArray(text), ArgumentException);
    }
}

TEST(BitArray, PopFrontAndBackReplaceTheArray) {
    std::vector<std::shared_ptr<BitArray>> empty;
    EXPECT_THROW(BitArrayHelper::PopFront(empty), IndexOutOfRangeException);
    EXPECT_THROW(BitArrayHelper::PopBack(empty), IndexOutOfRangeException);

    auto rows = BitArrayHelper::ToBitMatrix({u"1", u"01", u"001"});
    // A copy of the pointers, not of the bits. It keeps the elements alive after they leave rows,
    // so the identity checks below compare against live objects.
    const auto original = rows;
    const auto first = rows.front().get();
    EXPECT_EQ(BitArrayHelper::PopFront(rows).get(), first);  // the element itself, not a copy
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], original[1]);
    EXPECT_EQ(BitArrayHelper::PopBack(rows), original[2]);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(BitArrayHelper::PopBack(rows), original[1]);
    EXPECT_TRUE(rows.empty());
}

TEST(BitArrayExports, ToBitArray) {
    char* error = nullptr;
    const ZelkarHandle empty = BitArrayHelper_ToBitArray("", &error);
    ASSERT_NE(empty, 0);
    EXPECT_EQ(BitsOf(empty)->Length(), 0);
    // Null counts as empty text and gives a handle to an array of length 0, not handle 0.
    EXPECT_EQ(BitsOf(BitArrayHelper_ToBitArray(nullptr, &error))->Length(), 0);
    EXPECT_EQ(Bits(*BitsOf(BitArrayHelper_ToBitArray("0101", &error))), "0101");
    EXPECT_EQ(error, nullptr);

    for (const char* bad : {"01 1", "x", "0\xC3\xA9", "1\xFF"}) {
        // Taken before the call to show that a refused text leaves no handle behind.
        const size_t handles = HandleTable::Instance().Count();
        EXPECT_EQ(BitArrayHelper_ToBitArray(bad, &error), 0) << bad;
        EXPECT_NE(TakeError(error).find(":   at BitArrayHelper_ToBitArray"), std::string::npos);
        EXPECT_EQ(HandleTable::Instance().Count(), handles);
    }
    Zelkar_FreeAllAllocated();
}

TEST(BitArrayExports, ToBitMatrix) {
    char* error = nullptr;
    IntPtrArray none = BitArrayHelper_ToBitMatrix(nullptr, 0, &error);
    EXPECT_EQ(none.count, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetSlot(none, i), 0);

    // The null row stands for an empty text, so it yields an empty bit array and the rows after it
    // keep their positions.
    const char* three[] = {"1", nullptr, "0110"};
    const IntPtrArray few = BitArrayHelper_ToBitMatrix(three, 3, &error);
    ASSERT_EQ(few.count, 3);
    const auto fewHandles = HandlesOf(few);
    EXPECT_EQ(Bits(*BitsOf(fewHandles[0])), "1");
    EXPECT_EQ(BitsOf(fewHandles[1])->Length(), 0);
    EXPECT_EQ(Bits(*BitsOf(fewHandles[2])), "0110");

    // Eleven rows are one more than the slots hold, which forces the block layout. Row i is i ones
    // and a zero, so no two rows are alike and a wrong order would be noticed.
    std::vector<std::string> texts;
    std::vector<const char*> rows;
    for (int i = 0; i < 11; ++i) texts.push_back(std::string(static_cast<size_t>(i), '1') + "0");
    // The pointers are collected after texts is complete, because a growing vector may move its
    // strings and leave earlier c_str() results dangling.
    for (const auto& t : texts) rows.push_back(t.c_str());
    const IntPtrArray many = BitArrayHelper_ToBitMatrix(rows.data(), 11, &error);
    ASSERT_EQ(many.count, 11);
    EXPECT_TRUE(AllocationList::Instance().Contains(reinterpret_cast<void*>(GetSlot(many, 0))));
    const auto handles = HandlesOf(many);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(Bits(*BitsOf(handles[static_cast<size_t>(i)])), texts[static_cast<size_t>(i)]);
    EXPECT_EQ(error, nullptr);

    // A bad row fails the whole call before any handle is made.
    const char* bad[] = {"1", "0", "012"};
    // The bad row comes last, so converting and registering row by row would already have added
    // two handles by the time it fails.
    const size_t before = HandleTable::Instance().Count();
    const IntPtrArray failed = BitArrayHelper_ToBitMatrix(bad, 3, &error);
    EXPECT_EQ(failed.count, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetSlot(failed, i), 0);
    EXPECT_NE(TakeError(error).find(":   at BitArrayHelper_ToBitMatrix"), std::string::npos);
    EXPECT_EQ(HandleTable::Instance().Count(), before);

    EXPECT_EQ(BitArrayHelper_ToBitMatrix(three, -1, &error).count, 0);
    EXPECT_FALSE(TakeError(error).empty());
    Zelkar_FreeAllAllocated();
}

TEST(BitArrayExports, PopFrontAndPopBackDrainTheArrayBehindTheHandle) {
    char* error = nullptr;
    auto list = std::make_shared<BitArrayList>(BitArrayHelper::ToBitMatrix({u"1", u"10", u"100", u"1000"}));
    // Copies the pointers, so the elements can still be compared once the list has been drained.
    const auto items = list->Items();
    const ZelkarHandle handle = ObjectToPtr(list);
    // Both handles lead to one list, so a pop through either is seen by the other: the third pop
    // goes through second and gets items[1], because items[0] has already left through handle.
    const ZelkarHandle second = ObjectToPtr(list);  // another handle to the same list

    const ZelkarHandle a = BitArrayHelper_PopFront(handle, &error);
    EXPECT_EQ(BitsOf(a), items[0]);  // the very bit array the array holds
    EXPECT_EQ(BitsOf(BitArrayHelper_PopBack(handle, &error)), items[3]);
    EXPECT_EQ(BitsOf(BitArrayHelper_PopFront(second, &error)), items[1]);
    EXPECT_EQ(BitsOf(BitArrayHelper_PopBack(handle, &error)), items[2]);
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(list->Items().empty());

    // Popping the drained list gives handle 0 and an error; the handle itself remains valid.
    EXPECT_EQ(BitArrayHelper_PopFront(handle, &error), 0);
    EXPECT_EQ(TakeError(error), "Index was outside the bounds of the array.:   at BitArrayHelper_PopFront");
    EXPECT_EQ(BitArrayHelper_PopBack(handle, &error), 0);
    EXPECT_EQ(TakeError(error), "Index was outside the bounds of the array.:   at BitArrayHelper_PopBack");

    // A handle that names no array, or another kind of object.
    EXPECT_EQ(BitArrayHelper_PopFront(0, &error), 0);
    EXPECT_FALSE(TakeError(error).empty());
    // The popped handle names a single bit array, not a list, so the call fails with a cast error.
    EXPECT_EQ(BitArrayHelper_PopBack(a, &error), 0);
    EXPECT_NE(TakeError(error).find("Unable to cast"), std::string::npos);

    auto one = std::make_shared<BitArrayList>(BitArrayHelper::ToBitMatrix({u"01"}));
    const auto only = one->Items()[0];
    EXPECT_EQ(BitsOf(BitArrayHelper_PopFront(ObjectToPtr(one), &error)), only);
    EXPECT_EQ(error, nullptr);
    Zelkar_FreeAllAllocated();
}
