/*
 * Prints how far the picture named by the environment variable DM_FILE gets through the Data
 * Matrix stages. Each candidate box of the region finder goes through six locating attempts, and
 * an attempt that yields a grid is decoded and its rows printed. Nothing is asserted, so a symbol
 * that fails to decode does not fail the test; without DM_FILE it is skipped.
 */
#include <gtest/gtest.h>
#include "recognition/datamatrix/datamatrix_region_finder.hpp"
#include "recognition/datamatrix/datamatrix_grid_locator.hpp"
#include "recognition/datamatrix/datamatrix_grid_sampler.hpp"
#include "recognition/datamatrix/datamatrix_decoder.hpp"
#include "recognition/datamatrix/datamatrix_test_support.hpp"
namespace zelkar::recognition {
TEST(Dbg2, One) {
    const char* file = getenv("DM_FILE");
    if (!file) GTEST_SKIP();
    auto gray = testing::LoadGray(file);
    DataMatrixRegionFinder finder(gray);
    printf("%dx%d candidates %zu\n", gray.Width, gray.Height, finder.Candidates().size());
    for (auto& c : finder.Candidates()) {
        printf("box %d %d %d %d o=%u share=%.2f\n", c.Left, c.Top, c.Right, c.Bottom, c.Orientation, c.DominantShare);
        for (int a = 0; a < 6; ++a) {
            // Caught for each attempt, so that one that throws still leaves the later attempts and
            // boxes to be printed.
            try {
                auto loc = DataMatrixGridLocator::Locate(gray, c, a);
                auto est = DataMatrixGridLocator::EstimateSize(gray, c, a);
                printf("  attempt %d est %dx%d grid %s", a, est.Columns, est.Rows, loc.Grid ? "" : "none");
                if (loc.Grid) {
                    printf("%dx%d decode %s\n", loc.Grid->BitsPerVector(), loc.Grid->VectorCount(), DataMatrixDecoder::Decode(*loc.Grid) ? "OK" : "no");
                    for (auto& r : testing::RowsOfGrid(*loc.Grid)) printf("    %s\n", r.c_str());
                } else printf("\n");
            } catch (std::exception& e) { printf("  attempt %d throws %s\n", a, e.what()); }
        }
    }
}
}
