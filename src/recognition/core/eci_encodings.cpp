#include "recognition/core/eci_encodings.hpp"

#include <memory>
#include <vector>

#include "util/encoding.hpp"

namespace zelkar::recognition {

namespace {

// ECI number and the code page of its character set; 0 stands for the
// bytes-as-code-units form (ISO-8859-1 and binary data).
struct EciPage {
    int32_t eci;
    int32_t codePage;
};

constexpr EciPage kPages[] = {
    {0, 437},     {1, 0},       {2, 437},     {3, 0},       {4, 28592},  {5, 28593},  {6, 28594},
    {7, 28595},   {8, 28596},   {9, 28597},   {10, 28598},  {11, 28599}, {13, 874},   {15, 28603},
    {17, 28605},  {20, 932},    {21, 1250},   {22, 1251},   {23, 1252},  {24, 1256},  {25, 1201},
    {26, 65001},  {27, 20127},  {28, 950},    {29, 936},    {30, 51949}, {31, 936},   {32, 54936},
    {33, 1200},   {34, 12001},  {35, 12000},  {170, 20127}, {899, 0},
};

struct EciEntry {
    int32_t eci;
    bool supported;
    std::shared_ptr<const TextEncoding> encoding;  // null: bytes as code units
};

// Built once; read-only afterwards.
const std::vector<EciEntry>& Table() {
    static const std::vector<EciEntry> table = [] {
        std::vector<EciEntry> entries;
        for (const EciPage& p : kPages) {
            EciEntry e{p.eci, true, nullptr};
            if (p.codePage != 0) {
                try {
                    e.encoding = CodePageEncodings::GetEncoding(p.codePage);
                } catch (const NotSupportedException&) {
                    e.supported = false;
                }
            }
            entries.push_back(std::move(e));
        }
        return entries;
    }();
    return table;
}

const EciEntry* Find(int32_t eci) {
    for (const EciEntry& e : Table())
        if (e.eci == eci) return &e;
    return nullptr;
}

}  // namespace

const TextEncoding* EciEncodings::ForEci(int32_t eci) {
    const EciEntry* e = Find(eci);
    return e != nullptr ? e->encoding.get() : nullptr;
}

bool EciEncodings::Supported(int32_t eci) {
    const EciEntry* e = Find(eci);
    return e != nullptr && e->supported;
}

void EciEncodings::AppendText(int32_t eci, std::span<const uint8_t> bytes, std::u16string& out) {
    const TextEncoding* encoding = ForEci(eci);
    if (encoding == nullptr) {
        for (uint8_t b : bytes) out.push_back(static_cast<char16_t>(b));
        return;
    }
    out += encoding->GetString(bytes);
}

}  // namespace zelkar::recognition
