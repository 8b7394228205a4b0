/*
 * Turns strings of n and w marks into element widths and fills the start, stop and data-character
 * tables of four narrow/wide symbologies. A constructor expands its pattern rows through Widths,
 * or for MSI builds the widths from the bits of the digit, adds them under a character value and
 * ends with FillStrings. The static accessors build their definition on the first call and return
 * the same const object afterwards, so callers share one set of tables.
 */
#include "recognition/linear/code39_codabar_definitions.hpp"

#include <string_view>
#include <vector>

#include "symbology/bar_code_read_type.hpp"

namespace zelkar::recognition {

namespace {

constexpr uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// "n" narrow (1), "w" wide (the given width).
std::vector<int32_t> Widths(std::string_view marks, int32_t wide) {
    std::vector<int32_t> widths;
    // A mark other than 'w' counts as narrow, so a mistyped letter gives width 1 and no error.
    // With wide 3, "nnwwnwn" becomes 1 1 3 3 1 3 1.
    for (char c : marks) widths.push_back(c == 'w' ? wide : 1);
    return widths;
}

// The marks view string literals, which live as long as the program, so the rows can be constexpr.
struct Row {
    char16_t character;
    std::string_view marks;
};

// EN 798, bar space bar space bar space bar.
constexpr Row kCodabarData[] = {
    {u'0', "nnnnnww"}, {u'1', "nnnnwwn"}, {u'2', "nnnwnnw"}, {u'3', "wwnnnnn"}, {u'4', "nnwnnwn"}, {u'5', "wnnnnwn"},
    {u'6', "nwnnnnw"}, {u'7', "nwnnwnn"}, {u'8', "nwwnnnn"}, {u'9', "wnnwnnn"}, {u'-', "nnnwwnn"}, {u'$', "nnwwnnn"},
    {u':', "wnnnwnw"}, {u'/', "wnwnnnw"}, {u'.', "wnwnwnn"}, {u'+', "nnwnwnw"},
};
// These have one wide bar and two wide spaces. The data characters ':', '/', '.' and '+' also have
// three wide elements, but all of them bars, so the number of wide elements alone does not
// separate the two groups.
constexpr Row kCodabarStartStop[] = {{u'A', "nnwwnwn"}, {u'B', "nwnwnnw"}, {u'C', "nnnwnww"}, {u'D', "nnnwwwn"}};

// ISO/IEC 16388 in list order, bar space ... bar.
constexpr Row kCode39Data[] = {
    {u'0', "nnnwwnwnn"}, {u'1', "wnnwnnnnw"}, {u'2', "nnwwnnnnw"}, {u'3', "wnwwnnnnn"}, {u'4', "nnnwwnnnw"},
    {u'5', "wnnwwnnnn"}, {u'6', "nnwwwnnnn"}, {u'7', "nnnwnnwnw"}, {u'8', "wnnwnnwnn"}, {u'9', "nnwwnnwnn"},
    {u'A', "wnnnnwnnw"}, {u'B', "nnwnnwnnw"}, {u'C', "wnwnnwnnn"}, {u'D', "nnnnwwnnw"}, {u'E', "wnnnwwnnn"},
    {u'F', "nnwnwwnnn"}, {u'G', "nnnnnwwnw"}, {u'H', "wnnnnwwnn"}, {u'I', "nnwnnwwnn"}, {u'J', "nnnnwwwnn"},
    {u'K', "wnnnnnnww"}, {u'L', "nnwnnnnww"}, {u'M', "wnwnnnnwn"}, {u'N', "nnnnwnnww"}, {u'O', "wnnnwnnwn"},
    {u'P', "nnwnwnnwn"}, {u'Q', "nnnnnnwww"}, {u'R', "wnnnnnwwn"}, {u'S', "nnwnnnwwn"}, {u'T', "nnnnwnwwn"},
    {u'U', "wwnnnnnnw"}, {u'V', "nwwnnnnnw"}, {u'W', "wwwnnnnnn"}, {u'X', "nwnnwnnnw"}, {u'Y', "wwnnwnnnn"},
    {u'Z', "nwwnwnnnn"}, {u'-', "nwnnnnwnw"}, {u'.', "wwnnnnwnn"}, {u' ', "nwwnnnwnn"}, {u'$', "nwnwnwnnn"},
    {u'/', "nwnwnnnwn"}, {u'+', "nwnnnwnwn"}, {u'%', "nnnwnwnwn"},
};
constexpr std::string_view kCode39StartStop = "nwnnwnwnn";

constexpr Row kCode11Data[] = {
    {u'0', "nnnnw"}, {u'1', "wnnnw"}, {u'2', "nwnnw"}, {u'3', "wwnnn"}, {u'4', "nnwnw"}, {u'5', "wnwnn"},
    {u'6', "nwwnn"}, {u'7', "nnnww"}, {u'8', "wnnwn"}, {u'9', "wnnnn"}, {u'-', "nnwnn"},
};
// Two wide elements, as in the digits 1 to 8, but no data row has its wide pair in third and
// fourth place.
constexpr std::string_view kCode11StartStop = "nnwwn";

}  // namespace

// ---- Codabar -------------------------------------------------------------------

CodabarDefinition::CodabarDefinition() {
    // The value is the letter itself (A is 65), so a match also tells which of the four patterns
    // was found.
    for (const Row& r : kCodabarStartStop) start_.Add(Widths(r.marks, 3), static_cast<int16_t>(r.character));
    for (const Row& r : kCodabarStartStop) stop_.Add(Widths(r.marks, 3), static_cast<int16_t>(r.character));
    for (const Row& r : kCodabarData) characters_.Add(Widths(r.marks, 3), static_cast<int16_t>(r.character));
    // Called after the last Add here and in the other constructors; an entry added below it would
    // miss that pass.
    FillStrings();
}

const CodabarDefinition& CodabarDefinition::Instance() {
    static const CodabarDefinition d;
    return d;
}

uint64_t CodabarDefinition::GetReadType() const { return Flag(BarCodeReadType::Codabar); }

// ---- Code 11 -------------------------------------------------------------------

Code11Definition::Code11Definition() {
    // Value 0 cannot be mistaken for data, whose values are the character codes 45 and 48 to 57.
    start_.Add(Widths(kCode11StartStop, 2), 0);
    stop_.Add(Widths(kCode11StartStop, 2), 0);
    for (const Row& r : kCode11Data) characters_.Add(Widths(r.marks, 2), static_cast<int16_t>(r.character));
    FillStrings();
}

const Code11Definition& Code11Definition::Instance() {
    static const Code11Definition d;
    return d;
}

uint64_t Code11Definition::GetReadType() const { return Flag(BarCodeReadType::Code11); }

// ---- Code 39 -------------------------------------------------------------------

Code39Definition::Code39Definition(uint64_t readType) : readType_(readType) {
    start_.Add(Widths(kCode39StartStop, 3), kStartStop);
    stop_.Add(Widths(kCode39StartStop, 3), kStartStop);
    for (const Row& r : kCode39Data) characters_.Add(Widths(r.marks, 3), static_cast<int16_t>(r.character));
    FillStrings();
}

const Code39Definition& Code39Definition::Instance() {
    static const Code39Definition d(Flag(BarCodeReadType::Code39Standard));
    return d;
}

const Code39Definition& Code39Definition::Extended() {
    // A second object with its own copy of the same tables. Character pairs of the full-ASCII form
    // have no entries in them.
    static const Code39Definition d(Flag(BarCodeReadType::Code39Extended));
    return d;
}

// ---- MSI -----------------------------------------------------------------------

MsiDefinition::MsiDefinition() {
    // The start has the widths of a one bit, and the stop those of a zero bit plus a closing bar,
    // so the widths alone do not set them apart from digit elements.
    start_.Add({2, 1}, kStart);
    stop_.Add({1, 2, 1}, kStop);
    for (int16_t digit = 0; digit < 10; ++digit) {
        std::vector<int32_t> widths;
        // Digit 5 is 0101 and gives 1 2, 2 1, 1 2, 2 1: eight elements, twelve units wide like the
        // other digits.
        for (int bit = 3; bit >= 0; --bit) {
            const bool one = (digit >> bit) & 1;
            widths.push_back(one ? 2 : 1);
            widths.push_back(one ? 1 : 2);
        }
        characters_.Add(widths, static_cast<int16_t>(u'0' + digit));
    }
    FillStrings();
}

const MsiDefinition& MsiDefinition::Instance() {
    static const MsiDefinition d;
    return d;
}

uint64_t MsiDefinition::GetReadType() const { return Flag(BarCodeReadType::MSI); }

}  // namespace zelkar::recognition
