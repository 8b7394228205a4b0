// Code 39 and Codabar photos of the shared samples folder (skipped where it
// is absent), turned by the angles that once gave a wrong text: a Code 39
// cut short by a row that left the tilted bars, Codabar characters misread
// on rows of too few pixels a module. Each gives its true content or
// nothing, with every type and with its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "support/command_output.hpp"
#include "support/sample_presentation.hpp"
#include "support/sample_scan.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kSamples = "/work/shared/samples";

TEST(Code39CodabarSamples, TurnedPicturesGiveNoWrongText) {
    if (!fs::exists(kSamples)) GTEST_SKIP() << "no samples folder";
    const struct {
        const char* picture;
        int degrees;
        uint64_t own;
    } cases[] = {
        {"code39-1/2.png", -7, ZELKAR_READ_CODE39_STANDARD | ZELKAR_READ_CODE39_EXTENDED},
        {"codabar-1/14.png", 6, ZELKAR_READ_CODABAR},
        {"codabar-1/14.png", 8, ZELKAR_READ_CODABAR},
    };
    for (const auto& c : cases) {
        const fs::path source = kSamples / c.picture;
        const std::string turned = "/tmp/zelkar_c39cb_" + std::to_string(getpid()) + ".png";
        CommandOutput("convert '" + source.string() + "' -background white -rotate " + std::to_string(c.degrees) +
                      " '" + turned + "' 2>/dev/null");
        const std::string expected = SampleExpected(source).value_or("");
        for (const uint64_t mask : {c.own, uint64_t{ZELKAR_READ_ALL_SUPPORTED}})
            for (const auto& r : ScanSample(turned, mask))
                EXPECT_TRUE(SampleMatches(r, expected)) << SamplePresented(r) << " for " << expected << ": " << c.picture << " turned " << c.degrees << " type " << r.Type;
        std::remove(turned.c_str());
    }
}

}  // namespace
}  // namespace zelkar::testing
