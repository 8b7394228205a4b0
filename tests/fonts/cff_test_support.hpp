#pragma once
// Helpers shared by the CFF and layout tests: table lookup in sfnt files,
// running the Python oracles, and building big-endian test data.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "util/stream.hpp"

namespace zelkar::fonts::testing {

struct TableLocation {
    uint32_t offset = 0;
    uint32_t length = 0;
};

inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b.at(at)} << 24) | (uint32_t{b.at(at + 1)} << 16) | (uint32_t{b.at(at + 2)} << 8) | b.at(at + 3);
}

// The directory entry of a table in a single-face sfnt file.
inline std::optional<TableLocation> FindTable(const std::vector<uint8_t>& file, const std::string& tag) {
    if (file.size() < 12) return std::nullopt;
    const size_t numTables = (size_t{file[4]} << 8) | file[5];
    for (size_t i = 0; i < numTables; ++i) {
        const size_t rec = 12 + 16 * i;
        if (rec + 16 > file.size()) break;
        if (std::string(reinterpret_cast<const char*>(&file[rec]), 4) == tag) {
            return TableLocation{Be32(file, rec + 8), Be32(file, rec + 12)};
        }
    }
    return std::nullopt;
}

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

// Big-endian byte builder for hand-made tables.
class Bytes {
public:
    Bytes& U8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); return *this; }
    Bytes& U16(uint32_t v) { U8(v >> 8); return U8(v); }
    Bytes& U32(uint32_t v) { U16(v >> 16); return U16(v); }
    Bytes& Tag(const char* t) { for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(t[i])); return *this; }
    Bytes& Append(const std::vector<uint8_t>& b) { data.insert(data.end(), b.begin(), b.end()); return *this; }
    Bytes& Append(const Bytes& b) { return Append(b.data); }
    size_t Size() const { return data.size(); }
    // Overwrites a 16-bit value at a position.
    void PutU16(size_t at, uint32_t v) { data.at(at) = static_cast<uint8_t>(v >> 8); data.at(at + 1) = static_cast<uint8_t>(v); }
    std::vector<uint8_t> data;
};

}  // namespace zelkar::fonts::testing
