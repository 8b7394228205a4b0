#pragma once
// The ratio of the scale-extent records.

#include <cstdint>

#include "util/errors.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

struct ExtentScale {
    int32_t XNum = 1;
    int32_t XDenom = 1;
    int32_t YNum = 1;
    int32_t YDenom = 1;

    // (x * XNum / XDenom, y * YNum / YDenom) in floats; a zero denominator is
    // an invalid-operation failure.
    PointF Apply(float x, float y) const {
        if (XDenom == 0) throw InvalidOperationException("The horizontal extent scale has a zero denominator.");
        if (YDenom == 0) throw InvalidOperationException("The vertical extent scale has a zero denominator.");
        return PointF{x * static_cast<float>(XNum) / static_cast<float>(XDenom),
                      y * static_cast<float>(YNum) / static_cast<float>(YDenom)};
    }
};

}  // namespace zelkar::graphics::metafile
