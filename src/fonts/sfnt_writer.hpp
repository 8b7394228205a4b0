#pragma once
// Writing sfnt font files: a table set laid out behind its table directory.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "util/stream.hpp"

namespace zelkar::fonts {

// The version and tables of a font to write; tables stay in ordinal tag order.
class SfntOutputOptions {
public:
    uint32_t version = 0x00010000;

    // A tag of four characters, each added once (else an argument error).
    void AddTable(const std::string& tag, std::vector<uint8_t> bytes);
    bool HasTable(const std::string& tag) const { return tables_.count(tag) != 0; }
    // The bytes of an added table; an argument error when absent.
    std::vector<uint8_t>& TableBytes(const std::string& tag);
    const std::map<std::string, std::vector<uint8_t>>& Tables() const { return tables_; }

private:
    std::map<std::string, std::vector<uint8_t>> tables_;
};

class SfntWriter {
public:
    // Writes the font at the stream's position, which must be 0.
    static void Write(const SfntOutputOptions& options, Stream& stream);
};

}  // namespace zelkar::fonts
