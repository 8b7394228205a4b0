// EMF+ fonts, string formats and DrawString layout: runs and items, line
// breaking and word splitting, placement, trimming and alignment.

#include <gtest/gtest.h>

#include <limits>

#include "emf_plus_builders.hpp"
#include "graphics/metafile/emf_plus_text_layout.hpp"

namespace zelkar::graphics::metafile {
namespace {

using testing::EmfPlusHarness;
using testing::Fields;
using Kind = LayoutItem::Kind;

constexpr float kUnlimited = std::numeric_limits<float>::max();

std::shared_ptr<Font> Sans(float size) {
    return std::make_shared<Font>(0, testing::InstalledFonts()->GetTypeface(u"DejaVu Sans", 0), false, true, false,
                                  size);
}

TextBlock Block(const std::u16string& text, float size = 20, EmfPlusStringFormat format = {}) {
    TextBlock block;
    block.text = text;
    block.font = Sans(size);
    block.format = format;
    block.brush = std::make_shared<SolidBrush>(ArgbColor::FromArgb(0xFF000000));
    block.typefaces = testing::InstalledFonts();
    return block;
}

std::vector<Kind> Kinds(const std::vector<LayoutItem>& items) {
    std::vector<Kind> out;
    for (const LayoutItem& i : items) out.push_back(i.kind);
    return out;
}

// The text of each line's trimmed items.
std::vector<std::u16string> LineTexts(const TextLayout& layout, bool visibleOnly = false) {
    std::vector<std::u16string> out;
    for (const TextLine& line : layout.Lines()) {
        if (visibleOnly && !line.visible) continue;
        std::u16string text;
        for (size_t i = line.trimmedStart; i < line.trimmedEnd; ++i) {
            for (const TextRun& run : layout.Items()[i].runs) text += run.text;
        }
        out.push_back(text);
    }
    return out;
}

TextLayoutBox Box(float width, float height, EmfPlusStringFormat format = {}) {
    TextLayoutBox box;
    box.format = format;
    box.wrapWidth = width;
    box.heightLimit = height;
    box.rectangle = RectangleF{0, 0, width, height};
    return box;
}

double Width(const std::u16string& text, float size = 20) { return TextMeasurer::Width(*Sans(size), text, 1); }

TEST(EmfPlusFonts, SizeFollowsThePageScale) {
    EmfPlusHarness h;
    h.Define(1, 6, testing::FontData(12, 3, 4 | 1, u"DejaVu Sans"));
    h.Define(2, 6, testing::FontData(12, 2, 0, u"DejaVu Sans"));
    const auto points = h.Objects().Get<EmfPlusFontObject>(1);
    EXPECT_TRUE(points->underline);
    EXPECT_EQ(points->style, 1);
    const std::shared_ptr<Font> first = points->GetFont(h.Context());
    EXPECT_FLOAT_EQ(first->Size(), 16);
    EXPECT_EQ(points->GetFont(h.Context()), first);
    h.Play(0x4030, 2, Fields().F32(2));
    EXPECT_FLOAT_EQ(points->GetFont(h.Context())->Size(), 8);
    // Pixel sizes stay.
    EXPECT_FLOAT_EQ(h.Objects().Get<EmfPlusFontObject>(2)->GetFont(h.Context())->Size(), 12);
    // A size of zero counts as 1 of its unit.
    h.Define(3, 6, testing::FontData(0, 2, 0, u"DejaVu Sans"));
    EXPECT_FLOAT_EQ(h.Objects().Get<EmfPlusFontObject>(3)->GetFont(h.Context())->Size(), 1);
    // The family name ends at its first U+0000.
    h.Define(4, 6, testing::FontData(10, 2, 0, std::u16string(u"Liberation Sans\0xx", 18)));
    EXPECT_EQ(h.Objects().Get<EmfPlusFontObject>(4)->family, u"Liberation Sans");
}

TEST(EmfPlusFonts, StringFormats) {
    EmfPlusHarness h;
    testing::FormatSpec requested;
    requested.flags = 0x3000;
    requested.alignment = 1;
    requested.lineAlignment = 2;
    requested.tracking = 1;
    h.Define(1, 7, testing::StringFormatData(requested));
    const auto format = h.Objects().Get<EmfPlusStringFormat>(1);
    EXPECT_TRUE(format->Has(EmfPlusStringFormat::kNoWrap));
    EXPECT_EQ(format->alignment, 1);
    EXPECT_EQ(format->lineAlignment, 2);
    EXPECT_EQ(format->tracking, 1);
    EXPECT_EQ(format->leadingMargin, 0);
    const EmfPlusStringFormat& d = EmfPlusStringFormat::Defaults();
    EXPECT_EQ(d.flags, 0u);
    EXPECT_FLOAT_EQ(d.leadingMargin, 1.0f / 6);
    EXPECT_FLOAT_EQ(d.tracking, 1.03f);
    EXPECT_EQ(d.trimming, 1);
}

TEST(EmfPlusTextRuns, WordsSpacesAndBreaks) {
    const TextBlock hello = Block(u"Hello world");
    EXPECT_EQ(Kinds(LayoutItemBuilder::Build(hello)), (std::vector<Kind>{Kind::kWord, Kind::kSpace, Kind::kWord}));
    const TextBlock lines = Block(u"a\r\n\r\nb");
    EXPECT_EQ(Kinds(LayoutItemBuilder::Build(lines)), (std::vector<Kind>{Kind::kWord, Kind::kLineBreak, Kind::kWord}));
    EXPECT_TRUE(LayoutItemBuilder::Build(Block(u"")).empty());
    // A Hebrew run begins a new word; what follows it joins that word.
    const TextBlock hebrew = Block(u"ab\u05D0\u05D1cd");
    const auto items = LayoutItemBuilder::Build(hebrew);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1].runs.size(), 2u);
}

TEST(EmfPlusTextRuns, FallbackRunsInOneWord) {
    const TextBlock block = Block(u"ab\u4E2Dcd");
    const auto runs = RunSplitter::Split(block);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, u"\u4E2D");
    EXPECT_NE(&runs[1].font->Face(), &block.font->Face());
    EXPECT_EQ(&runs[2].font->Face(), &block.font->Face());
    const auto items = LayoutItemBuilder::Build(block);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].runs.size(), 3u);
    // Each run's x is where it starts inside its word.
    EXPECT_EQ(items[0].runs[1].x, items[0].runs[0].width);
    // A supplementary character is looked up by its code point, alone in its run.
    const TextBlock clef = Block(u"a\U0001D11Eb");
    const auto supplementary = RunSplitter::Split(clef);
    ASSERT_EQ(supplementary.size(), 3u);
    EXPECT_EQ(supplementary[1].text, u"\U0001D11E");
}

TEST(EmfPlusTextRuns, TrackingWidensRuns) {
    EmfPlusStringFormat format;
    format.tracking = 1.03f;
    const TextBlock block = Block(u"abcd", 20, format);
    const auto runs = RunSplitter::Split(block);
    ASSERT_EQ(runs.size(), 1u);
    const double natural = Width(u"abcd");
    EXPECT_NEAR(runs[0].width, natural * 1.03, 1e-4);
    EXPECT_NEAR(TextMeasurer::ExtraSpacing(*block.font, u"abcd", 1.03), natural * 0.03 / 4, 1e-4);
    EXPECT_EQ(TextMeasurer::ExtraSpacing(*block.font, u"", 1.03), 0);
    // The text item carries the extra spacing.
    const auto group = runs[0].BuildItems();
    auto* text = dynamic_cast<TextItem*>(group->Children()[0].get());
    ASSERT_NE(text, nullptr);
    EXPECT_NEAR(text->extraSpacing, natural * 0.03 / 4, 1e-4);
}

TEST(EmfPlusTextLines, LongWordsAreSplit) {
    const TextBlock block = Block(u"abcdefghij");
    const float w = static_cast<float>(Width(u"abc") + 1);
    const TextLayout layout(block, Box(w, kUnlimited));
    const auto lines = LineTexts(layout);
    std::u16string joined;
    for (const auto& line : lines) {
        EXPECT_FALSE(line.empty());
        EXPECT_LE(Width(line), w);
        joined += line;
    }
    EXPECT_EQ(joined, block.text);
    EXPECT_EQ(lines.front(), u"abc");
    // A first character wider than the line stays alone on its line.
    const TextLayout narrow(block, Box(1, kUnlimited));
    EXPECT_EQ(LineTexts(narrow).size(), 10u);
    // Without a wrap width every string without hard breaks is one line.
    // A long word on narrow lines: split again and again, nothing lost,
    // each piece as wide as measured whole.
    const TextBlock longWord = Block(std::u16string(3000, u'w') + u"\u00E9");
    const TextLayout many(longWord, Box(w, kUnlimited));
    const auto pieces = LineTexts(many);
    EXPECT_GT(pieces.size(), 500u);
    std::u16string rejoined;
    for (const auto& piece : pieces) rejoined += piece;
    EXPECT_EQ(rejoined, longWord.text);
    EXPECT_NEAR(many.Items().back().width, Width(pieces.back()), 1e-3);
    const TextBlock words = Block(u"one two three four five");
    EXPECT_EQ(LineTexts(TextLayout(words, Box(kUnlimited, kUnlimited))).size(), 1u);
}

TEST(EmfPlusTextLines, WrappingKeepsSpacesWithTheirLine) {
    const TextBlock block = Block(u"  aa bb cc");
    const float w = static_cast<float>(Width(u"  aa bb") + 2);
    const TextLayout layout(block, Box(w, kUnlimited));
    EXPECT_EQ(LineTexts(layout), (std::vector<std::u16string>{u"aa bb", u"cc"}));
    // Leading spaces belong to the first line but neither indent nor draw.
    const TextLine& first = layout.Lines()[0];
    EXPECT_EQ(first.start, 0u);
    EXPECT_EQ(layout.Items()[first.trimmedStart].x, 0);
    // The space after a wrapped line's last word is that line's.
    EXPECT_EQ(layout.Items()[first.end - 1].kind, Kind::kSpace);
    // A text ending in a line feed gives no extra line.
    EXPECT_EQ(LineTexts(TextLayout(Block(u"ab\n"), Box(kUnlimited, kUnlimited))).size(), 1u);
    EXPECT_EQ(LineTexts(TextLayout(Block(u"ab\n\ncd"), Box(kUnlimited, kUnlimited))).size(), 2u);
}

TEST(EmfPlusTextLines, TrimmingHidesLinesThatDoNotFit) {
    EmfPlusStringFormat trimming;
    trimming.trimming = 1;
    const TextBlock block = Block(u"aa\nbb\ncc", 20, trimming);
    const double spacing = block.font->GetMetrics().GetLineSpacing();
    const float twoLines = static_cast<float>(spacing * 2);
    const TextLayout trimmed(block, Box(kUnlimited, twoLines, trimming));
    EXPECT_EQ(LineTexts(trimmed, true), (std::vector<std::u16string>{u"aa", u"bb"}));
    const TextBlock plain = Block(u"aa\nbb\ncc");
    const TextLayout all(plain, Box(kUnlimited, twoLines));
    EXPECT_EQ(LineTexts(all, true).size(), 3u);
    EXPECT_GT(all.Lines()[2].baseline, twoLines);
    // The first line is placed even when it is taller than the limit.
    const TextLayout tall(block, Box(kUnlimited, 1, trimming));
    EXPECT_EQ(LineTexts(tall, true), (std::vector<std::u16string>{u"aa"}));
}

TEST(EmfPlusTextLines, Alignment) {
    EmfPlusStringFormat centre;
    centre.alignment = 1;
    const TextBlock block = Block(u"ab ", 20, centre);
    const TextLayout layout(block, Box(200, 100, centre));
    const TextLine& line = layout.Lines()[0];
    // Trailing spaces are out of the natural width.
    EXPECT_NEAR(line.NaturalWidth(), Width(u"ab"), 1e-4);
    EXPECT_NEAR(layout.Items()[0].x, (200 - Width(u"ab")) / 2, 1e-3);
    // Far line alignment puts the last line at the bottom, except for vertical text.
    EmfPlusStringFormat far;
    far.lineAlignment = 2;
    const TextBlock bottom = Block(u"ab", 20, far);
    const TextLayout low(bottom, Box(200, 100, far));
    const double spacing = bottom.font->GetMetrics().GetLineSpacing();
    EXPECT_NEAR(low.Lines()[0].baseline, 100 - spacing + bottom.font->GetMetrics().GetAscent(), 1e-3);
    far.flags = EmfPlusStringFormat::kVertical;
    const TextBlock vertical = Block(u"ab", 20, far);
    const TextLayout near(vertical, Box(200, 100, far));
    EXPECT_NEAR(near.Lines()[0].baseline, vertical.font->GetMetrics().GetAscent(), 1e-3);
}

TEST(EmfPlusTextLines, EmptyStringGivesOneEmptyParagraph) {
    const TextBlock block = Block(u"");
    const auto group = TextLayout(block, Box(100, 100)).GetGroup();
    ASSERT_EQ(group->Children().size(), 1u);
    EXPECT_TRUE(dynamic_cast<GroupItem&>(*group->Children()[0]).Children().empty());
}

TEST(EmfPlusDrawString, RectanglesClipsAndFormats) {
    EmfPlusHarness h;
    h.Define(1, 6, testing::FontData(20, 2, 4, u"DejaVu Sans"));
    // A zero-size rectangle neither wraps nor clips.
    h.Play(testing::DrawString(1, 9, 0xFF0000FF, RectangleF{10, 10, 0, 0}, u"one two three"));
    // A rectangle clips (and the undefined format id 9 means the default format).
    h.Play(testing::DrawString(1, 9, 0xFF0000FF, RectangleF{0, 0, 60, 200}, u"one two three"));
    const auto& drawn = dynamic_cast<GroupItem&>(*dynamic_cast<GroupItem&>(*h.Root().Children()[0]).Children()[0]).Children();
    ASSERT_EQ(drawn.size(), 2u);
    const auto& open = dynamic_cast<GroupItem&>(*drawn[0]);
    EXPECT_EQ(open.Clip(), nullptr);
    EXPECT_EQ(dynamic_cast<GroupItem&>(*open.Children()[0]).Children().size(), 1u);  // one line
    const auto& clipped = dynamic_cast<GroupItem&>(*drawn[1]);
    ASSERT_NE(clipped.Clip(), nullptr);
    const auto& paragraph = dynamic_cast<GroupItem&>(*dynamic_cast<GroupItem&>(*clipped.Children()[0]).Children()[0]);
    EXPECT_GT(paragraph.Children().size(), 1u);
    // The text in the brush's colour, underlined by the font's style bit.
    const auto texts = testing::LeavesOf<TextItem>(h.Root());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0]->fillColor.Value(), 0xFF0000FFu);
    EXPECT_GT(testing::LeavesOf<PathItem>(h.Root()).size(), 0u);
    // Vertical text turns a quarter about the rectangle's corner and moves by its width.
    testing::FormatSpec vertical;
    vertical.flags = EmfPlusStringFormat::kVertical | EmfPlusStringFormat::kNoClip;
    h.Define(2, 7, testing::StringFormatData(vertical));
    h.Play(testing::DrawString(1, 2, 0xFF0000FF, RectangleF{10, 10, 30, 200}, u"ab"));
    const auto& turned = dynamic_cast<GroupItem&>(
        *dynamic_cast<GroupItem&>(*dynamic_cast<GroupItem&>(*h.Root().Children()[0]).Children()[0]).Children()[2]);
    ASSERT_TRUE(turned.Matrix().has_value());
    const PointF corner = turned.Matrix()->TransformPoint(10, 10);
    EXPECT_NEAR(corner.X, 40, 1e-4);
    EXPECT_NEAR(corner.Y, 10, 1e-4);
    // No font object: nothing.
    h.Play(testing::DrawString(5, 0, 0xFF0000FF, RectangleF{0, 0, 60, 60}, u"x"));
    EXPECT_EQ(dynamic_cast<GroupItem&>(*dynamic_cast<GroupItem&>(*h.Root().Children()[0]).Children()[0]).Children().size(),
              3u);
}

}  // namespace
}  // namespace zelkar::graphics::metafile
