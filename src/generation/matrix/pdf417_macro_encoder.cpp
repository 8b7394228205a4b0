// The Macro PDF417 encoder: the control block of a file's segment.
#include "generation/matrix/pdf417_encoder.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/matrix/pdf417_compaction.hpp"
#include "symbology/pdf417_tables.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

// BuildCodewords asks this before it adds a control block. The upper bound keeps the segment index
// within the five digits written for it.
bool MacroPdf417Encoder::IsMacroActive() const {
    return Engine.MacroFileIndex >= 0 && Engine.MacroSegmentIndex >= 0 && Engine.MacroSegmentIndex < 99999;
}

// The leading 1 keeps leading zeros alive through the base change. "00003" becomes 100003 = 111 *
// 900 + 103, giving 111 and 103; any five digits that IsMacroActive admits give two codewords.
std::vector<int32_t> MacroPdf417Encoder::NumericCodewords(std::u16string_view digits) {
    std::u16string text = u"1";
    text.append(digits);
    return Pdf417NumericCompaction::ToBase900(text);
}

std::vector<int32_t> MacroPdf417Encoder::FileIdCodewords(int32_t fileIndex) {
    // Zeros are added in front, so 1234567 is read as 001, 234, 567 and 5 as 005.
    std::string digits = std::to_string(fileIndex);
    while (digits.size() % 3 != 0) digits.insert(digits.begin(), '0');
    std::vector<int32_t> out;
    for (size_t i = 0; i < digits.size(); i += 3) {
        const int32_t v = std::stoi(digits.substr(i, 3));
        if (v < 899) {
            out.push_back(v);
        } else {
            // A group of 950 is written as 899, 51, and 899 itself as 899, 0.
            out.push_back(899);
            out.push_back(v - 899);
        }
    }
    return out;
}

// Segment 3 of file 5 with a count of 12 gives 928, 111, 103, 5, 923, 1, 112, 922.
std::vector<int32_t> MacroPdf417Encoder::BuildMacroControlBlock() {
    auto toDigits = [](int32_t v, size_t width) {
        std::string s = std::to_string(v);
        while (s.size() < width) s.insert(s.begin(), '0');
        return std::u16string(s.begin(), s.end());
    };
    std::vector<int32_t> out{928};
    const auto segment = NumericCodewords(toDigits(Engine.MacroSegmentIndex, 5));
    out.insert(out.end(), segment.begin(), segment.end());
    const auto file = FileIdCodewords(Engine.MacroFileIndex);
    out.insert(out.end(), file.begin(), file.end());
    out.push_back(923);
    out.push_back(1);
    // A negative count is written as 0. With width 1 the count gets no padding, so its codeword
    // number varies with its size.
    const auto count = NumericCodewords(toDigits(std::max(Engine.MacroSegmentCount, 0), 1));
    out.insert(out.end(), count.begin(), count.end());
    out.push_back(922);
    return out;
}

}  // namespace zelkar::generation
