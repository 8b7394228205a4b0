#pragma once
// The first half of EMF+ string layout: a string cut into runs of one
// character class and one face (fallback faces for characters the font
// lacks), measured with the format's tracking, and grouped into layout
// items (words, spaces, hard line breaks) that the line layout places.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/brushes.hpp"
#include "graphics/display_list.hpp"
#include "graphics/font.hpp"
#include "graphics/metafile/conversion_context.hpp"
#include "graphics/metafile/emf_plus_fonts.hpp"

namespace zelkar::graphics::metafile {

// One string to lay out.
struct TextBlock {
    std::u16string text;
    EmfPlusStringFormat format;
    std::shared_ptr<Brush> brush;
    std::shared_ptr<Font> font;
    bool underline = false;
    // Fallback faces are found through it (none: no fallback).
    std::shared_ptr<TypefaceSource> typefaces;

    double LeadingMargin() const { return double{format.leadingMargin} * font->Size(); }
    double TrailingMargin() const { return double{format.trailingMargin} * font->Size(); }
};

struct LineMetrics {
    double ascent = 0;
    double descent = 0;
    double lineSpacing = 0;
    // Each value becomes the larger one (a NaN loses).
    void Add(const LineMetrics& other);
};

// Character classes of the run splitter.
struct TextClass {
    static constexpr int32_t kOther = 0;
    static constexpr int32_t kSpace = 1;  // tab and space
    static constexpr int32_t kLineEnd = 2;
    static constexpr int32_t kHebrew = 3;
    static int32_t Of(int32_t codePoint);
};

struct TextRun {
    // A run of the text in the font, measured (or of the width given); line
    // ends hold none of the characters.
    static TextRun Make(const TextBlock& block, std::shared_ptr<Font> font, int32_t textClass, std::u16string text,
                        std::optional<double> width = std::nullopt);

    bool IsLineBreak() const { return textClass == TextClass::kLineEnd; }
    LineMetrics Metrics() const;
    // A group of the text item (and the underline).
    std::shared_ptr<GroupItem> BuildItems() const;

    std::shared_ptr<Font> font;
    const TextBlock* block = nullptr;
    double x = 0;
    int32_t textClass = 0;
    std::u16string text;
    double width = 0;
};

namespace TextMeasurer {
// The advance of the text in the font (pair kerning), times the tracking.
double Width(const Font& font, std::u16string_view text, double tracking);
// What the tracking adds per character.
double ExtraSpacing(const Font& font, std::u16string_view text, double tracking);
}  // namespace TextMeasurer

struct LayoutItem {
    enum class Kind { kWord, kSpace, kLineBreak };

    void Add(TextRun run);
    // A group of the run groups moved to x; none for a line break.
    std::shared_ptr<GroupItem> BuildItems() const;

    Kind kind = Kind::kWord;
    double x = 0;
    double width = 0;
    LineMetrics metrics;
    std::vector<TextRun> runs;
};

struct RunSplitter {
    static std::vector<TextRun> Split(const TextBlock& block);
};

struct LayoutItemBuilder {
    static std::vector<LayoutItem> Build(const TextBlock& block);
};

}  // namespace zelkar::graphics::metafile
