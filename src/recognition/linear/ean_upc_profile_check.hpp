#pragma once
// A second look at an EAN-13, UPC-A, EAN-8 or UPC-E reading, away from the row's
// threshold: the gray profile along the reading's bars is matched against
// the symbol's module pattern blurred as the picture blurs it, digit by
// digit, and each digit's pattern is weighed against every other value its
// place allows.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recognition/core/gray_image.hpp"

namespace zelkar::recognition {

struct EanUpcProfileCheck {
    // How each digit of the reading fits the profile: the squared misfit of
    // its own pattern over that of the best-fitting value allowed there
    // (1 when its own fits best), and that value.
    struct Digit {
        float Ratio = 1;
        char16_t Best = 0;
    };
    // values: the engine's pattern values of the reading (12 of the EAN-13
    // layout, 0-9 set A, 10-19 set B, 20-29 set C; 8 of EAN-8, 0-9 and
    // 10-19; or 6 of UPC-E, 0-9 set A and 10-19 set B); from and to: the
    // picture points where its start guard's first bar begins and its end
    // guard's last bar ends. The misfits are summed
    // over lines parallel to that one, across offsets (pixels). None when
    // the profile has no contrast or the span lies outside the picture.
    static std::optional<std::vector<Digit>> Weigh(const GrayImage& picture, PointF from, PointF to,
                                                   std::u16string_view values, const std::vector<float>& offsets);
};

}  // namespace zelkar::recognition
