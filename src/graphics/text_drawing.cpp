// Text measuring, line breaking and drawing of GraphicsContext.

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>

#include "graphics/graphics_context.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"
#include "util/unicode.hpp"

namespace zelkar::graphics {

namespace {

bool StartsOrEndsWith(const std::u16string& text, std::u16string_view s) {
    if (text.size() < s.size()) return false;
    return text.compare(0, s.size(), s) == 0 || text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// Cuts at each separator and leaves out empty parts: with | as the separator, |a||b| gives a and
// b. The separator must not be empty, or start would not advance and the loop would not end.
std::vector<std::u16string> SplitDroppingEmpty(const std::u16string& text, std::u16string_view sep) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t p = text.find(sep, start);
        const size_t end = p == std::u16string::npos ? text.size() : p;
        if (end > start) parts.push_back(text.substr(start, end - start));
        if (p == std::u16string::npos) break;
        start = p + sep.size();
    }
    return parts;
}

FontPaint MakePaint(const Font& font, int32_t unit, float size, float scale) {
    return FontPaint(font.Face().fullName, font.Style(), unit, size, scale);
}

}  // namespace

// Measures a single line directly and several lines by calling itself for each. Empty text gives a
// zero box, but the font is checked first and must be present even then.
GraphicsContext::TextBox GraphicsContext::MeasureTextBounds(const std::u16string* text, const Font* font,
                                                            const TextFormat* format) {
    if (font == nullptr) ThrowArgumentNull("font");
    if (text == nullptr || text->empty()) return {};
    if (text->find(kLineSeparator) != std::u16string::npos) {
        const auto parts = SplitDroppingEmpty(*text, kLineSeparator);
        if (parts.empty()) return {};
        TextBox first{};
        float widest = 0, height = 0;
        for (size_t i = 0; i < parts.size(); ++i) {
            const TextBox b = MeasureTextBounds(&parts[i], font, format);
            // The first line sets the left and top, the widest one the width, and the heights add
            // up: lines of 40 by 12 and 60 by 12 give 60 by 24. Empty lines were dropped and add
            // no height.
            if (i == 0) first = b;
            widest = std::max(widest, b.Width());
            height += b.Height();
        }
        return {first.left, first.top, first.left + widest, first.top + height};
    }
    float size = font->Size();
    float k = 1;
    // Sizes up to 1 are measured ten times larger and the results divided again: 0.8 is measured
    // as 8, and a width of 40 then becomes 4.
    if (size <= 1) {
        size *= 10;
        k = 10;
    }
    const FontPaint p = MakePaint(*font, textUnit, size, fontScale);
    raster::Rect ink;
    const float advance = p.font.MeasureText(*text, &ink);
    const float inkWidth = ink.right - ink.left;
    raster::Rect probe;
    // Only the left and top of this box are used; with kProbe appended, the top takes in the probe
    // as well as the text.
    p.font.MeasureText(*text + kProbe, &probe);
    const float spacing = p.font.GetMetrics().LineSpacing();
    const bool measureSpaces = format == nullptr || (format->GetFlags() & TextFormat::kMeasureTrailingSpaces) != 0;
    // Ink leaves out spaces at the ends. The advance, which includes them, is used only when the
    // format asks for it or is null, and the text also starts or ends with kSpace.
    if (!measureSpaces || !StartsOrEndsWith(*text, kSpace))
        return {probe.left / k, probe.top / k, (probe.left + inkWidth) / k, (probe.top + spacing) / k};
    return {0, probe.top / k, advance / k, (probe.top + spacing) / k};
}

SizeF GraphicsContext::MeasureString(const std::u16string& text, const Font* font) {
    const TextBox b = MeasureTextBounds(&text, font, &TextFormat::GetDefault());
    return {b.Width(), b.Height()};
}

RectangleF GraphicsContext::MeasureStringFormatted(const std::u16string& text, const Font* font,
                                                   const TextFormat* format) {
    const TextBox b = MeasureTextBounds(&text, font, format);
    return {b.Width(), b.Height(), b.right, b.bottom};
}

std::vector<GraphicsContext::TextPiece> GraphicsContext::BreakLines(const std::u16string& text, const Font* font,
                                                                    const TextFormat* format, float width) {
    std::vector<TextPiece> pieces;
    std::vector<std::u16string> parts(1);
    for (char16_t c : text) {
        // Each white space character starts a new part, so two in a row leave an empty part, which
        // is skipped below.
        if (u_isUWhiteSpace(c))
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    for (const auto& part : parts) {
        if (part.empty()) continue;
        std::u16string rest = part;
        float previous = 0;
        size_t j = 1;
        while (j <= rest.size()) {
            const std::u16string prefix = rest.substr(0, j);
            const TextBox b = MeasureTextBounds(&prefix, font, format);
            // The prefix has become too wide, so the part is cut one character earlier. With 10
            // per character and a width of 25, abcde becomes ab, cd and e.
            if (width < b.Width()) {
                // At least one character is taken even if it alone is too wide; otherwise nothing
                // would be removed and the loop would not end.
                const size_t take = j == 1 ? 1 : j - 1;
                pieces.push_back({rest.substr(0, take), {0, 0, previous, b.Height()}});
                rest.erase(0, take);
                j = 1;
                continue;
            }
            previous = b.Width();
            ++j;
        }
        if (!rest.empty()) {
            const TextBox b = MeasureTextBounds(&rest, font, format);
            if (!(b == TextBox{})) pieces.push_back({rest, b});
        }
    }
    return pieces;
}

std::vector<std::u16string> GraphicsContext::MergeLines(const std::vector<TextPiece>& pieces, float width) {
    std::vector<std::u16string> lines;
    std::u16string line;
    float sum = 0;
    for (const auto& piece : pieces) {
        const std::u16string candidate = line.empty() ? piece.text : line + kMergeSeparator + piece.text;
        // Pieces join a line while the sum of their widths stays within the limit. Widths 30, 40
        // and 50 in 80 give a first line with sum 70, and the third piece starts the next line
        // with a fresh sum of 50.
        sum += piece.box.Width();
        if (sum <= width) {
            line = candidate;
        } else {
            // A first piece that is wider than the limit finds no line to store; without this
            // check a blank line would come before it.
            if (!line.empty()) lines.push_back(line);
            line = piece.text;
            sum = piece.box.Width();
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

GraphicsContext::FittedSize GraphicsContext::MeasureStringFitted(const std::u16string& text, const Font* font,
                                                                 const TextFormat* format, float width,
                                                                 float height) {
    FittedSize out;
    const TextBox b = MeasureTextBounds(&text, font, format);
    out.charactersFitted = static_cast<int32_t>(text.size());
    out.linesFilled = 1;
    if (!(width < b.Width())) {
        out.size = {b.Width(), b.Height()};
        return out;
    }
    const auto pieces = BreakLines(text, font, format, width);
    int32_t chars = 0, lines = 0;
    float w = 0, h = 0;
    for (const auto& piece : pieces) {
        // A line is started as long as the height used so far is below the limit, so the last one
        // may go past it: with height 25 and lines of 12, three lines are taken and h ends at 36.
        if (!(h < height)) break;
        chars += static_cast<int32_t>(piece.text.size());
        w = std::max(w, piece.box.Width());
        h += piece.box.Height();
        ++lines;
    }
    out.size = {w, h};
    out.charactersFitted = chars;
    out.linesFilled = lines;
    return out;
}

SizeF GraphicsContext::MeasureStringInWidth(const std::u16string& text, const Font* font, float width,
                                            const TextFormat* format) {
    return MeasureStringFitted(text, font, format, width, 999999).size;
}

void GraphicsContext::DrawStringWrapped(const std::u16string& text, const Font* font, const Brush* brush,
                                        const TextFormat* format, float x, float y, float width, float) {
    const auto pieces = BreakLines(text, font, format, width);
    if (pieces.empty()) return;
    const float step = pieces.front().box.Height();
    for (const auto& line : MergeLines(pieces, width)) {
        // The infinite box makes DrawString treat x and y as a plain position, and the null format
        // selects the default one.
        DrawString(&line, font, brush, nullptr, x, y, kInfinity, kInfinity);
        y += step;
    }
}

void GraphicsContext::DrawString(const std::u16string* text, const Font* font, const Brush* brush,
                                 const TextFormat* format, float x, float y, float boxWidth, float boxHeight) {
    // Empty text ends the call before the font and brush are checked, so they may be null in that
    // case.
    if (text == nullptr || text->empty()) return;
    if (font == nullptr) ThrowArgumentNull("font");
    if (brush == nullptr) ThrowArgumentNull("brush");
    if (format == nullptr) format = &TextFormat::GetDefault();
    const auto* solid = dynamic_cast<const SolidBrush*>(brush);
    if (solid == nullptr) throw InvalidCastException("Text is drawn with solid brushes only.");
    FontPaint p = MakePaint(*font, textUnit, font->Size(), fontScale);
    p.paint.color = solid->GetColor().Value();

    const TextBox b = MeasureTextBounds(text, font, format);
    const float w = b.Width(), h = b.Height();
    const bool positionOnly = std::isinf(boxWidth) || std::isinf(boxHeight);
    if (positionOnly) {
        // With these values boxWidth - w comes to b.left and boxHeight - h to 0, so at a position
        // the alignment below moves the text by the left bearing at most.
        boxWidth = w > 0 ? w + b.left : b.left;
        boxHeight = h;
    }
    // At a position the pen starts at x (one character) or x + left; in a
    // layout box the ink box itself is placed by the alignment, so the pen
    // starts one left bearing before it.
    float x0 = positionOnly ? (text->size() > 1 ? x + b.left : x) : x - b.left;
    if (format->GetAlignment() == 1)
        x0 += (boxWidth - w) * 0.5f;
    else if (format->GetAlignment() == 2)
        x0 += boxWidth - w;
    float y0 = y - b.top;
    if (format->GetLineAlignment() == 1)
        y0 += (boxHeight - h) * 0.5f;
    else if (format->GetLineAlignment() == 2)
        y0 += boxHeight - h;
    const float baseline = y0 + p.font.GetMetrics().descent;

    ApplyResolutionScale();
    raster::Canvas& canvas = Native();
    const auto typeface = p.font.EffectiveTypeface();
    float t = 0;
    // One code point at a time: supplementary characters stay whole.
    for (size_t i = 0; i < text->size();) {
        const int32_t c = SurrogateHelper::CodePointAt(std::u16string_view(*text), static_cast<int32_t>(i));
        const size_t units = c >= 0x10000 ? 2 : 1;
        const std::u16string_view unit(text->data() + i, units);
        i += units;
        // Glyph 0 means that the typeface lacks the character. It is then drawn in a typeface
        // matched to it, or the default one, with the other font settings kept.
        if (typeface != nullptr && typeface->CharToGlyph(c) != 0) {
            raster::DrawText(canvas, unit, x0 + t, baseline, p.font, p.paint);
            t += p.font.MeasureText(unit);
            continue;
        }
        raster::Font other = p.font;
        auto matched = raster::MatchFamilyStyleCharacter("", raster::FontStyle::Normal(), c);
        other.SetTypeface(matched ? matched : raster::Typeface::Default());
        raster::DrawText(canvas, unit, x0 + t, baseline, other, p.paint);
        // The pen moves by the width in the typeface really used, so the next character starts
        // where this one ends.
        t += other.MeasureText(unit);
    }

    raster::Paint line = p.paint;
    line.style = raster::PaintStyle::Stroke;
    line.strokeWidth = 0;
    if ((font->Style() & fonts::kStyleUnderline) != 0) {
        // b.bottom is measured from the baseline, so with a bottom of 4 the underline lies 1 below
        // it. In a layout box the line spans the whole box, not just the text.
        const float uy = baseline + 0.25f * b.bottom;
        canvas.DrawLine(x0, uy, x0 + boxWidth, uy, line);
    }
    // The strikeout runs at y0, the height before the descent was added to get the baseline, and a
    // font with both styles gets both lines.
    if ((font->Style() & fonts::kStyleStrikeout) != 0) canvas.DrawLine(x0, y0, x0 + boxWidth, y0, line);
}

}  // namespace zelkar::graphics
