/*
 * Times the stages of reading the picture named by DM_FILE and prints them on one line with their
 * counts. The contour pass and the L finder pass write to one result log. Nothing is asserted, and
 * without DM_FILE the test is skipped.
 */
#include <gtest/gtest.h>
#include <chrono>
#include "recognition/datamatrix/datamatrix_reader.hpp"
#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"
#include "recognition/core/binarizer.hpp"
namespace zelkar::recognition {
TEST(Dbg3, Passes) {
    const char* file = getenv("DM_FILE"); if (!file) GTEST_SKIP();
    auto gray = testing::LoadGray(file);
    DataMatrixReadSettings s; s.ReadTypeMask = 0x40000000;
    DataMatrixReader reader(s);
    ResultLog results;
    auto t = [] { return std::chrono::steady_clock::now(); };
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    auto t0 = t(); DataMatrixRegionFinder finder(gray); auto t1 = t();
    reader.ReadContourCandidates(gray, finder, results, {}); auto t2 = t();
    // Taken before the L finder pass gets the same log: the last count printed is the log's size
    // after both passes.
    size_t n1 = results.size();
    // Built only for its time and candidate count; the reader is not handed it.
    DataMatrixLFinderSearch search2(gray); auto t10 = t();
    reader.ReadWithLFinder(gray, results); auto t11 = t();
    printf("%dx%d finder %.1f (%zu) contour %.1f (%zu) lsearch %.1f (%d) lfinder %.1f (%zu)\n", gray.Width, gray.Height,
      ms(t0,t1), finder.Candidates().size(), ms(t1,t2), n1, ms(t2,t10), search2.CandidateCount(), ms(t10,t11), results.size());
}
}
