// Decoders checked against ImageMagick on a corpus made at test time, and
// encoders checked by decoding their output again.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/raster/raster.hpp"
#include "util/limits.hpp"

namespace zelkar::raster {
namespace {

namespace fs = std::filesystem;

// Draws one small RGBA picture, has command-line tools turn it into many file formats, adds BMP
// files built byte by byte, and stores a raw RGBA reading beside each corpus file. Suite set-up
// does this once and lists the files, each with its tolerance, in a shared vector that several
// tests loop over to check decoding, truncation, damage and pixel limits. If set-up cannot start,
// the shared directory pointer stays null and each test is skipped before its body runs. Other
// tests build icons, run-length data or bitmaps in memory and pass encoder output back through the
// decoder.
constexpr const char* kConvert = "/usr/bin/convert";
// Neither side is a multiple of eight, so rows end inside a byte at low bit depths and need
// padding in BMP. At 1 bit a row takes 2 bytes and 7 bits; at 24 bits it takes 69 bytes, padded to
// 72.
constexpr int kW = 23, kH = 17;

// Runs a command through the shell and returns what it wrote to standard output. Status receives
// the raw value of pclose, which is a wait status and not a plain exit code; it stays untouched
// when popen fails.
std::string Shell(const std::string& cmd, int* status = nullptr) {
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    // The pipe has been read to its end by now, so pclose waits for a command that can no longer
    // block on a full pipe.
    const int rc = pclose(f);
    if (status) *status = rc;
    return out;
}

// A file that cannot be opened yields an empty vector, not an error. Callers notice through a
// failed decode or through the size check in ExpectSamePixels.
std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The base picture: colour ramps, an opaque part, a half-transparent column band and a clear band.
uint32_t BasePixel(int x, int y) {
    // Columns 0 to 14 are opaque, 15 to 19 have alpha 128, and 20 to 22 are clear.
    const uint32_t a = x < 15 ? 255 : (x > 19 ? 0 : 128);
    // Packed as ARGB with alpha on top. Red peaks at 22 * 11 = 242 and green at 16 * 15 = 240, so
    // only blue wraps: at x + y = 38 it is 266 % 256 = 10.
    return (a << 24) | (uint32_t((x * 11) % 256) << 16) | (uint32_t((y * 15) % 256) << 8) | uint32_t(((x + y) * 7) % 256);
}

// Appends the low 16 bits with the low byte first, the byte order of BMP and ICO fields. Higher
// bits of x are dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
// Splits the value into two Put16 calls, low half first, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A BMP file written here for header variants that ImageMagick does not write.
// bpp 16, 24 or 32 (direct) or 2 (palette of four greys); masks used for bit fields.
std::vector<uint8_t> MakeBmp(uint32_t headerSize, int bpp, uint32_t compression, bool topDown, bool alpha,
                             uint32_t rm = 0, uint32_t gm = 0, uint32_t bm = 0, uint32_t am = 0) {
    std::vector<uint8_t> pixels;
    // BMP rows are padded to a multiple of four bytes. For 23 pixels at 24 bits: (552 + 31) / 32 *
    // 4 = 72; at 2 bits: (46 + 31) / 32 * 4 = 8.
    const size_t stride = (size_t(kW) * size_t(bpp) + 31) / 32 * 4;
    for (int fy = 0; fy < kH; ++fy) {
        // fy counts rows in file order. Bottom-up files store the last picture row first, so fy 0
        // maps to y = 16.
        const int y = topDown ? fy : kH - 1 - fy;
        std::vector<uint8_t> row;
        uint32_t bits = 0;
        int nbits = 0;
        for (int x = 0; x < kW; ++x) {
            uint32_t p = BasePixel(x, y);
            // Without alpha the base picture is made opaque but keeps its colours, including those
            // of the clear band. That lets files with and without an alpha channel be compared
            // pixel by pixel.
            if (!alpha) p |= 0xFF000000u;
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF, a = p >> 24;
            auto field = [](uint32_t v, uint32_t mask) -> uint32_t {
                // This must come before the bit counting, because __builtin_ctz and __builtin_clz
                // are undefined for zero.
                if (!mask) return 0;
                const int shift = __builtin_ctz(mask);
                const int width = 32 - __builtin_clz(mask >> shift);
                // Narrow fields keep the top bits of v: mask 0x7C00 has shift 10 and width 5, so
                // 242 becomes 30 and is stored as 0x7800. Fields wider than eight bits take v
                // unscaled in their low bits, so under a 10-bit mask 255 is 255 out of 1023.
                return ((v >> (8 - std::min(width, 8))) << shift) & mask;
            };
            if (bpp == 24) {
                // Direct 24-bit pixels are stored blue first.
                row.push_back(uint8_t(b));
                row.push_back(uint8_t(g));
                row.push_back(uint8_t(r));
            } else if (bpp == 16 || bpp == 32) {
                const uint32_t v = field(r, rm) | field(g, gm) | field(b, bm) | field(a, am);
                if (bpp == 16) Put16(row, v); else Put32(row, v);
            } else {  // 2-bit palette index by x
                // Indices are packed from the high bits down: the pixels 0, 1, 2, 3 make the byte
                // 0x1B. The base picture's colours are not used at this depth.
                bits = (bits << 2) | uint32_t(x % 4);
                nbits += 2;
                if (nbits == 8) {
                    row.push_back(uint8_t(bits));
                    bits = 0;
                    nbits = 0;
                }
            }
        }
        // The last byte is filled from its high end. 23 pixels leave the indices 0, 1, 2 over, six
        // bits of value 6, which are shifted by two to 0x18.
        if (nbits) row.push_back(uint8_t(bits << (8 - nbits)));
        row.resize(stride, 0);
        pixels.insert(pixels.end(), row.begin(), row.end());
    }
    std::vector<uint8_t> dib;
    Put32(dib, headerSize);
    Put32(dib, kW);
    // A negative height marks a top-down file; the cast stores it as two's complement, so -17
    // becomes 0xFFFFFFEF.
    Put32(dib, uint32_t(topDown ? -kH : kH));
    Put16(dib, 1);
    Put16(dib, uint16_t(bpp));
    Put32(dib, compression);
    // The rows were built first because this field needs their total size, padding included.
    Put32(dib, uint32_t(pixels.size()));
    Put32(dib, 2835);
    Put32(dib, 2835);
    Put32(dib, bpp == 2 ? 4 : 0);
    Put32(dib, 0);
    // From 52 bytes on, the masks are part of the header itself and sit at offsets 40, 44 and 48.
    if (headerSize >= 52) {
        Put32(dib, rm);
        Put32(dib, gm);
        Put32(dib, bm);
    }
    // The alpha mask lands at offset 52, which completes the 56-byte header.
    if (headerSize >= 56) Put32(dib, am);
    // Sets the header to exactly the declared size. Size 16 cuts it after the bit depth, dropping
    // compression and all that follows; 64 and 108 are filled up with zeros. It has to run before
    // masks or a palette are appended, or the cut would remove them as well.
    dib.resize(headerSize, 0);
    if (headerSize >= 108) dib[56] = 's', dib[57] = 'B', dib[58] = 'G', dib[59] = 'R';  // sRGB colour space tag
    // A 40-byte header has no room for masks, so with bit fields (compression 3) they follow it.
    // They do not count towards headerSize, but they do move the pixel offset, which is taken from
    // dib.size() below.
    if (headerSize == 40 && compression == 3) {
        Put32(dib, rm);
        Put32(dib, gm);
        Put32(dib, bm);
    }
    if (bpp == 2) {
        // The entries are the greys 0x00, 0x55, 0xAA and 0xFF. Each takes four bytes, the last of
        // them zero.
        for (uint32_t i = 0; i < 4; ++i) Put32(dib, i * 0x555555u);
    }
    std::vector<uint8_t> file{'B', 'M'};
    Put32(file, uint32_t(14 + dib.size() + pixels.size()));
    Put32(file, 0);
    // The offset from the start of the file to the pixels: the 14-byte file header plus the info
    // header and any masks or palette after it.
    Put32(file, uint32_t(14 + dib.size()));
    file.insert(file.end(), dib.begin(), dib.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

// Fixture that shares one temporary directory and one corpus list among all its tests, so the
// costly external tools run once per suite and not once per test.
class RasterCodec : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returning early leaves dir_ null, which SetUp takes as the sign to skip.
        if (access(kConvert, X_OK) != 0 || access("/usr/bin/cwebp", X_OK) != 0) return;
        // mkdtemp overwrites the X characters in place, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/zelkar_raster_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir_ = new fs::path(tmpl);
        // Base picture as PAM (RGBA).
        std::string pam = "P7\nWIDTH " + std::to_string(kW) + "\nHEIGHT " + std::to_string(kH) +
                          "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
        // A PAM file is its text header followed directly by raw samples, so the header bytes
        // start the vector and the pixels are appended to it.
        std::vector<uint8_t> base(pam.begin(), pam.end());
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint32_t p = BasePixel(x, y);
                // BasePixel packs ARGB, while PAM wants the bytes in the order R, G, B, A.
                base.insert(base.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
            }
        }
        WriteFile(*dir_ / "base.pam", base);
        const std::string in = (*dir_ / "base.pam").string();
        // Switching alpha off keeps the colour of each pixel, just as MakeBmp does when called
        // without alpha.
        const std::string opaque = in + " -alpha off";
        // Reduces alpha to on or off, since a GIF can only mark a pixel as fully transparent or
        // not.
        const std::string binaryAlpha = in + " -channel A -threshold 50% +channel";
        // name, ImageMagick arguments (input first), tolerance
        const std::vector<std::tuple<std::string, std::string, int>> made = {
            {"gray1.png", opaque + " -colorspace gray -define png:color-type=0 -define png:bit-depth=1", 0},
            {"gray2.png", opaque + " -colorspace gray -define png:color-type=0 -define png:bit-depth=2", 0},
            {"gray4.png", opaque + " -colorspace gray -define png:color-type=0 -define png:bit-depth=4", 0},
            {"gray8.png", opaque + " -colorspace gray -define png:color-type=0 -define png:bit-depth=8", 0},
            {"gray16.png", opaque + " -colorspace gray -define png:color-type=0 -define png:bit-depth=16", 1},
            {"graya8.png", in + " -colorspace gray -define png:color-type=4 -define png:bit-depth=8", 0},
            {"graya16.png", in + " -colorspace gray -define png:color-type=4 -define png:bit-depth=16", 1},
            {"rgb8.png", opaque + " -define png:color-type=2 -define png:bit-depth=8", 0},
            {"rgb16.png", opaque + " -define png:color-type=2 -define png:bit-depth=16", 1},
            {"rgba8.png", in + " -define png:color-type=6 -define png:bit-depth=8", 0},
            {"rgba16.png", in + " -define png:color-type=6 -define png:bit-depth=16", 1},
            {"pal1.png", opaque + " +dither -colors 2 -define png:color-type=3 -define png:bit-depth=1", 0},
            {"pal2.png", opaque + " +dither -colors 4 -define png:color-type=3 -define png:bit-depth=2", 0},
            {"pal4.png", opaque + " +dither -colors 16 -define png:color-type=3 -define png:bit-depth=4", 0},
            {"pal8.png", opaque + " +dither -colors 200 -define png:color-type=3", 0},
            {"pal8trns.png", binaryAlpha + " +dither -colors 50 PNG8:", 0},
            {"graytrns.png",
             opaque + " -colorspace gray -fill '#808080' -draw 'point 0,0' -transparent '#808080' -define png:color-type=0",
             0},
            {"rgbtrns.png",
             opaque + " -fill '#123456' -draw 'rectangle 0,0 3,3' -transparent '#123456' -define png:color-type=2", 0},
            {"adam7.png", in + " -interlace PNG", 0},
            {"adam7gray16.png", opaque + " -colorspace gray -interlace PNG -define png:bit-depth=16", 1},
            {"baseline.jpg", opaque + " -quality 90", 2},
            {"progressive.jpg", opaque + " -interlace JPEG", 2},
            {"gray.jpg", opaque + " -colorspace gray", 2},
            {"cmyk.jpg", opaque + " -colorspace CMYK", 3},
            {"trns.gif", binaryAlpha + " +dither -colors 200", 0},
            {"interlace.gif", binaryAlpha + " +dither -colors 200 -interlace GIF", 0},
            {"pal1.bmp", opaque + " +dither -colors 2 -type palette BMP3:", 0},
            {"pal4.bmp", opaque + " +dither -colors 16 -type palette BMP3:", 0},
            {"pal8.bmp", opaque + " +dither -colors 250 -type palette BMP3:", 0},
            {"rle8.bmp", opaque + " +dither -colors 250 -type palette -compress RLE BMP3:", 0},
            {"rgb24.bmp", opaque + " BMP3:", 0},
            {"os2.bmp", opaque + " BMP2:", 0},
            {"rgb565.bmp", opaque + " -define bmp:subtype=RGB565 BMP:", 1},
            {"argb32.bmp", in + " BMP:", 0},
        };
        // Every tool runs from one shell script, in parallel.
        std::string script = "export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1\n";
        for (const auto& [name, args, tol] : made) {
            std::string target = (*dir_ / name).string();
            std::string cmdArgs = args;
            // A trailing "FORMAT:" prefix belongs to the output name.
            const size_t space = cmdArgs.rfind(' ');
            // Turns arguments ending in "-type palette BMP3:" into the target
            // "BMP3:/tmp/.../pal1.bmp" and cuts the prefix off the arguments. Left in place, it
            // would stand apart from the file name it has to qualify.
            if (!cmdArgs.empty() && cmdArgs.back() == ':') {
                target = cmdArgs.substr(space + 1) + target;
                cmdArgs = cmdArgs.substr(0, space);
            }
            // Each command runs in the background with its errors discarded. One that fails simply
            // leaves no file, and the existence check after the script keeps that name out of the
            // corpus.
            script += std::string(kConvert) + " " + cmdArgs + " '" + target + "' 2>/dev/null &\n";
        }
        const std::string d = dir_->string() + "/";
        script += std::string(kConvert) + " " + in + " -resize 16x16! " + d + "s16.png &\n";
        script += std::string(kConvert) + " " + in + " -resize 32x32! " + d + "s32.png &\n";
        script += std::string(kConvert) + " " + in + " -resize 256x256! " + d + "s256.png &\n";
        script += std::string(kConvert) + " " + in + " " + d + "base.png &\n";
        // The icon and WebP commands below read s16.png, s32.png, s256.png and base.png, so these
        // must be complete before any of them starts.
        script += "wait\n";
        // Icons: the 32 x 32 (BMP entries) and 256 x 256 (PNG entry) pictures are the largest.
        script += std::string(kConvert) + " " + d + "s16.png " + d + "s32.png " + d + "bmp.ico &\n";
        script += std::string(kConvert) + " " + d + "s16.png " + d + "s256.png " + d + "png.ico &\n";
        script += "cwebp -quiet -q 80 " + d + "base.png -o " + d + "lossy.webp &\n";
        script += "cwebp -quiet -lossless " + d + "base.png -o " + d + "lossless.webp &\n";
        // The subshell goes to the background as a whole, but its steps are chained with &&: the
        // mirrored second frame has to exist before img2webp can join the two pictures.
        script += "(" + std::string(kConvert) + " " + d + "s32.png -flop " + d + "s32f.png && img2webp -lossless " + d +
                  "s32.png " + d + "s32f.png -o " + d + "anim.webp >/dev/null 2>&1 && img2webp -lossy " + d + "s32.png " + d +
                  "s32f.png -o " + d + "animlossy.webp >/dev/null 2>&1) &\n";
        script += "wait\n";
        // Returns only after the final wait, so the existence checks below see finished files.
        Shell(script);
        for (const auto& [name, args, tol] : made) {
            // The frame selector is empty for these files because each holds a single picture.
            if (fs::exists(*dir_ / name)) corpus_->push_back({name, tol, ""});
        }
        // Header variants written here.
        WriteFile(*dir_ / "v4argb.bmp", MakeBmp(108, 32, 3, false, true, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u));
        // Five bits a channel and an alpha mask of zero, stored in a 56-byte header.
        WriteFile(*dir_ / "v3rgb555.bmp", MakeBmp(56, 16, 3, false, false, 0x7C00, 0x3E0, 0x1F, 0));
        // The masks put red, green and blue in bytes 1, 2 and 3 of each pixel and leave byte 0
        // unused. A reader that assumes the usual blue-first order gets wrong colours here.
        WriteFile(*dir_ / "v2rgb32.bmp", MakeBmp(52, 32, 3, false, false, 0xFF00, 0xFF0000, 0xFF000000u, 0));
        // Ten bits a channel, with the masks placed after a 40-byte header.
        WriteFile(*dir_ / "infomasks.bmp", MakeBmp(40, 32, 3, false, false, 0x3FF00000, 0xFFC00, 0x3FF, 0));
        WriteFile(*dir_ / "topdown.bmp", MakeBmp(40, 24, 0, true, false));
        WriteFile(*dir_ / "pal2.bmp", MakeBmp(40, 2, 0, false, false));
        // Only four of the six variants join the corpus. v2rgb32.bmp and pal2.bmp have no stored
        // reference reading and are checked by HandWrittenBmpVariants alone.
        for (const char* name : {"v4argb.bmp", "v3rgb555.bmp", "infomasks.bmp", "topdown.bmp"}) {
            corpus_->push_back({name, 1, ""});
        }
        // "[1]" makes ImageMagick read the second picture of the icon. The 16 x 16 picture was
        // written first, so index 1 is the larger one, which DecodeBitmap is expected to choose.
        if (fs::exists(*dir_ / "bmp.ico")) corpus_->push_back({"bmp.ico", 0, "[1]"});
        if (fs::exists(*dir_ / "png.ico")) corpus_->push_back({"png.ico", 0, "[1]"});
        if (fs::exists(*dir_ / "lossless.webp")) corpus_->push_back({"lossless.webp", 0, ""});
        if (fs::exists(*dir_ / "lossy.webp")) corpus_->push_back({"lossy.webp", 4, ""});
        // ImageMagick's reading of every file, again in parallel.
        std::string oracles = "export MAGICK_THREAD_LIMIT=1 OMP_NUM_THREADS=1\n";
        for (const Entry& e : *corpus_) {
            // The quotes keep the shell from treating "[1]" as a file pattern. The rgba: output is
            // bare samples without a header, so its size must be width * height * 4.
            oracles += std::string(kConvert) + " '" + d + e.name + e.frame + "' -depth 8 rgba:" + d + e.name +
                       ".rgba 2>/dev/null &\n";
        }
        Shell(oracles + "wait\n");
    }
    // Also runs when set-up returned early, hence the null check. The list is emptied but not
    // freed, so it can be filled again if the suite is run another time in the same process.
    static void TearDownTestSuite() {
        if (dir_) fs::remove_all(*dir_);
        delete dir_;
        dir_ = nullptr;
        corpus_->clear();
    }
    // Runs before each test body, which is why the tests can dereference dir_ without checking it.
    void SetUp() override {
        if (!dir_) GTEST_SKIP() << "ImageMagick or cwebp missing";
    }

    // ImageMagick's RGBA of a corpus file (8 bits a channel), made in set-up.
    static std::vector<uint8_t> Oracle(const std::string& name) { return ReadFile(*dir_ / (name + ".rgba")); }
    // ImageMagick's RGBA of any file.
    static std::vector<uint8_t> OracleOf(const fs::path& file, const std::string& frame = "") {
        const std::string out = Shell(std::string(kConvert) + " '" + file.string() + frame + "' -depth 8 rgba:- 2>/dev/null");
        return {out.begin(), out.end()};
    }

    struct Entry {
        std::string name;
        // Largest difference allowed in any one channel after premultiplying, on the scale 0 to
        // 255.
        int tolerance;
        // ImageMagick's selector for one picture of a file, or empty. It is used only for the
        // reference reading and never passed to our decoder.
        std::string frame;
    };
    static inline fs::path* dir_ = nullptr;
    static inline std::vector<Entry>* corpus_ = new std::vector<Entry>();
};

// Compares premultiplied values (colours under alpha 0 do not count).
void ExpectSamePixels(const Bitmap& b, const std::vector<uint8_t>& rgba, int tolerance, const std::string& what) {
    // Also guards the indexing below. A failed ASSERT leaves this helper only; the calling test
    // goes on.
    ASSERT_EQ(rgba.size(), size_t(b.Width()) * size_t(b.Height()) * 4) << what;
    int worst = 0;
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            const uint8_t* o = &rgba[(size_t(y) * size_t(b.Width()) + size_t(x)) * 4];
            // The reference bytes come as R, G, B, A and are packed into ARGB to match what
            // GetPixel returns.
            const uint32_t want = Premultiply((uint32_t{o[3]} << 24) | (uint32_t{o[0]} << 16) | (uint32_t{o[1]} << 8) | o[2]);
            const uint32_t got = Premultiply(b.GetPixel(x, y));
            for (int s = 0; s < 32; s += 8) {
                const int d = std::abs(int((want >> s) & 0xFF) - int((got >> s) & 0xFF));
                if (d > worst) worst = d;
                if (d > tolerance) {
                    ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") " << std::hex << got << " vs " << want;
                    // One report per picture is enough: a wrong decode would otherwise add a
                    // failure for nearly every pixel.
                    return;
                }
            }
        }
    }
}

TEST_F(RasterCodec, CorpusDecodesLikeImageMagick) {
    // A full set-up gives 42 files: 34 from the table, 4 written by hand, 2 icons and 2 WebP
    // files. At most two may therefore be missing; a broken tool cannot quietly shrink the test to
    // nothing.
    ASSERT_GE(corpus_->size(), 40u);
    for (const Entry& e : *corpus_) {
        const auto bytes = ReadFile(*dir_ / e.name);
        auto bitmap = DecodeBitmap(bytes);
        ASSERT_TRUE(bitmap) << e.name;
        EXPECT_EQ(bitmap->GetColorType(), kNative32);
        ExpectSamePixels(*bitmap, Oracle(e.name), e.tolerance, e.name);
    }
}

TEST_F(RasterCodec, HandWrittenBmpVariants) {
    // Two bits a pixel: columns cycle through four greys.
    auto b = DecodeBitmap(ReadFile(*dir_ / "pal2.bmp"));
    ASSERT_TRUE(b);
    // Eight columns cover two full bytes of indices. Column 2, for example, has index 2 and must
    // read 0xFFAAAAAA.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(b->GetPixel(x, 3), 0xFF000000u | uint32_t(x % 4) * 0x555555u) << x;
    EXPECT_TRUE(b->IsOpaque());
    // Top-down and bottom-up pictures agree; the alpha mask of a v4 header is used.
    auto top = DecodeBitmap(ReadFile(*dir_ / "topdown.bmp"));
    auto v2 = DecodeBitmap(ReadFile(*dir_ / "v2rgb32.bmp"));  // masks in a 52-byte header
    ASSERT_TRUE(v2 && top);
    // The two files hold the same opaque picture but differ in row order, pixel size and channel
    // order, so equality checks all three at once.
    EXPECT_EQ(v2->ReadPixels(), top->ReadPixels());
    // OS/2 2.x headers of 16 and 64 bytes.
    for (uint32_t size : {16u, 64u}) {
        auto os2 = DecodeBitmap(MakeBmp(size, 24, 0, false, false));
        ASSERT_TRUE(os2) << size;
        EXPECT_EQ(os2->ReadPixels(), top->ReadPixels()) << size;
    }
    auto v4 = DecodeBitmap(ReadFile(*dir_ / "v4argb.bmp"));
    ASSERT_TRUE(top && v4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            EXPECT_EQ(top->GetPixel(x, y), BasePixel(x, y) | 0xFF000000u);
            // The expected value goes through premultiplying and back because that round trip
            // loses precision at alpha 128 and loses the colour completely at alpha 0.
            EXPECT_EQ(v4->GetPixel(x, y), Unpremultiply(Premultiply(BasePixel(x, y))));
        }
    }
    EXPECT_FALSE(v4->IsOpaque());

    // RLE4 with absolute runs, an end of line, a delta skip (transparent) and the end.
    std::vector<uint8_t> rle = {4, 0x12, 0, 3, 0x34, 0x50, 0, 0, 0, 2, 1, 1, 2, 0x66, 0, 1};
    std::vector<uint8_t> dib;
    Put32(dib, 40);
    Put32(dib, 5);
    Put32(dib, 3);
    Put16(dib, 1);
    Put16(dib, 4);
    // Compression 2 is run-length coding with four bits a pixel.
    Put32(dib, 2);
    Put32(dib, uint32_t(rle.size()));
    Put32(dib, 0);
    Put32(dib, 0);
    // Seven palette entries, so the indices 0 to 6 used by the data are all defined.
    Put32(dib, 7);
    Put32(dib, 0);
    for (uint32_t i = 0; i < 7; ++i) Put32(dib, i * 0x111111u);
    std::vector<uint8_t> file{'B', 'M'};
    Put32(file, uint32_t(14 + dib.size() + rle.size()));
    Put32(file, 0);
    Put32(file, uint32_t(14 + dib.size()));
    file.insert(file.end(), dib.begin(), dib.end());
    file.insert(file.end(), rle.begin(), rle.end());
    auto r = DecodeBitmap(file);
    ASSERT_TRUE(r);
    const uint32_t c = 0xFF000000u;
    // Bottom row (y = 2): 1 2 1 2 then 3 4 5 in absolute mode, cut at width 5.
    const uint32_t bottom[5] = {c | 0x111111u, c | 0x222222u, c | 0x111111u, c | 0x222222u, c | 0x333333u};
    for (int x = 0; x < 5; ++x) EXPECT_EQ(r->GetPixel(x, 2), bottom[x]) << x;
    // Middle row: skipped by the delta to (1, 2) then two pixels 6, 6; the rest stays transparent.
    EXPECT_EQ(r->GetPixel(0, 1), 0u);
    // The file counts rows from the bottom. The end of line leads to file row 1, and the delta
    // then moves to column 1 of file row 2, which is y = 0. The two pixels of index 6 are
    // therefore expected at (1, 0) and (2, 0).
    EXPECT_EQ(r->GetPixel(0, 0), 0u);
    EXPECT_EQ(r->GetPixel(1, 0), c | 0x666666u);
    EXPECT_EQ(r->GetPixel(2, 0), c | 0x666666u);
    EXPECT_EQ(r->GetPixel(3, 0), 0u);
    EXPECT_FALSE(r->IsOpaque());
}

// A DIB for an icon entry: n x n, 24 or 32 bits, height doubled, with an AND mask.
std::vector<uint8_t> IconDib(int bpp, uint32_t colour, uint8_t maskRow0, int n = 2) {
    std::vector<uint8_t> d;
    Put32(d, 40);
    Put32(d, uint32_t(n));
    // Icon DIBs declare twice the picture height because the colour rows and the mask rows are
    // counted together.
    Put32(d, uint32_t(2 * n));
    Put16(d, 1);
    Put16(d, uint16_t(bpp));
    // Compression, image size, both resolutions and both palette counts, all left at zero.
    for (int i = 0; i < 6; ++i) Put32(d, 0);
    for (int y = 0; y < n; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < n; ++x) {
            row.insert(row.end(), {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16)});
            if (bpp == 32) row.push_back(uint8_t(colour >> 24));
        }
        // Rounds the row up to four bytes: two 24-bit pixels take 6 bytes and become 8, while two
        // 32-bit pixels are already 8.
        row.resize((row.size() + 3) / 4 * 4, 0);
        d.insert(d.end(), row.begin(), row.end());
    }
    // AND mask rows (bottom-up): the first file row is the bottom picture row.
    for (int y = 0; y < n; ++y) {
        const uint8_t m = y == 0 ? maskRow0 : 0;
        // One bit a pixel, leftmost pixel in the high bit, so 0x80 masks column 0. Four bytes are
        // the padded size of a mask row for widths up to 32.
        d.insert(d.end(), {m, 0, 0, 0});
    }
    return d;
}

TEST_F(RasterCodec, IconsPickTheLargestThenDeepestEntry) {
    // Entry 0 is red at 24 bits with its bottom-left pixel masked, entry 1 is half-transparent red
    // at 32 bits, and entry 2 is a single blue pixel. Size rules out the last; depth decides
    // between the first two.
    const std::vector<std::vector<uint8_t>> dibs = {IconDib(24, 0x00FF0000u, 0x80), IconDib(32, 0x80FF0000u, 0),
                                                    IconDib(24, 0x000000FFu, 0, 1)};
    const uint8_t sizes[3][2] = {{2, 2}, {2, 2}, {1, 1}};
    const uint16_t depths[3] = {24, 32, 24};
    auto makeIco = [&](const std::vector<int>& order) {
        std::vector<uint8_t> ico;
        Put16(ico, 0);
        Put16(ico, 1);
        Put16(ico, uint16_t(order.size()));
        // Picture data starts after the 6-byte header and one 16-byte directory entry per picture,
        // at 54 for three entries. With the order 0, 1, 2 the DIBs take 64, 64 and 48 bytes, so
        // the offsets are 54, 118 and 182.
        uint32_t offset = uint32_t(6 + 16 * order.size());
        for (int i : order) {
            ico.insert(ico.end(), {sizes[i][0], sizes[i][1], 0, 0});
            Put16(ico, 1);
            Put16(ico, depths[i]);
            Put32(ico, uint32_t(dibs[size_t(i)].size()));
            Put32(ico, offset);
            offset += uint32_t(dibs[size_t(i)].size());
        }
        // The data must follow in the same order as the directory, because the offsets were summed
        // in that order.
        for (int i : order) ico.insert(ico.end(), dibs[size_t(i)].begin(), dibs[size_t(i)].end());
        return ico;
    };
    // The 32-bit entry wins whatever the order; its alpha is used and the AND mask is not.
    for (const auto& order : {std::vector<int>{0, 1, 2}, std::vector<int>{2, 1, 0}}) {
        auto b = DecodeBitmap(makeIco(order));
        ASSERT_TRUE(b);
        EXPECT_EQ(b->Width(), 2);
        EXPECT_EQ(b->GetPixel(0, 1), 0x80FF0000u);
    }
    // Without it, the 24-bit entry: opaque, except where the AND mask is set (bottom-left).
    auto b = DecodeBitmap(makeIco({2, 0}));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetPixel(0, 1), 0u);
    EXPECT_EQ(b->GetPixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(b->GetPixel(0, 0), 0xFFFF0000u);
}

TEST_F(RasterCodec, AnimatedWebpGivesItsFirstFrame) {
    const auto bytes = ReadFile(*dir_ / "anim.webp");
    ASSERT_FALSE(bytes.empty());
    auto frame = DecodeBitmap(bytes);
    auto source = DecodeBitmap(ReadFile(*dir_ / "s32.png"));
    ASSERT_TRUE(frame && source);
    EXPECT_EQ(frame->ReadPixels(), source->ReadPixels());  // the first frame is lossless
    // A lossy frame keeps its alpha in a separate chunk.
    auto lossy = DecodeBitmap(ReadFile(*dir_ / "animlossy.webp"));
    ASSERT_TRUE(lossy);
    EXPECT_EQ(lossy->GetPixel(0, 0) >> 24, 255u);
    // The right edge of the base picture is clear. A decoder that ignored the alpha chunk would
    // return an opaque pixel here.
    EXPECT_EQ(lossy->GetPixel(31, 0) >> 24, 0u);
    // The lossy frame can only be close to its source, so red may differ by up to 12 at a point
    // well inside the opaque part.
    EXPECT_NEAR(int((lossy->GetPixel(3, 3) >> 16) & 0xFF), int((source->GetPixel(3, 3) >> 16) & 0xFF), 12);
    // Every prefix in steps of 64 bytes, starting with the empty one, must give either no bitmap
    // or one with the frame's real width.
    for (size_t n = 0; n < bytes.size(); n += 64) {
        auto b = DecodeBitmap(std::span<const uint8_t>(bytes.data(), n));
        if (b) {
            EXPECT_EQ(b->Width(), 32);
        }
    }
}

TEST_F(RasterCodec, TruncatedAndDamagedFilesGiveNoBitmapOrAValidOne) {
    for (const Entry& e : *corpus_) {
        const auto bytes = ReadFile(*dir_ / e.name);
        for (size_t n = 0; n < bytes.size(); n += 64) {
            auto b = DecodeBitmap(std::span<const uint8_t>(bytes.data(), n));
            if (b) {
                // A partial file may still decode, but then the bitmap has to hold a complete set
                // of pixels for the size it reports.
                EXPECT_EQ(b->ReadPixels().size(), size_t(b->Width()) * size_t(b->Height())) << e.name << " at " << n;
            }
        }
        // Every sixteenth byte flipped in turn.
        std::vector<uint8_t> damaged = bytes;
        for (size_t i = 0; i < damaged.size(); i += 16) {
            damaged[i] ^= 0x5A;
            auto b = DecodeBitmap(damaged);
            if (b) {
                EXPECT_GT(b->Width(), 0);
            }
            // Applying the same XOR again restores the byte, so each round tests exactly one
            // damaged byte.
            damaged[i] ^= 0x5A;
        }
    }
    EXPECT_FALSE(DecodeBitmap({}));
    // Begins with the BMP signature but ends after 20 bytes, too short for a file header and a
    // 40-byte info header.
    const uint8_t junk[] = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(DecodeBitmap(junk));
}

TEST_F(RasterCodec, PicturesCutShortKeepTheirFirstRows) {
    // Noise does not compress, so half the file holds about half the rows.
    auto b = Bitmap::Make(ImageInfo::Make(64, 64, ColorType::Rgba8888, AlphaType::Opaque));
    std::vector<uint32_t> px(64 * 64);
    // A fixed seed for a simple generator gives the same noise on each run. Its top 24 bits become
    // the colour, and alpha is forced to opaque.
    uint32_t seed = 9;
    for (auto& v : px) v = 0xFF000000u | ((seed = seed * 1664525u + 1013904223u) >> 8);
    b->WritePixels(px);
    for (EncodedFormat f : {EncodedFormat::Png, EncodedFormat::Jpeg}) {
        MemoryStream out;
        ASSERT_TRUE(EncodeImage(*b, f, 100, out));
        const auto bytes = out.ToArray();
        auto full = DecodeBitmap(bytes);
        auto half = DecodeBitmap(std::span<const uint8_t>(bytes.data(), bytes.size() / 2));
        ASSERT_TRUE(full && half) << int(f);
        EXPECT_TRUE(full->IsOpaque());
        // Rows that were never read stay transparent, so the shortened picture must not report
        // itself as opaque.
        EXPECT_FALSE(half->IsOpaque());
        for (int x = 0; x < 64; ++x) {
            // Compared with the full decode and not with the source pixels, since JPEG changes the
            // values even at quality 100.
            EXPECT_EQ(half->GetPixel(x, 2), full->GetPixel(x, 2));
            EXPECT_EQ(half->GetPixel(x, 63), 0u);
        }
    }
}

TEST_F(RasterCodec, OversizedPicturesAreRefused) {
    // A PNG header claiming 40000 x 10 and a BMP claiming 20000 x 20000.
    auto png = ReadFile(*dir_ / "rgb8.png");
    // A PNG stores its width big-endian at offset 16, after the 8-byte signature and the length
    // and type of the first chunk. 0x9C40 is 40000; the height keeps its value.
    png[16] = 0;
    png[17] = 0;
    png[18] = 0x9C;
    png[19] = 0x40;
    EXPECT_FALSE(DecodeBitmap(png));
    auto bmp = MakeBmp(40, 24, 0, false, false);
    // BMP keeps width at offset 18 and height at 22, low byte first, and 0x4E20 is 20000. The
    // upper two bytes of each are already zero because the file is small and bottom-up; a negative
    // height would have left 0xFF there.
    bmp[18] = 0x20, bmp[19] = 0x4E, bmp[22] = 0x20, bmp[23] = 0x4E;
    EXPECT_FALSE(DecodeBitmap(bmp));
    // A text chunk declaring 1.6 GB in a small file is not allocated.
    auto text = ReadFile(*dir_ / "rgb8.png");
    const uint8_t chunk[] = {0x60, 0xF8, 0x00, 0x25, 't', 'E', 'X', 't', 'a', 'b'};
    // Offset 33 is the first chunk boundary after the header: 8 bytes of signature and 25 for IHDR
    // with its length, type and checksum. The inserted length is 0x60F80025, about 1.6 billion
    // bytes, with only two bytes of its text present.
    text.insert(text.begin() + 33, std::begin(chunk), std::end(chunk));
    EXPECT_FALSE(DecodeBitmap(text));
}

TEST_F(RasterCodec, ALoweredPixelLimitRefusesLargerPictures) {
    // Every decoder keeps to the process's decode limit; raising it back restores decoding.
    struct Restore {
        // The limit applies to the whole process. A destructor puts it back even if the test
        // leaves early, so later tests can still decode.
        ~Restore() { limits::SetDecodePixelLimit(limits::kMaxPicturePixels); }
    } restore;
    // The picture has 23 * 17 = 391 pixels. A limit of 390 must refuse every file and 391 must
    // accept it, which shows that the limit is inclusive.
    for (const int64_t limit : {int64_t{kW} * kH - 1, int64_t{kW} * kH}) {
        limits::SetDecodePixelLimit(limit);
        for (const Entry& e : *corpus_) {
            // The icons hold other sizes: 16 x 16 is 256 pixels and passes under both limits,
            // while 32 x 32 is 1024 and passes under neither. The equality below does not fit
            // them.
            if (e.name.ends_with(".ico")) continue;  // entries smaller than the corpus size
            EXPECT_EQ(DecodeBitmap(ReadFile(*dir_ / e.name)) != nullptr, limit == int64_t{kW} * kH) << e.name;
        }
    }
    limits::SetDecodePixelLimit(0);
    // Zero is raised to one, so the limit in force is still positive.
    EXPECT_EQ(limits::DecodePixelLimit(), 1);
}

TEST_F(RasterCodec, CodecDescriptionAndDecodeIntoADescription) {
    auto codec = Codec::Make(ReadFile(*dir_ / "baseline.jpg"));
    ASSERT_TRUE(codec);
    EXPECT_EQ(codec->Format(), EncodedFormat::Jpeg);
    EXPECT_EQ(codec->Info(), ImageInfo::Make(kW, kH, kNative32, AlphaType::Opaque));
    // The last argument asks for an sRGB-tagged result, which the check on Info().srgb below
    // confirms.
    auto rgba = codec->Decode(ImageInfo::Make(kW, kH, ColorType::Rgba8888, AlphaType::Opaque, true));
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->GetColorType(), ColorType::Rgba8888);
    EXPECT_TRUE(rgba->Info().srgb);
    // Decoding does not scale: a description whose width differs by one pixel gives no bitmap.
    EXPECT_FALSE(codec->Decode(ImageInfo::Make(kW + 1, kH, kNative32, AlphaType::Opaque)));
    auto png = Codec::Make(ReadFile(*dir_ / "rgba8.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->Info().alphaType, AlphaType::Unpremul);
    EXPECT_FALSE(png->Decode(ImageInfo::Make(kW, kH, ColorType::Rgb565, AlphaType::Opaque)));
    EXPECT_FALSE(Codec::Make(std::vector<uint8_t>(100, 7)));
}

// A drawn picture: bars, a translucent box and an anti-aliased diagonal.
std::unique_ptr<Bitmap> Drawn(AlphaType at) {
    auto b = Bitmap::Make(ImageInfo::Make(40, 20, ColorType::Rgba8888, at));
    Canvas c(*b);
    // The clear colour follows the alpha type: white for an opaque bitmap and transparent for the
    // other, so the premultiplied version keeps clear and translucent areas for the encoders.
    c.Clear(at == AlphaType::Opaque ? 0xFFFFFFFFu : 0);
    Paint p;
    // Bars start every 3.5 pixels and are 1.5 wide, so every other one begins halfway through a
    // pixel. The same paint is then altered for the box and the line, which makes the order of
    // these calls matter.
    for (int i = 0; i < 10; ++i) c.DrawRect(Rect::FromXYWH(i * 3.5f, 0, 1.5f, 20), p);
    p.color = 0x8040C020u;
    c.DrawRect({5, 5, 30, 15}, p);
    p.antiAlias = true;
    p.style = PaintStyle::Stroke;
    p.strokeWidth = 1.5f;
    p.color = 0xFFFF0000u;
    c.DrawLine(0, 0, 40, 20, p);
    return b;
}

TEST_F(RasterCodec, PngOutputDecodesToThePixelsDrawn) {
    for (AlphaType at : {AlphaType::Premul, AlphaType::Opaque}) {
        auto b = Drawn(at);
        MemoryStream out;
        out.WriteByte(0xAA);  // encoding appends at the stream's position
        ASSERT_TRUE(EncodeImage(*b, EncodedFormat::Png, 100, out));
        auto all = out.ToArray();
        EXPECT_EQ(all[0], 0xAA);
        // Drops the marker byte so that the rest is a complete PNG file on its own.
        const std::vector<uint8_t> png(all.begin() + 1, all.end());
        const fs::path file = *dir_ / "out.png";
        WriteFile(file, png);
        std::vector<uint8_t> expected;
        for (uint32_t v : b->ReadPixels()) expected.insert(expected.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), uint8_t(v >> 24)});
        // Zero tolerance: PNG is lossless, so an independent reader must find exactly the drawn
        // pixels. The next check repeats this with our own decoder.
        ExpectSamePixels(*b, OracleOf(file), 0, "ImageMagick reading our PNG");
        auto back = DecodeBitmap(png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ReadPixels(), b->ReadPixels());
        // The alpha type has to survive too: an opaque bitmap must not come back with
        // transparency, nor a translucent one without it.
        EXPECT_EQ(back->IsOpaque(), at == AlphaType::Opaque);
    }
}

// PNGs take the smallest colour type that holds every pixel exactly; the
// pixels come back unchanged whichever it is.
TEST_F(RasterCodec, PngColourTypeFollowsThePixels) {
    // n colours: gray levels, colours, or either with alpha (unpremultiplied ARGB).
    auto levels = [](int n, uint32_t alpha, bool colour) {
        std::vector<uint32_t> v;
        for (int i = 0; i < n; ++i) {
            // Up to 256 entries the levels are spread evenly over 0 to 255: 16 entries step by 17.
            // Beyond that they count up and start again, so entry 299 has level 43.
            const uint32_t g = static_cast<uint32_t>(n > 256 ? i % 256 : i * 255 / std::max(1, n - 1));
            // For small sets green is the inverse of the level. For 300 entries it is 0 for the
            // first 256 and 40 for the rest, which keeps repeated levels apart and gives 300
            // distinct colours, too many for a palette.
            const uint32_t other = colour ? (n > 256 ? 40 * static_cast<uint32_t>(i / 256) : 255 - g) : g;
            // Many translucent colours: every other one opaque, so that
            // premultiplying does not merge them.
            const uint32_t a = n > 256 && alpha != 0xFF && i % 2 != 0 ? 0xFFu : alpha;
            v.push_back(a << 24 | g << 16 | other << 8 | g);
        }
        return v;
    };
    struct Case {
        // Repeated over the 300 pixels of a 20 x 15 bitmap, so even the largest set appears once
        // in full.
        std::vector<uint32_t> colours;
        uint8_t colorType;  // IHDR colour type: 0 gray, 2 RGB, 3 palette, 4 gray + alpha, 6 RGBA
        uint8_t depth;
    };
    const Case cases[] = {
        {{0xFF000000u, 0xFFFFFFFFu}, 0, 1},
        {{0xFFFFFFFFu}, 0, 1},
        {{0xFF808080u, 0xFF101010u}, 3, 1},
        {{0xFF000000u, 0xFFFF0000u}, 3, 1},
        {{0x80FFFFFFu, 0xFF000000u}, 3, 1},
        {{0x00000000u, 0xFF000000u}, 3, 1},
        {{0x80FF0000u, 0xFF0000FFu, 0xFF00FF00u}, 3, 2},
        {levels(16, 0xFF, true), 3, 4},
        {levels(16, 0xFF, false), 3, 4},
        {levels(17, 0xFF, false), 0, 8},
        {levels(17, 0xFF, true), 3, 8},
        {levels(300, 0xFF, false), 0, 8},
        {levels(300, 0xFF, true), 2, 8},
        {levels(300, 0x80, false), 4, 8},
        {levels(300, 0x80, true), 6, 8},
    };
    for (const Case& c : cases) {
        auto b = Bitmap::Make(ImageInfo::Make(20, 15, ColorType::Bgra8888, AlphaType::Premul));
        ASSERT_TRUE(b);
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 20; ++x) b->Row(y)[x] = b->ToStored(c.colours[size_t(x + 20 * y) % c.colours.size()]);
        // The rows were written directly through Row, so the bitmap has to be told that its pixels
        // changed before it is encoded.
        b->NotifyPixelsChanged();
        MemoryStream out;
        ASSERT_TRUE(EncodeImage(*b, EncodedFormat::Png, 100, out));
        const auto png = out.ToArray();
        ASSERT_GT(png.size(), 26u);
        const std::string what = std::to_string(c.colours.size()) + " colours from " + std::to_string(c.colours[0]);
        // In a PNG, offset 24 holds the bit depth and 25 the colour type: 8 bytes of signature, 8
        // of chunk length and type, and 4 each for width and height come first.
        EXPECT_EQ(png[25], c.colorType) << what;
        EXPECT_EQ(png[24], c.depth) << what;
        auto back = DecodeBitmap(png);
        ASSERT_TRUE(back);
        // Compared with what the bitmap really holds and not with the listed colours, since
        // premultiplied storage may already have rounded the translucent ones.
        EXPECT_EQ(back->ReadPixels(), b->ReadPixels()) << what;
    }
}

// Bars of two colours with one pixel of a third: wherever it lies (first or
// last pixel of a row, at or inside a group of eight), the third colour
// counts and comes back.
TEST_F(RasterCodec, PngCountsAColourMetOnce) {
    const int32_t W = 41, H = 6;
    // The x values mark the edges of groups of eight: 0 and 8 begin a group, 7 and 15 end one, 33
    // lies inside one, and 40 is alone after five full groups in a row of 41.
    const std::pair<int32_t, int32_t> places[] = {{0, 0}, {7, 2}, {8, 3}, {15, 5}, {40, 5}, {33, 1}};
    for (const auto& [px, py] : places) {
        auto b = Bitmap::Make(ImageInfo::Make(W, H, ColorType::Rgba8888, AlphaType::Opaque));
        ASSERT_TRUE(b);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x) b->Row(y)[x] = b->ToStored((x / 3) % 2 != 0 ? 0xFF000000u : 0xFFFFFFFFu);
        b->Row(py)[px] = b->ToStored(0xFF0000FFu);
        b->NotifyPixelsChanged();
        MemoryStream out;
        ASSERT_TRUE(EncodeImage(*b, EncodedFormat::Png, 100, out));
        const auto png = out.ToArray();
        ASSERT_GT(png.size(), 26u);
        const std::string where = std::to_string(px) + "," + std::to_string(py);
        EXPECT_EQ(png[25], 3) << where;  // palette
        // Three colours need two bits an index. If the single pixel were overlooked, the picture
        // would count as black and white and need only one.
        EXPECT_EQ(png[24], 2) << where;
        auto back = DecodeBitmap(png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->ReadPixels(), b->ReadPixels()) << where;
    }
}

TEST_F(RasterCodec, JpegAndWebpOutputDecodeCloseToThePixels) {
    auto b = Drawn(AlphaType::Opaque);
    for (EncodedFormat f : {EncodedFormat::Jpeg, EncodedFormat::Webp}) {
        MemoryStream out;
        ASSERT_TRUE(EncodeImage(*b, f, 100, out));
        const auto bytes = out.ToArray();
        EXPECT_EQ(DetectFormat(bytes), f);
        auto back = DecodeBitmap(bytes);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->Width(), 40);
        double err = 0;
        const auto a = b->ReadPixels(), c = back->ReadPixels();
        for (size_t i = 0; i < a.size(); ++i) {
            // Stops below bit 24, so only blue, green and red enter the sum. The source is opaque
            // and alpha is not measured.
            for (int s = 0; s < 24; s += 8) err += std::abs(int((a[i] >> s) & 0xFF) - int((c[i] >> s) & 0xFF));
        }
        if (f == EncodedFormat::Webp) {
            EXPECT_EQ(err, 0) << "quality 100 is lossless";
        } else {
            // Mean error per channel value. The 40 x 20 picture has 2400 of them, so the sum must
            // stay below 7200.
            EXPECT_LT(err / double(a.size() * 3), 3.0);
        }
    }
    MemoryStream out;
    EXPECT_FALSE(EncodeImage(*b, EncodedFormat::Bmp, 100, out));
    // A format without an encoder must fail before anything reaches the stream.
    EXPECT_EQ(out.Length(), 0);
}

// Gray levels read without a colour bitmap: exactly the mean of the colour
// decode's pixels, for the opaque JPEG and PNG kinds only; every other kind,
// and any picture cut short, is left to the colour decoder.
TEST_F(RasterCodec, GrayDecodeIsTheMeanOfTheColourDecode) {
    const std::vector<std::pair<std::string, bool>> kinds = {
        {"gray1.png", true},     {"gray8.png", true},        {"gray16.png", true},  {"rgb8.png", true},
        {"rgb16.png", true},     {"pal1.png", true},         {"pal8.png", true},    {"baseline.jpg", true},
        {"progressive.jpg", true}, {"gray.jpg", true},       {"cmyk.jpg", false},   {"graya8.png", false},
        {"rgba8.png", false},    {"pal8trns.png", false},    {"graytrns.png", false}, {"rgbtrns.png", false},
        {"adam7.png", false},    {"trns.gif", false},        {"rgb24.bmp", false},  {"lossless.webp", false},
    };
    for (const auto& [name, expected] : kinds) {
        if (!fs::exists(*dir_ / name)) continue;
        const auto bytes = ReadFile(*dir_ / name);
        const auto gray = DecodeGray(bytes);
        // Refusal is part of the contract: a kind marked false must return no value, not an
        // approximate picture.
        ASSERT_EQ(gray.has_value(), expected) << name;
        if (!gray) continue;
        const auto colour = DecodeBitmap(bytes);
        ASSERT_TRUE(colour && colour->IsOpaque()) << name;
        ASSERT_EQ(gray->Width, colour->Width()) << name;
        ASSERT_EQ(gray->Height, colour->Height()) << name;
        ASSERT_EQ(gray->Pixels.size(), size_t(gray->Width) * size_t(gray->Height)) << name;
        for (int y = 0; y < colour->Height(); ++y)
            for (int x = 0; x < colour->Width(); ++x) {
                const uint32_t v = colour->GetPixel(x, y);
                // Integer division rounds down. Pixel (1, 0) of rgb8.png is red 11, green 0 and
                // blue 7, and 18 / 3 gives 6.
                const uint32_t mean = (((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF)) / 3;
                ASSERT_EQ(gray->Pixels[size_t(y) * size_t(gray->Width) + size_t(x)], mean)
                    << name << " (" << x << ", " << y << ")";
            }
    }
    // Cut short (the colour decoder keeps the rows it read), or not a picture.
    for (const char* name : {"baseline.jpg", "progressive.jpg", "rgb8.png", "gray8.png"}) {
        if (!fs::exists(*dir_ / name)) continue;
        auto bytes = ReadFile(*dir_ / name);
        // Two thirds of the file still contain valid headers and some rows. The gray decoder must
        // refuse the file all the same, so that the caller falls back to the colour decoder.
        bytes.resize(bytes.size() * 2 / 3);
        EXPECT_FALSE(DecodeGray(bytes)) << name;
        // 40 bytes still cover a PNG's signature and its header chunk, 33 bytes together, so the
        // size is known but the pixels are missing.
        bytes.resize(40);
        EXPECT_FALSE(DecodeGray(bytes)) << name;
    }
    EXPECT_FALSE(DecodeGray(std::vector<uint8_t>{}));
    // Just the first three bytes of a JPEG, enough to look like one but with nothing to decode.
    EXPECT_FALSE(DecodeGray(std::vector<uint8_t>{0xFF, 0xD8, 0xFF}));
    // 0x89 is the first byte of the PNG signature, but the bytes after it do not match.
    EXPECT_FALSE(DecodeGray(std::vector<uint8_t>(64, 0x89)));
}

}  // namespace
}  // namespace zelkar::raster
