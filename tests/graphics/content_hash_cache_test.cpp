/*
 * Checks the digest helpers and the cache that turns byte arrays into integer keys. A key is the
 * 16-byte digest of the array folded into 32 bits, so the first test pins the digest itself, the
 * second the numbered digests and their argument checks, and the last the folding and the cache
 * built on top of it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/content_hash_cache.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

using namespace zelkar;
using namespace zelkar::graphics;

namespace {

std::vector<uint8_t> Ascii(const std::string& s) { return {s.begin(), s.end()}; }

std::string Hex(const uint8_t* p, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out.push_back(digits[p[i] >> 4]);
        out.push_back(digits[p[i] & 15]);
    }
    return out;
}

}  // namespace

TEST(ContentDigest, Md4MatchesRfc1320) {
    struct Case {
        std::string message, digest;
    };
    const Case cases[] = {
        {"", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"message digest", "d9130a8164549fe818874806e1c7014b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "e33b4ddc9c38f2199c3e7b164fcc0536"},
    };
    for (const Case& c : cases) {
        const auto bytes = Ascii(c.message);
        // The 80-character message is longer than one 64-byte MD4 block, so it also covers
        // carrying state from one block to the next.
        const auto d = ContentDigest::ComputeGuidBytes(&bytes);
        EXPECT_EQ(Hex(d.data(), d.size()), c.digest) << c.message;
    }
    EXPECT_THROW(ContentDigest::ComputeGuidBytes(nullptr), ArgumentNullException);
}

TEST(ContentDigest, FactoryNumbersAndRanges) {
    const size_t sizes[] = {20, 28, 32, 48, 64, 16, 16, 16};
    // Numbers start at 1 and the array at 0, hence n - 1. The last three digests share the size
    // 16, so this check cannot tell them apart.
    for (int n = 1; n <= 8; ++n) EXPECT_EQ(DigestFactory::Create(n)->Size(), sizes[n - 1]) << n;
    EXPECT_THROW(DigestFactory::Create(0), InvalidOperationException);
    EXPECT_THROW(DigestFactory::Create(9), InvalidOperationException);

    auto sha256 = DigestFactory::Create(3);
    const auto text = Ascii("xxabcxx");
    const auto d = ContentDigest::Compute(*sha256, &text, 2, 3);
    EXPECT_EQ(Hex(d.data(), d.size()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // The digest is reset before each use.
    EXPECT_EQ(ContentDigest::Compute(*sha256, &text, 2, 3), d);
    EXPECT_THROW(ContentDigest::Compute(*sha256, nullptr, 0, 0), ArgumentNullException);
    // Offset 5 plus count 3 is 8, one more than the seven bytes of the text.
    EXPECT_THROW(ContentDigest::Compute(*sha256, &text, 5, 3), ArgumentOutOfRangeException);
    EXPECT_THROW(ContentDigest::Compute(*sha256, &text, -1, 1), ArgumentOutOfRangeException);
}

TEST(ContentHashCache, KeysAreDigestWordsXoredAndRememberedByIdentity) {
    const auto empty = Ascii("");
    const auto abc = Ascii("abc");
    // The digest is read as four little-endian 32-bit words, which are XORed: e0cfd631 ^ 31e96ad1
    // ^ d7593cb7 ^ c089c0e0 = c6f640b7, or -956940105 as a signed number.
    EXPECT_EQ(ContentHashCache::ComputeKey(&empty), -956940105);
    EXPECT_EQ(ContentHashCache::ComputeKey(&abc), 1570836014);

    ContentHashCache cache;
    auto bytes = std::make_shared<std::vector<uint8_t>>(abc);
    EXPECT_EQ(cache.GetKey(bytes), 1570836014);
    // Remembered by identity: a changed array keeps its key without a new digest.
    (*bytes)[0] = 'x';
    EXPECT_EQ(cache.GetKey(bytes), 1570836014);
    // An equal array of another identity is digested again to the same key.
    auto twin = std::make_shared<const std::vector<uint8_t>>(abc);
    EXPECT_EQ(cache.GetKey(twin), 1570836014);
    // Entries are counted per array identity: two arrays with the same key make two entries.
    EXPECT_EQ(cache.RememberedCount(), 2u);
    EXPECT_THROW(cache.GetKey(nullptr), ArgumentNullException);

    // The product exceeds 32 bits (about 6.2e11), so the result key depends on wrapping
    // multiplication.
    cache.Results()[WrappingMul(1570836014, 397)] = nullptr;
    EXPECT_EQ(cache.Results().size(), 1u);
}
