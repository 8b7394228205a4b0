// Single-byte code pages: decoding tables from ICU, mended to the Microsoft tables.
#include <unicode/ucnv.h>

#include <array>
#include <map>
#include <string_view>

#include "util/encoding.hpp"
#include "util/encoding_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::detail {

namespace {

// A single-byte page: a 256-entry decoding table taken from ICU once, with
// the mends that make it agree with the published Microsoft tables, and its
// reverse for encoding.
class SingleByteEncoding final : public TextEncoding {
public:
    SingleByteEncoding(int32_t codePage, std::string name, const std::array<char16_t, 256>& table)
        : codePage_(codePage), name_(std::move(name)), table_(table) {
        for (int b = 255; b >= 0; --b) {
            if (table_[b] != 0xFFFD) reverse_[table_[b]] = static_cast<uint8_t>(b);
        }
    }
    int32_t CodePage() const override { return codePage_; }
    std::string Name() const override { return name_; }
    std::u16string GetString(std::span<const uint8_t> bytes) const override {
        std::u16string out(bytes.size(), u'\0');
        for (size_t i = 0; i < bytes.size(); ++i) out[i] = table_[bytes[i]];
        return out;
    }
    std::vector<uint8_t> GetBytes(std::u16string_view text) const override {
        std::vector<uint8_t> out;
        out.reserve(text.size());
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t u = text[i];
            if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
                ++i;
                out.push_back('?');
                continue;
            }
            const auto it = reverse_.find(u);
            out.push_back(it != reverse_.end() ? it->second : static_cast<uint8_t>('?'));
        }
        return out;
    }
    bool IsSingleByte() const override { return true; }
    bool EncodeScalar(char32_t cp, std::vector<uint8_t>& out) const override {
        if (cp > 0xFFFF) return false;
        const auto it = reverse_.find(static_cast<char16_t>(cp));
        if (it == reverse_.end()) return false;
        out.push_back(it->second);
        return true;
    }
    int DecodeStep(std::span<const uint8_t> d, size_t pos, bool, char32_t& cp) const override {
        const char16_t u = table_[d[pos]];
        if (u == 0xFFFD) return -1;
        cp = u;
        return 1;
    }

private:
    int32_t codePage_;
    std::string name_;
    std::array<char16_t, 256> table_;
    std::map<char16_t, uint8_t> reverse_;
};

bool IsIbmPcPage(int32_t codePage) { return codePage >= 437 && codePage <= 869; }
bool IsWindowsAnsiPage(int32_t codePage) { return codePage == 874 || (codePage >= 1250 && codePage <= 1258); }

}  // namespace

std::shared_ptr<const TextEncoding> BuildSingleByte(const PageInfo& page) {
    IcuConverter c(page.icuName);
    if (!c.converter) return nullptr;
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const char in = static_cast<char>(b);
        UChar out[4] = {};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = ucnv_toUChars(c.converter, out, 4, &in, 1, &status);
        char16_t u = (U_FAILURE(status) || n != 1) ? char16_t(0xFFFD) : static_cast<char16_t>(out[0]);
        // ICU's IBM PC tables move the controls 1A, 1C and 7F; the Microsoft
        // tables keep 00-7F as ASCII.
        if (IsIbmPcPage(page.codePage) && b < 0x80) u = static_cast<char16_t>(b);
        // Slots the Windows pages leave undefined: ICU fills them with C1
        // controls or private-use code points.
        if (IsWindowsAnsiPage(page.codePage) && b >= 0x80 && ((u >= 0x80 && u <= 0x9F) || (u >= 0xE000 && u <= 0xF8FF))) {
            u = 0xFFFD;
        }
        if (u == 0x1A && b != 0x1A) u = 0xFFFD;  // ICU's substitution character
        table[b] = u;
    }
    if (page.codePage == 437) table[0xE6] = 0x00B5;  // MICRO SIGN in the Microsoft table
    return std::make_shared<SingleByteEncoding>(page.codePage, page.icuName, table);
}

}  // namespace zelkar::detail
