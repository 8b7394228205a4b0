#pragma once
// Shared helpers of the postal tests: the zint program's dump rows and the
// same rows built from a module pattern.

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/command_output.hpp"

namespace zelkar::generation::testing {

using zelkar::testing::ZintRows;

// Rows of a postal pattern as zint draws them: for height-modulated codes
// the tall band and the full height; for 4-state codes the ascender band,
// the tracker band and the descender band. Padded to whole hex digits.
inline std::vector<std::string> PatternRows(const std::u16string& pattern, bool fourState) {
    std::vector<std::string> rows(fourState ? 3 : 2);
    for (char16_t s : pattern) {
        const bool bar = s == u'1' || s == u'A' || s == u'D' || s == u'T' || s == u'.';
        if (fourState) {
            rows[0].push_back(s == u'1' || s == u'A' ? '1' : '0');
            rows[1].push_back(bar ? '1' : '0');
            rows[2].push_back(s == u'1' || s == u'D' ? '1' : '0');
        } else {
            rows[0].push_back(s == u'1' ? '1' : '0');
            rows[1].push_back(bar ? '1' : '0');
        }
    }
    for (auto& r : rows) r.append((4 - r.size() % 4) % 4, '0');
    return rows;
}

// A pattern without its trailing space: zint ends on the last bar.
inline std::u16string TrimTrailingSpace(std::u16string pattern) {
    while (!pattern.empty() && pattern.back() == u'0') pattern.pop_back();
    return pattern;
}

}  // namespace zelkar::generation::testing
