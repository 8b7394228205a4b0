/*
 * Turns strings of '0' and '1' into 8-bit gray pictures and asks independent decoders, zxing-cpp
 * and zbarimg, what they read from them. A pattern is cut into rows, the rows are painted into a
 * GrayPicture, and that picture goes to a decoder in memory, in a forked child or through files in
 * /tmp. The child and command routes report trouble as bracketed words such as "<aborted>", so a
 * test compares them like any other text.
 */
#include "support/pattern_raster.hpp"

// Must stand before the ZXing header: it makes text() return a UTF-8 std::string, which
// DecodedSymbol stores as it is.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/command_output.hpp"

namespace zelkar::testing {

GrayPicture RasterizeMatrix(std::u16string_view pattern, int moduleSize, int quietModules) {
    std::vector<std::string> rows;
    std::string row;
    for (char16_t c : pattern) {
        // A blank line inside a pattern becomes an empty row, which RasterizeRows rejects beside
        // longer ones.
        if (c == u'\n') {
            rows.push_back(row);
            row.clear();
        } else if (c == u'0' || c == u'1') {
            row.push_back(static_cast<char>(c));
        }
    }
    // Keeps a last row that has no closing '\n'.
    if (!row.empty()) rows.push_back(row);
    return RasterizeRows(rows, moduleSize, moduleSize, quietModules);
}

GrayPicture RasterizeRows(const std::vector<std::string>& rows, int moduleWidth, int moduleHeight, int quietModules) {
    GrayPicture p;
    if (rows.empty()) return p;
    const int cols = static_cast<int>(rows[0].size());
    for (const auto& r : rows) {
        if (static_cast<int>(r.size()) != cols) throw std::runtime_error("rows of unequal length");
    }
    // The quiet zone counts on both sides: 21 columns with 4 quiet modules at 4 pixels give (21 +
    // 8) * 4 = 116 pixels.
    p.width = (cols + 2 * quietModules) * moduleWidth;
    p.height = (static_cast<int>(rows.size()) + 2 * quietModules) * moduleHeight;
    // Everything starts white, so only the '1' modules need painting and the quiet zone is left as
    // it is.
    p.pixels.assign(static_cast<size_t>(p.width) * p.height, 255);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (int x = 0; x < cols; ++x) {
            if (rows[y][x] != '1') continue;
            const int px = (x + quietModules) * moduleWidth;
            const int py = (static_cast<int>(y) + quietModules) * moduleHeight;
            for (int dy = 0; dy < moduleHeight; ++dy) {
                for (int dx = 0; dx < moduleWidth; ++dx) {
                    p.pixels[static_cast<size_t>(py + dy) * p.width + px + dx] = 0;
                }
            }
        }
    }
    return p;
}

std::vector<DecodedSymbol> DecodeWithZxing(const GrayPicture& picture, const std::string& formats, bool pure) {
    ZXing::DecodeHints hints;
    if (!formats.empty()) hints.setFormats(ZXing::BarcodeFormatsFromString(formats));
    hints.setTryHarder(true);
    hints.setIsPure(pure);
    // The view only points into picture.pixels, so the picture must stay alive and unchanged while
    // it is read.
    ZXing::ImageView view(picture.pixels.data(), picture.width, picture.height, ZXing::ImageFormat::Lum);
    std::vector<DecodedSymbol> out;
    for (const auto& r : ZXing::ReadBarcodes(view, hints)) {
        if (!r.isValid()) continue;
        DecodedSymbol d;
        d.format = ZXing::ToString(r.format());
        d.text = r.text();
        d.symbologyId = r.symbologyIdentifier();
        d.bytes.assign(r.bytes().begin(), r.bytes().end());
        out.push_back(std::move(d));
    }
    return out;
}

void WritePgm(const GrayPicture& picture, const std::string& path) {
    std::ofstream f(path, std::ios::binary);
    f << "P5\n" << picture.width << " " << picture.height << "\n255\n";
    f.write(reinterpret_cast<const char*>(picture.pixels.data()), static_cast<std::streamsize>(picture.pixels.size()));
}

std::string ZxingTextInChild(const GrayPicture& picture, const std::string& formats) {
    int fds[2];
    if (pipe(fds) != 0) return "<pipe failed>";
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormatsFromString(formats));
        hints.setTryHarder(false);
        hints.setTryRotate(false);
        hints.setMaxNumberOfSymbols(1);
        const auto result = ZXing::ReadBarcode(
            {picture.pixels.data(), picture.width, picture.height, ZXing::ImageFormat::Lum}, hints);
        const std::string text = result.isValid() ? result.text() : "<none>";
        const ssize_t written = write(fds[1], text.data(), text.size());
        (void)written;
        close(fds[1]);
        _exit(0);
    }
    // The parent's copy of the write end has to go, or read() would never see the end of the data.
    close(fds[1]);
    std::string out;
    char buffer[512];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained: a child blocked on a full pipe would never exit.
    waitpid(pid, &status, 0);
    // A child killed by a signal, as abort() does, has no exit status; whatever it wrote before is
    // dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<aborted>";
    return out;
}

// The name becomes part of file names and shell commands, so it should hold plain file name
// characters without spaces.
std::string ZbarText(const GrayPicture& picture, const std::string& name) {
    // The process id keeps parallel runs of the suite apart.
    const std::string base = "/tmp/zelkar_zbar_" + std::to_string(getpid()) + "_" + name;
    WritePgm(picture, base + ".pgm");
    const std::string convert = "convert " + base + ".pgm " + base + ".png 2>/dev/null";
    const bool converted = std::system(convert.c_str()) == 0;
    std::string out = converted ? CommandOutput("zbarimg --raw -q " + base + ".png 2>/dev/null") : "<convert failed>";
    std::remove((base + ".pgm").c_str());
    std::remove((base + ".png").c_str());
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace zelkar::testing
