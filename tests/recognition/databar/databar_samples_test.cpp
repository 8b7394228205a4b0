// The DataBar photos of the shared samples folder (skipped where it is
// absent). No false-positive picture gives a result with a DataBar type alone;
// with ZELKAR_SAMPLE_COUNTS set, the DataBar folders are scanned for their
// type and for every type, counted, and checked for wrong texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/sample_presentation.hpp"
#include "support/sample_scan.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = "/work/shared/samples";
constexpr uint64_t kDataBar = ZELKAR_READ_DATABAR_OMNIDIRECTIONAL | ZELKAR_READ_DATABAR_TRUNCATED |
                              ZELKAR_READ_DATABAR_LIMITED | ZELKAR_READ_DATABAR_EXPANDED;

// Photos kept in tests/data/databar: a symbol that touches the picture's
// edges (its guards outside the located region), one whose encoder kept the
// alphanumeric mode after FNC1, a blurred one lit unevenly (the second look's
// threshold of the whole line), and a turned one that the locator cuts into
// several bands (one result, not one per band).
TEST(DataBarSamples, KnownCases) {
    const std::string data = std::string(ZELKAR_TEST_SOURCE_DIR) + "/data/databar/";
    const struct {
        const char* picture;
        uint64_t type;
        std::string text, check;
    } cases[] = {
        {"expanded-tight.png", ZELKAR_READ_DATABAR_EXPANDED, "(10)567(11)010101", ""},
        {"expanded-fnc1-keeps-mode.png", ZELKAR_READ_DATABAR_EXPANDED,
         "(01)98898765432106(15)991231(3103)001750(10)12A(422)123(21)123456", ""},
        {"omni-blurred-gradient.png", ZELKAR_READ_DATABAR_OMNIDIRECTIONAL, "(01)0200123456789", "3"},
        {"expanded-bands-turned.png", ZELKAR_READ_DATABAR_EXPANDED, "(10)123", ""},
    };
    for (const auto& c : cases)
        for (const uint64_t mask : {c.type, uint64_t{ZELKAR_READ_ALL_SUPPORTED}}) {
            const auto readings = ScanSample(data + c.picture, mask);
            ASSERT_EQ(readings.size(), 1u) << c.picture << " with mask " << mask;
            EXPECT_EQ(readings[0].Type, static_cast<int64_t>(c.type)) << c.picture;
            EXPECT_EQ(readings[0].Text, c.text) << c.picture;
            EXPECT_EQ(readings[0].Check, c.check) << c.picture;
        }
}

TEST(DataBarSamples, NoResultOnFalsePositives) {
    if (!fs::exists(kSamples)) GTEST_SKIP() << "no samples folder";
    for (const auto& picture : SamplePictures(kSamples / "falsepositives-1"))
        for (const uint64_t type :
             {uint64_t{ZELKAR_READ_DATABAR_OMNIDIRECTIONAL}, uint64_t{ZELKAR_READ_DATABAR_TRUNCATED},
              uint64_t{ZELKAR_READ_DATABAR_LIMITED}, uint64_t{ZELKAR_READ_DATABAR_EXPANDED}})
            for (const auto& r : ScanSample(picture, type))
                ADD_FAILURE() << picture << " scanned for " << type << ": " << r.Text << " (type " << r.Type << ")";
}

// rss14-1 reads at least 11 of 13, rssexpanded-1 all 37; the stacked symbols
// of rssexpandedstacked-1 are not read and give no wrong text.
TEST(DataBarSamples, CountsWithoutWrongTexts) {
    if (!fs::exists(kSamples)) GTEST_SKIP() << "no samples folder";
    if (!std::getenv("ZELKAR_SAMPLE_COUNTS")) GTEST_SKIP() << "set ZELKAR_SAMPLE_COUNTS to count the samples";
    const struct {
        const char* folder;
        uint64_t type;
        int least;
    } folders[] = {
        {"rss14-1", ZELKAR_READ_DATABAR_OMNIDIRECTIONAL, 11},
        {"rssexpanded-1", ZELKAR_READ_DATABAR_EXPANDED, 37},
        {"rssexpandedstacked-1", ZELKAR_READ_DATABAR_EXPANDED, 0},
    };
    for (const auto& f : folders) {
        int read[2] = {0, 0}, total = 0;
        std::string misses;
        for (const auto& picture : SamplePictures(kSamples / f.folder)) {
            ++total;
            const std::string expected = SampleExpected(picture).value_or("");
            for (int pass = 0; pass < 2; ++pass) {
                bool hit = false;
                for (const auto& r : ScanSample(picture, pass == 0 ? f.type : uint64_t{ZELKAR_READ_ALL_SUPPORTED})) {
                    if ((r.Type & kDataBar) == 0) continue;
                    const bool right = SampleMatches(r, expected);
                    EXPECT_TRUE(right) << picture << ": wrong text " << SamplePresented(r);
                    hit = hit || right;
                }
                read[pass] += hit;
                if (pass == 0 && !hit) misses += " " + picture.filename().string();
            }
        }
        std::printf("%-20s %2d/%2d with its type, %2d/%2d with every type; missed:%s\n", f.folder, read[0], total,
                    read[1], total, f.least ? misses.c_str() : " (stacked: not read)");
        EXPECT_GE(read[0], f.least) << f.folder;
        EXPECT_GE(read[1], f.least) << f.folder;
    }
    // Every type at once on the false positives.
    for (const auto& picture : SamplePictures(kSamples / "falsepositives-1"))
        for (const auto& r : ScanSample(picture, ZELKAR_READ_ALL_SUPPORTED))
            if (r.Type & kDataBar) ADD_FAILURE() << picture << ": " << r.Text;
}

}  // namespace
}  // namespace zelkar::testing
