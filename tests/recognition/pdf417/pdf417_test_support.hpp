#pragma once
// Pictures for the PDF417 reader tests: PNGs drawn by zint into a temporary
// folder, loaded as gray images, and module rows drawn at a module size.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image.hpp"
#include "recognition/core/gray_image.hpp"
#include "support/command_output.hpp"
#include "support/pattern_raster.hpp"

namespace zelkar::testing {

// A folder of its own under the temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() / ("zelkar_pdf417_" + std::to_string(getpid()) + "_" +
                                                          std::to_string(counter()++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

inline recognition::GrayImage LoadGray(const std::string& path) {
    const auto picture = graphics::ImageBase::FromFile(path);
    return recognition::GrayImage::FromImage(picture.get());
}

// `zint <options> -d '<data>'` as a PNG in the folder; its path, or "" when zint fails.
inline std::string ZintPng(const TempFolder& folder, const std::string& options, const std::string& data,
                           const std::string& name = "zint.png") {
    const std::string path = folder.File(name);
    std::string quoted;
    for (char c : data) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    CommandOutput("zint " + options + " -o '" + path + "' -d '" + quoted + "' 2>&1");
    return std::filesystem::exists(path) ? path : std::string();
}

// The picture turned by the angle (degrees, clockwise on screen) about its
// centre onto a white canvas large enough for it; bilinear.
inline recognition::GrayImage Turned(const recognition::GrayImage& image, double degrees) {
    const double a = degrees * 3.14159265358979323846 / 180.0, c = std::cos(a), s = std::sin(a);
    const int32_t side = static_cast<int32_t>(std::ceil(std::hypot(image.Width, image.Height))) + 8;
    recognition::GrayImage out(side, side, 255);
    const double cx = image.Width / 2.0, cy = image.Height / 2.0, ox = side / 2.0, oy = side / 2.0;
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            const double dx = x + 0.5 - ox, dy = y + 0.5 - oy;
            const double sx = cx + dx * c + dy * s - 0.5, sy = cy - dx * s + dy * c - 0.5;
            const auto x0 = static_cast<int32_t>(std::floor(sx)), y0 = static_cast<int32_t>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            const auto at = [&](int32_t px, int32_t py) -> double {
                if (px < 0 || py < 0 || px >= image.Width || py >= image.Height) return 255;
                return image.Pixels[static_cast<size_t>(px) + static_cast<size_t>(py) * static_cast<size_t>(image.Width)];
            };
            const double v = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                             (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
            out.Pixels[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(side)] =
                static_cast<uint8_t>(std::lround(v));
        }
    return out;
}

inline recognition::GrayImage ToGray(const GrayPicture& picture) {
    return recognition::GrayImage(picture.width, picture.height, picture.pixels);
}

}  // namespace zelkar::testing
