#pragma once
// Extended Channel Interpretations of QR Code: the code page of each ECI
// assignment number and the decoding of bytes held one per character.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelkar::recognition {

struct EciCodePageTable {
    // Code page number of an ECI, none for an ECI without one. ISO 8859-16
    // (ECI 18), which has no platform converter, is code page 28606 here and
    // decoded from its own table.
    static std::optional<int32_t> CodePageOf(int32_t eci);
    // The bytes held in the text (the low 8 bits of each character) decoded
    // with the ECI's code page; an ECI without one gives the marker text
    // "[ECI nnnnnn]" + text + "[/ECI]".
    static std::u16string Decode(int32_t eci, std::u16string_view text);
};

}  // namespace zelkar::recognition
