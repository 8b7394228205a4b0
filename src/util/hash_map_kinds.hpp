#pragma once
// The kinds that make up a typed hash map: key kinds (how a key is stored and
// passed, and the null check), value kinds (the stored type and what a
// missing key reads) and key comparisons (the hash before masking, and
// equality; string maps ordinal or case-insensitive).

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "util/errors.hpp"
#include "util/helpers.hpp"
#include "util/object.hpp"
#include "util/object_traits.hpp"
#include "util/unicode.hpp"

namespace zelkar {

namespace hash_map {

// ---- key kinds: how a key is stored and passed, and the null check ----
struct IntKey {
    using Stored = int32_t;
    using Arg = int32_t;
    static void CheckNotNull(Arg) {}
    static Stored Store(Arg key) { return key; }
};

struct StringKey {
    using Stored = std::u16string;
    using Arg = std::u16string_view;
    // Keys are values here; there is no absent text to reject.
    static void CheckNotNull(Arg) {}
    static Stored Store(Arg key) { return Stored(key); }
};

template <class T>
struct ObjectKey {
    using Stored = std::shared_ptr<T>;
    using Arg = const std::shared_ptr<T>&;
    static void CheckNotNull(Arg key) {
        if (!key) ThrowArgumentNull("key");
    }
    static Stored Store(Arg key) { return key; }
};

// ---- value kinds: the stored type and what a missing key reads ----
struct IntValue {
    using Type = int32_t;
    static constexpr bool kIsObject = false;
    static Type Missing() { return std::numeric_limits<int32_t>::min(); }
};
struct DoubleValue {
    using Type = double;
    static constexpr bool kIsObject = false;
    static Type Missing() { return std::numeric_limits<double>::lowest(); }
};
template <class T>
struct ObjectValue {
    using Type = std::shared_ptr<T>;
    static constexpr bool kIsObject = true;
    static Type Missing() { return nullptr; }
};

// ---- comparisons: the hash (before masking) and equality ----
struct IntComparison {
    uint32_t Hash(int32_t key) const { return static_cast<uint32_t>(key); }
    bool Equal(int32_t stored, int32_t probe) const { return stored == probe; }
};

template <class T>
struct ObjectComparison {
    uint32_t Hash(const std::shared_ptr<T>& key) const { return static_cast<uint32_t>(ObjectHash(key)); }
    bool Equal(const std::shared_ptr<T>& stored, const std::shared_ptr<T>& probe) const {
        return ObjectEquals(stored, probe);
    }
};

enum class KeyCase : uint8_t { Ordinal, IgnoreCase };

struct StringComparison {
    KeyCase keyCase = KeyCase::Ordinal;
    // FNV-1a over the code units; case-insensitive maps hash the folded units,
    // so keys that compare equal hash equal.
    uint32_t Hash(std::u16string_view key) const {
        uint32_t h = 2166136261u;
        if (keyCase == KeyCase::IgnoreCase) {
            for (char16_t u : key) h = (h ^ CaseInsensitiveText::FoldUnit(u)) * 16777619u;
        } else {
            for (char16_t u : key) h = (h ^ u) * 16777619u;
        }
        return h;
    }
    bool Equal(const std::u16string& stored, std::u16string_view probe) const {
        if (keyCase == KeyCase::IgnoreCase) return CaseInsensitiveText::EqualsIgnoreCase(stored, probe, false);
        return std::u16string_view(stored) == probe;
    }
};

}  // namespace hash_map

}  // namespace zelkar
