// The integer line walk and the gray values of a line.
#include <algorithm>
#include <limits>

#include "recognition/linear/scan_line.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

int32_t Sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

// ---- LineWalker -----------------------------------------------------------------

void LineWalker::Start(Point a, Point b) {
    start_ = a;
    end_ = b;
    // Widened first, since the difference of two 32-bit coordinates can need 33 bits.
    const int64_t dx = int64_t{b.X} - a.X, dy = int64_t{b.Y} - a.Y;
    sx_ = Sign(dx);
    sy_ = Sign(dy);
    const int64_t ax = Abs64(dx), ay = Abs64(dy);
    major_ = std::max(ax, ay);
    minor_ = std::min(ax, ay);
    steep_ = ax < ay;
    // The error term of Bresenham's line in whole numbers. For (0,0) to (4,2) major_ is 4, minor_
    // is 2 and the error starts at 0; the walk then gives (0,0), (1,0), (2,1), (3,1), (4,2).
    error_ = 2 * minor_ - major_;
    steps_ = 0;
    position_ = current_ = a;
}

// position_ runs one step ahead of current_, so a call hands out the point prepared before and
// prepares the next. It returns true major_ + 1 times, both ends included, and equal ends give one
// point; after that current_ stays on the last.
bool LineWalker::MoveNext() {
    if (steps_ > major_) return false;
    current_ = position_;
    while (error_ > 0) {
        if (steep_) position_.X = WrappingAdd(position_.X, sx_);
        else position_.Y = WrappingAdd(position_.Y, sy_);
        error_ -= 2 * major_;
    }
    // The step past the last point is computed too and can leave the 32-bit range when the line
    // ends at its edge, where a plain signed addition would be undefined.
    if (steep_) position_.Y = WrappingAdd(position_.Y, sy_);
    else position_.X = WrappingAdd(position_.X, sx_);
    error_ += 2 * minor_;
    ++steps_;
    return true;
}

// ---- LineSamples ----------------------------------------------------------------

LineSamples LineSamples::FromArray(std::vector<uint8_t> samples) {
    LineSamples s;
    s.form_ = Form::Array;
    // length_ is a 32-bit count, so a longer array is refused before the narrowing cast.
    if (samples.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        ThrowArgumentOutOfRange("samples", "Too many samples on one line.");
    s.length_ = static_cast<int32_t>(samples.size());
    s.samples_ = std::move(samples);
    return s;
}

LineSamples LineSamples::RowView(std::shared_ptr<const GrayImage> image, int32_t y) {
    if (!image) ThrowArgumentNull("image");
    LineSamples s;
    s.form_ = Form::Row;
    // The length must be read before image is moved away below.
    s.length_ = image->Width;
    s.index_ = y;
    s.image_ = std::move(image);
    return s;
}

LineSamples LineSamples::ColumnView(std::shared_ptr<const GrayImage> image, int32_t x) {
    if (!image) ThrowArgumentNull("image");
    LineSamples s;
    s.form_ = Form::Column;
    s.length_ = image->Height;
    s.index_ = x;
    s.image_ = std::move(image);
    return s;
}

uint8_t LineSamples::At(int32_t i) const {
    switch (form_) {
        case Form::Row: return GrayPixelAccess::GetPixel(*image_, i, index_);
        case Form::Column: return GrayPixelAccess::GetPixel(*image_, index_, i);
        case Form::Array: break;
    }
    return CheckedAt(samples_, i);
}

// Gives a pointer and a step for reading the samples in place, or none when the index, length or
// pixel buffer do not fit together. Column 2 of an image 10 wide starts at Pixels[2] with a step
// of 10. The pointer is borrowed from samples_ or the image and must not outlive them.
std::optional<LineSamples::InPlace> LineSamples::Direct() const {
    if (length_ <= 0) return std::nullopt;
    if (form_ == Form::Array) return InPlace{samples_.data(), 1};
    const GrayImage& g = *image_;
    const auto width = static_cast<size_t>(std::max(g.Width, 0)), height = static_cast<size_t>(std::max(g.Height, 0));
    if (g.Pixels.size() < width * height || index_ < 0) return std::nullopt;
    const auto at = static_cast<size_t>(index_);
    // A row view is as long as the image is wide, a column view as it is high.
    if (form_ == Form::Row && at < height && static_cast<size_t>(length_) == width)
        return InPlace{g.Pixels.data() + at * width, 1};
    if (form_ == Form::Column && at < width && static_cast<size_t>(length_) == height)
        return InPlace{g.Pixels.data() + at, static_cast<ptrdiff_t>(width)};
    return std::nullopt;
}

std::vector<uint8_t> LineSamples::ToArray() const {
    if (form_ == Form::Array) return samples_;
    std::vector<uint8_t> values(static_cast<size_t>(length_));
    if (const auto direct = Direct()) {
        for (int32_t i = 0; i < length_; ++i) values[static_cast<size_t>(i)] = direct->Data[i * direct->Step];
        return values;
    }
    for (int32_t i = 0; i < length_; ++i) values[static_cast<size_t>(i)] = At(i);
    return values;
}

}  // namespace zelkar::recognition
