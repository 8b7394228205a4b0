#include "recognition/linear/location/crop_column_counter.hpp"

#include <algorithm>
#include <cmath>

namespace zelkar::recognition {

namespace {

bool Small(float v) { return std::fabs(v) < 1073741824.0f; }

// Nearest integer, ties to even, of a value of magnitude below 2^30.
int64_t Round(float v) {
    constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52
    return static_cast<int64_t>((static_cast<double>(v) + kShift) - kShift);
}

}  // namespace

void CropColumnCounter::Start(const OrientedBox& box, const GrayImage& picture, int32_t rows) {
    frame_ = OrientedCropFrame(box);
    picture_ = &picture;
    rows_ = std::max(rows, 0);
    along_.resize(static_cast<size_t>(rows_));
    across_.resize(static_cast<size_t>(rows_));
    for (int32_t i = 0; i < rows_; ++i) {
        const float fi = static_cast<float>(i);
        across_[static_cast<size_t>(i)] = frame_.S * fi;
        along_[static_cast<size_t>(i)] = frame_.C * fi;
    }
}

bool CropColumnCounter::CountDark(int32_t column, int32_t& dark, int32_t enough) const {
    if (!picture_ || rows_ <= 0) return false;
    const GrayImage& picture = *picture_;
    const int64_t width = picture.Width, height = picture.Height;
    if (width <= 0 || height <= 0 || picture.Pixels.size() < static_cast<size_t>(width * height)) return false;
    const float fj = static_cast<float>(column);
    const OrientedCropFrame& f = frame_;
    // Offset's terms for this column: dx = C j -/+ S i, dy = S j + C i or -S j + C i.
    const float cj = f.C * fj, sj = f.Negative ? f.S * fj : -f.S * fj;
    const auto dxAt = [&](size_t i) { return f.Negative ? cj - across_[i] : cj + across_[i]; };
    const auto dyAt = [&](size_t i) { return sj + along_[i]; };
    // Both offsets change monotonically down the column: its ends bound them.
    const size_t last = static_cast<size_t>(rows_) - 1;
    if (!(Small(dxAt(0)) && Small(dyAt(0)) && Small(dxAt(last)) && Small(dyAt(last)))) return false;
    const uint8_t* pixels = picture.Pixels.data();
    const int64_t ox = f.Origin.X, oy = f.Origin.Y;
    int32_t count = 0;
    for (size_t i = 0; i <= last; ++i) {
        const int64_t x = ox + Round(dxAt(i)), y = oy + Round(dyAt(i));
        if (x < 0 || y < 0 || x >= width || y >= height) continue;
        if (pixels[static_cast<size_t>(x + y * width)] == 0 && ++count >= enough) break;
    }
    dark = count;
    return true;
}

}  // namespace zelkar::recognition
