#include "recognition/pdf417/pdf417_eci_text.hpp"

#include <vector>

#include "util/encoding.hpp"

namespace zelkar::recognition {

int32_t Pdf417EciText::CodePage(int32_t eci) {
    switch (eci) {
        case 3: return 28591;
        case 4: return 28592;
        case 5: return 28593;
        case 6: return 28594;
        case 7: return 28595;
        case 8: return 28596;
        case 9: return 28597;
        case 10: return 28598;
        case 11: return 28599;
        case 12: return 28594;
        case 13: return 28601;
        case 15: return 28603;
        case 16: return 28591;
        case 17: return 28605;
        case 18: return 28593;
        case 20: return 932;
        case 21: return 1250;
        case 22: return 1251;
        case 23: return 1252;
        case 24: return 1256;
        case 25: return 1201;
        case 26: return 65001;
        case 27:
        case 170: return 20127;
        case 28: return 950;
        case 29: return 54936;
        case 30: return 51949;
        default: return -1;
    }
}

std::u16string Pdf417EciText::Build(std::span<const int32_t> values, std::span<const Pdf417EciChange> changes) {
    std::u16string text;
    text.reserve(values.size());
    int32_t codePage = -1;
    size_t change = 0;
    size_t i = 0;
    while (i < values.size()) {
        while (change < changes.size() && changes[change].Position <= i) {
            const int32_t eci = changes[change++].Eci;
            // General-purpose and user-defined interpretations leave the character set.
            if (eci < 900) codePage = CodePage(eci);
        }
        const size_t end = change < changes.size() ? std::min(changes[change].Position, values.size()) : values.size();
        if (codePage < 0 || !CodePageEncodings::IsSupported(codePage)) {
            for (; i < end; ++i) text.push_back(static_cast<char16_t>(values[i]));
            continue;
        }
        std::vector<uint8_t> bytes;
        bytes.reserve(end - i);
        for (; i < end; ++i) bytes.push_back(static_cast<uint8_t>(values[i]));
        text += CodePageEncodings::GetEncoding(codePage)->GetString(bytes);
    }
    return text;
}

}  // namespace zelkar::recognition
