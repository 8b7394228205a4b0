#pragma once
// Small numeric lists with statistics, list tools, a list of unique items,
// text tools, and the immutable pair used as a map key.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "util/object_traits.hpp"
#include "util/value_types.hpp"

namespace zelkar {

// A growable array of 32-bit integers with statistics.
class IntSeries : public std::vector<int32_t> {
public:
    using std::vector<int32_t>::vector;
    IntSeries() = default;
    explicit IntSeries(const std::vector<int32_t>& items) : std::vector<int32_t>(items) {}

    int32_t Count() const { return static_cast<int32_t>(size()); }
    // Sum in wrapping 32-bit arithmetic.
    int32_t Sum() const;
    // 0 when empty, else Sum / count in 32-bit floating point.
    float Mean() const;
    // Sum of the items from the smaller to the larger index, both included.
    int32_t RangeSum(int32_t i, int32_t j) const;
    // The items from the smaller to the larger index; none when either index
    // lies outside the series.
    std::optional<IntSeries> SubSeries(int32_t i, int32_t j) const;
    int32_t Min() const;
    int32_t Max() const;
    // The largest item not above the bound, or -2147483648.
    int32_t MaxAtMost(int32_t bound) const;
};

// A growable array of 32-bit floats; NaN items take part in no comparison.
class FloatSeries : public std::vector<float> {
public:
    using std::vector<float>::vector;
    float Sum() const;
    float Min() const;
    float Max() const;
};

// A list of integer lists.
class IntSeriesList : public std::vector<std::vector<int32_t>> {
public:
    bool ContainsSeries(const std::vector<int32_t>& list) const;
    // A present list is appended; none removes the last member when the
    // number of members is odd.
    void AddOrTrimOdd(const std::vector<int32_t>* list);
};

namespace ListTools {
std::optional<std::vector<int32_t>> SubRange(const std::vector<int32_t>& list, int32_t i, int32_t j);
int32_t CountOf(const std::vector<int32_t>& list, int32_t value);
bool SequenceEqual(const std::vector<int32_t>& list, const std::vector<int32_t>* other);
std::vector<int32_t> Copy(const std::vector<int32_t>& list);
}  // namespace ListTools

// An ordered list in which each item occurs once (objects by their own
// equality, values by ==).
template <class T>
class UniqueList {
public:
    bool AddIfAbsent(const T& item) {
        for (const auto& present : items_) {
            if (Same(present, item)) return false;
        }
        items_.push_back(item);
        return true;
    }
    void Clear() { items_.clear(); }
    bool Any() const { return !items_.empty(); }
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    const std::vector<T>& Items() const { return items_; }

private:
    template <class U>
    static bool Same(const std::shared_ptr<U>& a, const std::shared_ptr<U>& b) {
        return ObjectEquals(a, b);
    }
    template <class U>
    static bool Same(const U& a, const U& b) {
        return a == b;
    }
    std::vector<T> items_;
};

namespace PointSorter {
// Ascending in Y by pairwise exchange; points of equal Y may change order.
std::vector<Point>& SortByY(std::vector<Point>& points);
}  // namespace PointSorter

namespace StringTools {
// Text forms of the present items, each followed by the separator, the last
// separator removed. With trim, white space is trimmed and empty items skipped.
std::u16string Join(const std::vector<std::optional<std::u16string>>& items, std::u16string_view separator,
                    bool trim);
// The parts between separators, empty parts removed.
std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separator);
// The UTF-16 units in reverse order.
std::u16string Reverse(std::u16string_view text);
std::u16string Trim(std::u16string_view text);
}  // namespace StringTools

// Part hashes of PairKey.
namespace pair_hash {
inline int32_t Of(int32_t v) { return v; }
inline int32_t Of(bool v) { return v ? 1 : 0; }
inline int32_t Of(char16_t c) { return static_cast<int32_t>(static_cast<uint32_t>(c) * 65537u); }
inline int32_t Of(const Point& p) {
    const uint32_t y = static_cast<uint32_t>(p.Y);
    return static_cast<int32_t>(static_cast<uint32_t>(p.X) ^ ((y << 16) | (y >> 16)));
}
template <class T>
int32_t Of(const std::shared_ptr<T>& o) {
    return ObjectHash(o);
}

inline bool Equal(int32_t a, int32_t b) { return a == b; }
inline bool Equal(bool a, bool b) { return a == b; }
inline bool Equal(char16_t a, char16_t b) { return a == b; }
inline bool Equal(const Point& a, const Point& b) { return a == b; }
template <class T>
bool Equal(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    return ObjectEquals(a, b);
}
}  // namespace pair_hash

// An immutable pair whose hash is computed once: the XOR of its parts' hashes.
template <class A, class B>
class PairKey {
public:
    PairKey(A first, B second)
        : first_(std::move(first)), second_(std::move(second)),
          hash_(static_cast<int32_t>(static_cast<uint32_t>(pair_hash::Of(first_)) ^
                                     static_cast<uint32_t>(pair_hash::Of(second_)))) {}
    const A& First() const { return first_; }
    const B& Second() const { return second_; }
    int32_t GetHashCode() const { return hash_; }
    bool Equals(const PairKey& o) const {
        return hash_ == o.hash_ && pair_hash::Equal(first_, o.first_) && pair_hash::Equal(second_, o.second_);
    }
    friend bool operator==(const PairKey& a, const PairKey& b) { return a.Equals(b); }

private:
    A first_;
    B second_;
    int32_t hash_;
};

struct PairKeyHash {
    template <class A, class B>
    size_t operator()(const PairKey<A, B>& k) const {
        return static_cast<size_t>(static_cast<uint32_t>(k.GetHashCode()));
    }
};

namespace detail {
template <class T>
std::u16string TripleItemText(const T& v) {
    std::string s;
    if constexpr (std::is_same_v<T, bool>) {
        s = v ? "True" : "False";
    } else if constexpr (std::is_enum_v<T>) {
        s = std::to_string(static_cast<std::underlying_type_t<T>>(v));
    } else if constexpr (std::is_arithmetic_v<T>) {
        s = std::to_string(v);
    } else {
        s = v ? "object" : "null";
    }
    return std::u16string(s.begin(), s.end());
}
}  // namespace detail

// An immutable record of three values; text form "(first, second, third)".
template <class A, class B, class C>
struct ValueTriple {
    A First;
    B Second;
    C Third;
    friend bool operator==(const ValueTriple&, const ValueTriple&) = default;
    std::u16string ToString() const {
        std::u16string text(1, u'(');
        text.append(detail::TripleItemText(First)).append(u", ");
        text.append(detail::TripleItemText(Second)).append(u", ");
        text.append(detail::TripleItemText(Third)).push_back(u')');
        return text;
    }
};

// A mutable holder of one integer.
struct IntBox {
    explicit IntBox(int32_t value) : Value(value) {}
    int32_t Value;
};

}  // namespace zelkar
