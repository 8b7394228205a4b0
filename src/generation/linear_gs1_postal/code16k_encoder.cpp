/*
 * Builds stacked Code 16K symbols as rows of modules separated by newlines, and computes their row
 * height and separator lines. PrepareCodeText first rewrites the input as a working text with code
 * set changes and pads that exactly fill whole rows; Encode then looks up each piece in the
 * current set, collects codewords and adds two check values. Both stages must follow the code sets
 * in the same way, or the lookup fails with an exception. The character and row tables are built
 * once and shared. SeparatorLines counts the newlines of the finished pattern, so it relies on the
 * layout that Encode writes.
 */
#include "generation/linear_gs1_postal/code16k_encoder.hpp"

#include <cstdio>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/linear_gs1_postal/code128_encoder.hpp"
#include "graphics/brushes.hpp"
#include "graphics/graphics_context.hpp"
#include "graphics/paints.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

namespace {

constexpr bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// The unit code given to ToPixels for a height that is already in inches.
constexpr int32_t kInchUnit = 4;

// Texts of the function values 96..106 in sets A, B and C (0: the digits).
constexpr int32_t kFunctionTexts[11][3] = {
    {204, 204, 0}, {203, 203, 0}, {213, 210, 0}, {209, 209, 0}, {208, 205, 208}, {205, 207, 207},
    {202, 202, 202}, {206, 206, 206}, {214, 211, 210}, {217, 217, 214}, {218, 218, 215},
};

std::vector<Code16KRowPattern> BuildRowPatterns() {
    static constexpr int32_t kP[8][4] = {{3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1},
                                         {1, 1, 3, 2}, {1, 2, 3, 1}, {1, 1, 1, 4}, {3, 1, 1, 2}};
    std::vector<Code16KRowPattern> rows;
    for (int32_t r = 1; r <= Code16KEncoder::kMaxRows; ++r) {
        Code16KRowPattern p;
        p.Row = r;
        const auto& start = kP[(r - 1) % 8];
        // Start patterns repeat after eight rows, so rows 9 to 16 shift the stop by four to keep
        // each pair of start and stop distinct: row 1 uses entries 0 and 0, row 9 uses 0 and 4,
        // row 13 uses 4 and 0.
        const auto& stop = kP[r <= 8 ? r - 1 : (r + 3) % 8];
        for (int i = 0; i < 4; ++i) {
            p.StartWidths[static_cast<size_t>(i)] = start[i];
            p.StopWidths[static_cast<size_t>(i)] = stop[i];
        }
        // The start pattern ends in a space, so this fifth element is a bar. That is why symbol
        // characters and stop patterns are written with a space first.
        p.StartWidths[4] = 1;
        rows.push_back(p);
    }
    return rows;
}

std::vector<Code16KCharacter> BuildCharacters() {
    const auto& patterns = Code128Encoder::Patterns();
    std::vector<Code16KCharacter> list(107);
    for (int32_t v = 0; v < 107; ++v) {
        Code16KCharacter& e = list[static_cast<size_t>(v)];
        e.Value = v;
        if (v < 106) {
            const std::u16string& modules = patterns[static_cast<size_t>(v)];
            size_t k = 0;
            // Turns the module string back into element widths: each run of equal modules fills
            // one of the six entries, so 11011001100 gives 2, 1, 2, 2, 2, 2.
            for (size_t i = 0; i < modules.size(); ++k) {
                size_t j = i;
                while (j < modules.size() && modules[j] == modules[i]) ++j;
                e.Pattern[k] = static_cast<int32_t>(j - i);
                i = j;
            }
        } else {
            // Value 106 needs a pattern of its own, since check values are taken modulo 107 and
            // can reach it. The Code 128 table holds the shortened stop at that place.
            e.Pattern = {2, 1, 1, 1, 3, 3};
        }
        // Value 42 is the letter J in sets A and B and the pair 42 in set C. From 64 to 95 the
        // sets differ: 73 is a tab in A and the letter i in B.
        if (v < 64) {
            e.Texts[0] = e.Texts[1] = std::u16string(1, static_cast<char16_t>(v + 32));
        } else if (v < 96) {
            e.Texts[0] = std::u16string(1, static_cast<char16_t>(v - 64));
            e.Texts[1] = std::u16string(1, static_cast<char16_t>(v + 32));
        } else {
            const auto& f = kFunctionTexts[v - 96];
            e.Texts[0] = std::u16string(1, static_cast<char16_t>(f[0]));
            e.Texts[1] = std::u16string(1, static_cast<char16_t>(f[1]));
            if (f[2] != 0) e.Texts[2] = std::u16string(1, static_cast<char16_t>(f[2]));
        }
        if (v < 100) {
            e.Texts[2] = {static_cast<char16_t>(u'0' + v / 10), static_cast<char16_t>(u'0' + v % 10)};
        }
    }
    return list;
}

}  // namespace

const std::vector<Code16KRowPattern>& Code16KEncoder::RowPatterns() {
    static const std::vector<Code16KRowPattern> rows = BuildRowPatterns();
    return rows;
}

const std::vector<Code16KCharacter>& Code16KEncoder::Characters() {
    RowPatterns();
    static const std::vector<Code16KCharacter> list = BuildCharacters();
    return list;
}

const Code16KRowPattern* Code16KEncoder::FindRow(int32_t row) {
    for (const auto& p : RowPatterns()) {
        if (p.Row == row) return &p;
    }
    return nullptr;
}

std::vector<int32_t> Code16KEncoder::SetsContaining(char16_t c) {
    std::vector<int32_t> sets;
    for (const auto& e : Characters()) {
        for (int32_t s = 0; s < 3; ++s) {
            const auto& t = e.Texts[static_cast<size_t>(s)];
            // Set C texts of digits are two characters long, so a single digit is reported for
            // sets A and B but not for C.
            if (t.size() == 1 && t[0] == c) sets.push_back(s);
        }
    }
    return sets;
}

const Code16KCharacter* Code16KEncoder::FindCharacter(int32_t set, std::u16string_view text) {
    if (set < 0 || set > 2) return nullptr;
    for (const auto& e : Characters()) {
        if (e.Texts[static_cast<size_t>(set)] == text) return &e;
    }
    return nullptr;
}

int32_t Code16KEncoder::NextCodeSet(int32_t set, const Code16KCharacter& entry) {
    const auto& t = entry.Texts[static_cast<size_t>(set)];
    if (t.size() == 1) {
        // The same value can mean different things by set, so the text under the current set
        // decides: 101 is CODE A in sets B and C but leaves set A unchanged.
        if (t[0] == kCodeA) return 0;
        if (t[0] == kCodeB) return 1;
        if (t[0] == kCodeC) return 2;
    }
    return set;
}

std::pair<std::u16string, int32_t> Code16KEncoder::PrepareCodeText(std::u16string_view t) {
    std::u16string out;
    int32_t set = 1;
    size_t pairs = 0;
    size_t i = 0;
    while (i < t.size()) {
        if (i + 1 < t.size() && IsDigit(t[i]) && IsDigit(t[i + 1])) {
            // Each digit pair goes to set C, even a lone one, and the change code is written just
            // once for consecutive pairs.
            if (set != 2) out.push_back(kCodeC);
            out.append(t.substr(i, 2));
            set = 2;
            ++pairs;
            i += 2;
            continue;
        }
        char16_t c = t[i];
        // The marker is translated before the range test, so a data character U+00CA, which equals
        // the internal FNC1 code, is still refused.
        if (c == Code128Encoder::kFnc1) {
            c = kFnc1;
        } else if (c >= 128) {
            throw BarcodeException("Code 16K cannot encode characters from U+0080 upward.");
        }
        const std::vector<int32_t> sets = SetsContaining(c);
        bool inSet = false;
        bool hasB = false;
        for (int32_t s : sets) {
            inSet = inSet || s == set;
            hasB = hasB || s == 1;
        }
        if (!sets.empty() && !inSet) {
            // Set B is preferred where both A and B hold the character. After 12 in set C, a
            // single 3 therefore brings CODE B, while a tab brings CODE A.
            set = hasB ? 1 : sets[0];
            out.push_back(set == 0 ? kCodeA : kCodeB);
        }
        out.push_back(c);
        ++i;
    }
    // Encode reads the first code unit as the starting set. Text that begins in set B has no
    // change code yet and gets one here.
    if (!out.empty() && out[0] != kCodeA && out[0] != kCodeB && out[0] != kCodeC) out.insert(out.begin(), kCodeB);
    // A digit pair takes two code units but one symbol, and two places are kept for the check
    // characters. The leading set code counts too, as it becomes the mode character.
    auto symbols = [&] { return out.size() - pairs + 2; };
    // Rounds up to whole rows of five, at least two rows. AB gives a set code and two letters, 3 +
    // 2 = 5 symbols, so five pads bring it to 10. A pad exists in all three sets and needs no
    // change code.
    size_t total = (symbols() + 4) / 5 * 5;
    if (total < 10) total = 10;
    while (symbols() < total) out.push_back(kPad);
    return {out, static_cast<int32_t>(total / 5)};
}

std::pair<int32_t, int32_t> Code16KEncoder::CheckValues(const std::vector<int32_t>& codewords) {
    int64_t c1 = 0;
    int64_t c2 = 0;
    for (size_t i = 0; i < codewords.size(); ++i) {
        c1 += static_cast<int64_t>(i + 2) * codewords[i];
        c2 += static_cast<int64_t>(i + 1) * codewords[i];
    }
    c1 %= 107;
    // The second sum also covers the first check value, with the next weight. For 1, 33 the first
    // is 2 + 99 = 101; the second is 1 + 66 + 3 x 101 = 370, which leaves 49.
    c2 = (c2 + static_cast<int64_t>(codewords.size() + 1) * c1) % 107;
    return {static_cast<int32_t>(c1), static_cast<int32_t>(c2)};
}

std::u16string Code16KEncoder::Encode(const std::u16string& text) {
    codewords_.clear();
    if (EncoderTextHelper::IsBlank(text)) return {};
    DisplayText = text;
    const auto [code, rows] = PrepareCodeText(text);
    if (rows < 2 || rows > kMaxRows) throw BarcodeException("The data need more than 16 rows of Code 16K.");

    const auto& characters = Characters();
    int32_t set = code[0] == kCodeA ? 0 : code[0] == kCodeB ? 1 : 2;
    // The mode character joins row count and starting set: 3 rows in set B give 7 x 1 + 1 = 8. The
    // largest, 16 rows in set C, is 100 and stays inside the character table.
    codewords_.push_back(7 * (rows - 2) + set);
    std::vector<std::u16string> symbols = {WidthsToModules(characters[static_cast<size_t>(codewords_[0])].Pattern, false)};
    for (size_t i = 1; i < code.size();) {
        const size_t n = (set == 2 && i + 1 < code.size() && IsDigit(code[i]) && IsDigit(code[i + 1])) ? 2 : 1;
        const std::u16string_view piece = std::u16string_view(code).substr(i, n);
        const Code16KCharacter* e = FindCharacter(set, piece);
        if (e == nullptr) {
            char code[8];
            std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(piece[0]));
            throw BarcodeException(std::string("Code 16K has no character for U+") + code + " in the current code set.");
        }
        codewords_.push_back(e->Value);
        symbols.push_back(WidthsToModules(e->Pattern, false));
        set = NextCodeSet(set, *e);
        i += n;
    }
    // Check characters are always written: readers require them.
    const auto [c1, c2] = CheckValues(codewords_);
    CheckText.clear();  // the two values in decimal, separated by ';'
    for (int32_t c : {c1, c2}) {
        if (!CheckText.empty()) CheckText.push_back(u';');
        for (char ch : std::to_string(c)) CheckText.push_back(static_cast<char16_t>(ch));
        codewords_.push_back(c);
        symbols.push_back(WidthsToModules(characters[static_cast<size_t>(c)].Pattern, false));
    }

    // Guards the indexing below: each row takes exactly five symbols, with the mode character
    // first in row 1 and the checks last in the final row.
    if (symbols.size() != static_cast<size_t>(rows) * 5) {
        throw BarcodeException("The Code 16K characters do not fill the rows.");
    }
    std::u16string pattern;
    for (int32_t r = 1; r <= rows; ++r) {
        // The row count was checked against kMaxRows above, so a pattern is found for each row.
        const Code16KRowPattern* row = FindRow(r);
        pattern += WidthsToModules(row->StartWidths, true);
        for (size_t k = 0; k < 5; ++k) pattern += symbols[static_cast<size_t>((r - 1) * 5) + k];
        pattern += WidthsToModules(row->StopWidths, false);
        if (r < rows) pattern.push_back(u'\n');
    }
    return pattern;
}

void Code16KEncoder::ComputeBarHeight() {
    const float dpi = Engine.Resolution.DpiY();
    float h = UnitConverter::ToInches(Engine.Unit, dpi, Engine.BarHeight());
    // A height outside the range is replaced, not clamped: 1 inch becomes 0.35, not 0.4. The
    // negated test also catches a height that is not a number.
    if (!(h >= 0.3f && h <= 0.4f)) h = 0.35f;
    LayoutInfo.BarHeight = SaturatingCast<int32_t>(UnitConverter::ToPixels(kInchUnit, dpi, h));
}

void Code16KEncoder::DrawDecorations(graphics::GraphicsContext& graphics) {
    // The separator lines replace the border.
    raster::Canvas* canvas = graphics.NativeCanvas();
    if (canvas == nullptr) return;
    auto pen = graphics::Pen::FromBrush(
        std::make_shared<graphics::SolidBrush>(graphics::ArgbColor::FromArgb(Engine.BarColor)), 1);
    const raster::Paint paint = graphics::PenPaintBuilder::CreateStrokePaint(pen.get(), 1);
    for (const Code16KLine& line : SeparatorLines(ModulePattern, LayoutInfo, Engine.TextPosition)) {
        canvas->DrawLine(static_cast<float>(line.X0), static_cast<float>(line.Y), static_cast<float>(line.X1),
                         static_cast<float>(line.Y), paint);
    }
}

std::vector<Code16KLine> Code16KEncoder::SeparatorLines(std::u16string_view pattern, const SymbolLayout& l,
                                                        int32_t textPosition) {
    int32_t rows = 1;
    for (char16_t c : pattern) rows += c == u'\n';
    float y0 = l.OriginY;
    // Places the rows at the bottom of the symbol area: with a height of 120 and two rows of 50,
    // the lines start 20 below OriginY.
    if (textPosition == 0) y0 = l.OriginY + l.SymbolSize.Height - static_cast<float>(rows) * l.BarHeight;
    const float width = l.SymbolSize.Width;
    const float g = static_cast<float>(l.WideWidth / 2);
    // Left end of the top and bottom lines. With OriginX 100, width 240 and g 10, the distance 90
    // exceeds 80, so left becomes 160; that lies right of the origin, so it ends at 90.
    float left = g;
    if (l.OriginX - g > width / 3) left = 2 * width / 3;
    if (left > l.OriginX) left = l.OriginX - 10;
    if (left < 0) left = 0;
    std::vector<Code16KLine> lines;
    for (int32_t j = 0; j <= rows; ++j) {
        Code16KLine line;
        line.Y = SaturatingCast<int32_t>(static_cast<float>(j) * l.BarHeight + y0);
        // There is one line more than there are rows. The first and last reach beyond the symbol
        // at the sides, while the inner ones stay within its width.
        if (j == 0 || j == rows) {
            line.X0 = SaturatingCast<int32_t>(left);
            line.X1 = SaturatingCast<int32_t>(l.OriginX + width + g);
        } else {
            line.X0 = SaturatingCast<int32_t>(l.OriginX + 1);
            line.X1 = SaturatingCast<int32_t>(l.OriginX + width);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace zelkar::generation
