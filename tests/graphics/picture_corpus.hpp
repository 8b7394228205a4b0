/*
 * Runs one shell script on the first call of Get(), reads what it made into memory under the file
 * names and removes the folder when the program ends. Tests take bytes through operator[] or a
 * path through Path(), and check ok first, because a missing tool leaves the map incomplete.
 * MagickRgba then supplies reference pixels for a file by running the same converter.
 */
#pragma once
// A corpus of pictures of every accepted format, made once per test program
// with ImageMagick, libtiff's tiffcp and zint in a temporary folder.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "util/stream.hpp"

namespace zelkar::graphics::testing {

struct PictureCorpus {
    std::filesystem::path dir;
    // A snapshot taken when the corpus is made; files written to the folder later, such as the
    // output of MagickRgba, are not in it.
    std::map<std::string, std::vector<uint8_t>> files;  // name -> bytes
    bool ok = true;

    static const PictureCorpus& Get() {
        // A function-local static is built once, even with several threads. Cleanup is built after
        // it and so destroyed before it, while dir can still be read.
        static const PictureCorpus corpus = Make();
        // The folder goes when the test program ends.
        static const struct Cleanup {
            const PictureCorpus& c;
            ~Cleanup() {
                // The error code overload keeps a failed removal from throwing out of a
                // destructor.
                std::error_code ec;
                std::filesystem::remove_all(c.dir, ec);
            }
        } cleanup{corpus};
        return corpus;
    }

    // Throws std::out_of_range for a name that was not made, instead of adding an empty entry.
    const std::vector<uint8_t>& operator[](const std::string& name) const { return files.at(name); }
    std::string Path(const std::string& name) const { return (dir / name).string(); }

private:
    static PictureCorpus Make() {
        PictureCorpus c;
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        c.dir = std::filesystem::temp_directory_path() / ("zelkar_pictures_" + std::to_string(::getpid()));
        std::filesystem::create_directories(c.dir);
        const std::string d = c.dir.string();
        const std::string script =
            "cd '" + d + "' && "
            "convert -size 37x23 gradient:red-blue -depth 8 src.png && "
            "convert src.png -units PixelsPerCentimeter -density 118 jfif_cm.jpg && "
            "convert src.png -units PixelsPerInch -density 300 jfif_in.jpg && "
            "convert src.png -units PixelsPerInch -density 150 phys.png && "
            "convert src.png -units Undefined -density 72 phys_unit0.png && "
            "convert src.png -strip nophys.png && "
            "convert src.png gif.gif && "
            "convert src.png bmp3:bmp3.bmp && "
            "convert src.png -units PixelsPerInch -density 120 bmp4.bmp && "
            "convert src.png -resize 16x16 icon.ico && "
            "convert -size 20x10 gradient:white-black -depth 8 -type Grayscale -compress none grey.tif && "
            "convert src.png -depth 8 -alpha off -type TrueColor -units PixelsPerInch -density 200 -compress none t_none.tif && "
            "tiffcp -c lzw t_none.tif t_lzw.tif && tiffcp -c zip t_none.tif t_zip.tif && "
            "tiffcp -c jpeg t_none.tif t_jpeg.tif && tiffcp -c packbits t_none.tif t_packbits.tif && "
            "convert src.png -depth 8 -alpha off -type TrueColor -endian MSB -compress none t_msb.tif && "
            "zint --filetype=emf -d 12345 -o zint.emf >/dev/null && "
            "zint --filetype=svg -d 12345 -o zint.svg >/dev/null";
        // The commands are chained with &&, so the first failure skips the rest. Whatever was made
        // before it is still loaded below.
        if (std::system(script.c_str()) != 0) c.ok = false;
        for (const auto& entry : std::filesystem::directory_iterator(c.dir)) {
            c.files[entry.path().filename().string()] = ReadAllBytes(entry.path().string());
        }
        return c;
    }
};

// An ImageMagick conversion of a file into raw 8-bit RGBA bytes.
inline std::vector<uint8_t> MagickRgba(const std::string& path) {
    // Written next to the input, so for corpus files it goes away together with the folder.
    const std::string out = path + ".rgba";
    const std::string cmd = "convert '" + path + "' -depth 8 rgba:'" + out + "'";
    // An empty result marks a failed conversion, and the size check in ExpectPixelsLike then
    // reports it.
    if (std::system(cmd.c_str()) != 0) return {};
    return ReadAllBytes(out);
}

}  // namespace zelkar::graphics::testing
