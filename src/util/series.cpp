/*
 * Computes statistics over integer and float lists, cuts out ranges, sorts points, and trims,
 * joins and splits UTF-16 text. Integer sums wrap at 32 bits, and the mean divides such a sum. A
 * pair of indexes may come in either order and includes both ends; an index outside the list
 * throws in the range sum but gives an empty optional from the two slicing functions. An empty
 * list sums to 0, while asking it for a minimum or maximum throws.
 */
#include "util/series.hpp"

#include <unicode/uchar.h>

#include <algorithm>

#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar {

int32_t IntSeries::Sum() const {
    int32_t sum = 0;
    for (int32_t v : *this) sum = WrappingAdd(sum, v);
    return sum;
}

float IntSeries::Mean() const {
    if (empty()) return 0.0f;
    // The sum wraps before the division: two items of 2147483647 sum to -2, and the mean is -1.
    return static_cast<float>(Sum()) / static_cast<float>(size());
}

int32_t IntSeries::RangeSum(int32_t i, int32_t j) const {
    if (i < 0 || j < 0 || i >= Count() || j >= Count()) {
        throw IndexOutOfRangeException("The range lies outside the series.");
    }
    if (i == j) return (*this)[static_cast<size_t>(i)];
    int32_t sum = 0;
    // Indexes 3 and 1 add items 1, 2 and 3, the same as 1 and 3.
    for (int32_t k = std::min(i, j); k <= std::max(i, j); ++k) sum = WrappingAdd(sum, (*this)[static_cast<size_t>(k)]);
    return sum;
}

std::optional<IntSeries> IntSeries::SubSeries(int32_t i, int32_t j) const {
    if (i < 0 || j < 0 || i >= Count() || j >= Count()) return std::nullopt;
    // The end iterator is exclusive, so the + 1 keeps the larger index in the result; equal
    // indexes give one item.
    return IntSeries(begin() + std::min(i, j), begin() + std::max(i, j) + 1);
}

int32_t IntSeries::Min() const {
    if (empty()) throw IndexOutOfRangeException("The series is empty; it has no minimum.");
    int32_t m = front();
    for (int32_t v : *this) {
        if (v < m) m = v;
    }
    return m;
}

int32_t IntSeries::Max() const {
    if (empty()) throw IndexOutOfRangeException("The series is empty; it has no maximum.");
    int32_t m = front();
    for (int32_t v : *this) {
        if (v > m) m = v;
    }
    return m;
}

int32_t IntSeries::MaxAtMost(int32_t bound) const {
    if (empty()) throw IndexOutOfRangeException("The series is empty; it has no maximum.");
    // Starting from the lowest value rather than the first item matters, because the first item
    // may exceed the bound. For 8, 3, 5 and bound 6 the result is 5.
    int32_t m = INT32_MIN;
    for (int32_t v : *this) {
        if (v <= bound && v > m) m = v;
    }
    return m;
}

float FloatSeries::Sum() const {
    float sum = 0.0f;
    for (float v : *this) sum += v;
    return sum;
}

float FloatSeries::Min() const {
    if (empty()) throw IndexOutOfRangeException("The series is empty; it has no minimum.");
    float m = front();
    for (float v : *this) {
        if (v < m) m = v;
    }
    return m;
}

float FloatSeries::Max() const {
    if (empty()) throw IndexOutOfRangeException("The series is empty; it has no maximum.");
    float m = front();
    for (float v : *this) {
        if (v > m) m = v;
    }
    return m;
}

bool IntSeriesList::ContainsSeries(const std::vector<int32_t>& list) const {
    return std::find(begin(), end(), list) != end();
}

void IntSeriesList::AddOrTrimOdd(const std::vector<int32_t>* list) {
    if (list) {
        push_back(*list);
    } else if (size() % 2 == 1) {
        // An odd size is at least 1, so there is always a member to remove; an even size, zero
        // included, leaves the list as it is.
        pop_back();
    }
}

std::optional<std::vector<int32_t>> ListTools::SubRange(const std::vector<int32_t>& list, int32_t i, int32_t j) {
    // Held in 64 bits so that the size is not narrowed before it is compared with the indexes.
    const int64_t n = static_cast<int64_t>(list.size());
    if (i < 0 || j < 0 || i >= n || j >= n) return std::nullopt;
    return std::vector<int32_t>(list.begin() + std::min(i, j), list.begin() + std::max(i, j) + 1);
}

int32_t ListTools::CountOf(const std::vector<int32_t>& list, int32_t value) {
    return static_cast<int32_t>(std::count(list.begin(), list.end(), value));
}

bool ListTools::SequenceEqual(const std::vector<int32_t>& list, const std::vector<int32_t>* other) {
    if (!other) return false;
    return list == *other;
}

std::vector<int32_t> ListTools::Copy(const std::vector<int32_t>& list) { return list; }

std::vector<Point>& PointSorter::SortByY(std::vector<Point>& points) {
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            // After the inner loop, slot i holds the smallest Y of the rest. The swap can carry a
            // point past another of equal Y: with Y values 2, 2, 1 the first point lands behind
            // the second.
            if (points[j].Y < points[i].Y) std::swap(points[i], points[j]);
        }
    }
    return points;
}

namespace {
// Tests one UTF-16 unit at a time, which is enough because no white space character needs a
// surrogate pair.
bool IsWhiteSpace(char16_t u) { return u_isUWhiteSpace(u) != 0; }
}  // namespace

std::u16string StringTools::Trim(std::u16string_view text) {
    // For text that is all white space b reaches e, the second loop ends at once, and the result
    // is empty.
    size_t b = 0, e = text.size();
    while (b < e && IsWhiteSpace(text[b])) ++b;
    while (e > b && IsWhiteSpace(text[e - 1])) --e;
    return std::u16string(text.substr(b, e - b));
}

std::u16string StringTools::Join(const std::vector<std::optional<std::u16string>>& items,
                                 std::u16string_view separator, bool trim) {
    std::u16string out;
    bool any = false;
    for (const auto& item : items) {
        if (!item) continue;
        std::u16string text = trim ? Trim(*item) : *item;
        // Without trim an empty item stays and contributes its separator, so "a", "", "b" joined
        // by "-" gives "a--b"; with trim it gives "a-b".
        if (trim && text.empty()) continue;
        out += text;
        out += separator;
        any = true;
    }
    // Only a joined item leaves a trailing separator; without this return the subtraction below
    // could drop under zero.
    if (!any) return std::u16string();
    out.resize(out.size() - separator.size());
    return out;
}

std::vector<std::u16string> StringTools::Split(std::u16string_view text, std::u16string_view separator) {
    std::vector<std::u16string> parts;
    if (separator.empty()) {
        // An empty separator would match at every position without moving forward, so the text is
        // returned whole as the only part.
        if (!text.empty()) parts.emplace_back(text);
        return parts;
    }
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        const std::u16string_view part = text.substr(from, at == std::u16string_view::npos ? std::u16string_view::npos : at - from);
        // Dropping empty parts turns "a,,b," split at "," into "a" and "b".
        if (!part.empty()) parts.emplace_back(part);
        if (at == std::u16string_view::npos) break;
        from = at + separator.size();
    }
    return parts;
}

std::u16string StringTools::Reverse(std::u16string_view text) { return std::u16string(text.rbegin(), text.rend()); }

}  // namespace zelkar
