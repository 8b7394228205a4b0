#pragma once
// The gray levels along many lines of one image, as GrayImage::LineValues
// reads them, without walking each line: the pixels a line walk visits,
// taken from its first one, depend only on the line's extent (end minus
// start), so lines of one extent are translates of each other. Each extent's
// walk is made once, as offsets into the pixel array.

#include <algorithm>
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

private:
    struct Pattern {
        int32_t Dx, Dy;
        std::vector<ptrdiff_t> Offsets;
    };

    const std::vector<ptrdiff_t>& Offsets(int32_t dx, int32_t dy) {
        for (const Pattern& p : patterns_)
            if (p.Dx == dx && p.Dy == dy) return p.Offsets;
        Pattern& made = patterns_.emplace_back(Pattern{dx, dy, {}});
        made.Offsets.reserve(static_cast<size_t>(std::max(std::abs(int64_t{dx}), std::abs(int64_t{dy}))) + 1);
        const auto stride = static_cast<ptrdiff_t>(image_.Width);
        WalkLine({0, 0}, {dx, dy}, [&](Point p) { made.Offsets.push_back(static_cast<ptrdiff_t>(p.Y) * stride + p.X); });
        return made.Offsets;
    }

    const GrayImage& image_;
    std::vector<Pattern> patterns_;
};

}  // namespace zelkar::recognition
