// The ITF photos of the shared samples folder (skipped where it is absent):
// every picture reads upright with its types and with every type, and the
// pictures turned by the angles that once gave a short reading of their
// first digits (a line leaving the tilted bars before the symbol's end, or
// a row of the located region cut short) give no reading but the whole one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/command_output.hpp"
#include "support/sample_presentation.hpp"
#include "support/sample_scan.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kItf = "/work/shared/samples/itf-1";
constexpr uint64_t kTwoOfFive = ZELKAR_READ_STANDARD_2OF5 | ZELKAR_READ_INTERLEAVED_2OF5 | ZELKAR_READ_MATRIX_2OF5 |
                                ZELKAR_READ_ITALIAN_POST_25 | ZELKAR_READ_IATA_2OF5 | ZELKAR_READ_ITF14 |
                                ZELKAR_READ_ITF6 | ZELKAR_READ_DEUTSCHE_POST_IDENTCODE |
                                ZELKAR_READ_DEUTSCHE_POST_LEITCODE | ZELKAR_READ_OPC;

TEST(TwoOfFiveSamples, EveryItfPictureReadsUpright) {
    if (!fs::exists(kItf)) GTEST_SKIP() << "no samples folder";
    for (const auto& picture : SamplePictures(kItf)) {
        const std::string expected = SampleExpected(picture).value_or("");
        for (const uint64_t mask : {uint64_t{ZELKAR_READ_INTERLEAVED_2OF5 | ZELKAR_READ_ITF14}, kTwoOfFive}) {
            const auto texts = SamplePresentations(ScanSample(picture.string(), mask));
            EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end())
                << picture.filename() << " mask " << mask << ": " << ::testing::PrintToString(texts);
            for (const auto& t : texts) EXPECT_EQ(t, expected) << picture.filename();
        }
    }
}

TEST(TwoOfFiveSamples, TurnedPicturesGiveNoShortReading) {
    if (!fs::exists(kItf)) GTEST_SKIP() << "no samples folder";
    const struct { const char* name; int degrees; } cases[] = {
        {"3.png", -2}, {"9.png", -9}, {"with-tail.png", -1}, {"with-tail.png", 1}, {"1-slanted.png", -10},
        {"#220.png", -2},
        // A row leaving the tilted bars through their lower edge after eight
        // of ten digits; rows crossing a short slanted symbol from its top
        // to its bottom edge (an ITF and a Codabar reading of its middle).
        {"9.png", -10}, {"1-slanted.png", 9},
    };
    for (const auto& c : cases) {
        const fs::path source = kItf / c.name;
        const std::string turned = "/tmp/zelkar_itf_" + std::to_string(getpid()) + ".png";
        CommandOutput("convert '" + source.string() + "' -background white -rotate " + std::to_string(c.degrees) +
                      " '" + turned + "' 2>/dev/null");
        const std::string expected = SampleExpected(source).value_or("");
        for (const uint64_t mask : {kTwoOfFive, uint64_t{ZELKAR_READ_ALL_SUPPORTED}})
            for (const auto& r : ScanSample(turned, mask))
                EXPECT_EQ(SamplePresented(r), expected) << c.name << " turned " << c.degrees << " type " << r.Type;
        std::remove(turned.c_str());
    }
}

}  // namespace
}  // namespace zelkar::testing
