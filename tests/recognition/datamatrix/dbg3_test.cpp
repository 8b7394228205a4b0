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
    auto bin = Binarizer::BinarizeOtsuAndSauvola(gray); auto t3 = t();
    DataMatrixRegionFinder finder2(bin); auto t4 = t();
    reader.ReadContourCandidates(bin, finder2, results, {}); auto t5 = t();
    reader.ReadDeskewedCandidates(bin, finder2, results, {}); auto t6 = t();
    DataMatrixLFinderSearch search(bin); auto t7 = t();
    reader.ReadWithLFinder(bin, results); auto t8 = t();
    reader.ReadDeskewedCandidates(gray, finder, results, {}); auto t9 = t();
    DataMatrixLFinderSearch search2(gray); auto t10 = t();
    reader.ReadWithLFinder(gray, results); auto t11 = t();
    printf("finder %.1f (%zu) contour %.1f binarize %.1f finder2 %.1f (%zu) contour2 %.1f deskew2 %.1f lsearch2 %.1f (%d) lfinder2 %.1f deskew %.1f lsearch %.1f (%d) lfinder %.1f\n",
      ms(t0,t1), finder.Candidates().size(), ms(t1,t2), ms(t2,t3), ms(t3,t4), finder2.Candidates().size(), ms(t4,t5), ms(t5,t6), ms(t6,t7), search.CandidateCount(), ms(t7,t8), ms(t8,t9), ms(t9,t10), search2.CandidateCount(), ms(t10,t11));
}
}
