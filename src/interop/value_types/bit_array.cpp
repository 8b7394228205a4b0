/*
 * Packs texts of 0 and 1 into 32-bit words and takes bit arrays off either end of a list. Texts
 * become arrays through BitArrayHelper, which sets bits through the checked accessors of BitArray.
 * BitArrayList adds a mutex around the same helper's pop functions, which do no locking
 * themselves.
 */
#include "interop/value_types/bit_array.hpp"

#include "util/errors.hpp"

namespace zelkar {

BitArray::BitArray(int32_t length) : length_(length) {
    if (length < 0) ThrowArgumentOutOfRange("length", "Non-negative number required.");
    // Rounds up to whole words: 33 bits take two, 0 bits none. Widening first keeps the addition
    // from overflowing near INT32_MAX.
    words_.assign((static_cast<size_t>(length) + 31) / 32, 0);
}

void BitArray::CheckIndex(int32_t index) const {
    if (index < 0 || index >= length_)
        ThrowArgumentOutOfRange("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
}

bool BitArray::Get(int32_t index) const {
    CheckIndex(index);
    // Bits fill each word from the lowest up: index 37 is bit 5 of word 1.
    return (words_[static_cast<size_t>(index) / 32] >> (index % 32) & 1u) != 0;
}

void BitArray::Set(int32_t index, bool value) {
    CheckIndex(index);
    const uint32_t mask = 1u << (index % 32);
    uint32_t& word = words_[static_cast<size_t>(index) / 32];
    word = value ? (word | mask) : (word & ~mask);
}

std::vector<std::shared_ptr<BitArray>> BitArrayList::Items() const {
    std::lock_guard lock(mutex_);
    // Returns a copy of the list, so later pops do not alter it, but the bit arrays themselves are
    // shared.
    return items_;
}

std::shared_ptr<BitArray> BitArrayList::PopFront() {
    std::lock_guard lock(mutex_);
    return BitArrayHelper::PopFront(items_);
}

std::shared_ptr<BitArray> BitArrayList::PopBack() {
    std::lock_guard lock(mutex_);
    return BitArrayHelper::PopBack(items_);
}

std::shared_ptr<BitArray> BitArrayHelper::ToBitArray(std::u16string_view text) {
    // Lengths and indexes are int32_t, so longer texts must fail before the cast.
    if (text.size() > static_cast<size_t>(INT32_MAX)) ThrowArgumentOutOfRange("text");
    auto bits = std::make_shared<BitArray>(static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (ch != u'0' && ch != u'1')
            ThrowArgument("text", "The text may hold only the characters 0 and 1; found another at index " +
                                      std::to_string(i) + ".");
        if (ch == u'1') bits->Set(static_cast<int32_t>(i), true);
    }
    return bits;
}

std::vector<std::shared_ptr<BitArray>> BitArrayHelper::ToBitMatrix(const std::vector<std::u16string>& texts) {
    std::vector<std::shared_ptr<BitArray>> rows;
    rows.reserve(texts.size());
    for (const auto& text : texts) rows.push_back(ToBitArray(text));
    return rows;
}

std::shared_ptr<BitArray> BitArrayHelper::PopFront(std::vector<std::shared_ptr<BitArray>>& array) {
    if (array.empty()) throw IndexOutOfRangeException();
    auto first = array.front();
    // The shorter vector is complete before it is assigned, so a failed allocation leaves the
    // array as it was.
    array = std::vector<std::shared_ptr<BitArray>>(array.begin() + 1, array.end());
    return first;
}

std::shared_ptr<BitArray> BitArrayHelper::PopBack(std::vector<std::shared_ptr<BitArray>>& array) {
    if (array.empty()) throw IndexOutOfRangeException();
    auto last = array.back();
    array = std::vector<std::shared_ptr<BitArray>>(array.begin(), array.end() - 1);
    return last;
}

}  // namespace zelkar
