#pragma once
// Hash and equality of shared object references: a type that declares
// `int32_t GetHashCode() const` and `bool Equals(const T&) const` is compared
// by them; any other type by identity.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>

namespace zelkar {

template <class T>
concept HasOwnHash = requires(const T& t) {
    { t.GetHashCode() } -> std::convertible_to<int32_t>;
};
template <class T>
concept HasOwnEquals = requires(const T& a, const T& b) {
    { a.Equals(b) } -> std::convertible_to<bool>;
};

template <class T>
int32_t ObjectHash(const std::shared_ptr<T>& object) {
    if (!object) return 0;
    if constexpr (HasOwnHash<T>) {
        return static_cast<int32_t>(object->GetHashCode());
    } else {
        const uint64_t h = static_cast<uint64_t>(std::hash<const void*>{}(object.get()));
        return static_cast<int32_t>(static_cast<uint32_t>(h ^ (h >> 32)));
    }
}

// The stored object's own equality applied to the probe.
template <class T>
bool ObjectEquals(const std::shared_ptr<T>& stored, const std::shared_ptr<T>& probe) {
    if (stored == probe) return true;
    if (!stored || !probe) return false;
    if constexpr (HasOwnEquals<T>) {
        return stored->Equals(*probe);
    } else {
        return false;
    }
}

}  // namespace zelkar
