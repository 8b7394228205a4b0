#pragma once
// Extended Channel Interpretation numbers (AIM ECI) as character sets: the
// one table of every reader, from ECI number to the character set that the
// bytes read after its designator are decoded with.

#include <cstdint>
#include <span>
#include <string>

namespace zelkar::recognition {

struct EciEncodings {
    // Whether the number names a character set the library decodes
    // (ISO-8859-1 and binary data included, bytes as code units).
    static bool Supported(int32_t eci);
    // Appends the text of the bytes in the ECI's character set to out;
    // undecodable bytes become U+FFFD. The ECI must be supported.
    static void AppendText(int32_t eci, std::span<const uint8_t> bytes, std::u16string& out);
};

}  // namespace zelkar::recognition
