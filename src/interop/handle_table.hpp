#pragma once
// The process-wide table that maps the host's handles to registered objects,
// and the allocation list of native blocks handed to the host.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "util/errors.hpp"
#include "util/object.hpp"
#include "util/value_types.hpp"

namespace zelkar::interop {

using Handle = int64_t;

// A value registered as a copy.
template <class T>
class ValueBox final : public Object {
public:
    explicit ValueBox(T v) : value(std::move(v)) {}
    T value;
};

// One live handle: the object it keeps alive and its type descriptor.
struct PtrInfo {
    std::shared_ptr<Object> object;
    const std::type_info* type = nullptr;
    Handle key = 0;
};

class HandleTable {
public:
    static HandleTable& Instance();

    // Registers the object under a new handle; an absent object gives 0.
    Handle Register(std::shared_ptr<Object> object);
    // The object under the handle, or none for 0 or an unknown handle.
    std::shared_ptr<Object> Find(Handle handle) const;
    const std::type_info* FindType(Handle handle) const;
    // Adds an entry for the key unless one is there; never replaces.
    bool Add(Handle key, std::shared_ptr<Object> object);
    // Ends the registration; unknown handles and 0 are ignored.
    void Release(Handle handle);
    // Releases every entry, one at a time.
    void ReleaseAll();
    size_t Count() const;

private:
    HandleTable() = default;
    static constexpr size_t kShards = 16;
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<Handle, PtrInfo> entries;
    };
    Shard& ShardOf(Handle h) const { return shards_[static_cast<uint64_t>(h) % kShards]; }
    mutable Shard shards_[kShards];
};

// The native blocks handed to the host, freed only on the host's request.
class AllocationList {
public:
    static AllocationList& Instance();
    // A new block holding a copy of the bytes (at least one byte long),
    // entered in the list only once it is filled: a concurrent FreeAll can
    // never free a block the library is still writing.
    void* AddBlock(const void* data, size_t size);
    // A new block of size bytes (at least one byte long) written by fill,
    // entered in the list once fill returns (freed if it throws).
    void* AddFilledBlock(size_t size, const std::function<void(uint8_t*)>& fill);
    // Frees the block if the list holds it; otherwise does nothing.
    void Free(void* block);
    void FreeAll();
    bool Contains(void* block) const;
    size_t Count() const;

private:
    AllocationList() = default;
    // A released large block kept for the next one of about its size: fresh
    // memory costs a page fault per page on first touch, which for raw
    // pixels was most of a call's time.
    struct Spare {
        void* block;
        size_t capacity;
    };
    static constexpr size_t kSpareMin = size_t{64} << 10, kSpareMax = size_t{8} << 20, kSpares = 2;
    Spare TakeSpare(size_t size);

    mutable std::mutex mutex_;
    std::unordered_map<void*, size_t> blocks_;  // block, capacity
    std::vector<Spare> spares_;
};

extern std::atomic<bool> g_debugFlag;

// ---- Registration and lookup by kind ---------------------------------------

template <class T>
inline constexpr bool kIsValueKind =
    std::is_same_v<T, Point> || std::is_same_v<T, PointF> || std::is_same_v<T, Size> || std::is_same_v<T, SizeF> ||
    std::is_same_v<T, Rectangle> || std::is_same_v<T, RectangleF> || std::is_same_v<T, Color> ||
    std::is_same_v<T, DateTime> || std::is_same_v<T, TimeSpan>;

// Registers an object (shared reference).
template <class T>
Handle ObjectToPtr(const std::shared_ptr<T>& object) {
    static_assert(std::is_base_of_v<Object, T>);
    return HandleTable::Instance().Register(object);
}

// Registers a copy of a value.
template <class T>
    requires kIsValueKind<T>
Handle ValueToPtr(const T& value) {
    return HandleTable::Instance().Register(std::make_shared<ValueBox<T>>(value));
}

[[noreturn]] void ThrowInvalidCast(const Object& found, const char* wanted);

// The object of kind T under the handle; none for 0 or unknown handles;
// an object of another kind is an invalid-cast failure.
template <class T>
std::shared_ptr<T> PtrToObject(Handle handle) {
    static_assert(std::is_base_of_v<Object, T>);
    auto found = HandleTable::Instance().Find(handle);
    if (!found) return nullptr;
    auto typed = std::dynamic_pointer_cast<T>(found);
    if (!typed) ThrowInvalidCast(*found, typeid(T).name());
    return typed;
}

// A copy of the value of kind T under the handle; the zero value for 0 or
// unknown handles.
template <class T>
    requires kIsValueKind<T>
T PtrToValue(Handle handle) {
    auto found = HandleTable::Instance().Find(handle);
    if (!found) return T{};
    auto* box = dynamic_cast<ValueBox<T>*>(found.get());
    if (!box) ThrowInvalidCast(*found, typeid(T).name());
    return box->value;
}

// Same as PtrToObject, but 0 or an unknown handle is an argument-null failure.
template <class T>
std::shared_ptr<T> PtrToRequired(Handle handle, const char* parameter) {
    auto object = PtrToObject<T>(handle);
    if (!object) ThrowArgumentNull(parameter);
    return object;
}

}  // namespace zelkar::interop
