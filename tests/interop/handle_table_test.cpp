/*
 * Checks the layer that lends objects, values and memory blocks to callers outside C++. Objects go
 * into the handle table as shared pointers and values as copies, and both are read back by handle
 * with a type check. Guard turns exceptions into error text plus a zero result, and that text
 * lives in the allocation list. Table and list are single shared instances, so tests release what
 * they register or compare with a count taken earlier; the concurrent test empties both.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "interop/export_frame.hpp"
#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "util/stream.hpp"

using namespace zelkar;
using namespace zelkar::interop;

namespace {
struct Base : Object { int value = 1; };
// Derived can be looked up as Base, while Other shares only the Object root and serves as the
// wrong type.
struct Derived : Base {};
struct Other : Object {};
}  // namespace

// Two handles to one object have different numbers but share the object: 42 written through h1 is
// read through h2. Releasing h1 makes it read as null and leaves h2 valid.
TEST(HandleTable, ObjectsAreSharedAndLookedUpByKindOrBase) {
    auto d = std::make_shared<Derived>();
    const Handle h1 = ObjectToPtr(d);
    const Handle h2 = ObjectToPtr(d);
    EXPECT_NE(h1, h2);
    PtrToObject<Base>(h1)->value = 42;
    EXPECT_EQ(PtrToObject<Derived>(h2)->value, 42);
    EXPECT_THROW(PtrToObject<Other>(h1), InvalidCastException);
    EXPECT_EQ(PtrToObject<Other>(0), nullptr);
    EXPECT_EQ(*HandleTable::Instance().FindType(h1), typeid(Derived));
    HandleTable::Instance().Release(h1);
    EXPECT_EQ(PtrToObject<Base>(h1), nullptr);
    EXPECT_NE(PtrToObject<Base>(h2), nullptr);
    HandleTable::Instance().Release(h2);
    // A null pointer registers nothing and gives 0, and 0 reads back as null, so null survives the
    // round trip.
    EXPECT_EQ(ObjectToPtr(std::shared_ptr<Other>()), 0);
}

TEST(HandleTable, ValuesAreCopies) {
    const Handle h = ValueToPtr(Point{3, 4});
    Point copy = PtrToValue<Point>(h);
    copy.X = 99;
    EXPECT_EQ(copy.X, 99);
    EXPECT_EQ(PtrToValue<Point>(h), (Point{3, 4}));
    EXPECT_THROW(PtrToValue<Size>(h), InvalidCastException);
    // Handle 0 gives a default value for any of these types, where a live handle of another type
    // throws.
    EXPECT_EQ(PtrToValue<Size>(0), Size{});
    EXPECT_TRUE(PtrToValue<Color>(0).IsEmpty());
    HandleTable::Instance().Release(h);
}

// After s.reset() the table holds the last owning reference, so the stream lives until Release.
// The weak pointer observes this without keeping the stream alive itself.
TEST(HandleTable, ReleasedObjectsLiveOnWhileHeldElsewhere) {
    auto s = std::make_shared<MemoryStream>();
    std::weak_ptr<MemoryStream> weak = s;
    const Handle h = ObjectToPtr(s);
    s.reset();
    EXPECT_FALSE(weak.expired());
    HandleTable::Instance().Release(h);
    EXPECT_TRUE(weak.expired());
}

TEST(ExportFrame, FailuresBecomeErrorTextAndZeroResult) {
    char* error = nullptr;
    const int r = Guard("Demo_Export", &error, [&]() -> int { throw FormatException("bad digits"); });
    EXPECT_EQ(r, 0);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(std::string(error), "bad digits:   at Demo_Export");
    AllocationList::Instance().Free(error);
    // With no slot the text is dropped, but the exception must still not escape, and a struct
    // result comes back zeroed: count 0 and slot 0 reading 0.
    const IntPtrArray rec = Guard("Demo_Export", nullptr, [&]() -> IntPtrArray { throw std::bad_alloc(); });
    EXPECT_EQ(rec.count, 0);
    EXPECT_EQ(GetSlot(rec, 0), 0);
}

// Eight workers register, read and release while another thread keeps clearing the table and the
// list.
TEST(HandleTable, ConcurrentRegistrationLookupAndReleaseAll) {
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::thread reaper([&] {
        while (!stop) {
            HandleTable::Instance().ReleaseAll();
            AllocationList::Instance().FreeAll();
        }
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < 3000; ++i) {
                const Handle h = ValueToPtr(Point{t, i});
                const Point p = PtrToValue<Point>(h);
                // The reaper may clear h before it is read, so the default Point is as valid as
                // the worker's own. Anything else would mean that a handle had led to another
                // thread's value.
                if (!(p == Point{} || p == Point{t, i})) ++wrong;
                // The pointer is not kept: either the reaper's FreeAll or the one at the end frees
                // the block.
                StringToPtr(u"text");
                HandleTable::Instance().Release(h);
            }
        });
    }
    for (auto& w : workers) w.join();
    // Set only after the workers are joined, so that clearing goes on during all their work.
    stop = true;
    reaper.join();
    HandleTable::Instance().ReleaseAll();
    AllocationList::Instance().FreeAll();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(HandleTable::Instance().Count(), 0u);
}

namespace zelkar::interop {
namespace {

// Large released blocks are kept for the next large block: what the host
// gets is always exactly what was written, a freed block is no longer in the
// list (a second free does nothing), and FreeAll releases the kept ones too.
TEST(AllocationList, ReusesLargeBlocksWithoutMixingThem) {
    AllocationList& list = AllocationList::Instance();
    const size_t before = list.Count();
    struct Case {
        size_t size;
        uint8_t fill;
    };
    // Odd fills are freed at once and even ones (2, 4, 6) stay live, so later blocks may reuse
    // freed memory but must never overlap a live block.
    const Case cases[] = {{200000, 1}, {150000, 2}, {200000, 3}, {70000, 4}, {500000, 5}, {16, 6}, {200000, 7}};
    std::vector<uint8_t*> live;
    for (const Case& c : cases) {
        auto* block = static_cast<uint8_t*>(list.AddFilledBlock(c.size, [&](uint8_t* b) { std::memset(b, c.fill, c.size); }));
        ASSERT_TRUE(list.Contains(block));
        for (uint8_t* other : live) EXPECT_NE(other, block);
        // Counts the whole block, so a single byte left from an earlier fill would show.
        EXPECT_EQ(std::count(block, block + c.size, c.fill), static_cast<std::ptrdiff_t>(c.size));
        if (c.fill % 2 == 1) {
            list.Free(block);
            EXPECT_FALSE(list.Contains(block));
            list.Free(block);  // no longer the list's: nothing happens
        } else {
            live.push_back(block);
        }
    }
    EXPECT_EQ(list.Count(), before + live.size());
    // A failing fill leaves nothing behind.
    EXPECT_THROW(list.AddFilledBlock(200000, [](uint8_t*) { throw std::bad_alloc(); }), std::bad_alloc);
    EXPECT_EQ(list.Count(), before + live.size());
    for (uint8_t* b : live) list.Free(b);
    EXPECT_EQ(list.Count(), before);
}

}  // namespace
}  // namespace zelkar::interop
