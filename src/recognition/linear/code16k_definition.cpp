/*
 * Builds the Code 16K pattern and text tables and turns the row results of one symbol into text.
 * DecodeRows orders the rows, takes the row check and first code set from the first value, and
 * looks up each later value in the set then in force. The resulting tokens, less mode and check
 * characters, go to Interpret, which applies extended ASCII and refuses shifts. The check
 * characters are not verified here; Code16KReader does that with the value list returned beside
 * the text.
 */
#include "recognition/linear/code16k_definition.hpp"

#include <array>
#include <map>
#include <set>

#include "symbology/bar_code_read_type.hpp"
#include "symbology/code128_widths.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// Each pattern is seven modules wide, and the same eight serve as start and stop patterns.
constexpr std::array<std::array<int32_t, 4>, 8> kRowPatterns = {{
    {3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2}, {1, 2, 3, 1}, {1, 1, 1, 4}, {3, 1, 1, 2},
}};

// Keeps the leading zero, so 7 gives "07".
std::u16string TwoDigits(int32_t v) {
    return {static_cast<char16_t>(u'0' + v / 10 % 10), static_cast<char16_t>(u'0' + v % 10)};
}

std::u16string Marker(int32_t code) { return std::u16string(1, static_cast<char16_t>(code)); }

constexpr int32_t kSetA = 0, kSetB = 1, kSetC = 2;
constexpr int32_t kValueShift = 98, kValuePad = 103, kValueFnc1 = 102;

// One symbol value as read: the set it was looked up in and its text.
struct Token {
    int32_t value;
    int32_t set;
    // Points into the static code-set table, which outlives every token.
    const std::u16string* text;
};

// The data texts of the tokens as one text. FNC1 stays as the FNC1 marker
// of the library, FNC2, FNC3 and pads leave nothing; FNC4 marks the next
// character of set A or B as extended ASCII, two in a row latch it (as in
// Code 128). The shift characters (98 in sets A and B, 104-106) are not
// read: none.
std::optional<std::u16string> Interpret(const std::vector<Token>& tokens) {
    std::u16string out;
    bool latched = false, marked = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        const char16_t first = t.text->empty() ? 0 : (*t.text)[0];
        if (!Code16KCodeSetTable::IsMarker(first)) {
            if (t.set == kSetC) {
                out += *t.text;
                continue;
            }
            char16_t c = first;
            // A mark inverts the latch for one character: after a single FNC4 the letter A (65)
            // comes out as 193, while under the latch the same mark leaves it at 65.
            if (latched != marked) c = static_cast<char16_t>(c + 128);
            marked = false;
            out.push_back(c);
            continue;
        }
        // Shifts are not read: readers and writers differ on what 98 does.
        if (t.value >= 104 || t.value == kValueShift) return std::nullopt;
        // Code-set switches also get this far and add no text; DecodeRows has already applied them
        // when looking up the values that follow.
        if (t.value == kValueFnc1) {
            out.push_back(0xE0F1);
        } else if (first == Code16KCodeSetTable::kFnc4) {
            if (i + 1 < tokens.size() && tokens[i + 1].set == t.set && *tokens[i + 1].text == *t.text) {
                latched = !latched;
                marked = false;
                ++i;
            } else {
                marked = !marked;
            }
        }
    }
    return out;
}

}  // namespace

// ---- Code-set table ------------------------------------------------------------------

Code16KCodeSetEntry::Code16KCodeSetEntry(int32_t value, std::u16string a)
    : Value(value), Texts{a, a, TwoDigits(value)} {}

Code16KCodeSetEntry::Code16KCodeSetEntry(int32_t value, std::u16string a, std::u16string b)
    : Value(value), Texts{std::move(a), std::move(b), TwoDigits(value)} {}

Code16KCodeSetEntry::Code16KCodeSetEntry(int32_t value, std::u16string a, std::u16string b, std::u16string c)
    : Value(value), Texts{std::move(a), std::move(b), std::move(c)} {}

Code16KCodeSetTable::Code16KCodeSetTable() {
    for (int32_t v = 0; v < 64; ++v) entries_.emplace_back(v, std::u16string(1, static_cast<char16_t>(v + 32)));
    // Set A holds the control characters here and set B the upper ASCII range: 64 is character 0
    // in A and character 96 in B. Character 0 is stored as a text of length one, so it is data and
    // not an empty entry.
    for (int32_t v = 64; v < 96; ++v)
        entries_.emplace_back(v, std::u16string(1, static_cast<char16_t>(v - 64)),
                              std::u16string(1, static_cast<char16_t>(v + 32)));
    entries_.emplace_back(96, Marker(kFnc3));
    entries_.emplace_back(97, Marker(kFnc2));
    // Only sets A and B have a marker for 98; in set C it is the digits "98" and reads as data.
    entries_.emplace_back(98, Marker(213), Marker(210));
    entries_.emplace_back(99, Marker(kCodeC));
    entries_.emplace_back(100, Marker(kCodeB), Marker(kFnc4), Marker(kCodeB));
    entries_.emplace_back(101, Marker(kFnc4), Marker(kCodeA), Marker(kCodeA));
    entries_.emplace_back(102, Marker(kFnc1), Marker(kFnc1), Marker(kFnc1));
    entries_.emplace_back(103, Marker(kPad), Marker(kPad), Marker(kPad));
    entries_.emplace_back(104, Marker(214), Marker(211), Marker(210));
    entries_.emplace_back(105, Marker(217), Marker(217), Marker(214));
    entries_.emplace_back(106, Marker(218), Marker(218), Marker(215));
}

const Code16KCodeSetTable& Code16KCodeSetTable::Instance() {
    static const Code16KCodeSetTable table;
    return table;
}

// The entries do not change after construction, so the returned reference stays valid and tokens
// can keep its address.
const std::u16string& Code16KCodeSetTable::LookupText(int32_t value, int32_t set) const {
    if (set < kSetA || set > kSetC) ThrowArgumentOutOfRange("set", "Code 16K has the code sets A, B and C.");
    for (const auto& e : entries_)
        if (e.Value == value) return e.Texts[set];
    ThrowArgumentOutOfRange("value", "Code 16K has symbol values 0 to 106.");
}

// ---- Definition ------------------------------------------------------------------------

Code16KDefinition::Code16KDefinition() {
    for (int16_t v = 0; v <= 105; ++v) {
        std::vector<int32_t> widths;
        for (const char* p = symbology::kCode128Widths[static_cast<size_t>(v)]; *p; ++p) widths.push_back(*p - '0');
        characters_.Add(widths, v);
    }
    // Value 106 needs a six-element pattern here, as the Code 128 table holds the seven-element
    // stop under that number; the loop above therefore ends at 105.
    characters_.Add({2, 1, 1, 1, 3, 3}, 106);
    for (int r = 1; r <= kMaxRows; ++r) {
        const auto& p = kRowPatterns[static_cast<size_t>((r - 1) % 8)];
        // The fifth element is the one-module guard bar, which makes the start pattern eight
        // modules wide.
        start_.Add({p[0], p[1], p[2], p[3], 1}, static_cast<int16_t>(219 + r));
    }
    for (int r = 1; r <= kMaxRows; ++r) {
        // Rows 9 to 16 repeat the start patterns of rows 1 to 8, so the stop has to tell them
        // apart. Row 9 starts like row 1, but its stop is pattern (9 + 3) % 8 = 4, the one of row
        // 5. Code16KReader::RowNumberOf relies on this same pairing.
        const auto& p = kRowPatterns[static_cast<size_t>(r <= 8 ? r - 1 : (r + 3) % 8)];
        stop_.Add({p[0], p[1], p[2], p[3]}, static_cast<int16_t>(239 + r));
    }
}

const Code16KDefinition& Code16KDefinition::Instance() {
    static const Code16KDefinition d;
    return d;
}

uint64_t Code16KDefinition::GetReadType() const { return static_cast<uint64_t>(ToBits(BarCodeReadType::Code16K)); }

std::optional<std::pair<std::u16string, std::u16string>> Code16KDefinition::DecodeRows(const ResultLog& group) {
    if (group.empty()) return std::nullopt;
    // Repeated equal readings of a row collapse into one entry, and the map puts the rows in
    // ascending order whatever the order of the group.
    std::map<int32_t, std::set<std::u16string>> rows;
    for (const auto& r : group) {
        if (r->RowNumber < 1 || r->RowNumber > kMaxRows) return std::nullopt;
        rows[r->RowNumber].insert(r->GetText());
    }
    // Row numbers are distinct and at least 1, so having as many rows as the highest number means
    // that none is missing in between.
    const int32_t n = rows.rbegin()->first;
    if (static_cast<int32_t>(rows.size()) != n) return std::nullopt;

    const Code16KCodeSetTable& table = Code16KCodeSetTable::Instance();
    std::u16string values;
    std::vector<Token> tokens;
    int32_t set = kSetB;
    for (const auto& [number, texts] : rows) {
        // Two different readings of one row: the symbol is not read.
        if (texts.size() != 1) return std::nullopt;
        const std::u16string& row = *texts.begin();
        for (size_t k = 0; k < row.size(); ++k) {
            const int32_t v = row[k];
            if (v > 106) return std::nullopt;
            // Mode and check characters are kept in this list, since the check is computed over
            // the values from the mode on and compared with the last two.
            values.push_back(static_cast<char16_t>(v));
            if (number == 1 && k == 0) {
                // The mode: rows and the first code set; the other modes
                // (an implied FNC1, implied shifts) are not read.
                const int32_t m = v - 7 * (n - 2);
                // With 4 rows, a first value of 15 gives 15 - 14 = 1, set B. If the last row was
                // not read, n is 3 and the result is 8, so the symbol is refused. A single row
                // always gives 7 or more and is refused too.
                if (m < kSetA || m > kSetC) return std::nullopt;
                set = m;
                tokens.push_back({v, m, &table.LookupText(kValuePad, m)});
                continue;
            }
            // The value is looked up before any switch it makes, so 99 in set B is the switch
            // itself and a following 12 reads as "12". The set carries over into the next row.
            const std::u16string& text = table.LookupText(v, set);
            tokens.push_back({v, set, &text});
            if (text[0] == Code16KCodeSetTable::kCodeA) set = kSetA;
            else if (text[0] == Code16KCodeSetTable::kCodeB) set = kSetB;
            else if (text[0] == Code16KCodeSetTable::kCodeC) set = kSetC;
        }
    }
    // The trimming has to come before Interpret: a check character can have a value such as 104,
    // which Interpret would refuse as a shift. Exactly three tokens leave an empty text, which
    // DecodeStackedRows turns down.
    if (tokens.size() < 3) return std::nullopt;
    // Leave out the mode character and the two check characters.
    tokens.pop_back();
    tokens.pop_back();
    tokens.erase(tokens.begin());
    auto text = Interpret(tokens);
    if (!text) return std::nullopt;
    return std::make_pair(std::move(*text), std::move(values));
}

}  // namespace zelkar::recognition
