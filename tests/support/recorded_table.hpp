// Tables of pictures recorded once and compared byte for byte afterwards:
// each row is "key fingerprint"; a fingerprint of "fails" records a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zelkar::testing {

using TableRows = std::vector<std::pair<std::string, std::string>>;

constexpr uint64_t kFnvBasis = 14695981039346656037ull;

inline uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// With the environment variable writeVariable set, writes the rows to the
// file it names and returns true (the caller skips). Otherwise compares them
// with the table at path: every row as recorded, no row missing, and most
// rows pictures rather than failures.
inline bool WriteOrCompareTable(const TableRows& rows, const std::string& path, const char* writeVariable) {
    if (const char* out = std::getenv(writeVariable)) {
        std::ofstream file(out);
        for (const auto& [key, value] : rows) file << key << ' ' << value << '\n';
        return true;
    }
    std::ifstream file(path);
    if (!file) {
        ADD_FAILURE() << "no table at " << path;
        return false;
    }
    std::map<std::string, std::string> recorded;
    for (std::string line; std::getline(file, line);) {
        const size_t space = line.find(' ');
        if (space != std::string::npos) recorded[line.substr(0, space)] = line.substr(space + 1);
    }
    int pictures = 0;
    for (const auto& [key, value] : rows) {
        EXPECT_EQ(value, recorded[key]) << key;
        if (value != "fails") ++pictures;
    }
    EXPECT_EQ(rows.size(), recorded.size());
    EXPECT_GT(pictures, static_cast<int>(rows.size()) * 9 / 10);
    return false;
}

}  // namespace zelkar::testing
