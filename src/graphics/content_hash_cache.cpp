/*
 * Computes message digests through nettle's algorithm tables and folds MD4 digests into 32-bit
 * keys for byte arrays. A Digest owns the raw context that the table's functions work on, and is
 * ready for a new message after construction, Reset or Finish. GetKey looks an array up by address
 * first and hashes its content only on a miss.
 */
#include "graphics/content_hash_cache.hpp"

#include <nettle/md4.h>
#include <nettle/nettle-meta.h>
#include <nettle/version.h>

#include "util/errors.hpp"

namespace zelkar::graphics {

Digest::Digest(const nettle_hash* algorithm) : algorithm_(algorithm), context_(algorithm->context_size) {
    Reset();
}

size_t Digest::Size() const { return algorithm_->digest_size; }

void Digest::Reset() { algorithm_->init(context_.data()); }

void Digest::Update(std::span<const uint8_t> bytes) {
    // An empty span may carry a null pointer, so it never reaches the algorithm.
    if (!bytes.empty()) algorithm_->update(context_.data(), bytes.size(), bytes.data());
}

void Digest::Finish(std::span<uint8_t> out) {
    if (out.size() < Size()) ThrowArgument("out", "The output is shorter than the digest.");
#if NETTLE_VERSION_MAJOR > 3 || (NETTLE_VERSION_MAJOR == 3 && NETTLE_VERSION_MINOR >= 10)
    algorithm_->digest(context_.data(), out.data());
#else
    algorithm_->digest(context_.data(), algorithm_->digest_size, out.data());
#endif
    Reset();
}

std::unique_ptr<Digest> DigestFactory::Create(int32_t number) {
    const nettle_hash* algorithm = nullptr;
    switch (number) {
        case 1: algorithm = &nettle_sha1; break;
        case 2: algorithm = &nettle_sha224; break;
        case 3: algorithm = &nettle_sha256; break;
        case 4: algorithm = &nettle_sha384; break;
        case 5: algorithm = &nettle_sha512; break;
        case 6: algorithm = &nettle_md2; break;
        case 7: algorithm = &nettle_md4; break;
        case 8: algorithm = &nettle_md5; break;
        default: throw InvalidOperationException("Unknown digest number.");
    }
    return std::make_unique<Digest>(algorithm);
}

std::vector<uint8_t> ContentDigest::Compute(Digest& digest, const std::vector<uint8_t>* bytes, int32_t offset,
                                            int32_t count) {
    if (bytes == nullptr) ThrowArgumentNull("bytes");
    // The order matters: offset is known to be within the size before it is subtracted, so the
    // difference cannot wrap. With 10 bytes and offset 8, count 2 passes and count 3 fails. Offset
    // 10 with count 0 is allowed and digests an empty message.
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) > bytes->size() ||
        static_cast<size_t>(count) > bytes->size() - static_cast<size_t>(offset)) {
        ThrowArgumentOutOfRange("count", "The range lies outside the array.");
    }
    // Drops input that the caller's digest may still hold from an unfinished message.
    digest.Reset();
    digest.Update(std::span<const uint8_t>(bytes->data() + offset, static_cast<size_t>(count)));
    std::vector<uint8_t> out(digest.Size());
    digest.Finish(out);
    return out;
}

std::array<uint8_t, 16> ContentDigest::ComputeGuidBytes(const std::vector<uint8_t>* bytes) {
    if (bytes == nullptr) ThrowArgumentNull("bytes");
    Digest md4(&nettle_md4);
    md4.Update(*bytes);
    std::array<uint8_t, 16> out{};
    md4.Finish(out);
    return out;
}

int32_t ContentHashCache::ComputeKey(const std::vector<uint8_t>* bytes) {
    const std::array<uint8_t, 16> d = ContentDigest::ComputeGuidBytes(bytes);
    uint32_t key = 0;
    for (int i = 0; i < 4; ++i) {
        // Words are assembled byte by byte, so the key does not depend on the machine's byte
        // order. Digest words 1, 2, 4 and 8 would give key 15. Different contents can share a key.
        key ^= uint32_t{d[4 * i]} | (uint32_t{d[4 * i + 1]} << 8) | (uint32_t{d[4 * i + 2]} << 16) |
               (uint32_t{d[4 * i + 3]} << 24);
    }
    return static_cast<int32_t>(key);
}

int32_t ContentHashCache::GetKey(const Bytes& bytes) {
    if (!bytes) ThrowArgumentNull("bytes");
    // Equal arrays at different addresses get separate entries with the same key. A remembered
    // array is not hashed again, even if its bytes have changed since.
    const auto found = keys_.find(bytes.get());
    if (found != keys_.end()) return found->second.key;
    const int32_t key = ComputeKey(bytes.get());
    keys_.emplace(bytes.get(), Entry{bytes, key});
    return key;
}

}  // namespace zelkar::graphics
