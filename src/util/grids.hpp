#pragma once
// Width-by-height arrays in row-major order (the cell of column x and row y
// at x + y * width).
// The fields are read and written directly by their users.

#include <cstdint>
#include <optional>
#include <vector>

#include "util/numeric.hpp"
#include "util/value_types.hpp"

namespace zelkar {

namespace detail {
// Cell count of a grid: both sides non-negative and the product at most
// 2,147,483,647, checked in 64 bits before anything is allocated.
inline size_t GridCells(int32_t width, int32_t height) {
    if (width < 0) ThrowArgumentOutOfRange("width", "A grid side must not be negative.");
    if (height < 0) ThrowArgumentOutOfRange("height", "A grid side must not be negative.");
    return static_cast<size_t>(CheckedSize(width, height, 2147483647u));
}
}  // namespace detail

template <class Cell>
struct Grid {
    int32_t Width = 0;
    int32_t Height = 0;
    std::vector<Cell> Cells;

    Grid() = default;
    Grid(int32_t width, int32_t height, Cell fill = Cell{})
        : Width(width), Height(height), Cells(detail::GridCells(width, height), fill) {}

    Cell& At(int32_t x, int32_t y) { return Cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(Width)]; }
    const Cell& At(int32_t x, int32_t y) const {
        return Cells[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(Width)];
    }
};

// Cells are ARGB colour words, or none.
struct ColorGrid : Grid<std::optional<uint32_t>> {
    ColorGrid(int32_t width, int32_t height) : Grid(width, height) {}
};

struct FloatGrid : Grid<float> {
    FloatGrid(int32_t width, int32_t height) : Grid(width, height) {}
    FloatGrid(int32_t width, int32_t height, float value) : Grid(width, height, value) {}
};

struct IntGrid : Grid<int32_t> {
    IntGrid(int32_t width, int32_t height) : Grid(width, height) {}
};

// A mark map; the fill is taken as a signed byte (255 gives -1).
struct SByteGrid : Grid<int8_t> {
    SByteGrid(int32_t width, int32_t height, int32_t fill = 0)
        : Grid(width, height, static_cast<int8_t>(static_cast<uint8_t>(fill))) {}
};

struct ShortGrid : Grid<int16_t> {
    ShortGrid(int32_t width, int32_t height) : Grid(width, height) {}
    ShortGrid(int32_t width, int32_t height, int16_t value) : Grid(width, height, value) {}
};


}  // namespace zelkar
