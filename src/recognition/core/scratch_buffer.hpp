#pragma once
// Working rows of the image filters, kept by the thread between calls: a
// filter that needs a few rows per call takes a buffer from the thread's
// list and gives it back when done, so repeated calls neither allocate nor
// fault fresh pages. Contents are left as the last user left them; a buffer
// that grows is not initialised (only the pages written become resident).

#include <cstddef>
#include <cstdint>
#include <memory>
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
        if (words_ < words) {
            storage_.reset();
            words_ = 0;
            storage_ = std::make_unique_for_overwrite<std::max_align_t[]>(words);
            words_ = words;
        }
        return reinterpret_cast<T*>(storage_.get());
    }

    // A buffer given back to the thread.
    struct Storage {
        std::unique_ptr<std::max_align_t[]> Words;
        size_t Count = 0;
    };

private:
    std::unique_ptr<std::max_align_t[]> storage_;
    size_t words_ = 0;
};

}  // namespace zelkar::recognition
