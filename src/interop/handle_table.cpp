/*
 * Keeps objects and memory blocks alive on behalf of a host that knows them only by number or
 * address. HandleTable spreads its entries over shards, each with its own mutex, and holds a
 * shared reference per handle until Release or ReleaseAll. AllocationList tracks the blocks it
 * gave out under one mutex and keeps a few large freed ones for reuse. Object destructors and fill
 * callbacks run outside these locks.
 */
#include "interop/handle_table.hpp"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include <cxxabi.h>

namespace zelkar::interop {

std::atomic<bool> g_debugFlag{false};

namespace {
// Starts at 1 because handle 0 means no object.
std::atomic<uint64_t> g_nextHandle{1};

std::string Demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = (status == 0 && out) ? out : name;
    // The demangler allocates its result with malloc, so it is released with free; a null result
    // is harmless here.
    std::free(out);
    return result;
}

// The name a host knows a type by: the class name without its namespaces,
// and a boxed value by the value's own type ("Point", not ValueBox<Point>).
std::string HostTypeName(const char* mangled) {
    std::string full = Demangle(mangled);
    constexpr std::string_view kAnonymous = "(anonymous namespace)::";
    // Must go before the split below, which would otherwise break at the space inside this
    // qualifier and keep half of it.
    for (size_t at; (at = full.find(kAnonymous)) != std::string::npos;) full.erase(at, kAnonymous.size());
    std::string name;
    for (size_t i = 0; i < full.size();) {
        const size_t end = full.find_first_of("<>,: ", i);
        // Pieces ending in "::" are dropped and others are kept with their delimiter, so
        // "a::ValueBox<b::Point>" becomes "ValueBox<Point>" and, after unboxing, "Point".
        if (end != std::string::npos && full.compare(end, 2, "::") == 0) {
            i = end + 2;  // a namespace or class qualifier
            continue;
        }
        const size_t stop = end == std::string::npos ? full.size() : end + 1;
        name.append(full, i, stop - i);
        i = stop;
    }
    constexpr std::string_view kBox = "ValueBox<";
    if (name.starts_with(kBox) && name.ends_with('>')) name = name.substr(kBox.size(), name.size() - kBox.size() - 1);
    return name;
}
}  // namespace

HandleTable& HandleTable::Instance() {
    static HandleTable* table = new HandleTable();  // never destroyed: exports may run during exit
    return *table;
}

Handle HandleTable::Register(std::shared_ptr<Object> object) {
    if (!object) return 0;
    // Relaxed order is enough, as the counter only has to give distinct numbers; the shard mutex
    // publishes the object.
    const Handle handle = static_cast<Handle>(g_nextHandle.fetch_add(1, std::memory_order_relaxed));
    Add(handle, std::move(object));
    return handle;
}

bool HandleTable::Add(Handle key, std::shared_ptr<Object> object) {
    if (key == 0 || !object) return false;
    // Read before the object is moved from below. It is the dynamic type, not Object.
    const std::type_info* type = &typeid(*object);
    Shard& shard = ShardOf(key);
    std::lock_guard lock(shard.mutex);
    return shard.entries.try_emplace(key, PtrInfo{std::move(object), type, key}).second;
}

std::shared_ptr<Object> HandleTable::Find(Handle handle) const {
    if (handle == 0) return nullptr;
    Shard& shard = ShardOf(handle);
    std::lock_guard lock(shard.mutex);
    auto it = shard.entries.find(handle);
    // The shared pointer is copied under the lock, so the caller's object survives a Release on
    // another thread.
    return it == shard.entries.end() ? nullptr : it->second.object;
}

const std::type_info* HandleTable::FindType(Handle handle) const {
    if (handle == 0) return nullptr;
    Shard& shard = ShardOf(handle);
    std::lock_guard lock(shard.mutex);
    auto it = shard.entries.find(handle);
    return it == shard.entries.end() ? nullptr : it->second.type;
}

void HandleTable::Release(Handle handle) {
    if (handle == 0) return;
    // Declared outside the locked block so that it outlives the lock. A destructor that calls back
    // into the table would otherwise lock the same mutex twice.
    std::shared_ptr<Object> released;
    {
        Shard& shard = ShardOf(handle);
        std::lock_guard lock(shard.mutex);
        auto it = shard.entries.find(handle);
        if (it == shard.entries.end()) return;
        released = std::move(it->second.object);
        shard.entries.erase(it);
    }
    // The object ends here, outside the lock, unless something else holds it.
}

void HandleTable::ReleaseAll() {
    for (auto& shard : shards_) {
        std::unordered_map<Handle, PtrInfo> taken;
        {
            std::lock_guard lock(shard.mutex);
            // Emptying the shard by a swap lets the objects end without the lock. Handles
            // registered meanwhile in a shard already walked remain.
            taken.swap(shard.entries);
        }
        for (auto& [key, info] : taken) {
            try {
                info.object.reset();
            } catch (...) {
                // A failing release does not stop the walk.
            }
        }
    }
}

size_t HandleTable::Count() const {
    size_t n = 0;
    for (auto& shard : shards_) {
        // Shards are locked in turn, so under concurrent changes the sum is not a snapshot of one
        // moment.
        std::lock_guard lock(shard.mutex);
        n += shard.entries.size();
    }
    return n;
}

AllocationList& AllocationList::Instance() {
    static AllocationList* list = new AllocationList();
    return *list;
}

void* AllocationList::AddBlock(const void* data, size_t size) {
    return AddFilledBlock(size, [&](uint8_t* block) {
        // With size 0 the data pointer is not touched.
        if (size > 0) std::memcpy(block, data, size);
    });
}

AllocationList::Spare AllocationList::TakeSpare(size_t size) {
    if (size < kSpareMin || size > kSpareMax) return {nullptr, 0};
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < spares_.size(); ++i) {
        // At most twice the size, so that a small block does not hold a large one.
        if (spares_[i].capacity >= size && spares_[i].capacity / 2 <= size) {
            const Spare spare = spares_[i];
            spares_.erase(spares_.begin() + static_cast<std::ptrdiff_t>(i));
            return spare;
        }
    }
    return {nullptr, 0};
}

void* AllocationList::AddFilledBlock(size_t size, const std::function<void(uint8_t*)>& fill) {
    auto [block, capacity] = TakeSpare(size);
    if (block == nullptr) {
        // malloc(0) may return null, which would look like a lack of memory.
        capacity = size == 0 ? 1 : size;
        block = std::malloc(capacity);
        if (!block) throw std::bad_alloc();
    }
    try {
        // Runs without the lock. The block is not cleared and may hold bytes from an earlier use,
        // so fill has to write whatever the host will read.
        fill(static_cast<uint8_t*>(block));
        std::lock_guard lock(mutex_);
        // Stores the real capacity, which for a reused block can exceed the size asked for; Free
        // needs it to judge the block as a spare.
        blocks_.emplace(block, capacity);
    } catch (...) {
        std::free(block);
        throw;
    }
    return block;
}

void AllocationList::Free(void* block) {
    if (!block) return;
    {
        std::lock_guard lock(mutex_);
        const auto found = blocks_.find(block);
        // Unknown pointers and blocks already freed end here, since a spare is no longer in this
        // map.
        if (found == blocks_.end()) return;
        const size_t capacity = found->second;
        blocks_.erase(found);
        // At most two blocks between 64 KiB and 8 MiB are kept. If storing one fails, it is freed
        // below like the others.
        if (capacity >= kSpareMin && capacity <= kSpareMax && spares_.size() < kSpares) {
            try {
                spares_.push_back({block, capacity});
                return;
            } catch (...) {
            }
        }
    }
    std::free(block);
}

void AllocationList::FreeAll() {
    std::lock_guard lock(mutex_);
    for (const auto& [block, capacity] : blocks_) std::free(block);
    blocks_.clear();
    // Spares are not in blocks_, so they need their own pass.
    for (const Spare& s : spares_) std::free(s.block);
    spares_.clear();
}

bool AllocationList::Contains(void* block) const {
    std::lock_guard lock(mutex_);
    return blocks_.count(block) != 0;
}

size_t AllocationList::Count() const {
    std::lock_guard lock(mutex_);
    return blocks_.size();
}

void ThrowInvalidCast(const Object& found, const char* wanted) {
    // Names the object's dynamic type, so a boxed value is reported by its value type.
    throw InvalidCastException("Unable to cast object of type '" + HostTypeName(typeid(found).name()) +
                               "' to type '" + HostTypeName(wanted) + "'.");
}

}  // namespace zelkar::interop
