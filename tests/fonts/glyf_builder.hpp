/*
 * Encodes glyph records byte by byte, joins them into glyf and loca, and wraps these in a
 * FontRecipe that the SFNT builder turns into the bytes of a font. The usual path runs from
 * SimpleGlyph or CompositeGlyph through GlyphFontRecipe and BuildGlyphFont to WriteBytesFile and
 * LoadFile. GlyphFontRecipe and BuildGlyphFont must get the same shortOffsets, because one picks
 * the loca entry size and the other records it in head. Scratch files share one directory per
 * process, which a global object removes at exit.
 */
#pragma once
// Builds glyf/loca data and small TrueType fonts with glyph outlines, and
// loads faces from font files, for the outline and subset tests.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fonts/sfnt_builder.hpp"
#include "fonts/sfnt_font_reader.hpp"

#include <unistd.h>

namespace zelkar::fonts::testing {

struct OutlinePoint {
    int32_t x, y;
    bool on = true;
};
using Contour = std::vector<OutlinePoint>;

// A simple glyph with compact flags: short vectors, same-value bits and flag repeats.
inline std::vector<uint8_t> SimpleGlyph(const std::vector<Contour>& contours, std::vector<uint8_t> instructions = {}) {
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool any = false;
    for (const auto& c : contours)
        for (const auto& p : c) {
            // The first point seeds the box. Without this the initial zeros would count as a
            // point, and a glyph starting at x = 100 would get xMin 0.
            if (!any) xMin = xMax = p.x, yMin = yMax = p.y, any = true;
            xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
            yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
        }
    Bytes g;
    g.U16(static_cast<uint32_t>(contours.size())).U16(static_cast<uint16_t>(xMin)).U16(static_cast<uint16_t>(yMin));
    g.U16(static_cast<uint16_t>(xMax)).U16(static_cast<uint16_t>(yMax));
    // Starting at -1 makes each sum the index of a contour's last point: contours of 4 and 3
    // points give 3 and 6.
    int32_t end = -1;
    for (const auto& c : contours) g.U16(static_cast<uint32_t>(end += static_cast<int32_t>(c.size())));
    g.U16(static_cast<uint32_t>(instructions.size())).Append(instructions);
    std::vector<uint8_t> flags;
    Bytes xs, ys;
    // The previous point carries over from one contour to the next, and only the glyph's first
    // point is relative to (0, 0).
    int32_t px = 0, py = 0;
    for (const auto& c : contours)
        for (const auto& p : c) {
            uint8_t f = p.on ? 1 : 0;
            // sameBit has two meanings. Alone it says the coordinate is unchanged and has no
            // bytes; with shortBit it gives the sign of a one-byte magnitude. A step of 100 sets
            // both bits and writes 100, while -400 sets neither and writes the 16-bit value
            // 0xFE70.
            auto coord = [&](int32_t d, uint8_t shortBit, uint8_t sameBit, Bytes& out) {
                if (d == 0) {
                    f |= sameBit;
                } else if (std::abs(d) < 256) {
                    f |= shortBit;
                    if (d > 0) f |= sameBit;
                    out.U8(static_cast<uint32_t>(std::abs(d)));
                } else {
                    out.U16(static_cast<uint16_t>(d));
                }
            };
            coord(p.x - px, 0x02, 0x10, xs);
            coord(p.y - py, 0x04, 0x20, ys);
            px = p.x, py = p.y;
            flags.push_back(f);
        }
    for (size_t i = 0; i < flags.size();) {
        // The repeat count is one byte holding the extra copies, so a run stops at 256. Four equal
        // flags become the flag with 0x08 set, then 3.
        size_t run = 1;
        while (i + run < flags.size() && flags[i + run] == flags[i] && run < 256) ++run;
        if (run > 1) {
            g.U8(flags[i] | 0x08).U8(static_cast<uint32_t>(run - 1));
        } else {
            g.U8(flags[i]);
        }
        i += run;
    }
    return g.Append(xs.data).Append(ys.data).data;
}

// The constructor's defaults let callers write short brace lists such as {1, 0, 50}.
struct Component {
    Component(uint16_t glyph_, int32_t dx_ = 0, int32_t dy_ = 0, bool words_ = true, std::vector<int16_t> transform_ = {},
              uint16_t extraFlags_ = 0)
        : glyph(glyph_), dx(dx_), dy(dy_), words(words_), transform(std::move(transform_)), extraFlags(extraFlags_) {}
    uint16_t glyph;
    // With words false only the low byte is written, so offsets must lie in -128..127.
    int32_t dx, dy;
    bool words;                      // 16-bit arguments, else signed bytes
    // Empty means no transform. 0x4000 is 1.0 and 0x2000 is 0.5.
    std::vector<int16_t> transform;  // 1 (scale), 2 (x and y scale) or 4 (2x2) values in 2.14
    uint16_t extraFlags;
};

// The box corner comes from the caller and is not computed from the components, so a test can make
// the header disagree with the points.
inline std::vector<uint8_t> CompositeGlyph(const std::vector<Component>& components, int16_t xMin, int16_t yMin,
                                           std::vector<uint8_t> instructions = {}) {
    Bytes g;
    // 0xFFFF is a contour count of -1, which marks a composite.
    g.U16(0xFFFF).U16(static_cast<uint16_t>(xMin)).U16(static_cast<uint16_t>(yMin)).U16(1000).U16(1000);
    for (size_t i = 0; i < components.size(); ++i) {
        const auto& c = components[i];
        // 0x0002 makes the two arguments x and y offsets instead of point numbers.
        uint16_t flags = 0x0002 | c.extraFlags;
        if (c.words) flags |= 0x0001;
        if (c.transform.size() == 1) flags |= 0x0008;
        if (c.transform.size() == 2) flags |= 0x0040;
        if (c.transform.size() == 4) flags |= 0x0080;
        // 0x0020 announces another component, so the last one must lack it.
        if (i + 1 < components.size()) flags |= 0x0020;
        if (i + 1 == components.size() && !instructions.empty()) flags |= 0x0100;
        g.U16(flags).U16(c.glyph);
        if (c.words) {
            g.U16(static_cast<uint16_t>(c.dx)).U16(static_cast<uint16_t>(c.dy));
        } else {
            g.U8(static_cast<uint8_t>(c.dx)).U8(static_cast<uint8_t>(c.dy));
        }
        for (int16_t v : c.transform) g.U16(static_cast<uint16_t>(v));
    }
    if (!instructions.empty()) g.U16(static_cast<uint32_t>(instructions.size())).Append(instructions);
    return g.data;
}

// glyf and loca tables of the glyphs (each padded to an even length).
inline std::pair<std::vector<uint8_t>, std::vector<uint8_t>> GlyfAndLoca(const std::vector<std::vector<uint8_t>>& glyphs,
                                                                         bool shortOffsets) {
    Bytes glyf, loca;
    // Short entries store half the offset, which is exact only because every glyph is padded to an
    // even length.
    auto offset = [&](size_t at) {
        if (shortOffsets) loca.U16(static_cast<uint32_t>(at / 2));
        else loca.U32(static_cast<uint32_t>(at));
    };
    for (const auto& g : glyphs) {
        offset(glyf.data.size());
        glyf.Append(g);
        if (glyf.data.size() % 2) glyf.U8(0);
    }
    // The closing entry gives the last glyph its length, so n glyphs need n + 1 offsets. An empty
    // glyph shows as two equal offsets.
    offset(glyf.data.size());
    return {glyf.data, loca.data};
}

// A TrueType recipe whose glyphs have outlines; glyph g advances 500 + g.
inline FontRecipe GlyphFontRecipe(const std::vector<std::vector<uint8_t>>& glyphs,
                                  std::vector<std::pair<uint16_t, uint16_t>> cmap, bool shortOffsets = true,
                                  uint16_t unitsPerEm = 2048) {
    FontRecipe r;
    r.unitsPerEm = unitsPerEm;
    r.advances.clear();
    for (size_t g = 0; g < glyphs.size(); ++g) r.advances.push_back(static_cast<uint16_t>(500 + g));
    r.cmap = {{3, 1, Format4Subtable(cmap)}};
    auto [glyf, loca] = GlyfAndLoca(glyphs, shortOffsets);
    r.extraTables["glyf"] = glyf;
    r.extraTables["loca"] = loca;
    return r;
}

inline std::vector<uint8_t> BuildGlyphFont(const FontRecipe& recipe, bool shortOffsets = true) {
    auto tables = FontTables(recipe);
    // Byte 51 is the low byte of the big-endian indexToLocFormat: 0 for short offsets, 1 for long.
    tables["head"][51] = shortOffsets ? 0 : 1;
    return SfntBytes(tables, recipe.version);
}

inline void WriteBytesFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Loads a face from a file (the member with the full name in a collection).
inline std::shared_ptr<FontFace> LoadFile(const std::string& path, const std::u16string& fullName = u"") {
    FontFaceDescriptor d;
    d.file.path = path;
    SfntFontReader reader;
    return reader.LoadFace(d, fullName);
}

// A temporary file path, unique within the test program.
inline std::string ScratchPath(const std::string& name) {
    static int counter = 0;
    const auto dir = std::filesystem::temp_directory_path() / ("zelkar_glyf_tests_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / (std::to_string(++counter) + "_" + name)).string();
}

// An inline variable is one object however many sources include the header. The error_code
// overload keeps a failed removal from throwing out of the destructor.
inline struct ScratchCleanup {
    ~ScratchCleanup() {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                        ("zelkar_glyf_tests_" + std::to_string(::getpid())),
                                    ec);
    }
} scratchCleanup;

// Standard output of a Python script run by the system interpreter (which has
// fontTools), or none when it fails.
inline std::optional<std::string> PythonOutput(const std::string& script, const std::string& args) {
    const std::string path = ScratchPath("script.py");
    {
        // The inner scope closes the stream, so the script is fully written before Python opens
        // it.
        std::ofstream out(path);
        out << script;
    }
    // Error output is merged in so that a failing script's traceback can be printed below.
    FILE* pipe = popen(("/usr/bin/python3 " + path + " " + args + " 2>&1").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    if (pclose(pipe) != 0) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return std::nullopt;
    }
    return text;
}

}  // namespace zelkar::fonts::testing
