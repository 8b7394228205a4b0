#pragma once
// Argument helpers of the geometry exports: handles read in a fixed order
// (the first that fails ends the call), so the failure reported does not
// depend on the compiler's order of evaluation.

#include <optional>
#include <utility>

#include "interop/value_types/value_export.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

namespace zelkar::interop {

// The two values, the first handle read first.
template <class A, class B>
std::pair<A, B> ReadInOrder(ZelkarHandle first, ZelkarHandle second) {
    A a = ValueArg<A>(first);
    B b = ValueArg<B>(second);
    return {a, b};
}

// op(left value, right value), read left to right.
template <class A, class B, class Op>
auto Binary(ZelkarHandle left, ZelkarHandle right, Op op) {
    const auto [a, b] = ReadInOrder<A, B>(left, right);
    return op(a, b);
}

template <class T>
bool EqualValues(ZelkarHandle left, ZelkarHandle right) {
    const auto [a, b] = ReadInOrder<T, T>(left, right);
    return a == b;
}

// Equals: the other handle may name anything (or nothing) and is looked up
// first; only a value of the same kind with equal fields is equal.
template <class T>
bool EqualsAny(ZelkarHandle self, ZelkarHandle other) {
    const std::optional<T> that = AsValue<T>(AnyArg(other));
    const T value = ValueArg<T>(self);
    return that.has_value() && value == *that;
}

inline PointF PointFPlusSize(const PointF& p, const Size& s) { return PointF::Add(p, s); }
inline PointF PointFMinusSize(const PointF& p, const Size& s) { return PointF::Subtract(p, s); }
inline PointF PointFPlusSizeF(const PointF& p, const SizeF& s) { return PointF::Add(p, s); }
inline PointF PointFMinusSizeF(const PointF& p, const SizeF& s) { return PointF::Subtract(p, s); }

}  // namespace zelkar::interop
