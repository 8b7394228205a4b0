// Real photos for Code 93 (skipped where the samples folder is absent): with
// ZELKAR_SAMPLE_COUNTS set, code93-1 is scanned for Code 93, Code 93
// Extended and every type, the counts printed; any Code 93 reading other than
// the expected text fails. Code 93, Code 93 Extended and Code 16K alone find
// nothing on the false-positive pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/sample_presentation.hpp"
#include "support/sample_scan.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = "/work/shared/samples";

constexpr uint64_t kCode93 = ZELKAR_READ_CODE93_STANDARD | ZELKAR_READ_CODE93_EXTENDED;

TEST(Code93Samples, CountsWithoutWrongTexts) {
    if (!fs::exists(kSamples)) GTEST_SKIP() << "no samples folder";
    if (!std::getenv("ZELKAR_SAMPLE_COUNTS")) GTEST_SKIP() << "set ZELKAR_SAMPLE_COUNTS to count the samples";
    const struct { const char* name; uint64_t mask; } passes[] = {
        {"Code 93", ZELKAR_READ_CODE93_STANDARD},
        {"Code 93 Extended", ZELKAR_READ_CODE93_EXTENDED},
        {"every type", kAllSupportedReadTypes},
    };
    for (const auto& pass : passes) {
        int hits = 0, total = 0;
        std::string misses;
        for (const auto& picture : SamplePictures(kSamples / "code93-1")) {
            ++total;
            const std::string expected = SampleExpected(picture).value_or("");
            bool hit = false;
            for (const auto& r : ScanSample(picture, pass.mask)) {
                if ((static_cast<uint64_t>(r.Type) & kCode93) == 0) continue;
                EXPECT_EQ(r.Text, expected) << picture << " (" << pass.name << ")";
                hit = hit || r.Text == expected;
            }
            hits += hit;
            if (!hit) misses += " " + picture.filename().string();
        }
        std::printf("code93-1 with %-16s %d/%d; missed:%s\n", pass.name, hits, total, misses.c_str());
    }
}

TEST(Code93Samples, NoResultOnFalsePositivesForEachNewType) {
    if (!fs::exists(kSamples)) GTEST_SKIP() << "no samples folder";
    for (const auto& picture : SamplePictures(kSamples / "falsepositives-1"))
        for (const uint64_t mask : {uint64_t{ZELKAR_READ_CODE93_STANDARD}, uint64_t{ZELKAR_READ_CODE93_EXTENDED},
                                    uint64_t{ZELKAR_READ_CODE16K}})
            for (const auto& r : ScanSample(picture, mask))
                ADD_FAILURE() << picture << " scanned for " << mask << ": " << r.Text << " (type " << r.Type << ")";
}

}  // namespace
}  // namespace zelkar::testing
