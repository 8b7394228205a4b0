#include "recognition/pdf417/pdf417_turn_levels.hpp"

#include "recognition/pdf417/pdf417_row_runs.hpp"

namespace zelkar::recognition {

Pdf417TurnLevels::Pdf417TurnLevels(const GrayImage& upright, LineLevels* shared)
    : upright_(upright), levels_(shared ? shared : &own_) {}

bool Pdf417TurnLevels::Fits(const GrayImage& picture) const {
    return Fits(picture.Width, picture.Height, picture.Pixels.size());
}

bool Pdf417TurnLevels::Fits(int32_t width, int32_t height, size_t pixelCount) const {
    const int32_t w = upright_.Width, h = upright_.Height;
    if (w <= 0 || h <= 0 || turns_ < 0 || turns_ > 3) return false;
    const auto pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (upright_.Pixels.size() < pixels || pixelCount < pixels) return false;
    return turns_ % 2 == 0 ? width == w && height == h : width == h && height == w;
}

int32_t Pdf417TurnLevels::Row(const GrayImage& picture, int32_t y) {
    if (!Fits(picture) || y < 0 || y >= picture.Height) return Pdf417RowRuns::Threshold(picture, y);
    return Kept(y);
}

int32_t Pdf417TurnLevels::Row(Pdf417TurnedPicture& picture, int32_t y) {
    if (!picture.Lazy()) return Row(picture.Picture(), y);
    // The picture it would make has the source's size and pixel count.
    if (!Fits(picture.Width(), picture.Height(), picture.Source().Pixels.size()) || y < 0 || y >= picture.Height())
        return Pdf417RowRuns::Threshold(picture.Picture(), y);
    return Kept(y);
}

int32_t Pdf417TurnLevels::Kept(int32_t y) {
    // Turned by two quarter turns, row y is the upright row h - 1 - y
    // reversed; by one, the upright column w - 1 - y top to bottom; by three,
    // the upright column y bottom to top.
    if (turns_ == 0) return levels_->Row(upright_, y);
    if (turns_ == 2) return levels_->Row(upright_, upright_.Height - 1 - y);
    return levels_->Column(upright_, turns_ == 1 ? upright_.Width - 1 - y : y);
}

}  // namespace zelkar::recognition
