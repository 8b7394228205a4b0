#pragma once
// The gray levels along many lines of one image, as GrayImage::LineValues
// reads them, without walking each line: the pixels a line walk visits,
// taken from its first one, depend only on the line's extent (end minus
// start), so lines of one extent are translates of each other. Each extent's
// walk is made once, as offsets into the pixel array.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstdint>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

class LineWalkPatterns {
public:
    // The image must hold all its pixels; it must outlive the patterns.
    explicit LineWalkPatterns(const GrayImage& image) : image_(image) {}

    // image.LineValues(a, b, values) for ends inside the image.
    void Values(Point a, Point b, std::vector<uint8_t>& values) {
        const std::vector<ptrdiff_t>& offsets = Offsets(b.X - a.X, b.Y - a.Y);
        values.resize(offsets.size());
        const uint8_t* first =
            image_.Pixels.data() + static_cast<ptrdiff_t>(a.Y) * image_.Width + static_cast<ptrdiff_t>(a.X);
        uint8_t* out = values.data();
        for (const ptrdiff_t o : offsets) *out++ = first[o];
    }

    // Values(a, b, values) for a line of n values, unless one of the values
    // that every stretch of m of them covers, [n - m, m), is at least the
    // bound: then false, with values read in part only. The bound is
    // bound(highest value outside that core) (0 when all are inside). With no
    // such core (2m <= n or m > n) every value is read and true returned.
    template <class Bound>
    bool ValuesUnlessCoreReaches(Point a, Point b, size_t m, Bound bound, std::vector<uint8_t>& values) {
        const std::vector<ptrdiff_t>& offsets = Offsets(b.X - a.X, b.Y - a.Y);
        const size_t n = offsets.size();
        values.resize(n);
        const uint8_t* first =
            image_.Pixels.data() + static_cast<ptrdiff_t>(a.Y) * image_.Width + static_cast<ptrdiff_t>(a.X);
        uint8_t* out = values.data();
        const ptrdiff_t* o = offsets.data();
        if (m > n || 2 * m <= n) {
            for (size_t k = 0; k < n; ++k) out[k] = first[o[k]];
            return true;
        }
        const size_t from = n - m, to = m;
        uint8_t outside = 0;
        for (size_t k = 0; k < from; ++k) outside = std::max(outside, out[k] = first[o[k]]);
        for (size_t k = to; k < n; ++k) outside = std::max(outside, out[k] = first[o[k]]);
        const int32_t limit = bound(int32_t{outside});
        // Every fourth value of the core first: a stretch of light modules
        // shows before most of the core is read.
        for (size_t k = from; k < to; k += 4)
            if ((out[k] = first[o[k]]) >= limit) return false;
        for (size_t k = from; k < to; k += 4)
            for (size_t j = k + 1; j < std::min(k + 4, to); ++j)
                if ((out[j] = first[o[j]]) >= limit) return false;
        return true;
    }

private:
    struct Pattern {
        int32_t Dx, Dy;
        std::vector<ptrdiff_t> Offsets;
    };

    const std::vector<ptrdiff_t>& Offsets(int32_t dx, int32_t dy) {
        // The patterns are found through an open-addressed table of their
        // indices (-1 empty), kept at most half full.
        if (2 * (patterns_.size() + 1) > slots_.size()) {
            slots_.assign(std::bit_ceil(std::max<size_t>(64, 4 * patterns_.size())), -1);
            for (size_t k = 0; k < patterns_.size(); ++k)
                slots_[FreeSlot(patterns_[k].Dx, patterns_[k].Dy)] = static_cast<int32_t>(k);
        }
        const size_t mask = slots_.size() - 1;
        size_t i = Hash(dx, dy) & mask;
        for (; slots_[i] >= 0; i = (i + 1) & mask) {
            const Pattern& p = patterns_[static_cast<size_t>(slots_[i])];
            if (p.Dx == dx && p.Dy == dy) return p.Offsets;
        }
        slots_[i] = static_cast<int32_t>(patterns_.size());
        Pattern& made = patterns_.emplace_back(Pattern{dx, dy, {}});
        // WalkLine from (0, 0) to (dx, dy), each point as its offset. Its
        // max(|dx|, |dy|) moves each step along the longer axis (a move
        // changes each coordinate by one at most): only the other one is tested.
        const int64_t ax = std::abs(int64_t{dx}), ay = std::abs(int64_t{dy});
        const auto moves = static_cast<size_t>(std::max(ax, ay));
        made.Offsets.resize(moves + 1);
        const ptrdiff_t stepX = 0 < dx ? 1 : -1, stepY = (0 < dy ? 1 : -1) * static_cast<ptrdiff_t>(image_.Width);
        ptrdiff_t* out = made.Offsets.data();
        ptrdiff_t o = 0;
        int64_t err = ax - ay;
        if (ay >= ax) {
            for (size_t k = 0; k < moves; ++k) {
                out[k] = o;
                if (2 * err > -ay) err -= ay, o += stepX;
                err += ax, o += stepY;
            }
        } else {
            for (size_t k = 0; k < moves; ++k) {
                out[k] = o;
                const int64_t e = 2 * err;
                err -= ay, o += stepX;
                if (e < ax) err += ax, o += stepY;
            }
        }
        out[moves] = o;
        return made.Offsets;
    }

    static size_t Hash(int32_t dx, int32_t dy) {
        const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(dx)) << 32) | static_cast<uint32_t>(dy);
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32);
    }
    size_t FreeSlot(int32_t dx, int32_t dy) const {
        const size_t mask = slots_.size() - 1;
        size_t i = Hash(dx, dy) & mask;
        while (slots_[i] >= 0) i = (i + 1) & mask;
        return i;
    }

    const GrayImage& image_;
    std::vector<Pattern> patterns_;
    std::vector<int32_t> slots_;
};

}  // namespace zelkar::recognition
