#pragma once
// Test helpers around the oracle programs: a command's standard output, and
// the module rows of `zint --dump`.

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zelkar::testing {

// Everything the command writes to its standard output ("" when it cannot run).
inline std::string CommandOutput(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, n);
    return out;
}

// The rows of a zint hex dump as '0'/'1' texts, four modules a hex digit
// (the last digit of a row padded with 0); empty lines are skipped.
inline std::vector<std::string> DumpRows(const std::string& dump) {
    std::vector<std::string> rows;
    std::string row;
    for (char ch : dump) {
        if (ch == '\n') {
            if (!row.empty()) rows.push_back(row);
            row.clear();
        } else if (std::isxdigit(static_cast<unsigned char>(ch))) {
            const int v = std::isdigit(static_cast<unsigned char>(ch)) ? ch - '0'
                                                                       : std::toupper(static_cast<unsigned char>(ch)) - 'A' + 10;
            for (int b = 3; b >= 0; --b) row.push_back(((v >> b) & 1) ? '1' : '0');
        }
    }
    if (!row.empty()) rows.push_back(row);
    return rows;
}

// `zint -b <type> --dump -d '<data>'` as module rows.
inline std::vector<std::string> ZintRows(int type, const std::string& data) {
    return DumpRows(CommandOutput("zint -b " + std::to_string(type) + " --dump -d '" + data + "' 2>/dev/null"));
}

}  // namespace zelkar::testing
