/*
 * Finds a key by masking its hash to 31 bits, taking it modulo the table size and following next_
 * from that bucket's head until -1. Insert, FindEntry and Remove share this walk. The key kind,
 * value kind and comparison supply the stored types, the null check, the hash and the value
 * returned for an absent key. Insert builds the table when there is none yet and grows it when no
 * slot is free. Insert, Remove and the Clear of a used map raise version_, which an Enumerator
 * compares before each step; the key and value views only wrap such enumerators.
 */
#pragma once
// The typed hash maps of the engine: one template over a key kind, a value
// kind and a key comparison. Entries live in parallel arrays indexed by an
// entry number; buckets chain entries by entry number; removed entries go on
// a free list and are reused before the arrays grow; a version counter lets
// enumerators detect changes. Table sizes come from MathUtil::NextPrimeSize.
//
//   IntIntMap, IntObjectMap<T>, ObjectIntMap<T>, StringDoubleMap,
//   StringIntMap, StringObjectMap<T>
//
// Object keys and values are std::shared_ptr<T>. String maps are created
// ordinal or case-insensitive (KeyCase) and keep that choice.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/errors.hpp"
#include "util/hash_map_kinds.hpp"
#include "util/helpers.hpp"
#include "util/numeric.hpp"
#include "util/object.hpp"
#include "util/object_traits.hpp"
#include "util/unicode.hpp"

namespace zelkar {

using hash_map::KeyCase;

// The five arrays keep one common size, the table size; until a table is built they are empty.
// Entry numbers below count_ have been used: a live one has a hash of 0 or more and is in exactly
// one chain, a removed one has hash -1 and is in the free list.
template <class KeyKind, class ValueKind, class Comparison>
class HashMap {
public:
    using Key = typename KeyKind::Stored;
    using KeyArg = typename KeyKind::Arg;
    using Value = typename ValueKind::Type;

    class Enumerator;
    class ValuesView;
    class KeysView;

    HashMap() = default;
    explicit HashMap(Comparison comparison) : comparison_(comparison) {}
    explicit HashMap(KeyCase keyCase)
        requires std::is_same_v<Comparison, hash_map::StringComparison>
        : comparison_{keyCase} {}
    // A capacity above 0 creates the table at once; below 0 fails.
    explicit HashMap(int32_t capacity, Comparison comparison = {}) : comparison_(comparison) {
        if (capacity < 0) ThrowArgumentOutOfRange("capacity");
        if (capacity > 0) Initialize(capacity);
    }

    // The views are not copied, as they point to their own map; the copy makes its own on request.
    HashMap(const HashMap& other) { CopyFrom(other); }
    HashMap& operator=(const HashMap& other) {
        if (this != &other) {
            CopyFrom(other);
            // CopyFrom took over the source's version. If both maps were at 5, an old enumerator
            // of this map would not notice the change without this step to 6.
            Touch();
        }
        return *this;
    }
    // Leaves the source empty but usable; its next insert builds a new table.
    HashMap(HashMap&& other) noexcept { MoveFrom(other); }
    HashMap& operator=(HashMap&& other) noexcept {
        if (this != &other) {
            MoveFrom(other);
            Touch();
        }
        return *this;
    }

    // Adds the pair, or replaces the value of a present key; with addOnly a
    // present key is an invalid-operation failure and nothing changes.
    void Insert(KeyArg key, Value value, bool addOnly = false) {
        KeyKind::CheckNotNull(key);
        // Bucket divides by the table size, so a table must exist before the first lookup.
        if (buckets_.empty()) Initialize(0);
        const int32_t h = HashOf(key);
        for (int32_t i = buckets_[Bucket(h)]; i >= 0; i = next_[Index(i)]) {
            // The stored hash is compared first, so the key comparison runs only for equal hashes.
            if (hashes_[Index(i)] == h && comparison_.Equal(keys_[Index(i)], key)) {
                if (addOnly) throw InvalidOperationException("An item with the same key has already been added.");
                values_[Index(i)] = std::move(value);
                Touch();
                return;
            }
        }
        int32_t e;
        // Free slots come first, the last removed one at the front: after removing 2 and then 5,
        // inserts take 5, then 2.
        if (freeCount_ > 0) {
            e = freeList_;
            freeList_ = next_[Index(e)];
            --freeCount_;
        } else {
            if (count_ == TableSize()) Resize();
            e = count_++;
        }
        // Computed after a possible Resize, because the bucket depends on the table size: hash 10
        // falls in bucket 3 of 7 but in 10 of 17.
        const size_t b = Bucket(h);
        hashes_[Index(e)] = h;
        next_[Index(e)] = buckets_[b];
        keys_[Index(e)] = KeyKind::Store(key);
        values_[Index(e)] = std::move(value);
        buckets_[b] = e;
        Touch();
    }

    // Entry number of the key, or -1.
    int32_t FindEntry(KeyArg key) const {
        KeyKind::CheckNotNull(key);
        if (buckets_.empty()) return -1;
        const int32_t h = HashOf(key);
        for (int32_t i = buckets_[Bucket(h)]; i >= 0; i = next_[Index(i)]) {
            if (hashes_[Index(i)] == h && comparison_.Equal(keys_[Index(i)], key)) return i;
        }
        return -1;
    }
    bool ContainsKey(KeyArg key) const { return FindEntry(key) >= 0; }

    // A stored value equal to Missing() looks the same as an absent key; ContainsKey tells them
    // apart.
    Value GetValueOrMin(KeyArg key) const
        requires(!ValueKind::kIsObject)
    {
        const int32_t i = FindEntry(key);
        return i >= 0 ? values_[Index(i)] : ValueKind::Missing();
    }
    Value GetValueOrNull(KeyArg key) const
        requires(ValueKind::kIsObject)
    {
        const int32_t i = FindEntry(key);
        return i >= 0 ? values_[Index(i)] : ValueKind::Missing();
    }

    // True when the key was present and is now removed.
    bool Remove(KeyArg key) {
        KeyKind::CheckNotNull(key);
        if (buckets_.empty()) return false;
        const int32_t h = HashOf(key);
        const size_t b = Bucket(h);
        int32_t previous = -1;
        for (int32_t i = buckets_[b]; i >= 0; previous = i, i = next_[Index(i)]) {
            if (hashes_[Index(i)] == h && comparison_.Equal(keys_[Index(i)], key)) {
                // In the chain 4, 2, 7, removing 4 makes 2 the bucket head, and removing 2 links 4
                // to 7.
                if (previous < 0) buckets_[b] = next_[Index(i)];
                else next_[Index(previous)] = next_[Index(i)];
                hashes_[Index(i)] = -1;
                // next_ now links the free list, so the chain had to be repaired from its old
                // value first.
                next_[Index(i)] = freeList_;
                // Empty values drop the map's references to shared objects; the slot itself may
                // stay unused for long.
                keys_[Index(i)] = Key{};
                values_[Index(i)] = Value{};
                freeList_ = i;
                ++freeCount_;
                Touch();
                return true;
            }
        }
        return false;
    }

    // An empty map is left as it is, version included; the table keeps its size.
    void Clear() {
        if (count_ == 0) return;
        std::fill(buckets_.begin(), buckets_.end(), -1);
        for (int32_t i = 0; i < count_; ++i) {
            hashes_[Index(i)] = 0;
            next_[Index(i)] = 0;
            keys_[Index(i)] = Key{};
            values_[Index(i)] = Value{};
        }
        // Slots are handed out from 0 again through count_, so the old free list must not survive.
        freeList_ = -1;
        count_ = 0;
        freeCount_ = 0;
        Touch();
    }

    // Keys of the live entries in increasing entry number.
    std::vector<Key> KeysToArray() const {
        std::vector<Key> keys;
        keys.reserve(static_cast<size_t>(Count()));
        for (int32_t i = 0; i < count_; ++i) {
            if (hashes_[Index(i)] >= 0) keys.push_back(keys_[Index(i)]);
        }
        return keys;
    }

    // Live entries (count minus freeCount).
    int32_t Count() const { return count_ - freeCount_; }
    // Entry slots used so far, removed ones included.
    int32_t EntryCount() const { return count_; }
    int32_t FreeCount() const { return freeCount_; }
    int32_t TableSize() const { return static_cast<int32_t>(buckets_.size()); }
    int32_t Version() const { return static_cast<int32_t>(version_); }
    bool IgnoreCase() const
        requires std::is_same_v<Comparison, hash_map::StringComparison>
    {
        return comparison_.keyCase == KeyCase::IgnoreCase;
    }

    // Entry access for users of FindEntry and for enumerators (no checks
    // beyond the array bounds: callers pass entry numbers they were given).
    bool IsLive(int32_t entry) const { return entry >= 0 && entry < count_ && hashes_[Index(entry)] >= 0; }
    // Keys and values are returned by reference into the arrays, so an insert that grows the table
    // invalidates them. A removed entry yields an empty key; IsLive tells whether a number is in
    // use.
    const Key& KeyAt(int32_t entry) const { return CheckedAt(keys_, entry); }
    const Value& ValueAt(int32_t entry) const { return CheckedAt(values_, entry); }
    // Writing a value in place does not count as a change for enumerators.
    Value& ValueAt(int32_t entry) { return CheckedAt(values_, entry); }

    Enumerator GetEnumerator() const { return Enumerator(*this); }
    // Created on the first request; the same view afterwards.
    ValuesView& Values() const {
        if (!valuesView_) valuesView_.reset(new ValuesView(*this));
        return *valuesView_;
    }
    KeysView& Keys() const {
        if (!keysView_) keysView_.reset(new KeysView(*this));
        return *keysView_;
    }

    // Walks the map: fails once the map changed since it was made.
    class Enumerator {
    public:
        explicit Enumerator(const HashMap& map) : map_(&map), version_(map.version_) {}
        bool MoveNext() {
            CheckVersion();
            // Starts from -1 and skips removed entries by their hash: with 1 removed out of 0, 1,
            // 2 it stops at 0 and 2.
            ++position_;
            while (position_ < map_->count_) {
                if (map_->hashes_[Index(position_)] >= 0) return true;
                ++position_;
            }
            // Back at -1, CheckCurrent fails again, and another MoveNext would begin a new walk.
            position_ = -1;
            return false;
        }
        void CheckCurrent() const {
            if (position_ < 0) throw InvalidOperationException("Enumeration has either not started or has already finished.");
        }
        void Reset() {
            CheckVersion();
            position_ = -1;
        }
        int32_t Position() const { return position_; }
        const Key& CurrentKey() const {
            CheckCurrent();
            return map_->keys_[Index(position_)];
        }
        const Value& CurrentValue() const {
            CheckCurrent();
            return map_->values_[Index(position_)];
        }

    private:
        void CheckVersion() const {
            if (map_->version_ != version_) {
                throw InvalidOperationException("Collection was modified; enumeration operation may not execute.");
            }
        }
        // Not owned: the map must outlive the enumerator.
        const HashMap* map_;
        uint32_t version_;
        int32_t position_ = -1;
    };

    // Holds no values, just the map, so it reflects later changes; an enumerator taken from it is
    // still bound to the version at that time.
    class ValuesView {
    public:
        class ViewEnumerator {
        public:
            explicit ViewEnumerator(const HashMap& map) : inner_(map) {}
            bool MoveNext() { return inner_.MoveNext(); }
            const Value& Current() const { return inner_.CurrentValue(); }
            void Reset() { inner_.Reset(); }

        private:
            Enumerator inner_;
        };
        ViewEnumerator GetEnumerator() const { return ViewEnumerator(*map_); }

    private:
        friend class HashMap;
        explicit ValuesView(const HashMap& map) : map_(&map) {}
        const HashMap* map_;
    };

    class KeysView {
    public:
        class ViewEnumerator {
        public:
            explicit ViewEnumerator(const HashMap& map) : inner_(map) {}
            bool MoveNext() { return inner_.MoveNext(); }
            const Key& Current() const { return inner_.CurrentKey(); }
            void Reset() { inner_.Reset(); }

        private:
            Enumerator inner_;
        };
        ViewEnumerator GetEnumerator() const { return ViewEnumerator(*map_); }

    private:
        friend class HashMap;
        explicit KeysView(const HashMap& map) : map_(&map) {}
        const HashMap* map_;
    };

private:
    static size_t Index(int32_t i) { return static_cast<size_t>(i); }
    // Clearing the top bit keeps hashes at 0 or more and leaves -1 to mark removed entries:
    // 0xFFFFFFFF becomes 2,147,483,647.
    int32_t HashOf(KeyArg key) const { return static_cast<int32_t>(comparison_.Hash(key) & 0x7FFFFFFFu); }
    size_t Bucket(int32_t h) const { return static_cast<size_t>(h) % buckets_.size(); }
    void Touch() { ++version_; }  // wraps like any 32-bit counter

    // Runs only while there is no table, so count_ and freeCount_ are already 0.
    void Initialize(int32_t capacity) {
        const size_t size = static_cast<size_t>(MathUtil::NextPrimeSize(capacity));
        buckets_.assign(size, -1);
        hashes_.assign(size, 0);
        next_.assign(size, 0);
        keys_.assign(size, Key{});
        values_.assign(size, Value{});
        freeList_ = -1;
    }

    // Insert calls this only with an empty free list, so every entry is live and no hash is -1 in
    // the modulo below. Entry numbers stay the same; only the chains are rebuilt, from the stored
    // hashes.
    void Resize() {
        // 0x3FFFFFFF is 1,073,741,823, and twice that still fits a signed 32-bit number.
        if (count_ > 0x3FFFFFFF) throw InvalidOperationException("The map cannot grow any further.");
        const size_t size = static_cast<size_t>(MathUtil::NextPrimeSize(2 * count_));
        hashes_.resize(size, 0);
        next_.resize(size, 0);
        keys_.resize(size);
        values_.resize(size);
        buckets_.assign(size, -1);
        for (int32_t i = 0; i < count_; ++i) {
            const size_t b = static_cast<size_t>(hashes_[Index(i)]) % size;
            next_[Index(i)] = buckets_[b];
            buckets_[b] = i;
        }
    }

    // The comparison comes along because the stored hashes and chains were made with it. Objects
    // held by shared_ptr are shared, not cloned.
    void CopyFrom(const HashMap& o) {
        buckets_ = o.buckets_;
        hashes_ = o.hashes_;
        next_ = o.next_;
        keys_ = o.keys_;
        values_ = o.values_;
        count_ = o.count_;
        version_ = o.version_;
        freeList_ = o.freeList_;
        freeCount_ = o.freeCount_;
        comparison_ = o.comparison_;
    }
    void MoveFrom(HashMap& o) {
        buckets_ = std::move(o.buckets_);
        hashes_ = std::move(o.hashes_);
        next_ = std::move(o.next_);
        keys_ = std::move(o.keys_);
        values_ = std::move(o.values_);
        count_ = std::exchange(o.count_, 0);
        version_ = o.version_;
        freeList_ = std::exchange(o.freeList_, -1);
        freeCount_ = std::exchange(o.freeCount_, 0);
        comparison_ = o.comparison_;
        // A moved-from vector has no guaranteed content, and an empty buckets_ is what tells that
        // there is no table.
        o.buckets_.clear();
        o.Touch();
    }

    std::vector<int32_t> buckets_;
    std::vector<int32_t> hashes_;
    // Next entry of the same chain, or of the free list for a removed entry; -1 ends both.
    std::vector<int32_t> next_;
    std::vector<Key> keys_;
    std::vector<Value> values_;
    mutable std::unique_ptr<ValuesView> valuesView_;
    mutable std::unique_ptr<KeysView> keysView_;
    int32_t count_ = 0;
    uint32_t version_ = 0;
    int32_t freeList_ = -1;
    int32_t freeCount_ = 0;
    Comparison comparison_{};
};

using IntIntMap = HashMap<hash_map::IntKey, hash_map::IntValue, hash_map::IntComparison>;
template <class T = Object>
using IntObjectMap = HashMap<hash_map::IntKey, hash_map::ObjectValue<T>, hash_map::IntComparison>;
template <class T = Object>
using ObjectIntMap = HashMap<hash_map::ObjectKey<T>, hash_map::IntValue, hash_map::ObjectComparison<T>>;
using StringDoubleMap = HashMap<hash_map::StringKey, hash_map::DoubleValue, hash_map::StringComparison>;
using StringIntMap = HashMap<hash_map::StringKey, hash_map::IntValue, hash_map::StringComparison>;
template <class T = Object>
using StringObjectMap = HashMap<hash_map::StringKey, hash_map::ObjectValue<T>, hash_map::StringComparison>;

// Function templates taking these nested types cannot deduce T from the argument, so callers have
// to name it.
template <class T = Object>
using IntObjectMapEnumerator = typename IntObjectMap<T>::Enumerator;
template <class T = Object>
using StringObjectMapEnumerator = typename StringObjectMap<T>::Enumerator;
using StringIntMapEnumerator = StringIntMap::Enumerator;
template <class T = Object>
using IntObjectMapValues = typename IntObjectMap<T>::ValuesView;
template <class T = Object>
using StringObjectMapValues = typename StringObjectMap<T>::ValuesView;
using StringIntMapKeys = StringIntMap::KeysView;

}  // namespace zelkar
