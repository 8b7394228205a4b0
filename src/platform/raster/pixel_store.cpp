#include "platform/raster/pixel_store.hpp"

#include <array>
#include <cstdlib>
#include <cstring>

namespace zelkar::raster::pixel_store {

namespace {

struct Block {
    void* data = nullptr;
    size_t capacity = 0;
};

struct Kept {
    std::array<Block, kKeptBlocks> blocks{};
    ~Kept();
};

// Blocks released while the thread ends (after its kept blocks went) are freed.
thread_local bool threadEnded = false;
thread_local Kept kept;

Kept::~Kept() {
    for (Block& b : blocks) std::free(b.data);
    threadEnded = true;
}

}  // namespace

void* Take(size_t bytes, size_t* capacity, bool zeroed) {
    if (!threadEnded) {
        // The smallest kept block that fits without wasting more than its need again.
        Block* best = nullptr;
        for (Block& b : kept.blocks) {
            if (b.data == nullptr || b.capacity < bytes || b.capacity / 2 > bytes) continue;
            if (best == nullptr || b.capacity < best->capacity) best = &b;
        }
        if (best != nullptr) {
            void* data = best->data;
            *capacity = best->capacity;
            *best = Block{};
            if (zeroed) std::memset(data, 0, bytes);
            return data;
        }
    }
    *capacity = bytes;
    return std::calloc(bytes == 0 ? 1 : bytes, 1);
}

void Give(void* block, size_t capacity) {
    if (block == nullptr) return;
    if (threadEnded || capacity > kMaxKeptBytes) {
        std::free(block);
        return;
    }
    // Into a free place, else in place of the smallest kept block if larger.
    Block* target = nullptr;
    for (Block& b : kept.blocks) {
        if (b.data == nullptr) {
            target = &b;
            break;
        }
        if (target == nullptr || b.capacity < target->capacity) target = &b;
    }
    if (target->data != nullptr) {
        if (target->capacity >= capacity) {
            std::free(block);
            return;
        }
        std::free(target->data);
    }
    *target = Block{block, capacity};
}

}  // namespace zelkar::raster::pixel_store
