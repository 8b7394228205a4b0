#pragma once
// Extended Channel Interpretation numbers (AIM ECI) as text encodings: the
// character set that bytes read after an ECI designator are decoded with.

#include <cstdint>
#include <span>
#include <string>

namespace zelkar {
class TextEncoding;
}

namespace zelkar::recognition {

struct EciEncodings {
    // The encoding of an ECI number; null for ISO-8859-1 and binary data
    // (bytes taken as code units 0-255), and for numbers without a
    // character set of the library (Supported tells them apart).
    static const TextEncoding* ForEci(int32_t eci);
    // Whether the number names ISO-8859-1, binary data or a character set
    // the library can decode.
    static bool Supported(int32_t eci);
    // Appends the text of the bytes in the ECI's character set to out
    // (undecodable bytes become U+FFFD). The ECI must be supported.
    static void AppendText(int32_t eci, std::span<const uint8_t> bytes, std::u16string& out);
};

}  // namespace zelkar::recognition
