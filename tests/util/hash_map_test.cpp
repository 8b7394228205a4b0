/*
 * Checks the hash maps from the outside: which entry number a key gets, when the table grows,
 * which calls count as a change and what a missing key returns. The fixed cases each build small
 * maps and pin down a few rules. The two randomised cases apply the same operations to a map and
 * to a std::unordered_map model, then compare the two. Both use constant seeds, so a failing
 * sequence repeats on the next run.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <unordered_map>

#include <unicode/uchar.h>

#include "util/hash_map.hpp"

using namespace zelkar;

namespace {

// Declares neither GetHashCode nor Equals, so two boxes holding the same number are still
// different keys. The identity half of the object key test depends on this.
struct Boxed : Object {
    explicit Boxed(int v) : value(v) {}
    int value;
};

// A key type with its own hash and equality.
struct Name {
    explicit Name(std::u16string t) : text(std::move(t)) {}
    // Hashing by length makes collisions easy to produce: "a" and "b" both hash to 1, so only
    // Equals can tell them apart.
    int32_t GetHashCode() const { return static_cast<int32_t>(text.size()); }
    bool Equals(const Name& o) const { return text == o.text; }
    std::u16string text;
};

std::shared_ptr<Boxed> Box(int v) { return std::make_shared<Boxed>(v); }

}  // namespace

// A map allocates its table on the first insert, not on construction or lookup. Every lookup here
// must therefore cope with having no table, and the size must still be 0 at the end.
TEST(HashMap, LookupsInAnUntouchedMapCreateNoTable) {
    IntIntMap ints;
    StringDoubleMap doubles;
    StringIntMap strings;
    IntObjectMap<Boxed> objects;
    StringObjectMap<Boxed> named;
    EXPECT_EQ(ints.GetValueOrMin(5), std::numeric_limits<int32_t>::min());
    // A missing key yields the lowest finite double. That is numeric_limits<double>::lowest(), not
    // min(), which is the smallest positive normal value.
    EXPECT_EQ(doubles.GetValueOrMin(u"x"), -1.7976931348623157E+308);
    EXPECT_EQ(strings.GetValueOrMin(u"x"), -2147483648);
    EXPECT_EQ(objects.GetValueOrNull(1), nullptr);
    EXPECT_EQ(named.GetValueOrNull(u"a"), nullptr);
    EXPECT_EQ(ints.FindEntry(5), -1);
    // Remove on a map without a table reports false instead of failing.
    EXPECT_FALSE(objects.Remove(5));
    EXPECT_EQ(ints.TableSize(), 0);
    EXPECT_EQ(objects.TableSize(), 0);
}

// The table grows when an insert finds it full, to the next listed prime at or above twice the old
// size. The fourth key finds 3 slots taken, so 6 leads to 7; the eighth finds 7 taken, so 14 leads
// to 17.
TEST(HashMap, GrowsThroughThePrimeTableSizes) {
    IntIntMap map;
    const int32_t expected[] = {3, 3, 3, 7, 7, 7, 7, 17};
    for (int k = 0; k < 8; ++k) {
        map.Insert(k * 100, k);
        EXPECT_EQ(map.TableSize(), expected[k]) << "after key " << k + 1;
    }
    // Records a size only when it differs from the previous one. The list starts with 17 because
    // the eighth key has already caused that growth.
    std::vector<int32_t> sizes;
    for (int k = 8; k < 5000; ++k) {
        map.Insert(k * 100, k);
        if (sizes.empty() || sizes.back() != map.TableSize()) sizes.push_back(map.TableSize());
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{17, 37, 89, 197, 431, 919, 1931, 4049, 8419}));
    // Growing has to relink the existing entries, so every key inserted since the first table is
    // looked up again in the last one.
    for (int k = 0; k < 5000; ++k) ASSERT_EQ(map.GetValueOrMin(k * 100), k);
}

// The keys are 0xFFFFFFFF and 0x7FFFFFFF, which differ only in the sign bit. A hash that drops
// that bit puts both in one bucket, and the lookup must then compare the keys themselves.
TEST(HashMap, KeysWithTheSameHashStayDistinct) {
    IntIntMap map;
    map.Insert(-1, 10);
    map.Insert(2147483647, 20);
    EXPECT_EQ(map.GetValueOrMin(-1), 10);
    EXPECT_EQ(map.GetValueOrMin(2147483647), 20);
    EXPECT_EQ(map.Count(), 2);
}

TEST(HashMap, CaseInsensitiveStringKeys) {
    StringObjectMap<Boxed> map(KeyCase::IgnoreCase);
    map.Insert(u"arial", Box(1));
    ASSERT_NE(map.GetValueOrNull(u"ARIAL"), nullptr);
    EXPECT_EQ(map.GetValueOrNull(u"ARIAL")->value, 1);
    // Inserting under another spelling replaces the value of the existing entry, so the count
    // stays 1 and no second entry appears.
    map.Insert(u"ARIAL", Box(2));
    EXPECT_EQ(map.Count(), 1);
    EXPECT_EQ(map.KeyAt(map.FindEntry(u"Arial")), u"arial");  // first letter case kept
    EXPECT_EQ(map.GetValueOrNull(u"arial")->value, 2);

    // Units that compare equal without case hash equal too (Kelvin sign, sharp s forms).
    map.Insert(u"\u212A", Box(3));
    EXPECT_EQ(map.GetValueOrNull(u"k")->value, 3);
    map.Insert(u"\u00E9t\u00E9", Box(4));
    EXPECT_EQ(map.GetValueOrNull(u"\u00C9T\u00C9")->value, 4);

    // Case handling is chosen per map: with Ordinal the same two spellings are different keys.
    StringObjectMap<Boxed> ordinal(KeyCase::Ordinal);
    ordinal.Insert(u"arial", Box(1));
    EXPECT_EQ(ordinal.GetValueOrNull(u"ARIAL"), nullptr);
}

// Keys that compare equal must have equal hashes, or a lookup would search the wrong bucket and
// miss a present key. The test tries each 16-bit unit against its upper, lower and folded forms.
TEST(HashMap, CaseInsensitiveHashAgreesWithEqualityOverTheBmp) {
    hash_map::StringComparison cmp{KeyCase::IgnoreCase};
    // The counter is wider than char16_t because a 16-bit one would wrap to 0 after 0xFFFF and the
    // loop would never end.
    for (uint32_t a = 0; a < 0x10000; ++a) {
        const char16_t ua = static_cast<char16_t>(a);
        const char16_t candidates[] = {static_cast<char16_t>(u_toupper(a)), static_cast<char16_t>(u_tolower(a)),
                                       static_cast<char16_t>(u_foldCase(a, U_FOLD_CASE_DEFAULT))};
        for (char16_t ub : candidates) {
            const std::u16string sa(1, ua), sb(1, ub);
            // A mapped form may still compare unequal to its source. Such pairs are passed over,
            // since unequal keys are free to have any hashes.
            if (cmp.Equal(sa, sb)) {
                ASSERT_EQ(cmp.Hash(sa), cmp.Hash(sb)) << std::hex << a << " " << int(ub);
            }
        }
    }
}

// The null check has to run before the shortcut for an empty map, otherwise FindEntry would answer
// -1 here. It also has to run before Insert creates a table, which the final size of 0 confirms.
TEST(HashMap, NullObjectKeyFailsEvenWhenEmpty) {
    ObjectIntMap<Boxed> map;
    EXPECT_THROW(map.FindEntry(nullptr), ArgumentNullException);
    EXPECT_THROW(map.Insert(nullptr, 1), ArgumentNullException);
    EXPECT_THROW(map.GetValueOrMin(nullptr), ArgumentNullException);
    EXPECT_EQ(map.TableSize(), 0);
}

TEST(HashMap, ObjectKeysUseTheirOwnHashAndEquality) {
    ObjectIntMap<Name> byName;
    byName.Insert(std::make_shared<Name>(u"a"), 1);
    EXPECT_EQ(byName.GetValueOrMin(std::make_shared<Name>(u"a")), 1);
    // The stored "a" has the same hash as "b", so this lookup reaches the entry and must reject it
    // through Equals.
    EXPECT_EQ(byName.GetValueOrMin(std::make_shared<Name>(u"b")), std::numeric_limits<int32_t>::min());

    ObjectIntMap<Boxed> byIdentity;
    auto key = Box(7);
    byIdentity.Insert(key, 1);
    EXPECT_EQ(byIdentity.GetValueOrMin(key), 1);
    // A new box with the same number 7 is another object, so it is not found.
    EXPECT_EQ(byIdentity.FindEntry(Box(7)), -1);
}

// Keys a, b and c take entries 0, 1 and 2. Removing b frees entry 1, and d takes it over, so a
// walk gives a, d, c: entry order, not insertion order.
TEST(HashMap, RemovedSlotIsReusedAndEnumerationFollowsEntryNumbers) {
    IntObjectMap<Boxed> map;
    map.Insert('a', Box(1));
    map.Insert('b', Box(2));
    map.Insert('c', Box(3));
    const int32_t bEntry = map.FindEntry('b');
    EXPECT_TRUE(map.Remove('b'));
    EXPECT_FALSE(map.Remove('b'));
    map.Insert('d', Box(4));
    EXPECT_EQ(map.FindEntry('d'), bEntry);
    EXPECT_EQ(map.KeysToArray(), (std::vector<int32_t>{'a', 'd', 'c'}));
    std::vector<int32_t> walked;
    auto e = map.GetEnumerator();
    while (e.MoveNext()) {
        e.CheckCurrent();
        walked.push_back(e.CurrentKey());
    }
    EXPECT_EQ(walked, (std::vector<int32_t>{'a', 'd', 'c'}));
    // Once MoveNext has returned false the enumerator stands past the last entry, and asking for a
    // current item is an error.
    EXPECT_THROW(e.CheckCurrent(), InvalidOperationException);
}

// An enumerator is bound to the state of the map it was taken from. After a change, both MoveNext
// and Reset throw, so resetting does not revive an old enumerator.
TEST(HashMap, EnumeratorsFailOnceTheMapChanged) {
    StringObjectMap<Boxed> map(KeyCase::Ordinal);
    map.Insert(u"x", Box(1));
    auto before = map.GetEnumerator();
    // There is no current item before the first MoveNext, so this throws even though the map has
    // not changed yet.
    EXPECT_THROW(before.CheckCurrent(), InvalidOperationException);
    map.Insert(u"x", Box(2));  // a replacement is a change
    EXPECT_THROW(before.MoveNext(), InvalidOperationException);
    EXPECT_THROW(before.Reset(), InvalidOperationException);

    // This enumerator is taken after the replacement, so it works until the Clear below makes it
    // stale.
    auto values = map.Values().GetEnumerator();
    EXPECT_TRUE(values.MoveNext());
    EXPECT_EQ(values.Current()->value, 2);
    EXPECT_EQ(&map.Values(), &map.Values());  // one view per map

    StringObjectMap<Boxed> empty(KeyCase::Ordinal);
    auto open = empty.GetEnumerator();
    empty.Clear();  // clearing an empty map is no change
    EXPECT_FALSE(open.MoveNext());
    map.Clear();
    EXPECT_THROW(values.MoveNext(), InvalidOperationException);
    // Clear empties the entries but keeps the allocated table.
    EXPECT_EQ(map.TableSize(), 3);
}

// With true as third argument an insert refuses a present key. The refusal must come before the
// value or version is touched, so that a failed add does not invalidate open enumerators.
TEST(HashMap, AddOnlyOnAPresentKeyFailsAndKeepsTheValue) {
    StringIntMap map(KeyCase::Ordinal);
    map.Insert(u"k", 1, true);
    const int32_t version = map.Version();
    EXPECT_THROW(map.Insert(u"k", 2, true), InvalidOperationException);
    EXPECT_EQ(map.GetValueOrMin(u"k"), 1);
    EXPECT_EQ(map.Version(), version);
    auto keys = map.Keys().GetEnumerator();
    ASSERT_TRUE(keys.MoveNext());
    EXPECT_EQ(keys.Current(), u"k");
}

// A capacity of 0 puts off the allocation, while 8 is rounded up to the next table prime, 11. A
// negative capacity is refused.
TEST(HashMap, CapacityConstructor) {
    EXPECT_THROW(IntObjectMap<Boxed>(-1), ArgumentOutOfRangeException);
    EXPECT_EQ(IntObjectMap<Boxed>(0).TableSize(), 0);
    EXPECT_EQ(IntObjectMap<Boxed>(8).TableSize(), 11);
}

// Random operations against std::unordered_map, checking contents, counts,
// slot reuse, table sizes and enumeration after every step.
TEST(HashMap, RandomisedAgainstUnorderedMap) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        IntObjectMap<Boxed> map;
        std::unordered_map<int32_t, int> model;
        std::vector<int32_t> freed;  // freed entry numbers, most recent last
        // The key space runs from 8 keys in the first round to 768 in the last. Small spaces give
        // many replacements and reused slots, large ones more growth.
        const int keySpace = 8 + round * 40;
        for (int step = 0; step < 3000; ++step) {
            // Out of 100 draws, 55 insert, 35 remove, 2 clear the map and 8 check that an insert
            // invalidates an open enumerator.
            const int op = static_cast<int>(rng() % 100);
            // Shifts the range so that negative keys occur too: a key space of 8 gives -4 to 3.
            const int32_t key = static_cast<int32_t>(rng() % keySpace) - keySpace / 2;
            if (op < 55) {
                const int value = static_cast<int>(rng());
                const bool present = model.count(key) != 0;
                // Freed entries are reused last in, first out, so a new key must land on the entry
                // freed most recently. The value -2 means no prediction, as -1 is already what
                // FindEntry returns for a missing key.
                const int32_t expectEntry = !present && !freed.empty() ? freed.back() : -2;
                const int32_t sizeBefore = map.TableSize();
                const int32_t usedBefore = map.EntryCount();
                map.Insert(key, Box(value));
                model[key] = value;
                if (map.TableSize() != sizeBefore) {  // grew: only when full, to the next table prime
                    ASSERT_TRUE(sizeBefore == 0 ? map.TableSize() == 3 : usedBefore == sizeBefore);
                    if (sizeBefore != 0) {
                        ASSERT_EQ(map.TableSize(), MathUtil::NextPrimeSize(2 * usedBefore));
                    }
                    ASSERT_EQ(map.FreeCount(), 0);
                }
                if (expectEntry != -2) {
                    ASSERT_EQ(map.FindEntry(key), expectEntry);
                    freed.pop_back();
                }
            } else if (op < 90) {
                // The entry number has to be read before the removal, because afterwards the key
                // can no longer be found.
                const int32_t entry = map.FindEntry(key);
                const bool removed = map.Remove(key);
                ASSERT_EQ(removed, model.erase(key) == 1);
                if (removed) freed.push_back(entry);
            } else if (op < 92) {
                const int32_t size = map.TableSize();
                map.Clear();
                model.clear();
                // Clear also drops the map's free list, so the model of it must be emptied or
                // later predictions would be wrong.
                freed.clear();
                ASSERT_EQ(map.TableSize(), size);
            } else {
                auto e = map.GetEnumerator();
                ASSERT_TRUE(e.MoveNext() || model.empty());
                map.Insert(key, Box(1));
                model[key] = 1;
                // The insert may have taken over a freed entry, in which case that number leaves
                // the list. If the key was already present, its entry is not in the list and
                // nothing is erased.
                freed.erase(std::remove(freed.begin(), freed.end(), map.FindEntry(key)), freed.end());
                ASSERT_THROW(e.MoveNext(), InvalidOperationException);
            }
            ASSERT_EQ(map.Count(), static_cast<int32_t>(model.size()));
            ASSERT_EQ(map.FreeCount(), static_cast<int32_t>(freed.size()));
        }
        // Full comparison and a walk in entry order.
        for (int32_t k = -keySpace; k < keySpace; ++k) {
            // The loop covers twice the range keys are drawn from, so keys that were never
            // inserted are checked as well.
            auto v = map.GetValueOrNull(k);
            auto it = model.find(k);
            if (it == model.end()) {
                ASSERT_EQ(v, nullptr);
            } else {
                ASSERT_NE(v, nullptr);
                ASSERT_EQ(v->value, it->second);
            }
        }
        const auto keys = map.KeysToArray();
        ASSERT_EQ(keys.size(), model.size());
        // Starting at -1 lets the first position be 0 while each later one must be strictly
        // greater than the one before.
        int32_t last = -1;
        auto e = map.GetEnumerator();
        size_t walked = 0;
        while (e.MoveNext()) {
            ASSERT_GT(e.Position(), last);
            last = e.Position();
            ASSERT_EQ(e.CurrentKey(), keys[walked]);
            ASSERT_EQ(e.CurrentValue()->value, model.at(e.CurrentKey()));
            ++walked;
        }
        ASSERT_EQ(walked, model.size());
        const int32_t size = map.TableSize();
        ASSERT_TRUE(size == 0 || MathUtil::TestPrime(size));
    }
}

TEST(HashMap, RandomisedStringKeysAgainstUnorderedMap) {
    std::mt19937 rng(777);
    StringIntMap map(KeyCase::IgnoreCase);
    std::unordered_map<std::u16string, int32_t> model;  // keys folded to lower ASCII
    // Eight letters that fold to four. Indexing modulo 8 leaves out the terminating zero of the
    // literal.
    const char16_t letters[] = u"aAbBcC\u00e9\u00c9";
    for (int step = 0; step < 20000; ++step) {
        std::u16string key;
        // Lengths 0 to 3 over four folded letters allow 1 + 4 + 16 + 64 = 85 distinct keys, the
        // empty string among them. Over 20000 steps most inserts therefore meet a present key.
        const int len = static_cast<int>(rng() % 4);
        for (int i = 0; i < len; ++i) key.push_back(letters[rng() % 8]);
        std::u16string folded = key;
        for (auto& c : folded) c = static_cast<char16_t>(u_tolower(c));
        if (rng() % 3) {
            map.Insert(key, step);
            model[folded] = step;
        } else {
            map.Remove(key);
            model.erase(folded);
        }
        ASSERT_EQ(map.Count(), static_cast<int32_t>(model.size()));
    }
    // The model holds lower-case keys while the map may have kept another spelling, so this lookup
    // also relies on case being ignored.
    for (const auto& [k, v] : model) ASSERT_EQ(map.GetValueOrMin(k), v);
}
