// Damaged copies of real font files load or fail with a library error;
// none crashes, hangs or allocates without bound.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "fonts/sfnt_font_reader.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts {
namespace {

// Loads the bytes; returns whether the face loaded. Only library errors are accepted as failures.
bool TryLoad(std::vector<uint8_t> bytes, const std::u16string& fullName = u"") {
    try {
        auto face = SfntFontReader().LoadFaceFromStream(std::make_shared<MemoryStream>(std::move(bytes), false, false),
                                                        fullName);
        bool applied = false;
        // Measuring goes on to character and glyph lookups after the load: a pair that is often
        // kerned, an accented letter and a Han character.
        face->MeasureText(u"AVA w\u00e9\u4e2d", true, 0x41, true, applied, 12.0f);
        return true;
    } catch (const Error&) {
        // Anything else, such as std::bad_alloc or std::out_of_range, is not caught here and fails
        // the test.
        return false;
    }
}

std::vector<uint8_t> ReadFont(const char* path) {
    // A missing font gives an empty vector, which the tests take as the signal to skip.
    if (!std::filesystem::exists(path)) return {};
    return ReadAllBytes(path);
}

// Offsets worth cutting at: through the directory, and around every table's start and end.
std::set<size_t> CutPoints(const std::vector<uint8_t>& bytes, size_t directoryAt) {
    std::set<size_t> cuts;
    for (size_t i = 0; i < directoryAt + 12 && i < bytes.size(); i += 3) cuts.insert(i);
    const size_t numTables = (bytes[directoryAt + 4] << 8) | bytes[directoryAt + 5];
    // Records are 16 bytes and the step is 5, so successive cuts drift through the tag, checksum,
    // offset and length fields instead of hitting the same one.
    for (size_t i = directoryAt + 12; i < directoryAt + 12 + 16 * numTables; i += 5) cuts.insert(i);
    for (size_t t = 0; t < numTables; ++t) {
        const size_t rec = directoryAt + 12 + 16 * t;
        auto u32 = [&](size_t at) {
            // Widening before the shift keeps a first byte of 0x80 or more from overflowing int.
            return (size_t{bytes[at]} << 24) | (size_t{bytes[at + 1]} << 16) | (size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        };
        const size_t offset = u32(rec + 8), length = u32(rec + 12);
        // For length 100 the cuts fall 1, 2, 7, 33, 50 and 99 bytes into the table; the set drops
        // the second 33. For length 0, length - 1 wraps to the largest size_t, but d < length
        // rejects every value.
        for (size_t d : {size_t{1}, size_t{2}, size_t{7}, size_t{33}, length / 3, length / 2, length - 1})
            if (d < length) cuts.insert(offset + d);
        cuts.insert(offset + length);
    }
    // A cut at the full size would leave the file undamaged.
    std::erase_if(cuts, [&](size_t c) { return c >= bytes.size(); });
    return cuts;
}

TEST(DamagedFonts, TruncatedFilesFailCleanly) {
    const auto bytes = ReadFont("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf");
    if (bytes.empty()) GTEST_SKIP() << "font not installed";
    // The intact file has to load, or the failures counted below would say nothing about the cuts.
    ASSERT_TRUE(TryLoad(bytes));
    int loaded = 0, failed = 0;
    for (size_t cut : CutPoints(bytes, 0)) {
        (TryLoad(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut))) ? loaded
                                                                                                         : failed)++;
    }
    EXPECT_GT(failed, 100);
}

// A collection header with three members takes 12 + 3 * 4 = 24 bytes, and the first member's
// directory is expected right there.
TEST(DamagedFonts, TruncatedCollectionFailsCleanly) {
    const auto bytes = ReadFont("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    if (bytes.empty()) GTEST_SKIP() << "font not installed";
    // The first member's directory and tables, cut at a sample of points.
    const auto cuts = CutPoints(bytes, 24);
    size_t i = 0;
    int failed = 0;
    for (size_t cut : cuts) {
        // The set is sorted, so taking one cut in six still spreads the sample from the header to
        // the last table.
        if (i++ % 6 != 0) continue;
        failed += TryLoad(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)),
                          u"WenQuanYi Zen Hei Sharp")
                      ? 0
                      : 1;
    }
    EXPECT_GT(failed, 5);
}

TEST(DamagedFonts, MutatedBytesFailCleanly) {
    const auto bytes = ReadFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    if (bytes.empty()) GTEST_SKIP() << "font not installed";
    // The fixed seed lets a failing run be repeated.
    std::mt19937 rng(20240601);
    const size_t numTables = (bytes[4] << 8) | bytes[5];
    // Table starts, where counts and offsets live.
    std::vector<size_t> starts;
    for (size_t t = 0; t < numTables; ++t) {
        const size_t rec = 12 + 16 * t;
        starts.push_back((size_t{bytes[rec + 8]} << 24) | (size_t{bytes[rec + 9]} << 16) |
                         (size_t{bytes[rec + 10]} << 8) | bytes[rec + 11]);
    }
    int failed = 0;
    for (int round = 0; round < 150; ++round) {
        // Damage does not add up over the rounds: each one changes at most four bytes of a fresh
        // copy.
        auto copy = bytes;
        for (int k = 0; k < 4; ++k) {
            const bool inDirectory = rng() % 3 == 0;
            const size_t at = inDirectory ? rng() % (12 + 16 * numTables) : starts[rng() % starts.size()] + rng() % 64;
            // A table that starts near the end of the file can put the position past it, hence the
            // check. About half of the values are 0xFF, which pushes counts and offsets towards
            // their maximum.
            if (at < copy.size()) copy[at] = static_cast<uint8_t>(rng() % 2 ? rng() : 0xFF);
        }
        failed += TryLoad(copy) ? 0 : 1;
    }
    EXPECT_GT(failed, 10);
}

}  // namespace
}  // namespace zelkar::fonts
