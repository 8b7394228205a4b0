/*
 * Finds a face that can draw a code point by matching the code point's range to an ordered list of
 * family names and asking the font provider for those names one after another. The lists live in
 * one immutable table, built on first use and shared by the static lookups. The run's face matters
 * only in the Devanagari and Han ranges, where its family name selects between two lists. The
 * search stops at the first face whose character map holds the code point, so the order within a
 * list is the order of preference.
 */
#include "fonts/font_fallback.hpp"

#include <unicode/uchar.h>

#include <unordered_set>

#include "fonts/font_name_tables.hpp"

namespace zelkar::fonts {

namespace {

using List = std::vector<std::u16string>;

// Candidate families by block. Families that are not installed resolve to
// nothing (or, through the registry, to its last resort) and are passed over.
struct Lists {
    // Members are initialised in declaration order, so this name and f1 to f44 must stay above the
    // lists and the set that copy them. A list moved higher would read strings that are not yet
    // constructed.
    const std::u16string lr = u"DejaVu Sans";
    // Fixed names, one per candidate label.
    const std::u16string f1 = u"Liberation Sans", f2 = u"DejaVu Serif", f3 = u"FreeSerif",
                         f4 = u"Noto Naskh Arabic", f5 = u"Noto Sans Arabic", f6 = u"KacstOne",
                         f7 = u"Noto Sans Syriac", f8 = u"Noto Sans Thaana", f9 = u"Noto Sans Devanagari",
                         f10 = u"Lohit Devanagari", f11 = u"Noto Serif Devanagari", f12 = u"Noto Sans Tamil",
                         f13 = u"Noto Sans Telugu", f14 = u"Noto Sans Malayalam", f15 = u"Noto Sans Thai",
                         f16 = u"Noto Sans Lao", f17 = u"Noto Serif Tibetan", f18 = u"Noto Sans Myanmar",
                         f19 = u"Noto Sans Georgian", f20 = u"Noto Sans CJK KR", f21 = u"UnDotum",
                         f22 = u"Noto Sans Ethiopic", f23 = u"Noto Sans Cherokee", f24 = u"Noto Sans Runic",
                         f25 = u"Symbola", f26 = u"Noto Sans Khmer", f27 = u"Noto Sans Mongolian",
                         f28 = u"Noto Sans Tai Le", f29 = u"Noto Sans New Tai Lue", f30 = u"DejaVu Math TeX Gyre",
                         f31 = u"FreeSans", f32 = u"Noto Emoji", f33 = u"WenQuanYi Zen Hei",
                         f34 = u"WenQuanYi Zen Hei Sharp", f35 = u"AR PL UMing TW", f36 = u"Noto Sans CJK JP",
                         f37 = u"IPAGothic", f38 = u"Droid Sans Fallback", f39 = u"AR PL UKai CN",
                         f40 = u"Noto Sans CJK SC", f41 = u"Noto Serif CJK SC", f42 = u"Noto Sans Yi",
                         f43 = u"Noto Sans Meetei Mayek", f44 = u"Unifont";

    // A new list must end with lr as well, because FindFaceForCodePoint adds no last resort of its
    // own.
    const List latin{f1, lr}, cyrillic{f1, f2, lr}, arabic{f3, f4, f5, f6, lr}, syriac{f7, lr}, thaana{f8, lr},
        devanagari{f9, f10, lr}, devanagariPreferring{f11, f10, lr}, tamil{f12, lr}, telugu{f13, lr},
        malayalam{f14, lr}, thai{f15, lr}, lao{f16, lr}, tibetan{f17, lr}, myanmar{f18, lr}, georgian{f19, lr},
        jamo{f20, f21, lr}, ethiopic{f22, lr}, cherokee{f23, lr}, runic{f24, f25, lr}, khmer{f26, lr},
        mongolian{f27, lr}, taiLe{f28, lr}, newTaiLue{f29, lr}, punctuation{f3, f30, f31, lr},
        symbols{f32, f25, lr}, chess{f25, lr}, cjkSymbols{f33, f34, lr}, kangxi{f34, lr}, bopomofo{f33, f35, lr},
        enclosedCjk{f33, f36, f37, f21, f38, f39, lr}, han{f33, f34, f40, lr}, hanPreferring{f33, f40, f41, lr},
        yi{f42, lr}, meetei{f43, lr}, hangul{f20, lr}, privateUse{f44, lr}, math{f30, lr},
        mahjong{f25, f32, lr}, pictographs{f32, lr}, lastOnly{lr};

    // Lookups ignore case, so "simsun" matches, but the whole name has to agree: "SimSun Bold" is
    // not found.
    const std::unordered_set<std::u16string, IgnoreCaseHash, IgnoreCaseEqual> preferring{
        f20, f21, f31, f33, f40, f41,
        u"Microsoft YaHei", u"SimSun", u"SimHei", u"NSimSun", u"Noto Sans CJK TC", u"Noto Serif CJK TC",
        u"Noto Sans CJK HK", u"Noto Serif CJK JP", u"Noto Serif CJK KR", u"WenQuanYi Micro Hei",
        u"WenQuanYi Micro Hei Mono", u"WenQuanYi Zen Hei Mono", u"Source Han Sans SC", u"Source Han Serif SC",
        u"AR PL SungtiL GB", u"Noto Sans Mono CJK SC", u"Noto Sans Mono CJK TC"};
};

// The function-local static is built once, on the first call, even when several threads arrive
// together, and is constant afterwards. This lets the accessors below hand out references into it
// instead of copies.
const Lists& L() {
    static const Lists lists;
    return lists;
}

// Both ends are inclusive, so a block is written as its first and last code point.
bool In(int32_t c, int32_t lo, int32_t hi) { return c >= lo && c <= hi; }

}  // namespace

const std::u16string& FontFallback::LastResortFamily() { return L().lr; }

bool FontFallback::IsPreferringFace(const std::u16string& family) { return L().preferring.count(family) != 0; }

// Tests run from top to bottom and the first range that holds c decides. The reference points into
// the shared table, so callers need not copy it.
const std::vector<std::u16string>& FontFallback::GetCandidateFamilies(const FontFace* runFace, int32_t c) {
    const Lists& l = L();
    // Deferred in a lambda so that the name is folded and hashed only for the two ranges that ask.
    // Without a run face the answer is false and the plain list is used.
    auto preferring = [&] { return runFace != nullptr && IsPreferringFace(runFace->familyName); };
    if (In(c, 0x0000, 0x02AF)) return l.latin;
    if (In(c, 0x0400, 0x052F)) return l.cyrillic;
    // Two separate ranges are needed around U+0700 to U+074F, which lies between them and belongs
    // to Syriac.
    if (In(c, 0x0600, 0x06FF) || In(c, 0x0750, 0x077F) || In(c, 0xFB50, 0xFDFF) || In(c, 0xFE70, 0xFEFF))
        return l.arabic;
    if (In(c, 0x0700, 0x074F)) return l.syriac;
    if (In(c, 0x0780, 0x07BF)) return l.thaana;
    if (In(c, 0x0900, 0x097F)) return preferring() ? l.devanagariPreferring : l.devanagari;
    if (In(c, 0x0B80, 0x0BFF)) return l.tamil;
    if (In(c, 0x0C00, 0x0C7F)) return l.telugu;
    if (In(c, 0x0D00, 0x0D7F)) return l.malayalam;
    if (In(c, 0x0E00, 0x0E7F)) return l.thai;
    if (In(c, 0x0E80, 0x0EFF)) return l.lao;
    if (In(c, 0x0F00, 0x0FFF)) return l.tibetan;
    if (In(c, 0x1000, 0x109F)) return l.myanmar;
    if (In(c, 0x10A0, 0x10FF) || In(c, 0x2D00, 0x2D2F)) return l.georgian;
    if (In(c, 0x1100, 0x11FF) || In(c, 0x3130, 0x318F)) return l.jamo;
    if (In(c, 0x1200, 0x139F) || In(c, 0x2D80, 0x2DDF) || In(c, 0xAB00, 0xAB2F)) return l.ethiopic;
    if (In(c, 0x13A0, 0x13FF) || In(c, 0xAB70, 0xABBF)) return l.cherokee;
    if (In(c, 0x16A0, 0x16FF)) return l.runic;
    if (In(c, 0x1780, 0x17FF) || In(c, 0x19E0, 0x19FF)) return l.khmer;
    if (In(c, 0x1800, 0x18FF)) return l.mongolian;
    if (In(c, 0x1950, 0x197F)) return l.taiLe;
    if (In(c, 0x1980, 0x19DF)) return l.newTaiLue;
    if (In(c, 0x2000, 0x25FF) || In(c, 0x27C0, 0x27FF) || In(c, 0x2900, 0x2AFF) || In(c, 0x2C60, 0x2C7F))
        return l.punctuation;
    // Must come before the next test: U+2654 to U+265F also lies inside 0x2600 to 0x27BF and would
    // otherwise get the symbols list.
    if (IsChessSymbol(c)) return l.chess;
    if (In(c, 0x2600, 0x27BF) || In(c, 0x1F300, 0x1F6FF)) return l.symbols;
    if (In(c, 0x2E80, 0x2EFF) || In(c, 0x3000, 0x30FF) || In(c, 0x3190, 0x319F) || In(c, 0x31C0, 0x31FF) ||
        In(c, 0x3400, 0x4DBF) || In(c, 0xFE10, 0xFE6F) || In(c, 0xFF00, 0xFFEF))
        return l.cjkSymbols;
    if (In(c, 0x2F00, 0x2FDF)) return l.kangxi;
    if (In(c, 0x3100, 0x312F) || In(c, 0x31A0, 0x31BF)) return l.bopomofo;
    if (In(c, 0x3200, 0x33FF)) return l.enclosedCjk;
    // For U+4E2D, a run face named "SimSun" gives WenQuanYi Zen Hei, Noto Sans CJK SC, Noto Serif
    // CJK SC, DejaVu Sans. Without a run face the second and third names are WenQuanYi Zen Hei
    // Sharp and Noto Sans CJK SC.
    if (In(c, 0x4E00, 0x9FFF)) return preferring() ? l.hanPreferring : l.han;
    if (In(c, 0xA000, 0xA48F)) return l.yi;
    if (In(c, 0xABC0, 0xABFF)) return l.meetei;
    if (In(c, 0xAC00, 0xD7FF)) return l.hangul;
    if (IsPrivateUse(c)) return l.privateUse;
    if (In(c, 0x1D400, 0x1D7FF)) return l.math;
    if (In(c, 0x1F000, 0x1F2FF)) return l.mahjong;
    if (In(c, 0x1F7E0, 0x1F7EB) || In(c, 0x1F900, 0x1F9FF) || In(c, 0x1FA70, 0x1FAFF)) return l.pictographs;
    // Reached by code points outside the ranges above, for example Greek at U+0370 to U+03FF or
    // Hebrew at U+0590 to U+05FF, and by negative values.
    return l.lastOnly;
}

// Without a provider, or when no candidate has the code point, the result holds neither face nor
// glyph, so callers must test it.
FontFallback::Result FontFallback::FindFaceForCodePoint(const FontFace* runFace, int32_t codePoint) const {
    if (provider_ == nullptr) return {};
    for (const auto& family : GetCandidateFamilies(runFace, codePoint)) {
        auto face = provider_->FindTypeface(family, 0);
        if (!face || !face->characterMap) continue;
        if (const GlyphEntry* g = face->characterMap->FindGlyph(codePoint)) return {face, g};
    }
    return {};
}

}  // namespace zelkar::fonts
