/*
 * Converts output values to text in runs, each lying between two ECI changes. The changes must be
 * in ascending order of position, as they are consumed once alongside the values.
 */
#include "recognition/pdf417/pdf417_eci_text.hpp"

#include <vector>

#include "recognition/core/eci_encodings.hpp"

namespace zelkar::recognition {

std::u16string Pdf417EciText::Build(std::span<const int32_t> values, std::span<const Pdf417EciChange> changes) {
    std::u16string text;
    text.reserve(values.size());
    int32_t eci = -1;  // none yet: values are code units
    size_t change = 0;
    size_t i = 0;
    while (i < values.size()) {
        while (change < changes.size() && changes[change].Position <= i) {
            const int32_t next = changes[change++].Eci;
            // General-purpose and user-defined interpretations leave the character set.
            if (next < 900) eci = next;
        }
        // Changes at or before i are used up by now, so the run holds at least one value and the
        // outer loop moves on. Collecting the whole run first keeps multi-byte characters
        // together.
        const size_t end = change < changes.size() ? std::min(changes[change].Position, values.size()) : values.size();
        if (eci < 0 || !EciEncodings::Supported(eci)) {
            for (; i < end; ++i) text.push_back(static_cast<char16_t>(values[i]));
            continue;
        }
        std::vector<uint8_t> bytes;
        bytes.reserve(end - i);
        for (; i < end; ++i) bytes.push_back(static_cast<uint8_t>(values[i]));
        EciEncodings::AppendText(eci, bytes, text);
    }
    return text;
}

}  // namespace zelkar::recognition
