/*
 * Keeps a row of modules as single bits inside 32-bit words and lets callers read, change, copy or
 * walk them. Get and Set go through CheckIndex before touching a word, and the CopyTo overloads go
 * through CheckTarget before writing. Set and SetAll raise a counter; an enumerator remembers its
 * value at creation and compares it in MoveNext and Reset.
 */
#include "generation/matrix/qr_module_matrix.hpp"

#include <string>

#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

// The subtraction runs only once the index is known not to exceed the size, so the unsigned
// difference cannot wrap. With 5 places, index 3 and 3 needed, 2 < 3 throws; an index equal to the
// size passes when nothing is needed.
void CheckTarget(size_t arraySize, int32_t index, size_t needed) {
    if (index < 0) ThrowArgumentOutOfRange("index", "The index is negative.");
    if (arraySize < static_cast<size_t>(index) || arraySize - static_cast<size_t>(index) < needed) {
        ThrowArgument("array", "The array is too short from the index.");
    }
}

}  // namespace

ModuleMatrix::ModuleMatrix(int32_t length, bool initial) {
    if (length < 0) ThrowArgumentOutOfRange("length", "The length is negative.");
    length_ = length;
    // Rounds up, so 33 modules take 2 words. A dark start also sets the unused high bits of the
    // last word, and the word and byte copies carry them along.
    words_.assign((static_cast<size_t>(length) + 31) / 32, initial ? -1 : 0);
}

ModuleMatrix::ModuleMatrix(const std::vector<int32_t>& words) : words_(words) {
    const size_t bits = words.size() * 32;
    if (bits > static_cast<size_t>(INT32_MAX)) ThrowArgumentOutOfRange("words", "Too many words.");
    length_ = static_cast<int32_t>(bits);
}

void ModuleMatrix::CheckIndex(int32_t index) const {
    if (index < 0 || index >= length_) {
        ThrowArgumentOutOfRange("index", "Module " + std::to_string(index) + " of " + std::to_string(length_) + ".");
    }
}

bool ModuleMatrix::Get(int32_t index) const {
    CheckIndex(index);
    // Module 37 is bit 5 of word 1. The unsigned cast makes the shift bring in zeros.
    return ((static_cast<uint32_t>(words_[static_cast<size_t>(index) / 32]) >> (index % 32)) & 1u) != 0;
}

void ModuleMatrix::Set(int32_t index, bool value) {
    CheckIndex(index);
    uint32_t w = static_cast<uint32_t>(words_[static_cast<size_t>(index) / 32]);
    const uint32_t bit = 1u << (index % 32);
    w = value ? (w | bit) : (w & ~bit);
    words_[static_cast<size_t>(index) / 32] = static_cast<int32_t>(w);
    // Counts even when the module already had this value, so any Set ends running enumerations.
    ++version_;
}

void ModuleMatrix::SetAll(bool value) {
    for (auto& w : words_) w = value ? -1 : 0;
    ++version_;
}

void ModuleMatrix::CopyTo(std::vector<int32_t>& array, int32_t index) const {
    const size_t n = (static_cast<size_t>(length_) + 31) / 32;
    CheckTarget(array.size(), index, n);
    for (size_t k = 0; k < n; ++k) array[static_cast<size_t>(index) + k] = words_[k];
}

void ModuleMatrix::CopyTo(std::vector<uint8_t>& array, int32_t index) const {
    const size_t n = (static_cast<size_t>(length_) + 7) / 8;
    CheckTarget(array.size(), index, n);
    for (size_t k = 0; k < n; ++k) {
        const uint32_t w = static_cast<uint32_t>(words_[k / 4]);
        // The low byte of each word comes first: byte 5 is bits 8 to 15 of word 1, which are
        // modules 40 to 47.
        array[static_cast<size_t>(index) + k] = static_cast<uint8_t>(w >> (8 * (k % 4)));
    }
}

void ModuleMatrix::CopyTo(std::vector<bool>& array, int32_t index) const {
    CheckTarget(array.size(), index, static_cast<size_t>(length_));
    for (int32_t k = 0; k < length_; ++k) array[static_cast<size_t>(index) + static_cast<size_t>(k)] = Get(k);
}

ModuleMatrixEnumerator::ModuleMatrixEnumerator(const ModuleMatrix& matrix)
    : matrix_(&matrix), version_(matrix.Version()) {}

bool ModuleMatrixEnumerator::MoveNext() {
    if (matrix_->Version() != version_) throw InvalidOperationException("The module matrix changed while enumerating.");
    const int32_t n = matrix_->get_Count();
    // Parking the index at n makes get_Current throw and further calls return false again. An
    // empty matrix ends at once, since -1 >= -1.
    if (index_ >= n - 1) {
        index_ = n;
        return false;
    }
    ++index_;
    current_ = matrix_->Get(index_);
    return true;
}

bool ModuleMatrixEnumerator::get_Current() const {
    if (index_ < 0 || index_ >= matrix_->get_Count()) {
        throw InvalidOperationException("The enumerator is not on a module.");
    }
    return current_;
}

void ModuleMatrixEnumerator::Reset() {
    if (matrix_->Version() != version_) throw InvalidOperationException("The module matrix changed while enumerating.");
    // The remembered counter is not renewed, so an enumerator that has gone stale cannot be
    // revived here.
    index_ = -1;
}

}  // namespace zelkar::generation
