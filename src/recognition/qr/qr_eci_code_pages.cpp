/*
 * Decodes text that holds one byte per character under an ECI. Decode looks up the code page and
 * then takes one of three ways: without a page the text is kept between markers, kLatin10 uses the
 * table here, and other pages go to the shared encodings.
 */
#include "recognition/qr/qr_eci_code_pages.hpp"

#include <array>
#include <string>
#include <vector>

#include "util/encoding.hpp"

namespace zelkar::recognition {

namespace {

constexpr int32_t kLatin10 = 28606;  // ISO 8859-16

// ISO 8859-16, bytes A0-FF; 00-9F are the same code points as the bytes.
constexpr std::array<char16_t, 96> kLatin10Upper = {
    0x00A0, 0x0104, 0x0105, 0x0141, 0x20AC, 0x201E, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x0218, 0x00AB,
    0x0179, 0x00AD, 0x017A, 0x017B, 0x00B0, 0x00B1, 0x010C, 0x0142, 0x017D, 0x201D, 0x00B6, 0x00B7,
    0x017E, 0x010D, 0x0219, 0x00BB, 0x0152, 0x0153, 0x0178, 0x017C, 0x00C0, 0x00C1, 0x00C2, 0x0102,
    0x00C4, 0x0106, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,
    0x0110, 0x0143, 0x00D2, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x015A, 0x0170, 0x00D9, 0x00DA, 0x00DB,
    0x00DC, 0x0118, 0x021A, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x0107, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x0144, 0x00F2, 0x00F3,
    0x00F4, 0x0151, 0x00F6, 0x015B, 0x0171, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x0119, 0x021B, 0x00FF,
};

std::u16string DecodeLatin10(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        const uint8_t b = static_cast<uint8_t>(c);
        // The cast above keeps b at 255 or less, so the index runs from 0 to 95 and stays inside
        // the table. Byte A4 gives index 4, the euro sign 0x20AC.
        out.push_back(b < 0xA0 ? char16_t{b} : kLatin10Upper[b - 0xA0]);
    }
    return out;
}

std::u16string Digits6(int32_t value) {
    std::u16string digits;
    // Digits come out lowest first and are put in front. The loop runs at least six times, which
    // pads with zeros (899 gives 000899), and goes on while digits remain, so a longer number is
    // not cut.
    for (int32_t i = 0; i < 6 || value > 0; ++i) {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    }
    return digits;
}

}  // namespace

std::optional<int32_t> EciCodePageTable::CodePageOf(int32_t eci) {
    switch (eci) {
        case 0:
        case 2: return 437;
        case 1:
        case 3: return 28591;
        case 4: return 28592;
        case 5: return 28593;
        case 6: return 28594;
        case 7: return 28595;
        case 8: return 28596;
        case 9: return 28597;
        case 10: return 28598;
        case 11: return 28599;
        case 12: return 28600;  // ISO 8859-10
        case 13: return 28601;
        case 15: return 28603;
        case 16: return 28604;  // ISO 8859-14
        case 17: return 28605;
        case 18: return kLatin10;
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
        // Numbers without a case, such as 14 and 19, end here, and Decode then writes the markers.
        default: return std::nullopt;
    }
}

std::u16string EciCodePageTable::Decode(int32_t eci, std::u16string_view text) {
    const std::optional<int32_t> page = CodePageOf(eci);
    // This test must come first, as both later steps read the page number.
    if (!page) return u"[ECI " + Digits6(eci) + u"]" + std::u16string(text) + u"[/ECI]";
    if (*page == kLatin10) return DecodeLatin10(text);
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size());
    // The cast drops the high byte, so each character yields exactly one byte for the converter.
    for (char16_t c : text) bytes.push_back(static_cast<uint8_t>(c));
    return CodePageEncodings::GetEncoding(*page)->GetString(bytes);
}

}  // namespace zelkar::recognition
