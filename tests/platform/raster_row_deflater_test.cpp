// The row deflater's stream inflates (zlib, checksum included) to exactly
// the bytes written, for the inputs its two match kinds meet: long runs,
// repeated rows, rows too far apart to match, random bytes, and data given
// in several pieces behind the piece before.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/raster/row_deflater.hpp"

namespace zelkar::raster {
namespace {

std::vector<uint8_t> Inflate(const std::vector<uint8_t>& stream, size_t expected) {
    std::vector<uint8_t> out(expected + 16);
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
    out.resize(size);
    return out;
}

// Rows of rowBytes: a random first row, then copies with a changed byte here and there.
std::vector<uint8_t> Rows(size_t rowBytes, size_t rows, double randomShare, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(rowBytes * rows, 0);
    std::uniform_real_distribution<double> share(0, 1);
    for (size_t i = 0; i < data.size(); ++i) {
        if (i < rowBytes || share(rng) < randomShare) data[i] = static_cast<uint8_t>(rng());
        else data[i] = data[i - rowBytes];
    }
    return data;
}

// Up-filtered rows of a bar picture: a filter byte, then zeros except in
// the rows that differ from the row above.
std::vector<uint8_t> FilteredRows(size_t rowBytes, size_t rows, size_t changedEvery) {
    std::vector<uint8_t> data(rowBytes * rows, 0);
    for (size_t r = 0; r < rows; ++r) {
        data[r * rowBytes] = 2;
        if (r % changedEvery == 0) {
            for (size_t i = 1; i < rowBytes; i += 3) data[r * rowBytes + i] = static_cast<uint8_t>(r + i);
        }
    }
    return data;
}

TEST(RowDeflater, InflatesToTheBytesWritten) {
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        size_t rowDistance;
        size_t pieces;
    };
    const Case cases[] = {
        {"empty", {}, 10, 1},
        {"one byte", {7}, 10, 1},
        {"long run", std::vector<uint8_t>(5000, 0xAA), 0, 1},
        {"repeated rows", Rows(43, 400, 0.01, 1), 43, 1},
        {"repeated rows in pieces", Rows(43, 400, 0.01, 2), 43, 7},
        {"rows beyond the window", Rows(40000, 3, 0.001, 3), 40000, 2},
        {"random bytes", Rows(100000, 1, 1.0, 4), 1000, 3},
        {"short rows", Rows(1, 2000, 0.3, 5), 1, 4},
        // The checksum takes zero runs at once: runs in rows, a run longer
        // than the checksum's modulus, zeros at the end.
        {"zero rows", FilteredRows(101, 300, 37), 101, 3},
        {"zero run past the modulus", [] {
             std::vector<uint8_t> d(200000, 0);
             d[0] = 9;
             d[150000] = 1;
             return d;
         }(), 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowDeflater deflater(c.rowDistance);
        const size_t n = c.data.size();
        for (size_t p = 0; p < c.pieces; ++p) {
            deflater.Write(c.data.data(), n * p / c.pieces, n * (p + 1) / c.pieces);
        }
        deflater.Finish();
        EXPECT_EQ(Inflate(deflater.Output(), n), c.data);
        if (n >= 5000 && c.data[0] == c.data[n - 1] && c.rowDistance == 0) {
            EXPECT_LT(deflater.Output().size(), n / 50);  // a run takes a few bits per 258 bytes
        }
    }
}

}  // namespace
}  // namespace zelkar::raster
