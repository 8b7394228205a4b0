/*
 * Supplies the surroundings that the font tests need: finding tables in font files, running Python
 * scripts and composing binary tables. RunPython writes a script into a temporary folder that
 * belongs to the process, runs it and hands back its output; the folder is removed at exit. Node
 * composes nested tables and works out the offsets between parent and child, and the functions
 * after it use Node to build the common parts of a layout table. LayoutTableBytes joins these
 * parts, and LoadFromBytes feeds the result to a table object through a reader.
 */
#pragma once
// Helpers shared by the CFF and layout tests: table lookup in sfnt files,
// running the Python oracles, and building big-endian test data.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "fonts/big_endian_reader.hpp"
#include "fonts/sfnt_builder.hpp"
#include "util/stream.hpp"

namespace zelkar::fonts::testing {

// Offset from the start of the file and length in bytes, as the directory states them; neither is
// compared with the file size.
struct TableLocation {
    uint32_t offset = 0;
    uint32_t length = 0;
};

// Each byte is widened before the shift, so a top byte of 0x80 or more does not overflow a signed
// int. Reading past the end throws std::out_of_range.
inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b.at(at)} << 24) | (uint32_t{b.at(at + 1)} << 16) | (uint32_t{b.at(at + 2)} << 8) | b.at(at + 3);
}

// The directory entry of a table in a single-face sfnt file.
inline std::optional<TableLocation> FindTable(const std::vector<uint8_t>& file, const std::string& tag) {
    if (file.size() < 12) return std::nullopt;
    const size_t numTables = (size_t{file[4]} << 8) | file[5];
    for (size_t i = 0; i < numTables; ++i) {
        // The directory starts after the 12-byte header and has 16 bytes per table: tag, checksum,
        // offset at 8 and length at 12. A directory that is cut short ends the search without a
        // result.
        const size_t rec = 12 + 16 * i;
        if (rec + 16 > file.size()) break;
        if (std::string(reinterpret_cast<const char*>(&file[rec]), 4) == tag) {
            return TableLocation{Be32(file, rec + 8), Be32(file, rec + 12)};
        }
    }
    return std::nullopt;
}

// The caller must pass a range that lies inside the file.
inline std::vector<uint8_t> TableBytes(const std::vector<uint8_t>& file, const TableLocation& t) {
    return std::vector<uint8_t>(file.begin() + t.offset, file.begin() + t.offset + t.length);
}

inline bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

// Runs a shell command; returns its standard output, or nullopt when it fails.
inline std::optional<std::string> RunCommand(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    const int rc = pclose(pipe);
    if (rc != 0) return std::nullopt;
    return out;
}

// The process id in the name keeps test programs that run at the same time apart. The folder is
// not created here but in TempPath.
inline std::filesystem::path TempDir() {
    return std::filesystem::temp_directory_path() / ("zelkar_font_tests_" + std::to_string(::getpid()));
}

// Removes the temporary folder when the test program ends.
inline struct TempDirCleanup {
    ~TempDirCleanup() {
        std::error_code ec;
        std::filesystem::remove_all(TempDir(), ec);
    }
} tempDirCleanup;

inline std::string TempPath(const std::string& name) {
    const auto dir = TempDir();
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

inline void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Runs a Python script with the system interpreter (which has fontTools).
inline std::optional<std::string> RunPython(const std::string& script, const std::string& args) {
    static int counter = 0;
    const std::string path = TempPath("script" + std::to_string(++counter) + ".py");
    WriteText(path, script);
    return RunCommand("/usr/bin/python3 " + path + " " + args + " 2>/dev/null");
}

// A table with 16-bit (or 32-bit) offsets to child tables, each offset
// relative to the start of its parent; children are laid out after the parent
// in the order they were added.
class Node {
public:
    Node& U16(uint32_t v) { bytes_.U16(v); return *this; }
    Node& I16(int32_t v) { bytes_.U16(static_cast<uint16_t>(v)); return *this; }
    Node& U32(uint32_t v) { bytes_.U32(v); return *this; }
    Node& Tag(const char* t) { bytes_.Tag(t); return *this; }
    // Notes where the offset belongs and writes zero there for now. The child is built at this
    // moment, so it must be complete before it is added; later changes to it do not reach the
    // parent.
    Node& Off(const Node& child) { children_.push_back({bytes_.Size(), false, child.Build()}); bytes_.U16(0); return *this; }
    Node& Off32(const Node& child) { children_.push_back({bytes_.Size(), true, child.Build()}); bytes_.U32(0); return *this; }
    // A zero offset marks an optional table as absent.
    Node& Null() { return U16(0); }
    // Appends each child and writes its start into the noted position. With U16(1) and one Off the
    // parent is 4 bytes long, so the child starts at 4 and that value goes into bytes 2 and 3.
    // Children can be moved as a block because their own offsets count from their own start. A
    // 16-bit offset reaches at most 65535; beyond that Off32 is needed.
    std::vector<uint8_t> Build() const {
        Bytes out = bytes_;
        for (const auto& c : children_) {
            const uint32_t at = static_cast<uint32_t>(out.Size());
            if (c.wide) {
                out.PutU16(c.position, at >> 16);
                out.PutU16(c.position + 2, at & 0xffff);
            } else {
                out.PutU16(c.position, at);
            }
            out.Append(c.bytes);
        }
        return out.data;
    }

private:
    struct Child {
        size_t position;
        bool wide;
        std::vector<uint8_t> bytes;
    };
    Bytes bytes_;
    std::vector<Child> children_;
};

// Format 1 lists single glyphs, and a glyph's place in the list is its coverage index. The order
// is kept as given, so callers pass the glyphs sorted.
inline Node Coverage1(const std::vector<uint16_t>& glyphs) {
    Node n;
    n.U16(1).U16(static_cast<uint32_t>(glyphs.size()));
    for (const auto g : glyphs) n.U16(g);
    return n;
}

// Ranges of (start, end, startCoverageIndex).
inline Node Coverage2(const std::vector<std::array<uint16_t, 3>>& ranges) {
    Node n;
    n.U16(2).U16(static_cast<uint32_t>(ranges.size()));
    for (const auto& r : ranges) n.U16(r[0]).U16(r[1]).U16(r[2]);
    return n;
}

// Format 1 gives values[i] to glyph start + i: with start 10 and values {1, 2}, glyph 11 has class
// 2.
inline Node ClassDef1(uint16_t start, const std::vector<uint16_t>& values) {
    Node n;
    n.U16(1).U16(start).U16(static_cast<uint32_t>(values.size()));
    for (const auto v : values) n.U16(v);
    return n;
}

// Ranges of (start, end, class).
inline Node ClassDef2(const std::vector<std::array<uint16_t, 3>>& ranges) {
    Node n;
    n.U16(2).U16(static_cast<uint32_t>(ranges.size()));
    for (const auto& r : ranges) n.U16(r[0]).U16(r[1]).U16(r[2]);
    return n;
}

// markFilteringSet is written only when flag has the bit 0x0010.
struct LookupDef {
    uint16_t type = 0;
    uint16_t flag = 0;
    std::vector<Node> subtables;
    uint16_t markFilteringSet = 0;
};

// A minimal script list: one script 'latn' with a default language system.
inline Node DefaultScriptList() {
    Node langSys;
    // No lookup order, no required feature (0xffff), and one feature with index 0, which is the
    // single entry of DefaultFeatureList.
    langSys.Null().U16(0xffff).U16(1).U16(0);
    Node script;
    script.Off(langSys).U16(0);
    Node list;
    list.U16(1).Tag("latn").Off(script);
    return list;
}

// One 'kern' feature that refers to every lookup from 0 to lookupCount - 1, so all lookups of the
// test table are active.
inline Node DefaultFeatureList(uint16_t lookupCount) {
    Node feature;
    feature.Null().U16(lookupCount);
    for (uint16_t i = 0; i < lookupCount; ++i) feature.U16(i);
    Node list;
    list.U16(1).Tag("kern").Off(feature);
    return list;
}

inline Node LookupList(const std::vector<LookupDef>& lookups) {
    Node list;
    list.U16(static_cast<uint32_t>(lookups.size()));
    for (const auto& l : lookups) {
        Node lookup;
        lookup.U16(l.type).U16(l.flag).U16(static_cast<uint32_t>(l.subtables.size()));
        for (const auto& s : l.subtables) lookup.Off(s);
        // This field belongs right behind the subtable offsets. Adding it after the Off calls is
        // correct, since Node puts the children behind all of the parent's own bytes.
        if (l.flag & 0x0010) lookup.U16(l.markFilteringSet);
        list.Off(lookup);
    }
    return list;
}

// Without own lists, the default script and feature lists make every lookup reachable. The header
// is 10 bytes long, or 14 with minor version 1; Node computes the offsets at the end, so the
// longer header moves them by itself.
inline std::vector<uint8_t> LayoutTableBytes(const std::vector<LookupDef>& lookups, uint16_t minorVersion = 0,
                                             std::optional<Node> scripts = std::nullopt,
                                             std::optional<Node> features = std::nullopt) {
    Node header;
    header.U16(1).U16(minorVersion);
    header.Off(scripts ? *scripts : DefaultScriptList());
    header.Off(features ? *features : DefaultFeatureList(static_cast<uint16_t>(lookups.size())));
    header.Off(LookupList(lookups));
    if (minorVersion == 1) header.U32(6);  // feature variations: ignored wherever it points
    return header.Build();
}

// Loads a layout table object from bytes placed after some leading file bytes.
template <typename Table>
void LoadFromBytes(Table& table, const std::vector<uint8_t>& tableBytes, size_t lead = 8) {
    std::vector<uint8_t> file(lead, 0xee);
    file.insert(file.end(), tableBytes.begin(), tableBytes.end());
    BigEndianReader reader(std::make_shared<MemoryStream>(file, false, false));
    table.Load(reader, static_cast<uint32_t>(lead), static_cast<uint32_t>(tableBytes.size()));
}

// A CID-keyed OpenType CFF font built with fontTools: nine glyphs of
// distinct shapes, three font dicts, FDSelect in the format of argument 2,
// saved to argument 1.
inline constexpr const char* kMakeCidFontScript = R"PY(
import sys
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.cffLib import FDArrayIndex, FontDict, FDSelect, PrivateDict
names = ['.notdef'] + ['cid%05d' % c for c in (1, 2, 3, 7, 8, 9, 500, 65000)]
fb = FontBuilder(1000, isTTF=False)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({0x41 + i: n for i, n in enumerate(names[1:])})
cs = {}
for i, n in enumerate(names):
    pen = T2CharStringPen(500, None)
    pen.moveTo((0, 0)); pen.lineTo((100 + 10 * i, 0)); pen.lineTo((100, 100 + i)); pen.closePath()
    cs[n] = pen.getCharString()
fb.setupCFF('TestCID', {'FullName': 'Test CID', 'ItalicAngle': -12.5}, cs,
            {'BlueValues': [-10, 0, 500, 510], 'BlueScale': 0.0375, 'StdHW': 50})
fb.setupHorizontalMetrics({n: (500, 0) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({'familyName': 'TestCID', 'styleName': 'Regular', 'fullName': 'TestCID Regular'})
fb.setupOS2(usWinAscent=800, usWinDescent=200)
fb.setupPost()
cff = fb.font['CFF '].cff
td = cff.topDictIndex[0]
td.ROS = ('Adobe', 'Identity', 0)
td.CIDCount = 65001
fdarray = FDArrayIndex()
for i in range(3):
    fd = FontDict()
    fd.Private = td.Private if i == 0 else PrivateDict()
    if i > 0:
        fd.Private.BlueValues = [-20, 0]
        fd.Private.defaultWidthX = 250 * i
        fd.Private.ExpansionFactor = 0.07
    fd.FontName = 'TestCID-%d' % i
    fdarray.append(fd)
td.FDArray = fdarray
fdsel = FDSelect()
fdsel.format = int(sys.argv[2])
fdsel.gidArray = [0, 0, 1, 1, 2, 0, 1, 1, 2]
td.FDSelect = fdsel
td.rawDict.pop('Private', None)
if hasattr(td, 'Private'): del td.Private
fb.font.save(sys.argv[1])
)PY";

}  // namespace zelkar::fonts::testing
