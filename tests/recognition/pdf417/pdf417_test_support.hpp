#pragma once
// Pictures for the PDF417 reader tests: PNGs drawn by zint into a temporary
// folder, loaded as gray images, and module rows drawn at a module size.

#include <unistd.h>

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

inline recognition::GrayImage ToGray(const GrayPicture& picture) {
    return recognition::GrayImage(picture.width, picture.height, picture.pixels);
}

}  // namespace zelkar::testing
