#include "recognition/core/scratch_buffer.hpp"

#include <utility>

namespace zelkar::recognition {

namespace {

// Buffers given back on this thread; a few, each up to a size worth keeping.
constexpr size_t kKeptBuffers = 8;
constexpr size_t kKeptBytes = size_t{64} << 20;

std::vector<ScratchBuffer::Storage>& Kept() {
    thread_local std::vector<ScratchBuffer::Storage> kept;
    return kept;
}

}  // namespace

ScratchBuffer::ScratchBuffer() {
    auto& kept = Kept();
    if (!kept.empty()) {
        storage_ = std::move(kept.back().Words);
        words_ = kept.back().Count;
        kept.pop_back();
    }
}

ScratchBuffer::~ScratchBuffer() {
    auto& kept = Kept();
    if (storage_ && kept.size() < kKeptBuffers && words_ * sizeof(std::max_align_t) <= kKeptBytes)
        kept.push_back({std::move(storage_), words_});
}

}  // namespace zelkar::recognition
