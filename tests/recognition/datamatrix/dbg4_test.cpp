/*
 * Takes every image the L finder search proposes for the picture in DM_FILE through region
 * finding, contour reading and, if that reads nothing, deskewed reading. The time of each stage is
 * summed over all proposals and only totals are printed. Nothing is asserted, and without DM_FILE
 * the test is skipped.
 */
#include <gtest/gtest.h>
#include <chrono>
#include "recognition/datamatrix/datamatrix_reader.hpp"
#include "recognition/datamatrix/datamatrix_lfinder_search.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"
namespace zelkar::recognition {
TEST(Dbg4, LFinder) {
    const char* file = getenv("DM_FILE"); if (!file) GTEST_SKIP();
    auto gray = testing::LoadGray(file);
    DataMatrixReadSettings s; s.ReadTypeMask = 0x40000000;
    DataMatrixReader reader(s);
    auto t = [] { return std::chrono::steady_clock::now(); };
    auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    DataMatrixLFinderSearch search(gray);
    double tCut = 0, tFinder = 0, tInner = 0, tContour = 0, tDeskew = 0; int withCands = 0, inner = 0, cands = 0; long pixels = 0;
    while (search.HasMoreCandidates()) {
        auto a = t(); auto p = search.NextCandidateImage(gray); auto b = t(); tCut += ms(a,b);
        pixels += (long)p->Image.Width * p->Image.Height;
        auto f = std::make_unique<DataMatrixRegionFinder>(p->Image); auto c = t(); tFinder += ms(b,c);
        GrayImage img = p->Image;
        // A proposal without regions gets a second search inside itself. Image and finder are
        // replaced together, since the readers below take them as a pair; without a refined image
        // the empty finder goes on.
        if (f->Candidates().empty()) { ++inner; DataMatrixLFinderSearch in(p->Image); auto r = in.RefinedCandidateImage(p->Image); if (r) { img = r->Image; f = std::make_unique<DataMatrixRegionFinder>(r->Image);} }
        auto d = t(); tInner += ms(c,d);
        if (!f->Candidates().empty()) ++withCands;
        cands += f->Candidates().size();
        ResultLog res; reader.ReadContourCandidates(img, *f, res, {}); auto e = t(); tContour += ms(d,e);
        // The clock is read whether or not the deskewed pass ran, so a skipped pass adds next to
        // nothing.
        if (res.empty()) reader.ReadDeskewedCandidates(img, *f, res, {}); auto g = t(); tDeskew += ms(e,g);
    }
    printf("proposals %d pixels %ld cut %.0f finder %.0f inner %.0f (%d) contour %.0f deskew %.0f withCands %d cands %d\n", search.CandidateCount(), pixels, tCut, tFinder, tInner, inner, tContour, tDeskew, withCands, cands);
}
}
