#include "recognition/core/scratch_buffer.hpp"

#include <utility>

namespace zelkar::recognition {

namespace {

// Buffers given back on this thread; a few, each up to a size worth keeping.
constexpr size_t kKeptBuffers = 8;
constexpr size_t kKeptBytes = size_t{64} << 20;

std::vector<std::vector<std::max_align_t>>& Kept() {
    thread_local std::vector<std::vector<std::max_align_t>> kept;
    return kept;
}

}  // namespace

ScratchBuffer::ScratchBuffer() {
    auto& kept = Kept();
    if (!kept.empty()) {
        storage_ = std::move(kept.back());
        kept.pop_back();
    }
}

ScratchBuffer::~ScratchBuffer() {
    auto& kept = Kept();
    if (kept.size() < kKeptBuffers && storage_.size() * sizeof(std::max_align_t) <= kKeptBytes)
        kept.push_back(std::move(storage_));
}

}  // namespace zelkar::recognition
