#pragma once
// Working rows of the image filters, kept by the thread between calls: a
// filter that needs a few rows per call takes a buffer from the thread's
// list and gives it back when done, so repeated calls neither allocate nor
// fault fresh pages. Contents are left as the last user left them.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace zelkar::recognition {

class ScratchBuffer {
public:
    ScratchBuffer();
    ~ScratchBuffer();
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;

    // At least `count` elements of T, not initialised.
    template <class T>
    T* Take(size_t count) {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));
        const size_t words = (count * sizeof(T) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
        if (storage_.size() < words) storage_.resize(words);
        return reinterpret_cast<T*>(storage_.data());
    }

private:
    std::vector<std::max_align_t> storage_;
};

}  // namespace zelkar::recognition
