// Counts over the sample photos, opt-in (ZELKAR_SAMPLE_COUNTS set; skipped
// also where the samples folder is not present): datamatrix-1 read with the Data Matrix type and with every type,
// no wrong text; falsepositives-1 gives no result with every type.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "recognition/datamatrix/datamatrix_scan_support.hpp"

namespace zelkar::recognition {
namespace {

namespace fs = std::filesystem;

std::string SamplesRoot() {
    if (const char* env = std::getenv("ZELKAR_SAMPLES"); env != nullptr && fs::is_directory(env)) return env;
    for (const fs::path p : {fs::path("/work/shared/samples"), fs::path(ZELKAR_TEST_SOURCE_DIR) / ".." / ".." / "shared" / "samples"})
        if (fs::is_directory(p)) return p.string();
    return {};
}

std::vector<fs::path> Pictures(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".png" || e.path().extension() == ".jpg") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The expected text in the oracles' presentation: the .txt beside the
// picture. The one picture with raw bytes (.bin), eci-mixed, holds ECIs 900
// and 810900, which have no character set: it gives no text.
std::string Expected(const fs::path& picture) {
    fs::path txt = picture;
    txt.replace_extension(".txt");
    if (!fs::exists(txt)) return {};
    std::ifstream in(txt, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Count {
    int passed = 0, missed = 0, wrong = 0;
};

Count CountFolder(const fs::path& folder, int32_t type) {
    Count count;
    for (const fs::path& picture : Pictures(folder)) {
        const std::string expected = Expected(picture);
        bool found = false, wrong = false;
        std::string got;
        for (const auto& s : testing::ScanInfo(picture.string(), type)) {
            if ((s.ReadType & (ZELKAR_READ_DATA_MATRIX | ZELKAR_READ_GS1_DATA_MATRIX)) == 0) continue;
            const std::string text = testing::OraclePresentation(s.Text);
            got = text;
            if (text == expected) {
                found = true;
            } else {
                wrong = true;
            }
        }
        if (found) ++count.passed;
        if (!found) ++count.missed;
        if (wrong) ++count.wrong;
        std::printf("  %-44s %s%s %s\n", picture.filename().c_str(), found ? "pass" : "MISS", wrong ? " WRONG" : "",
                    found ? "" : got.substr(0, 40).c_str());
    }
    return count;
}

TEST(DataMatrixSamples, DatamatrixFolderReadsWithoutWrongTexts) {
    if (!std::getenv("ZELKAR_SAMPLE_COUNTS")) GTEST_SKIP() << "set ZELKAR_SAMPLE_COUNTS to count the samples";
    const std::string root = SamplesRoot();
    if (root.empty()) GTEST_SKIP() << "no samples folder";
    for (const int32_t type : {static_cast<int32_t>(ZELKAR_TYPE_DATA_MATRIX), 0}) {
        std::printf("datamatrix-1, type %d:\n", type);
        const Count c = CountFolder(fs::path(root) / "datamatrix-1", type);
        std::printf("  passed %d, missed %d, wrong %d\n", c.passed, c.missed, c.wrong);
        EXPECT_GE(c.passed, 27) << type;
        EXPECT_EQ(c.wrong, 0) << type;
    }
}

TEST(DataMatrixSamples, FalsePositivesGiveNothing) {
    if (!std::getenv("ZELKAR_SAMPLE_COUNTS")) GTEST_SKIP() << "set ZELKAR_SAMPLE_COUNTS to count the samples";
    const std::string root = SamplesRoot();
    if (root.empty()) GTEST_SKIP() << "no samples folder";
    int results = 0;
    for (const fs::path& picture : Pictures(fs::path(root) / "falsepositives-1")) {
        const auto symbols = testing::ScanInfo(picture.string(), 0);
        for (const auto& s : symbols) std::printf("  %s: %s\n", picture.filename().c_str(), s.Text.c_str());
        results += static_cast<int>(symbols.size());
    }
    EXPECT_EQ(results, 0);
}

}  // namespace
}  // namespace zelkar::recognition
