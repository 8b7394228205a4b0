#pragma once
// A zlib stream for filtered picture rows, in one fixed-Huffman deflate
// block. Matches are looked for at two distances only: one byte (runs) and
// one row (a row equal to the one above). Bar pictures are little else, and
// the two comparisons per position cost far less than a hash search.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelkar::raster {

class RowDeflater {
public:
    // rowDistance: the bytes from a row to the next (0: no row matches).
    explicit RowDeflater(size_t rowDistance);
    // Compresses data[from, to); data[0, from) holds the bytes compressed
    // before, in the same order, of which matches may use the last row.
    void Write(const uint8_t* data, size_t from, size_t to);
    // Ends the block and appends the Adler-32 checksum.
    void Finish();
    // The compressed bytes so far (the caller may take and clear them).
    std::vector<uint8_t>& Output() { return out_; }

private:
    // Bits go to the output at cursor_, within room made beforehand (Room).
    void Bits(uint32_t value, int count);
    void Room(size_t bytes);
    void Trim();
    void Literal(uint8_t byte);
    void Match(size_t length, size_t distance);

    size_t rowDistance_;
    size_t rowCode_;  // distance code of rowDistance_
    std::vector<uint8_t> out_;
    size_t cursor_ = 0;  // bytes of out_ written; the rest is room
    uint64_t bits_ = 0;
    int bitCount_ = 0;
    uint32_t adler_ = 1;
};

}  // namespace zelkar::raster
