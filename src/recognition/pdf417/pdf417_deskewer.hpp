#pragma once
// Straightening a skewed PDF417 picture: the slant of its bars is measured
// on one bundle of parallel bars, the bundle's box is cut out, turned upright
// about its centre and reduced to 1 (dark) and 0 (light), trimmed to content.

#include <array>
#include <cstdint>
#include <optional>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

namespace Pdf417Deskewer {
// None above 1,000,000 pixels, below a slant of 1.5 degrees or without
// exactly one bundle of bars.
std::optional<GrayImage> RotateImage(GrayImage& image);
// The slant of the bars against the vertical in degrees (negative when they
// lean right at the top), with the bundle's corners (first and third on the
// left side, top then bottom); 0 and no corners when no single bundle is found.
float MeasureEdgeAngle(const GrayImage& image, std::optional<std::array<Point, 4>>& region);
}  // namespace Pdf417Deskewer

}  // namespace zelkar::recognition
