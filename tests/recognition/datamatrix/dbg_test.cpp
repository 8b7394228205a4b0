/*
 * Reads every .png and .jpg picture in the folder named by DM_FOLDER and compares the results with
 * the .txt file of the same name beside it. It prints a line for each picture and a final pass
 * count. Misses are only printed, not asserted; without DM_FOLDER the test is skipped.
 */
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include "recognition/datamatrix/datamatrix_reader.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"
#include "util/text.hpp"
namespace zelkar::recognition {
TEST(Dbg, Samples) {
    const char* folder = getenv("DM_FOLDER");
    if (!folder) GTEST_SKIP();
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(folder)) if (e.path().extension() == ".png" || e.path().extension() == ".jpg") files.push_back(e.path());
    // Directory iteration has no specified order; sorting keeps the output of two runs comparable.
    std::sort(files.begin(), files.end());
    int pass = 0;
    for (auto& f : files) {
        auto t0 = std::chrono::steady_clock::now();
        GrayImage gray;
        // A picture that fails to load still counts in the total printed at the end.
        try { gray = testing::LoadGray(f.string()); } catch (...) { printf("%s: load fail\n", f.filename().c_str()); continue; }
        DataMatrixReadSettings s; s.ReadTypeMask = 0x40000000;
        ResultLog results;
        DataMatrixReader(s).ReadAll(gray, results);
        auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        std::string expected;
        auto txt = f; txt.replace_extension(".txt");
        std::ifstream in(txt); if (in) expected.assign(std::istreambuf_iterator<char>(in), {});
        bool ok = false;
        std::string got;
        // One exact match among the results is enough. The whole text is compared; the cut to 40
        // bytes is only for printing.
        for (auto& r : results) { auto t = Utf16ToUtf8(r->GetText()); got += "[" + t.substr(0, 40) + "]"; if (t == expected) ok = true; }
        pass += ok;
        printf("%-45s %4dx%-4d %7.0fms %s %s\n", f.filename().c_str(), gray.Width, gray.Height, ms, ok ? "OK  " : "MISS", got.c_str());
    }
    printf("pass %d of %zu\n", pass, files.size());
}
}
