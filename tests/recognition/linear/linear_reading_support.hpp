#pragma once
// Pictures of linear symbols drawn from module rows, and the linear read
// stage run over them.

#include <cstdint>
#include <string>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/linear/linear_read_stage.hpp"
#include "support/command_output.hpp"
#include "../linear_test_support.hpp"

namespace zelkar::recognition::testing {

// A picture of the module row ('1' dark) at px pixels per module with quiet
// zones of the given modules on both sides, height pixels high.
inline GrayImage FromModules(const std::string& modules, int32_t px, int32_t height, int32_t quiet = 12) {
    const int32_t width = (static_cast<int32_t>(modules.size()) + 2 * quiet) * px;
    GrayImage image(width, height, 255);
    for (size_t m = 0; m < modules.size(); ++m) {
        if (modules[m] != '1') continue;
        for (int32_t x = (quiet + static_cast<int32_t>(m)) * px; x < (quiet + static_cast<int32_t>(m) + 1) * px; ++x)
            for (int32_t y = 0; y < height; ++y) image.Pixels[static_cast<size_t>(x + y * width)] = 0;
    }
    return image;
}

// The picture turned by quarter turns clockwise.
inline GrayImage Turned(const GrayImage& image, int quarters) {
    GrayImage out = image;
    for (int q = 0; q < ((quarters % 4) + 4) % 4; ++q) {
        GrayImage next(out.Height, out.Width, 255);
        for (int32_t y = 0; y < out.Height; ++y)
            for (int32_t x = 0; x < out.Width; ++x)
                next.Pixels[static_cast<size_t>((out.Height - 1 - y) + x * next.Width)] =
                    out.Pixels[static_cast<size_t>(x + y * out.Width)];
        out = std::move(next);
    }
    return out;
}

// The first module row zint dumps for a symbol.
inline std::string ZintModules(int type, const std::string& data) {
    const auto rows = zelkar::testing::ZintRows(type, data);
    return rows.empty() ? std::string() : rows[0];
}

// The merged results of the linear read stage over the picture.
inline ResultLog ReadLinear(GrayImage image, uint64_t mask) {
    GrayScene scene(std::move(image));
    scene.context.ReadTypes = mask;
    LinearReadStage stage;
    return stage.ScanAndMerge(scene.context);
}

}  // namespace zelkar::recognition::testing

#include "recognition/linear/linear_reader.hpp"
#include "recognition/linear/result_collector.hpp"
#include "recognition/linear/scan_line.hpp"

namespace zelkar::recognition::testing {

// What one reader adds on the middle row of the picture, left to right.
inline ResultLog ReadRow(const GrayImage& image, LinearReaderEntry reader, const LinearReaderSettings& settings = {},
                         uint64_t mask = (uint64_t{1} << 53) - 1) {
    GrayScene scene{GrayImage(image)};
    scene.context.ReadTypes = mask;
    auto collector = std::make_shared<ResultCollector>(std::make_shared<ResultsByType>());
    const int32_t y = image.Height / 2;
    ScanLine line(0, y, image.Width - 1, y, scene.context, collector);
    reader(line, settings);
    return line.Results();
}

// The same for a zint symbol at 2 pixels a module.
inline ResultLog ReadZint(int type, const std::string& data, LinearReaderEntry reader,
                          const LinearReaderSettings& settings = {}, uint64_t mask = (uint64_t{1} << 53) - 1) {
    return ReadRow(FromModules(ZintModules(type, data), 2, 20), reader, settings, mask);
}

}  // namespace zelkar::recognition::testing
