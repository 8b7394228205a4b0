#pragma once
// Message digests and the content-hash cache: a 32-bit key for a byte
// array from its MD4 digest, so that an embedded picture is played once.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "util/object.hpp"

struct nettle_hash;

namespace zelkar::graphics {

// A resettable message digest.
class Digest {
public:
    explicit Digest(const nettle_hash* algorithm);
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    size_t Size() const;
    void Reset();
    void Update(std::span<const uint8_t> bytes);
    // Writes Size() bytes and resets the digest.
    void Finish(std::span<uint8_t> out);

private:
    const nettle_hash* algorithm_;
    std::vector<uint8_t> context_;
};

struct DigestFactory {
    // 1 SHA-1, 2 SHA-224, 3 SHA-256, 4 SHA-384, 5 SHA-512, 6 MD2, 7 MD4, 8 MD5.
    static constexpr int32_t kMd4 = 7;
    static std::unique_ptr<Digest> Create(int32_t number);
};

struct ContentDigest {
    // The digest of bytes[offset, offset + count).
    static std::vector<uint8_t> Compute(Digest& digest, const std::vector<uint8_t>* bytes, int32_t offset,
                                        int32_t count);
    // The MD4 digest of all the bytes.
    static std::array<uint8_t, 16> ComputeGuidBytes(const std::vector<uint8_t>* bytes);
};

// Keys byte arrays by content. Arrays are remembered by identity (the cache
// holds them, so an identity is never reused while remembered).
class ContentHashCache {
public:
    using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

    ContentHashCache() = default;

    // The remembered key of this array, else its content key (then remembered).
    int32_t GetKey(const Bytes& bytes);
    // XOR of the four little-endian words of the MD4 digest.
    static int32_t ComputeKey(const std::vector<uint8_t>* bytes);

    // What the owners computed for a key.
    std::map<int32_t, std::shared_ptr<Object>>& Results() { return results_; }
    size_t RememberedCount() const { return keys_.size(); }

private:
    struct Entry {
        Bytes bytes;
        int32_t key;
    };
    std::unordered_map<const std::vector<uint8_t>*, Entry> keys_;
    std::map<int32_t, std::shared_ptr<Object>> results_;
};

}  // namespace zelkar::graphics
