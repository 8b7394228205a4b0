#pragma once
// The full-ASCII table of Code 39 Extended and Code 93 Extended, for their
// encoders and readers: each
// ASCII character as one or two characters, the shifts written '$', '%', '/'
// and '+' (ISO/IEC 16388; Code 93 uses the same scheme).

#include <array>
#include <string_view>

namespace zelkar::symbology {

inline constexpr std::array<std::u16string_view, 128> kFullAsciiShifted = {
        u"%U", u"$A", u"$B", u"$C", u"$D", u"$E", u"$F", u"$G", u"$H", u"$I", u"$J", u"$K", u"$L", u"$M", u"$N", u"$O",
        u"$P", u"$Q", u"$R", u"$S", u"$T", u"$U", u"$V", u"$W", u"$X", u"$Y", u"$Z", u"%A", u"%B", u"%C", u"%D", u"%E",
        u" ", u"/A", u"/B", u"/C", u"/D", u"/E", u"/F", u"/G", u"/H", u"/I", u"/J", u"/K", u"/L", u"-", u".", u"/O",
        u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"/Z", u"%F", u"%G", u"%H", u"%I", u"%J",
        u"%V", u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H", u"I", u"J", u"K", u"L", u"M", u"N", u"O",
        u"P", u"Q", u"R", u"S", u"T", u"U", u"V", u"W", u"X", u"Y", u"Z", u"%K", u"%L", u"%M", u"%N", u"%O",
        u"%W", u"+A", u"+B", u"+C", u"+D", u"+E", u"+F", u"+G", u"+H", u"+I", u"+J", u"+K", u"+L", u"+M", u"+N", u"+O",
        u"+P", u"+Q", u"+R", u"+S", u"+T", u"+U", u"+V", u"+W", u"+X", u"+Y", u"+Z", u"%P", u"%Q", u"%R", u"%S", u"%T",
};

}  // namespace zelkar::symbology
