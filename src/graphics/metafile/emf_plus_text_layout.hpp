#pragma once
// The second half of EMF+ string layout: layout items distributed over lines
// that fit the wrap width (words wider than a line split), lines placed from
// the top with their own ascent and spacing, aligned by the string format,
// lines that do not fit hidden when the format asks, and the display group
// of the visible lines.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/display_list.hpp"
#include "graphics/metafile/emf_plus_text_runs.hpp"
#include "util/value_types.hpp"

namespace zelkar::graphics::metafile {

struct TextLine {
    LineMetrics metrics;
    // The line's items [start, end), and the same without leading and
    // trailing spaces and line breaks.
    size_t start = 0, end = 0;
    size_t trimmedStart = 0, trimmedEnd = 0;
    double wordWidth = 0;
    double spaceWidth = 0;
    double x = 0;
    double baseline = 0;
    bool visible = false;

    double NaturalWidth() const { return wordWidth + spaceWidth; }
};

// The rectangle and limits the lines are placed in.
struct TextLayoutBox {
    EmfPlusStringFormat format;
    float wrapWidth = 0;
    float heightLimit = 0;
    RectangleF rectangle{};

    // Line limit, or trimming: lines that do not fit are hidden.
    bool ClipsLines() const { return format.Has(EmfPlusStringFormat::kLineLimit) || format.trimming != 0; }
};

class TextLayout {
public:
    // Lays the block out in the box.
    TextLayout(const TextBlock& block, const TextLayoutBox& box);

    // The group of the paragraph's group of visible line groups.
    std::shared_ptr<GroupItem> GetGroup() const;

    const std::vector<LayoutItem>& Items() const { return items_; }
    const std::vector<TextLine>& Lines() const { return lines_; }
    double UsedHeight() const { return usedHeight_; }

private:
    void BreakLines(double firstWidth, double otherWidth);
    void SplitWord(size_t index, double width);
    std::vector<TextRun> SplitRun(const TextRun& run, double width) const;
    TextLine MakeLine(size_t start, size_t end) const;
    void Place(TextLine& line, int32_t alignment);
    void AlignVertically();

    const TextBlock& block_;
    TextLayoutBox box_;
    std::vector<LayoutItem> items_;
    std::vector<TextLine> lines_;
    double usedHeight_ = 0;
    double stackY_ = 0;
    size_t placed_ = 0;
    bool full_ = false;
};

}  // namespace zelkar::graphics::metafile
