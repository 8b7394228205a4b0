#pragma once
// 2 of 5 symbols built element by element (module widths, bar first, wide
// elements of a chosen width), and pictures of such widths at any number of
// pixels a module, edges shaded by coverage.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition::testing {

using Widths = std::vector<double>;

inline const char* TwoOfFiveDigit(char d) {
    static const char* digits[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                     "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};
    return digits[d - '0'];
}

// Interleaved 2 of 5 of an even number of digits: start, pairs, stop.
inline Widths ItfWidths(const std::string& digits, double wide = 3) {
    Widths w = {1, 1, 1, 1};
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const char* bars = TwoOfFiveDigit(digits[i]);
        const char* spaces = TwoOfFiveDigit(digits[i + 1]);
        for (int k = 0; k < 5; ++k) {
            w.push_back(bars[k] == 'w' ? wide : 1);
            w.push_back(spaces[k] == 'w' ? wide : 1);
        }
    }
    w.insert(w.end(), {wide, 1, 1});
    return w;
}

// Standard (industrial) 2 of 5: the digits on the bars, narrow spaces.
inline Widths Standard25Widths(const std::string& digits, double wide = 3) {
    Widths w = {wide, 1, wide, 1, 1, 1};
    for (char d : digits)
        for (const char* p = TwoOfFiveDigit(d); *p; ++p) w.insert(w.end(), {*p == 'w' ? wide : 1, 1});
    w.insert(w.end(), {wide, 1, 1, 1, wide});
    return w;
}

// IATA 2 of 5: the same digits between a narrow start and a short stop.
inline Widths Iata25Widths(const std::string& digits, double wide = 3) {
    Widths w = {1, 1, 1, 1};
    for (char d : digits)
        for (const char* p = TwoOfFiveDigit(d); *p; ++p) w.insert(w.end(), {*p == 'w' ? wide : 1, 1});
    w.insert(w.end(), {wide, 1, 1});
    return w;
}

// Matrix 2 of 5: bar, space, bar, space, bar per digit and a narrow gap.
inline Widths Matrix25Widths(const std::string& digits, double wide = 3) {
    Widths w = {wide, 1, 1, 1, 1, 1};
    for (char d : digits) {
        for (const char* p = TwoOfFiveDigit(d); *p; ++p) w.push_back(*p == 'w' ? wide : 1);
        w.push_back(1);
    }
    w.insert(w.end(), {wide, 1, 1, 1, 1});
    return w;
}

// The elements (bar first) at px pixels a module after `before` light
// modules, `after` light modules behind them; pixels cut by an edge are
// shaded by how much of them is dark.
inline GrayImage WidthsPicture(const Widths& widths, double px, double before = 12, double after = 12,
                               int32_t height = 30) {
    double total = before + after;
    for (double w : widths) total += w;
    const auto width = static_cast<int32_t>(std::ceil(total * px));
    std::vector<double> dark(static_cast<size_t>(width), 0.0);
    double x = before * px;
    bool bar = true;
    for (double w : widths) {
        const double end = x + w * px;
        if (bar)
            for (auto i = static_cast<int32_t>(std::floor(x)); i < static_cast<int32_t>(std::ceil(end)) && i < width; ++i)
                dark[static_cast<size_t>(i)] += std::min<double>(end, i + 1) - std::max<double>(x, i);
        x = end;
        bar = !bar;
    }
    GrayImage image(width, height, 255);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t i = 0; i < width; ++i)
            image.Pixels[static_cast<size_t>(i + y * width)] =
                static_cast<uint8_t>(std::lround(255 * (1 - std::min(1.0, dark[static_cast<size_t>(i)]))));
    return image;
}

// The picture turned by a small angle about its centre (bilinear, white
// beyond its edges).
inline GrayImage RotatedBy(const GrayImage& in, double degrees) {
    const double a = degrees * 3.141592653589793 / 180, c = std::cos(a), s = std::sin(a);
    const auto w = static_cast<int32_t>(std::ceil(std::abs(in.Width * c) + std::abs(in.Height * s))) + 2;
    const auto h = static_cast<int32_t>(std::ceil(std::abs(in.Width * s) + std::abs(in.Height * c))) + 2;
    GrayImage out(w, h, 255);
    auto at = [&](int32_t px, int32_t py) {
        return px < 0 || py < 0 || px >= in.Width || py >= in.Height ? 255.0
                                                                     : in.Pixels[static_cast<size_t>(px + py * in.Width)];
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const double dx = x - w / 2.0, dy = y - h / 2.0;
            const double sx = c * dx + s * dy + in.Width / 2.0 - 0.5, sy = -s * dx + c * dy + in.Height / 2.0 - 0.5;
            const auto x0 = static_cast<int32_t>(std::floor(sx)), y0 = static_cast<int32_t>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            const double v = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                             (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
            out.Pixels[static_cast<size_t>(x + y * w)] = static_cast<uint8_t>(std::lround(v));
        }
    return out;
}

}  // namespace zelkar::recognition::testing
