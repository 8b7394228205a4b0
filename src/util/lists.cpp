/*
 * Supplies the text form of list items and the list operations that search, compare, insert and
 * remove. The lists keep their elements in a shared array that may be longer than the count, so
 * the loops and moves here are bounded by count_, not by the array size. Insertions secure
 * capacity first, then shift the tail, then store and raise the count.
 */
#include "util/lists.hpp"

#include <charconv>

namespace zelkar {

namespace detail {
namespace {
void AppendFloat(std::u16string& out, float v) {
    char buffer[32];
    // std::to_chars writes the shortest text that reads back as the same float, independent of
    // locale, and adds no terminator; r.ptr marks the end.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    for (const char* p = buffer; p != r.ptr; ++p) out.push_back(static_cast<char16_t>(*p));
}
}  // namespace

std::u16string ListItemText(int32_t value) {
    const std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

std::u16string ListItemText(const PointF& p) {
    std::u16string t = u"{X=";
    AppendFloat(t, p.X);
    t += u", Y=";
    AppendFloat(t, p.Y);
    t += u"}";
    return t;
}

std::u16string ListItemText(const RectangleF& r) {
    std::u16string t = u"{X=";
    AppendFloat(t, r.X);
    // The separators here have no space after the comma, unlike those of the point text.
    t += u",Y=";
    AppendFloat(t, r.Y);
    t += u",Width=";
    AppendFloat(t, r.Width);
    t += u",Height=";
    AppendFloat(t, r.Height);
    t += u"}";
    return t;
}
}  // namespace detail

bool IntList::Contains(int32_t value) const {
    for (int32_t i = 0; i < count_; ++i) {
        if ((*items_)[static_cast<size_t>(i)] == value) return true;
    }
    return false;
}

bool IntList::Equals(const IntList* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (other->count_ != count_) return false;
    // Slots past the count are spare capacity and may differ between equal lists, so they are left
    // out.
    return std::equal(items_->begin(), items_->begin() + count_, other->items_->begin());
}

PointFList::PointFList(std::shared_ptr<std::vector<PointF>> points, bool copy) {
    if (!points) ThrowArgumentNull("points");
    if (points->size() > 0x7FFFFFC7u) ThrowArgumentOutOfRange("points");
    // Without a copy the caller's array is shared until the list grows; growth moves the points to
    // a new array, and later writes no longer reach the caller's.
    items_ = copy ? std::make_shared<std::vector<PointF>>(*points) : std::move(points);
    count_ = static_cast<int32_t>(items_->size());
}

void PointFList::Insert(int32_t index, float x, float y) {
    ArgumentChecks::CheckRange(index, 0, count_, "index");
    EnsureCapacity(count_ + 1);
    // Taken after EnsureCapacity, which may replace the array and leave an earlier reference
    // dangling.
    auto& items = *items_;
    std::move_backward(items.begin() + index, items.begin() + count_, items.begin() + count_ + 1);
    items[static_cast<size_t>(index)] = PointF{x, y};
    ++count_;
}

void PointFList::InsertRange(int32_t index, const PointFList* other) {
    if (!other) ThrowArgumentNull("other");
    ArgumentChecks::CheckRange(index, 0, count_, "index");
    const int32_t n = other->count_;
    if (n == 0) return;
    if (static_cast<int64_t>(count_) + n > 0x7FFFFFC7) ThrowArgumentOutOfRange("other", "The list would grow too large.");
    // Take the source points before growing: for a self-insertion they are
    // the points the list held before.
    std::vector<PointF> source(other->items_->begin(), other->items_->begin() + n);
    EnsureCapacity(count_ + n);
    auto& items = *items_;
    // Moves from the back because the ranges may overlap. Inserting 2 points at index 1 of 3 moves
    // slots 1..2 to 3..4 and frees 1..2 for the source.
    std::move_backward(items.begin() + index, items.begin() + count_, items.begin() + count_ + n);
    std::copy(source.begin(), source.end(), items.begin() + index);
    count_ += n;
}

void PointFList::RemoveAt(int32_t index) {
    CheckIndex(index);
    auto& items = *items_;
    std::move(items.begin() + index + 1, items.begin() + count_, items.begin() + index);
    --count_;
    // Resets the vacated last slot, so no stale point remains beyond the count.
    items[static_cast<size_t>(count_)] = PointF{};
}

}  // namespace zelkar
