/*
 * Turns text into PDF417 codewords by one of three compactions, and picks the compaction from the
 * content. Numeric and byte compaction treat the input as large numbers rewritten in base 900,
 * behind a mode codeword. Text compaction works in two stages: Values splits the text into runs by
 * sub-mode and emits values below 30 with the switches between them, and Compact packs these in
 * pairs. The sub-mode tables are built once and shared by all calls.
 */
#include "generation/matrix/pdf417_compaction.hpp"

#include <array>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"

namespace zelkar::generation {

namespace {

// Mode codewords. 924 and 901 both open byte compaction, the first for byte counts divisible by
// six; 913 covers a single byte.
constexpr int32_t kLatchText = 900;
constexpr int32_t kLatchByte = 901;
constexpr int32_t kLatchNumeric = 902;
constexpr int32_t kShiftByte = 913;
constexpr int32_t kLatchByte6 = 924;

// Value tables of the four sub-modes: entry [mode][c] for c < 128, -1 none.
struct TextSubModeTable {
    std::array<std::array<int8_t, 128>, 4> values{};

    TextSubModeTable() {
        // -1 marks a missing character because 0 is a real value, that of A, a, 0 and the
        // semicolon in their sub-modes.
        for (auto& t : values) t.fill(-1);
        for (int c = 0; c < 26; ++c) {
            values[0][static_cast<size_t>('A' + c)] = static_cast<int8_t>(c);
            values[1][static_cast<size_t>('a' + c)] = static_cast<int8_t>(c);
        }
        values[0][' '] = 26;
        values[1][' '] = 26;
        for (int c = 0; c < 10; ++c) values[2][static_cast<size_t>('0' + c)] = static_cast<int8_t>(c);
        // The position in the string is the value, here counted from 10, so the order must not
        // change. Values that switch sub-modes are absent from these tables: 25 and 27 to 29 in
        // mixed, for example.
        const char* mixed = "&\r\t,:#-.$/+%*=^";
        for (int i = 0; mixed[i]; ++i) values[2][static_cast<unsigned char>(mixed[i])] = static_cast<int8_t>(10 + i);
        values[2][' '] = 26;
        const char* punct = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";
        for (int i = 0; punct[i]; ++i) values[3][static_cast<unsigned char>(punct[i])] = static_cast<int8_t>(i);
    }

    static const TextSubModeTable& Instance() {
        static const TextSubModeTable table;
        return table;
    }
};

// Maps a sub-mode bit to its table row. The order must agree with the 1 << m of CharSubModes.
int32_t ModeIndex(int32_t bit) {
    switch (bit) {
        case Pdf417TextCompaction::kAlpha: return 0;
        case Pdf417TextCompaction::kLower: return 1;
        case Pdf417TextCompaction::kMixed: return 2;
        default: return 3;
    }
}

// A run of the text, given by its first index and its length.
struct Segment {
    size_t start;
    size_t length;
    int32_t set;   // sub-modes every character of the segment has
    int32_t mode;  // the sub-mode it is written in (one bit)
};

}  // namespace

// ---- Mode choice --------------------------------------------------------------

bool Pdf417Compaction::IsAllDigits(std::u16string_view text) { return CharTests::IsAllDigits(text); }

// Blank text is refused, which makes ChooseMode fall through to Byte for it.
bool Pdf417Compaction::IsAllText(std::u16string_view text) {
    if (EncoderTextHelper::IsBlank(text)) return false;
    for (char16_t c : text) {
        if (!((c >= 32 && c <= 127) || c == 9 || c == 10 || c == 13)) return false;
    }
    return true;
}

// Text and Numeric requests are handled alike, and the content decides: 123 gives Numeric even if
// Text was asked for, and 12A gives Text even if Numeric was. Every other request, and content
// that fits neither, gives Byte.
Pdf417Mode Pdf417Compaction::ChooseMode(int32_t dataMode, std::u16string_view text) {
    if (dataMode == static_cast<int32_t>(Pdf417Mode::Text) || dataMode == static_cast<int32_t>(Pdf417Mode::Numeric)) {
        if (!EncoderTextHelper::IsBlank(text) && IsAllDigits(text)) return Pdf417Mode::Numeric;
        if (IsAllText(text)) return Pdf417Mode::Text;
    }
    return Pdf417Mode::Byte;
}

// ---- Numeric ----------------------------------------------------------------

int32_t Pdf417NumericCompaction::DivideDecimal(std::vector<int32_t>& digits) {
    // Long division by 900, most significant digit first. The remainder stays below 900, so value
    // is at most 8999 and q is one decimal digit. Digits 1 2 3 4 become the quotient 1 with
    // remainder 334.
    int32_t remainder = 0;
    std::vector<int32_t> quotient;
    for (int32_t d : digits) {
        const int32_t value = remainder * 10 + d;
        const int32_t q = value / 900;
        remainder = value % 900;
        // Leading zeros are dropped, so a zero quotient is an empty list, and that ends the loop
        // in ToBase900.
        if (!quotient.empty() || q != 0) quotient.push_back(q);
    }
    digits = std::move(quotient);
    return remainder;
}

// Remainders arrive least significant first and are therefore inserted at the front: 1234 gives
// 334, then 1, so the result is 1 334. The characters must be digits, as nothing here checks them.
std::vector<int32_t> Pdf417NumericCompaction::ToBase900(std::u16string_view text) {
    std::vector<int32_t> digits;
    for (char16_t c : text) digits.push_back(c - u'0');
    while (!digits.empty() && digits.front() == 0) digits.erase(digits.begin());
    std::vector<int32_t> out;
    while (!digits.empty()) out.insert(out.begin(), DivideDecimal(digits));
    // Zero has no digits left after stripping and still needs one codeword.
    if (out.empty()) out.push_back(0);
    return out;
}

std::vector<int32_t> Pdf417NumericCompaction::Compact(std::u16string_view text) {
    std::vector<int32_t> out{kLatchNumeric};
    for (size_t i = 0; i < text.size(); i += 44) {
        // The leading 1 keeps zeros at the start of a group, which would vanish in a number. 0012
        // becomes 10012 = 11 * 900 + 112, so the output is 902 11 112. A full group of 44 digits
        // fits 15 codewords.
        std::u16string group = u"1";
        group.append(text.substr(i, 44));
        const auto words = ToBase900(group);
        out.insert(out.end(), words.begin(), words.end());
    }
    return out;
}

// ---- Byte -------------------------------------------------------------------

std::vector<int32_t> Pdf417ByteCompaction::Compact(std::u16string_view text) {
    std::vector<int32_t> out;
    const size_t n = text.size();
    if (n == 0) return out;
    // Keeps the low eight bits only, so the text must already consist of characters 0..255.
    auto byteAt = [&](size_t i) { return static_cast<int32_t>(text[i] & 0xFF); };
    if (n == 1) return {kShiftByte, byteAt(0)};
    // The latch tells the reader whether single bytes follow the groups of six, so it must match
    // the split below. Eight bytes give 901, five codewords and two single bytes.
    out.push_back(n % 6 == 0 ? kLatchByte6 : kLatchByte);
    size_t i = 0;
    if (n >= 6) {
        for (; i + 6 <= n; i += 6) {
            uint64_t value = 0;
            for (size_t j = 0; j < 6; ++j) value = (value << 8) | static_cast<uint64_t>(byteAt(i + j));
            // Six bytes are 48 bits, which fit because 900^5 exceeds 2^48. All five words are
            // written, leading zeros included, so that a reader can count off the groups: the
            // value 1024 gives 0 0 0 1 124.
            std::array<int32_t, 5> words{};
            for (int k = 4; k >= 0; --k) {
                words[static_cast<size_t>(k)] = static_cast<int32_t>(value % 900);
                value /= 900;
            }
            out.insert(out.end(), words.begin(), words.end());
        }
    }
    for (; i < n; ++i) out.push_back(byteAt(i));
    return out;
}

// ---- Text -------------------------------------------------------------------

int32_t Pdf417TextCompaction::CharSubModes(char16_t c) {
    if (c > 126) throw InvalidCodeException("The character cannot be written in text compaction.");
    const auto& t = TextSubModeTable::Instance().values;
    int32_t set = 0;
    for (int m = 0; m < 4; ++m) {
        if (t[static_cast<size_t>(m)][c] >= 0) set |= 1 << m;
    }
    return set;
}

// subMode must be a single bit, not a set, because ModeIndex sends every unlisted value to
// punctuation.
int32_t Pdf417TextCompaction::ValueIn(int32_t subMode, char16_t c) {
    if (c > 127) return -1;
    return TextSubModeTable::Instance().values[static_cast<size_t>(ModeIndex(subMode))][c];
}

std::vector<int32_t> Pdf417TextCompaction::Values(std::u16string_view text) {
    // Segments: a run of characters whose sets all hold the first one's set.
    std::vector<Segment> segments;
    for (size_t i = 0; i < text.size();) {
        const int32_t set = CharSubModes(text[i]);
        if (set == 0) throw InvalidCodeException("The character cannot be written in text compaction.");
        size_t j = i + 1;
        while (j < text.size() && (CharSubModes(text[j]) & set) == set) ++j;
        segments.push_back({i, j - i, set, 0});
        i = j;
    }
    // Capitals after lower case (directly or after one punctuation run) are
    // shifted one at a time.
    for (size_t s = 1; s < segments.size(); ++s) {
        // A copy, because the erase and insert below invalidate references into the vector.
        const Segment seg = segments[s];
        if (seg.set != kAlpha || seg.length < 2) continue;
        const bool afterLower = segments[s - 1].set == kLower;
        const bool afterLowerPunct = s >= 2 && segments[s - 1].set == kPunct && segments[s - 2].set == kLower;
        if (!afterLower && !afterLowerPunct) continue;
        std::vector<Segment> singles;
        for (size_t k = 0; k < seg.length; ++k) singles.push_back({seg.start + k, 1, kAlpha, 0});
        segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(s));
        segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(s), singles.begin(), singles.end());
        // Moves to the last single, so the loop goes on with the run after it.
        s += singles.size() - 1;
    }

    std::vector<int32_t> values;
    auto emitSegment = [&](const Segment& seg, int32_t mode) {
        for (size_t k = 0; k < seg.length; ++k) {
            const int32_t v = ValueIn(mode, text[seg.start + k]);
            // Cannot happen while mode is one of the bits in the segment's set, so a throw here
            // means a wrong choice in the chain below.
            if (v < 0) throw InvalidCodeException("The character cannot be written in its text sub-mode.");
            values.push_back(v);
        }
    };

    // The sub-mode the reader is in, one bit at a time. The meaning of a switch value depends on
    // it: 27 latches lower from upper or mixed but shifts one capital from lower; 28 latches mixed
    // from upper or lower but upper from mixed; 29 shifts one punctuation character, but in
    // punctuation latches upper; 25 latches punctuation from mixed.
    int32_t current = kAlpha;
    for (size_t s = 0; s < segments.size(); ++s) {
        const Segment& seg = segments[s];
        const int32_t set = seg.set;
        const size_t n = seg.length;
        if (s == 0) {
            // Start: alpha is the initial sub-mode.
            if (set & kAlpha) {
                current = kAlpha;
            } else if (set & kLower) {
                values.push_back(27);
                current = kLower;
            } else if (set & kMixed) {
                values.push_back(28);
                current = kMixed;
            } else if (n == 1) {
                values.push_back(29);  // punctuation shift, alpha stays
                emitSegment(seg, kPunct);
                // Skips the common emit below, since the run is already written.
                continue;
            } else {
                values.push_back(28);  // mixed, then punctuation latch
                values.push_back(25);
                current = kPunct;
            }
            emitSegment(seg, current);
            continue;
        }
        if (set == current) {
            emitSegment(seg, current);
            continue;
        }
        // The first matching branch wins, so order matters. The one-character shifts stand before
        // the two-value latches that cover the same pair of sub-modes, and those are left for
        // longer runs.
        const int32_t c = current;
        int32_t mode = 0;
        bool shift = false;
        if ((set & kAlpha) && (c & kMixed)) {
            values.push_back(28);
            mode = kAlpha;
        } else if ((set & kAlpha) && (c & kPunct)) {
            values.push_back(29);
            mode = kAlpha;
        } else if (n == 1 && (set & kAlpha) && (c & kLower)) {
            values.push_back(27);
            mode = kAlpha;
            shift = true;
        } else if ((set & kLower) && (c & (kMixed | kAlpha))) {
            values.push_back(27);
            mode = kLower;
        } else if ((set & kMixed) && (c & (kAlpha | kLower))) {
            values.push_back(28);
            mode = kMixed;
        } else if ((set & kPunct) && (c & kMixed) && n > 1) {
            values.push_back(25);
            mode = kPunct;
        } else if ((set & kPunct) && (c & (kMixed | kAlpha | kLower)) && n == 1) {
            values.push_back(29);
            mode = kPunct;
            shift = true;
        } else if ((set & kAlpha) && (c & kLower)) {
            // Several capitals after lower case: mixed latch, alpha latch.
            values.push_back(28);
            values.push_back(28);
            mode = kAlpha;
        } else if ((set & kPunct) && (c & (kAlpha | kLower))) {
            // A punctuation run after upper or lower case: through mixed.
            values.push_back(28);
            values.push_back(25);
            mode = kPunct;
        } else if ((set & kLower) && (c & kPunct)) {
            values.push_back(29);
            // Punctuation has no direct way to lower or mixed, so the path goes through upper: 29,
            // then 27 or 28.
            values.push_back(27);
            mode = kLower;
        } else if ((set & kMixed) && (c & kPunct)) {
            values.push_back(29);
            values.push_back(28);
            mode = kMixed;
        } else {
            throw InvalidCodeException("The text sub-mode change cannot be written.");
        }
        emitSegment(seg, mode);
        // A shift holds for one value, after which the reader is back in the old sub-mode. For
        // abCDe the values are 27 0 1, 27 2, 27 3 and 4, with lower kept throughout.
        if (!shift) current = mode;
    }
    return values;
}

std::vector<int32_t> Pdf417TextCompaction::Compact(std::u16string_view text) {
    std::vector<int32_t> values = Values(text);
    // Codewords take values in pairs. A final 29 adds no character: it is a shift with nothing
    // after it or, in punctuation, a latch.
    if (values.size() % 2 != 0) values.push_back(29);
    std::vector<int32_t> out;
    // Values are below 30, so a codeword is at most 29 * 30 + 29 = 899. Ab1 gives 0 27 1 28 1,
    // padded with 29, and so 27 58 59. No mode codeword is put in front, unlike in the other two
    // compactions.
    for (size_t i = 0; i < values.size(); i += 2) out.push_back(30 * values[i] + values[i + 1]);
    return out;
}

}  // namespace zelkar::generation
