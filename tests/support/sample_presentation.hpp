#pragma once
// The shared sample pictures write their contents as zxing-cpp presents
// them; the library presents some differently (EAN/UPC check digits apart,
// a UPC-A as 12 digits, UPC-E as its 8 digits, GS1 data bracketed with an
// FNC1 marker, Micro QR bytes as one character each). This is the one
// mapping between the two, for the sample tests and the sample sweep.
// Header-only and free of GoogleTest.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "symbology/gs1_ai_table.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {

namespace sample_detail {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The out-of-band FNC1 marker, U+E0F1, in UTF-8.
inline const std::string kFnc1Marker = "\xEE\x83\xB1";
// The text a plain Code 128 reading puts for a leading FNC1.
inline const std::string kFnc1Literal = "[FNC1]";

// The AI of a bracketed element string at i ("(ai)"), or none.
inline const Gs1Ai* BracketedAi(const std::string& t, size_t i, size_t& close) {
    if (i >= t.size() || t[i] != '(') return nullptr;
    close = t.find(')', i);
    if (close == std::string::npos) return nullptr;
    return Gs1AiTable::FindDefinition(Utf8ToUtf16(t.substr(i + 1, close - i - 1)));
}

}  // namespace sample_detail

// A GS1 element string with each AI in brackets as the samples write it: the
// AIs and their data, GS after each element that ends with FNC1 (variable
// length, or outside the predefined lengths) when another element follows.
inline std::string Gs1SampleForm(const std::string& t) {
    using namespace sample_detail;
    std::string out;
    size_t i = 0, close = 0;
    while (const Gs1Ai* ai = BracketedAi(t, i, close)) {
        const size_t data = close + 1;
        size_t next = t.size();
        if (ai->IsFixedLength()) {
            next = std::min(t.size(), data + static_cast<size_t>(ai->MaxLength));
        } else {
            // The data runs to the next bracket that opens a known AI.
            size_t c = 0;
            for (size_t k = t.find('(', data); k != std::string::npos; k = t.find('(', k + 1))
                if (BracketedAi(t, k, c)) {
                    next = k;
                    break;
                }
        }
        out += t.substr(i + 1, close - i - 1) + t.substr(data, next - data);
        if (next < t.size() && ai->EndsWithSeparator()) out += '\x1D';
        i = next;
    }
    return out + t.substr(i);
}

// The pictures of a sample folder (PNG, JPEG, GIF, BMP), sorted by name.
inline std::vector<std::filesystem::path> SamplePictures(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> pictures;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        const std::string ext = e.path().extension().string();
        if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif" || ext == ".bmp")
            pictures.push_back(e.path());
    }
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

// The expected content of a sample picture as UTF-8: NAME.txt, or the bytes
// of NAME.bin as the characters U+0000-U+00FF, each up to its first NUL (a
// text leaves the C exports NUL-terminated); none without either. A GS
// (0x1D) stands between GS1 elements. The bytes of datamatrix-1/eci-mixed
// are read through the ECIs of their symbol, written out here: ECI 900
// (unknown: ISO-8859-1) E1, ECI 1 A1, ECI 810900 (unknown) A1, ECI 5
// (ISO-8859-3) A1 A1, ECI 26 (UTF-8) CD B1 F0 90 8C B6, then ASCII and EDIFACT.
inline std::optional<std::string> SampleExpected(const std::filesystem::path& picture) {
    std::filesystem::path txt = picture, bin = picture;
    txt.replace_extension(".txt");
    bin.replace_extension(".bin");
    if (std::filesystem::exists(txt)) {
        const std::string text = sample_detail::ReadFile(txt);
        return text.substr(0, text.find('\0'));
    }
    if (!std::filesystem::exists(bin)) return std::nullopt;
    if (picture.stem() == "eci-mixed") return "\u00e1\u00a1\u00a1\u0126\u0126\u0371\U00010336@@@@@@@@@@_";
    std::u16string text;
    for (unsigned char c : sample_detail::ReadFile(bin)) {
        if (c == 0) break;
        text.push_back(c);
    }
    return Utf16ToUtf8(text);
}

// The 13-digit GTIN of an 8-digit UPC-E (number system, six digits, check),
// as zbar and the samples write UPC-E.
inline std::string UpceGtin(const std::string& e) {
    if (e.size() != 8) return e;
    const std::string d = e.substr(1, 6);
    std::string a;
    switch (d[5]) {
        case '0': case '1': case '2': a = d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3); break;
        case '3': a = d.substr(0, 3) + "00000" + d.substr(3, 2); break;
        case '4': a = d.substr(0, 4) + "00000" + d[4]; break;
        default: a = d.substr(0, 5) + "0000" + d[5]; break;
    }
    return "0" + e.substr(0, 1) + a + e.substr(7);
}

// One reading of the library (UTF-8 text and check text, read-type flag).
struct SampleReading {
    int64_t Type = 0;
    std::string Text, Check;
};

// A reading as the samples write it (an add-on apart): EAN/UPC and DataBar
// check digits appended, UPC-A and UPC-E as GTIN-13, no leading FNC1
// literal, GS1 element strings without brackets (DataBar: GS after elements
// that end with FNC1), the FNC1 marker as nothing at the start and as GS
// elsewhere.
inline std::string SamplePresented(const SampleReading& r) {
    using namespace sample_detail;
    switch (r.Type) {
        case ZELKAR_READ_EAN13: case ZELKAR_READ_EAN8: case ZELKAR_READ_ISBN: case ZELKAR_READ_ISMN:
            return r.Text + r.Check;
        case ZELKAR_READ_ITF14: case ZELKAR_READ_IATA_2OF5: case ZELKAR_READ_OPC:
        case ZELKAR_READ_DEUTSCHE_POST_IDENTCODE: case ZELKAR_READ_DEUTSCHE_POST_LEITCODE:
            return r.Text + r.Check;  // 2 of 5 forms with a mandatory check digit
        case ZELKAR_READ_UPCA: return "0" + r.Text + r.Check;
        case ZELKAR_READ_UPCE: return UpceGtin(r.Text + r.Check);
        case ZELKAR_READ_DATABAR_OMNIDIRECTIONAL: case ZELKAR_READ_DATABAR_LIMITED:
            return Gs1SampleForm(r.Text) + r.Check;
        case ZELKAR_READ_DATABAR_EXPANDED: return Gs1SampleForm(r.Text);
        default: break;
    }
    std::string t = r.Text;
    if (r.Type == ZELKAR_READ_CODE128 && StartsWith(t, kFnc1Literal)) t.erase(0, kFnc1Literal.size());
    if (r.Type == ZELKAR_READ_GS1_CODE128 || r.Type == ZELKAR_READ_EAN14 || r.Type == ZELKAR_READ_SCC14 ||
        r.Type == ZELKAR_READ_SSCC18)
        std::erase_if(t, [](char c) { return c == '(' || c == ')'; });
    if (StartsWith(t, kFnc1Marker)) t.erase(0, kFnc1Marker.size());
    for (size_t at; (at = t.find(kFnc1Marker)) != std::string::npos;) t.replace(at, kFnc1Marker.size(), "\x1D");
    return t;
}

// Whether the reading presents the expected content (both up to their first
// NUL, as a host sees them). A Micro QR text keeps
// one character per byte, where the samples read byte data as UTF-8: there
// the characters, taken as bytes, count too.
inline bool SampleMatches(const SampleReading& r, const std::string& expected) {
    // A host sees the text up to its first NUL, as the expected contents are read.
    std::string shown = SamplePresented(r);
    shown.resize(std::min(shown.size(), shown.find('\0')));
    if (shown == expected) return true;
    // Codabar: the samples keep the start and stop letters, the library
    // keeps them apart.
    if (r.Type == ZELKAR_READ_CODABAR && expected.size() >= 2 &&
        std::string_view("ABCDTN*E").find(expected.front()) != std::string_view::npos &&
        std::string_view("ABCDTN*E").find(expected.back()) != std::string_view::npos)
        return shown == expected.substr(1, expected.size() - 2);
    // Code 32 (Italian pharmacode): six base-32 Code 39 characters that the
    // samples write as "A" and the nine-digit number.
    if ((r.Type == ZELKAR_READ_CODE39_STANDARD || r.Type == ZELKAR_READ_CODE39_EXTENDED) && shown.size() == 6 &&
        expected.size() == 10 && expected[0] == 'A') {
        constexpr std::string_view kBase32 = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";
        uint64_t value = 0;
        for (char c : shown) {
            const size_t digit = kBase32.find(c);
            if (digit == std::string_view::npos) return false;
            value = value * 32 + digit;
        }
        std::string digits = std::to_string(value);
        if (digits.size() > 9) return false;
        return "A" + std::string(9 - digits.size(), '0') + digits == expected;
    }
    if (r.Type != ZELKAR_READ_MICRO_QR) return false;
    std::string bytes;
    for (char16_t c : Utf8ToUtf16(shown)) {
        if (c > 255) return false;
        bytes.push_back(static_cast<char>(c));
    }
    return bytes == expected;
}

// The texts one scan presents: every reading but the add-ons, and each
// EAN/UPC reading again followed by the scan's add-on, as the samples write
// a symbol with its add-on.
inline std::vector<std::string> SamplePresentations(const std::vector<SampleReading>& readings) {
    std::string addOn;
    for (const auto& r : readings)
        if (r.Type == ZELKAR_READ_SUPPLEMENT) addOn = r.Text;
    constexpr int64_t kAddOnBases = ZELKAR_READ_EAN13 | ZELKAR_READ_EAN8 | ZELKAR_READ_UPCA | ZELKAR_READ_UPCE |
                                    ZELKAR_READ_ISBN | ZELKAR_READ_ISMN;
    std::vector<std::string> out;
    for (const auto& r : readings) {
        if (r.Type == ZELKAR_READ_SUPPLEMENT) continue;
        out.push_back(SamplePresented(r));
        if (!addOn.empty() && (r.Type & kAddOnBases) != 0) out.push_back(out.back() + addOn);
    }
    return out;
}

}  // namespace zelkar::testing
