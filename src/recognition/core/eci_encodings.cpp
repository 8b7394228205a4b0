#include "recognition/core/eci_encodings.hpp"

#include <array>
#include <memory>
#include <vector>

#include "util/encoding.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// How the bytes of an ECI become text, beside the code pages.
constexpr int32_t kCodeUnits = 0;    // each byte the code unit of its value
constexpr int32_t kLatin10 = -16;    // ISO 8859-16, from the table below

struct EciPage {
    int32_t eci;
    int32_t codePage;
};

// The character-set ECIs of the AIM register that the library has a
// character set for.
constexpr EciPage kPages[] = {
    {0, 437},     {1, kCodeUnits},  {2, 437},     {3, kCodeUnits}, {4, 28592},  {5, 28593},   {6, 28594},
    {7, 28595},   {8, 28596},       {9, 28597},   {10, 28598},     {11, 28599}, {12, 28600},  {13, 28601},
    {15, 28603},  {16, 28604},      {17, 28605},  {18, kLatin10},  {20, 932},   {21, 1250},   {22, 1251},
    {23, 1252},   {24, 1256},       {25, 1201},   {26, 65001},     {27, 20127}, {28, 950},    {29, 936},
    {30, 51949},  {31, 936},        {32, 54936},  {33, 1200},      {34, 12001}, {35, 12000},  {170, 20127},
    {899, kCodeUnits},
};

// ISO 8859-16, bytes A0-FF; 00-9F are the code points of their values.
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

const EciPage* Find(int32_t eci) {
    for (const EciPage& p : kPages)
        if (p.eci == eci) return &p;
    return nullptr;
}

// The encodings of the code pages in the table, built once.
const TextEncoding& EncodingOf(int32_t codePage) {
    struct Entry {
        int32_t codePage;
        std::shared_ptr<const TextEncoding> encoding;
    };
    static const std::vector<Entry> encodings = [] {
        std::vector<Entry> entries;
        for (const EciPage& p : kPages)
            if (p.codePage > 0) entries.push_back({p.codePage, CodePageEncodings::GetEncoding(p.codePage)});
        return entries;
    }();
    for (const Entry& e : encodings)
        if (e.codePage == codePage) return *e.encoding;
    throw ArgumentException("No character set for this code page.");
}

}  // namespace

bool EciEncodings::Supported(int32_t eci) { return Find(eci) != nullptr; }

void EciEncodings::AppendText(int32_t eci, std::span<const uint8_t> bytes, std::u16string& out) {
    const EciPage* page = Find(eci);
    if (page == nullptr) throw ArgumentException("The ECI has no character set.");
    if (page->codePage == kCodeUnits) {
        out.append(bytes.begin(), bytes.end());
    } else if (page->codePage == kLatin10) {
        for (uint8_t b : bytes) out.push_back(b < 0xA0 ? char16_t{b} : kLatin10Upper[b - 0xA0u]);
    } else {
        out += EncodingOf(page->codePage).GetString(bytes);
    }
}

}  // namespace zelkar::recognition
