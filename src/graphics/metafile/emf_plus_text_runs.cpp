/*
 * Turns a string into measured layout items. SplitByClass cuts the text by character class,
 * RunSplitter cuts those pieces again wherever the font lacks a character, and LayoutItemBuilder
 * joins the resulting runs into words, spaces and line breaks. Offsets nest: a run's x counts from
 * its item, an item's x from its line, and BuildItems turns both into display groups. Runs point
 * back to their TextBlock for brush, underline and tracking, so the block must stay alive and in
 * place as long as its runs are used.
 */
#include "graphics/metafile/emf_plus_text_runs.hpp"

#include <cmath>

#include "graphics/metafile/emf_plus_item_builder.hpp"
#include "util/errors.hpp"
#include "util/unicode.hpp"

namespace zelkar::graphics::metafile {

namespace {

// Line ends are never drawn: any texts serve for them.
constexpr char16_t kLineBreakText[] = u"\u00B6";
constexpr char16_t kLineBreakMeasure[] = u"       ";

// Underline position and thickness, in units of the font size.
constexpr float kUnderlinePosition = 0.108f;
constexpr float kUnderlineThickness = 0.067f;

// fmax returns the other operand when one is NaN, so a single bad metric does not spread to the
// whole line.
double Max(double a, double b) { return std::fmax(a, b); }

// Covered: the face maps the code point to a glyph other than the missing one.
bool Covers(const fonts::FontFace& face, int32_t codePoint) {
    // Without a character map there is nothing to look up; the face then counts as covering the
    // character and no fallback is sought.
    if (!face.characterMap) return true;
    const fonts::GlyphEntry* glyph = face.characterMap->FindGlyph(codePoint);
    return glyph != nullptr && glyph->glyphId != 0;
}

struct ScriptRun {
    int32_t textClass;
    std::u16string text;
};

// Neighbouring characters of one class share a run: "ab", tab, space, CR, LF, "c" gives four runs.
// CR LF thus ends up as one line break, not two.
std::vector<ScriptRun> SplitByClass(const std::u16string& text) {
    std::vector<ScriptRun> runs;
    CodePointEnumerator e(text);
    while (e.MoveNext()) {
        const int32_t c = TextClass::Of(e.Current());
        if (runs.empty() || runs.back().textClass != c) runs.push_back({c, u""});
        runs.back().text += SurrogateHelper::CodePointToString(e.Current());
    }
    return runs;
}

}  // namespace

void LineMetrics::Add(const LineMetrics& other) {
    ascent = Max(ascent, other.ascent);
    descent = Max(descent, other.descent);
    lineSpacing = Max(lineSpacing, other.lineSpacing);
}

// Tab and U+0020 are the only spaces here, so a no-break space stays inside its word and gives no
// place to break the line.
int32_t TextClass::Of(int32_t c) {
    if (c == 0x09 || c == 0x20) return kSpace;
    if (c == 0x0A || c == 0x0D) return kLineEnd;
    if (ScriptRanges::IsHebrew(c)) return kHebrew;
    return kOther;
}

// ---- Measuring

double TextMeasurer::Width(const Font& font, std::u16string_view text, double tracking) {
    bool kerned = false;
    return double{font.Face().MeasureText(text, true, -1, false, kerned, font.Size())} * tracking;
}

// Spreads the tracking evenly over the code points, so that natural width plus spacing equals what
// Width returns. Five characters of natural width 50 with tracking 1.1 get 50 * 0.1 / 5 = 1 each,
// and 50 + 5 * 1 = 55. The early return for empty text avoids a division by zero.
double TextMeasurer::ExtraSpacing(const Font& font, std::u16string_view text, double tracking) {
    if (text.empty()) return 0;
    bool kerned = false;
    const double natural = font.Face().MeasureText(text, true, -1, false, kerned, font.Size());
    return natural * (tracking - 1) / CodePointEnumerator::CountCodePoints(text);
}

// ---- Runs

TextRun TextRun::Make(const TextBlock& block, std::shared_ptr<Font> font, int32_t textClass, std::u16string text,
                      std::optional<double> width) {
    TextRun run;
    run.block = &block;
    run.textClass = textClass;
    // The characters passed in are dropped for a line end, and so is a given width.
    if (textClass == TextClass::kLineEnd) {
        run.text = kLineBreakText;
        run.width = TextMeasurer::Width(*font, kLineBreakMeasure, block.format.tracking);
    } else {
        run.text = std::move(text);
        run.width = width ? *width : TextMeasurer::Width(*font, run.text, block.format.tracking);
    }
    // The font is moved last because the measuring above still dereferences it.
    run.font = std::move(font);
    return run;
}

LineMetrics TextRun::Metrics() const {
    FontMetrics& m = font->GetMetrics();
    return {m.GetAscent(), m.GetDescent(), m.GetLineSpacing()};
}

// The run is drawn with y 0 as the baseline, at x within its item. Moving it to its place is left
// to the matrices of the item and line groups.
std::shared_ptr<GroupItem> TextRun::BuildItems() const {
    auto group = std::make_shared<GroupItem>();
    const ArgbColor colour = EmfPlusItemBuilder::TextColour(block->brush);
    const ArgbColor none = ArgbColor::FromArgb(0);
    auto item = std::make_shared<TextItem>(font, &colour, &none, &text, static_cast<float>(x), 0.0f,
                                           static_cast<float>(width), font->GetMetrics().GetAscent());
    item->extraSpacing = static_cast<float>(TextMeasurer::ExtraSpacing(*font, text, block->format.tracking));
    group->Add(std::move(item));
    if (block->underline) {
        const float size = font->Size();
        // The offset counts down from the baseline: at font size 20 the underline lies 2.16 below
        // it and is 1.34 thick.
        const float y = kUnderlinePosition * size;
        auto line = PathGeometry::CreateLine(static_cast<float>(x), y, static_cast<float>(x + width), y);
        group->Add(std::make_shared<PathItem>(std::move(line),
                                              Pen::FromBrush(std::make_shared<SolidBrush>(colour), kUnderlineThickness * size),
                                              nullptr));
    }
    return group;
}

std::vector<TextRun> RunSplitter::Split(const TextBlock& block) {
    std::vector<TextRun> runs;
    const fonts::FontFace& face = block.font->Face();
    fonts::FontFallback fallback(block.typefaces.get());
    // One font per fallback face.
    std::vector<std::shared_ptr<Font>> fallbackFonts;
    // Reuses the font made earlier for the same face, compared by pointer, so that several
    // characters from one fallback face share a Font. It takes style and size from the block's
    // font.
    auto fontOf = [&](const std::shared_ptr<fonts::FontFace>& found) {
        for (const auto& f : fallbackFonts) {
            if (f->FacePtr() == found) return f;
        }
        fallbackFonts.push_back(
            std::make_shared<Font>(block.font->Style(), found, false, true, false, block.font->Size()));
        return fallbackFonts.back();
    };
    for (ScriptRun& script : SplitByClass(block.text)) {
        if (script.textClass == TextClass::kLineEnd) {
            runs.push_back(TextRun::Make(block, block.font, script.textClass, std::move(script.text)));
            continue;
        }
        CodePointEnumerator e(script.text);
        std::u16string covered;
        auto flush = [&] {
            // A moved-from string has an unspecified value, so the clear below is what makes
            // covered empty again for the next stretch.
            if (!covered.empty()) runs.push_back(TextRun::Make(block, block.font, script.textClass, std::move(covered)));
            covered.clear();
        };
        while (e.MoveNext()) {
            const int32_t c = e.Current();
            if (Covers(face, c)) {
                covered += SurrogateHelper::CodePointToString(c);
                continue;
            }
            // The covered text collected so far must go out first to keep the runs in text order.
            // If the font lacks X, "aXb" gives the runs "a", "X" and "b", all of one class, so
            // they still form one word. With no fallback face found, X keeps the block's font.
            flush();
            std::shared_ptr<Font> font = block.font;
            if (const auto found = fallback.FindFaceForCodePoint(&face, c); found.face) font = fontOf(found.face);
            runs.push_back(TextRun::Make(block, std::move(font), script.textClass, SurrogateHelper::CodePointToString(c)));
        }
        flush();
    }
    return runs;
}

// ---- Layout items

void LayoutItem::Add(TextRun run) {
    // The run starts where the previous one ended, so runs must be added in text order: widths 12
    // and 8 give x 0 and 12 and an item width of 20.
    run.x = width;
    width += run.width;
    metrics.Add(run.Metrics());
    runs.push_back(std::move(run));
}

std::shared_ptr<GroupItem> LayoutItem::BuildItems() const {
    if (kind == Kind::kLineBreak) return nullptr;
    auto group = std::make_shared<GroupItem>();
    group->SetMatrix(AffineMatrix(1, 0, 0, 1, static_cast<float>(x), 0));
    for (const TextRun& run : runs) group->Add(run.BuildItems());
    return group;
}

std::vector<LayoutItem> LayoutItemBuilder::Build(const TextBlock& block) {
    std::vector<LayoutItem> items;
    for (TextRun& run : RunSplitter::Split(block)) {
        LayoutItem* last = items.empty() ? nullptr : &items.back();
        // A word goes on only with kOther runs, so a Hebrew run opens a new word, before which a
        // line may break, while kOther text after Hebrew joins it. Spaces go on with spaces, and a
        // line break item takes nothing more.
        const bool fresh = last == nullptr || last->kind == LayoutItem::Kind::kLineBreak ||
                           (last->kind == LayoutItem::Kind::kWord && run.textClass != TextClass::kOther) ||
                           (last->kind == LayoutItem::Kind::kSpace && run.textClass != TextClass::kSpace);
        if (fresh) {
            LayoutItem item;
            switch (run.textClass) {
                case TextClass::kSpace: item.kind = LayoutItem::Kind::kSpace; break;
                case TextClass::kLineEnd: item.kind = LayoutItem::Kind::kLineBreak; break;
                case TextClass::kOther:
                case TextClass::kHebrew: item.kind = LayoutItem::Kind::kWord; break;
                default: ThrowArgumentOutOfRange("class", "Unknown character class.");
            }
            items.push_back(std::move(item));
            // Taken again after push_back, which may have moved the items and left the old pointer
            // dangling.
            last = &items.back();
        }
        // A line break item keeps no run, so its width stays 0 and it takes no room on its line.
        if (last->kind != LayoutItem::Kind::kLineBreak) last->Add(std::move(run));
    }
    return items;
}

}  // namespace zelkar::graphics::metafile
