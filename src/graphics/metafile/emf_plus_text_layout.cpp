/*
 * Breaks the items of a text block into lines, gives lines and items their positions and builds
 * the display group from them. The constructor does the whole layout in a fixed order: build
 * items, break lines, place the lines from the top, then shift them for vertical alignment;
 * GetGroup afterwards reads the result. Lines refer to items by index, so an item may be inserted
 * only while lines are being broken, and behind the ranges already stored. Item positions are
 * relative to their line, line positions are in the coordinates of the box's rectangle.
 */
#include "graphics/metafile/emf_plus_text_layout.hpp"

#include "util/errors.hpp"
#include "util/unicode.hpp"

namespace zelkar::graphics::metafile {

namespace {

// Lines take items up to this much beyond the wrap width.
constexpr double kWidthTolerance = 0.02;

using Kind = LayoutItem::Kind;

bool IsBlank(const LayoutItem& item) { return item.kind != Kind::kWord; }

}  // namespace

// The block is kept by reference, here and in its runs, so it must outlive this object and any
// GetGroup call. Alignment values other than 1 (centre) and 2 (far edge) fall back to 0.
TextLayout::TextLayout(const TextBlock& block, const TextLayoutBox& box) : block_(block), box_(box) {
    items_ = LayoutItemBuilder::Build(block);
    const double margins = block.LeadingMargin() + block.TrailingMargin();
    BreakLines(double{box.wrapWidth} - margins, double{box.wrapWidth} - margins);

    stackY_ = box.rectangle.Y;
    const int32_t alignment = box.format.alignment == 1 || box.format.alignment == 2 ? box.format.alignment : 0;
    for (TextLine& line : lines_) Place(line, alignment);
    AlignVertically();
}

// ---- Line breaking

void TextLayout::BreakLines(double firstWidth, double otherWidth) {
    size_t index = 0;
    bool first = true;
    while (index < items_.size()) {
        const double w = first ? firstWidth : otherWidth;
        first = false;
        const size_t start = index;
        double used = 0;
        bool hardBreak = false;
        if (items_[index].kind == Kind::kLineBreak) {
            ++index;
            hardBreak = true;
        } else {
            // The first item is taken even if it is too wide, or the line would stay empty.
            // SplitWord leaves the fitting part at index and inserts the rest behind it, where the
            // loop below meets it as the next item. Margins wider than the box make w negative;
            // words then fall apart into one code point per line.
            if (items_[index].kind == Kind::kWord && items_[index].width > w) SplitWord(index, w);
            used += items_[index].width;
            ++index;
            while (index < items_.size()) {
                if (items_[index].kind == Kind::kLineBreak) {
                    ++index;
                    hardBreak = true;
                    break;
                }
                if (used + items_[index].width > w + kWidthTolerance) break;
                used += items_[index].width;
                ++index;
            }
        }
        // A space that did not fit hangs at the end of this line, where MakeLine trims it, instead
        // of opening the next one. With w at 50, a word of 48 and a space of 5, the space fails
        // the test above (53 > 50.02) but is taken here.
        if (!hardBreak && used <= w) {
            while (index < items_.size() && items_[index].kind == Kind::kSpace) {
                used += items_[index].width;
                ++index;
            }
        }
        lines_.push_back(MakeLine(start, index));
    }
}

// Whole runs go to the first part while they fit, the run that crosses the width is cut, and what
// follows goes to the second part. With width 10 and runs of 6 and 8, the second run is cut at 4.
void TextLayout::SplitWord(size_t index, double width) {
    LayoutItem firstPart, secondPart;
    firstPart.kind = secondPart.kind = Kind::kWord;
    double sum = 0;
    bool splitting = false;
    for (const TextRun& run : items_[index].runs) {
        if (splitting) {
            secondPart.Add(run);
        } else if (width >= sum + run.width) {
            firstPart.Add(run);
            sum += run.width;
        } else {
            std::vector<TextRun> pieces = SplitRun(run, width - sum);
            firstPart.Add(std::move(pieces[0]));
            if (pieces.size() > 1) secondPart.Add(std::move(pieces[1]));
            splitting = true;
        }
    }
    // Nothing is left over, as with a single code point wider than the line, so the item stays as
    // it was.
    if (secondPart.runs.empty()) return;
    items_[index] = std::move(firstPart);
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(secondPart));
}

std::vector<TextRun> TextLayout::SplitRun(const TextRun& run, double width) const {
    if (run.textClass == TextClass::kSpace || run.text.empty()) return {run};
    const double tracking = block_.format.tracking;
    auto measure = [&](std::u16string_view text) { return TextMeasurer::Width(*run.font, text, tracking); };
    // The prefix grows by one code point while it fits; each step adds the
    // pair of its last code point and the next one, which is what measuring
    // the longer prefix anew gives, without measuring it whole each time.
    CodePointEnumerator e(run.text);
    e.MoveNext();
    std::u16string last = SurrogateHelper::CodePointToString(e.Current());
    // The first code point is taken without comparing it to the width: an empty first piece would
    // leave the word as long as before, and BreakLines would not finish. The count is in UTF-16
    // units, 2 for a surrogate pair, so the cut falls between code points.
    size_t taken = last.size();
    double prefixWidth = measure(last);
    double withNext = prefixWidth;
    std::u16string next;
    while (e.MoveNext()) {
        next = SurrogateHelper::CodePointToString(e.Current());
        withNext = prefixWidth + measure(last + next) - measure(last);
        if (withNext > width) break;
        prefixWidth = withNext;
        taken += next.size();
        last = next;
    }
    std::vector<TextRun> pieces{TextRun::Make(block_, run.font, run.textClass, run.text.substr(0, taken), prefixWidth)};
    if (taken < run.text.size()) {
        // The rest's width from the whole run's, without measuring it again.
        const double rest = run.width - withNext + measure(next);
        pieces.push_back(TextRun::Make(block_, run.font, run.textClass, run.text.substr(taken), rest));
    }
    return pieces;
}

TextLine TextLayout::MakeLine(size_t start, size_t end) const {
    TextLine line;
    line.start = start;
    line.end = end;
    size_t from = start, to = end;
    while (from < to && IsBlank(items_[from])) ++from;
    while (to > from && IsBlank(items_[to - 1])) --to;
    line.trimmedStart = from;
    line.trimmedEnd = to;
    for (size_t i = from; i < to; ++i) {
        (items_[i].kind == Kind::kWord ? line.wordWidth : line.spaceWidth) += items_[i].width;
    }
    // Metrics span the untrimmed range, unlike the widths above, so a line of nothing but spaces
    // still has a height.
    for (size_t i = start; i < end; ++i) {
        if (items_[i].kind != Kind::kLineBreak) line.metrics.Add(items_[i].metrics);
    }
    return line;
}

// ---- Placement

void TextLayout::Place(TextLine& line, int32_t alignment) {
    if (full_) return;
    // The test asks for ascent plus descent, not the full spacing, and the first line passes
    // regardless. With a limit of 30 and lines of ascent 9, descent 2 and spacing 12, the second
    // needs 12 + 11 = 23 and fits, the third needs 24 + 11 = 35 and does not.
    const bool fits = placed_ == 0 || double{box_.heightLimit} >= usedHeight_ + line.metrics.ascent + line.metrics.descent;
    if (box_.ClipsLines() && !fits) {
        // Once a line is hidden the later ones are too, even if a lower one would fit.
        full_ = true;
        return;
    }
    line.baseline = stackY_ + usedHeight_ + line.metrics.ascent;
    usedHeight_ += line.metrics.lineSpacing;
    ++placed_;
    line.visible = true;

    const RectangleF& r = box_.rectangle;
    const double left = r.X + block_.LeadingMargin();
    const double right = double{r.X} + r.Width - block_.TrailingMargin();
    line.x = left;
    // Free space is negative for a line wider than the box, which then sticks out on both sides
    // when centred. With 100 available and a line of 40, centring starts the first item at 30 from
    // line.x.
    const double free = right - left - line.NaturalWidth();
    double offset = alignment == 1 ? free * 0.5 : alignment == 2 ? free : 0;
    for (size_t i = line.trimmedStart; i < line.trimmedEnd; ++i) {
        items_[i].x = offset;
        offset += items_[i].width;
    }
}

void TextLayout::AlignVertically() {
    // The vertical flag swaps the near and far edges; unknown values keep code 0, the top. Hidden
    // lines add nothing to usedHeight_, so a height of 100 with 24 used shifts centred lines by
    // 38.
    const bool vertical = box_.format.Has(EmfPlusStringFormat::kVertical);
    int32_t code = 0;
    switch (box_.format.lineAlignment) {
        case 0: code = vertical ? 2 : 0; break;
        case 1: code = 1; break;
        case 2: code = vertical ? 0 : 2; break;
        default: break;
    }
    const double height = box_.rectangle.Height;
    const double offset = code == 1 ? (height - usedHeight_) * 0.5 : code == 2 ? height - usedHeight_ : 0;
    const double y = box_.rectangle.Y + offset;
    for (TextLine& line : lines_) {
        if (line.visible) line.baseline += y - stackY_;
    }
    // Baselines were computed from stackY_, so it moves along with them.
    stackY_ = y;
}

std::shared_ptr<GroupItem> TextLayout::GetGroup() const {
    auto paragraph = std::make_shared<GroupItem>();
    for (const TextLine& line : lines_) {
        if (!line.visible) continue;
        auto group = std::make_shared<GroupItem>();
        // The line group's origin is the left end of the baseline; item and run offsets inside it
        // are horizontal.
        group->SetMatrix(AffineMatrix(1, 0, 0, 1, static_cast<float>(line.x), static_cast<float>(line.baseline)));
        for (size_t i = line.trimmedStart; i < line.trimmedEnd; ++i) {
            if (auto items = items_[i].BuildItems()) group->Add(std::move(items));
        }
        paragraph->Add(std::move(group));
    }
    auto root = std::make_shared<GroupItem>();
    root->Add(std::move(paragraph));
    return root;
}

}  // namespace zelkar::graphics::metafile
