/*
 * Builds, copies and walks the tree of drawing items. Accept drives a walk: a group reports its
 * begin, hands the visitor to its children in list order and reports its end, while a text reports
 * itself and then any strikeout line as an extra path. Copying goes down the same tree, and a
 * copied group links the copied children to itself. A text is mapped and measured at construction
 * or on first request, depending on when a font is there. Pictures are sorted by detected format,
 * and metafile data is expanded into a group that the same visitor then walks.
 */
#include "graphics/display_list.hpp"

#include "graphics/bmp_headers.hpp"
#include "graphics/image.hpp"
#include "graphics/metafile_expander.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {

// ---- DrawingItem

std::shared_ptr<DrawingItem> DrawingItem::Clone() const {
    throw NotSupportedException("This drawing item cannot be copied.");
}

// The comparison is exact, so a matrix that is off the identity by a rounding error counts as a
// transform. The renderer asks this once before and once after drawing an item, and both answers
// must agree for its matrix stack to stay balanced.
bool DrawingItem::HasTransform(const DrawingItem& item) {
    const AffineMatrix* m = item.GetMatrix();
    if (m == nullptr) return false;
    return !(m->m11 == 1 && m->m12 == 0 && m->m21 == 0 && m->m22 == 1 && m->dx == 0 && m->dy == 0);
}

// ---- GroupKind

const std::vector<GroupKind>& GroupKind::All() {
    static const std::vector<GroupKind> kinds = [] {
        struct Def {
            const char16_t* name;
            int32_t value;
        };
        // The position in this table becomes the ordinal, and entry 0 is what Default returns, so
        // the order matters. Values are not unique: u"Layer" and u"LayerEnd" both carry 1, at
        // ordinals 1 and 6.
        static constexpr Def defs[kCount] = {
            {u"Plain", 0},        {u"Layer", 1},        {u"Clipped", 2},        {u"Transformed", 3},
            {u"Picture", 4},      {u"Decoration", 5},   {u"LayerEnd", 1},       {u"ClippedEnd", 2},
            {u"TransformedEnd", 3}, {u"PictureEnd", 4}, {u"DecorationEnd", 5},  {u"LineCaps", 5},
        };
        std::vector<GroupKind> list;
        for (int32_t i = 0; i < kCount; ++i) list.push_back(GroupKind(defs[i].name, defs[i].value, i));
        return list;
    }();
    return kinds;
}

// ---- GroupItem

void GroupItem::Accept(ItemVisitor& visitor) {
    visitor.BeginGroup(*this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->Accept(visitor);
    visitor.EndGroup(*this);
}

void GroupItem::Add(std::shared_ptr<DrawingItem> item) {
    if (!item) ThrowArgumentNull("item");
    // The link back is a bare pointer. A group that already holds the item is not told and keeps
    // it in its own list.
    item->SetParent(this);
    children_.push_back(std::move(item));
}

void GroupItem::Insert(size_t index, std::shared_ptr<DrawingItem> item) {
    if (!item) ThrowArgumentNull("item");
    // An index equal to the size is allowed and appends: with three children, 3 is valid and 4
    // fails.
    if (index > children_.size()) ThrowArgumentOutOfRange("index", "The index lies past the end of the children.");
    item->SetParent(this);
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

// The copy points to the same parent as the original, but that parent does not list it; the caller
// has to insert it. A child that cannot be copied throws, which abandons the whole copy.
std::shared_ptr<GroupItem> GroupItem::CloneGroup() const {
    auto copy = std::make_shared<GroupItem>();
    copy->kind_ = kind_;
    copy->SetParent(Parent());
    for (size_t i = 0; i < children_.size(); ++i) copy->Insert(i, children_[i]->Clone());
    if (matrix_) copy->matrix_ = matrix_->Clone();
    if (clip_) copy->clip_ = clip_->Clone();
    return copy;
}

std::shared_ptr<DrawingItem> GroupItem::Clone() const { return CloneGroup(); }

// ---- PathItem

PathItem::PathItem(std::shared_ptr<PathGeometry> g, std::shared_ptr<Pen> p, std::shared_ptr<Brush> b)
    : geometry(std::move(g)), pen(std::move(p)), brush(std::move(b)) {
    if (!geometry) ThrowArgumentNull("geometry");
}

void PathItem::Accept(ItemVisitor& visitor) { visitor.VisitPath(*this); }

// The geometry is taken over as it is, without a copy, and a null one fails in the constructor.
// Clone therefore copies the geometry before it calls this.
std::shared_ptr<PathItem> PathItem::CloneWithGeometry(std::shared_ptr<PathGeometry> g) const {
    auto copy = std::make_shared<PathItem>(std::move(g), pen ? pen->Clone() : nullptr,
                                           brush ? brush->Clone() : nullptr);
    if (clip) copy->clip = clip->Clone();
    if (matrix) copy->matrix = matrix->Clone();
    return copy;
}

std::shared_ptr<DrawingItem> PathItem::Clone() const {
    return CloneWithGeometry(std::shared_ptr<PathGeometry>(geometry->Clone()));
}

// ---- TextItem

namespace {

Font::TextSize Measure(Font& font, std::u16string_view text) {
    bool applied = false;
    return font.MeasureText(text, true, 0, applied);
}

}  // namespace

TextItem::TextItem(std::shared_ptr<Font> f, const ArgbColor* fill, const ArgbColor* outline,
                   const std::u16string* text, float x_, float y_)
    : TextItem(f, fill, outline, text, x_, y_, 0, 0) {
    // The constructor delegated to has already rejected null colours and a null text. The text is
    // measured as given, before mapping.
    if (font && text) {
        const Font::TextSize size = Measure(*font, *text);
        width = size.width;
        height = size.height;
    }
}

TextItem::TextItem(std::shared_ptr<Font> f, const ArgbColor* fill, const ArgbColor* outline,
                   const std::u16string* text, float x_, float y_, float w, float h)
    : font(std::move(f)), x(x_), y(y_), width(w), height(h) {
    if (fill == nullptr) throw ArgumentNullException("A text item needs a fill colour.");
    if (outline == nullptr) throw ArgumentNullException("A text item needs an outline colour.");
    if (text == nullptr) throw ArgumentNullException("A text item needs a text.");
    fillColor = *fill;
    outlineColor = *outline;
    // Exactly one of the two strings is set here. GetText and GetSize take a non-empty rawText as
    // the sign that work was put off for lack of a font.
    if (font) {
        mappedText = font->Face().NormalizeToCmapChars(*text);
    } else {
        rawText = *text;
    }
}

void TextItem::Accept(ItemVisitor& visitor) {
    visitor.VisitText(*this);
    Decorate(visitor);
}

void TextItem::Decorate(ItemVisitor& visitor) {
    if (!font || (font->Style() & fonts::kStyleStrikeout) == 0) return;
    float t = 0;
    auto pen = CreateDecorationPen(t);
    const float k = font->Face().cjk ? 1.5f : 0.5f;
    // With font size 20 the pen is 1 wide, so for y = 100 and a strikeout position of 6 the line
    // lies at 94.5, or at 95.5 for a CJK face.
    const float ys = y - font->StrikeoutPosition() + t * k;
    const float w = GetSize().Width;
    auto line = std::make_shared<PathItem>(std::shared_ptr<PathGeometry>(PathGeometry::CreateLine(x, ys, x + w, ys)),
                                           pen, nullptr);
    // The line is visited as an item of its own, so it needs the text's matrix to land on the
    // text.
    line->matrix = matrix;
    visitor.VisitPath(*line);
}

std::shared_ptr<DrawingItem> TextItem::Clone() const {
    // The member-wise copy also takes over the parent pointer, unlike a copied path, which starts
    // without one.
    auto copy = std::make_shared<TextItem>(*this);
    if (clip) copy->clip = clip->Clone();
    if (font) copy->font = std::make_shared<Font>(font->Style(), font->FacePtr(), false, true, false, font->Size());
    return copy;
}

const std::u16string& TextItem::GetText() {
    if (!mappedText.empty()) return mappedText;
    if (!rawText.empty() && font) mappedText = font->Face().NormalizeToCmapChars(rawText);
    return mappedText;
}

SizeF TextItem::GetSize() {
    // A size of (0, 0) means not measured yet. Text mapped at construction has no rawText and so
    // is never measured here.
    if (width == 0 && height == 0 && !rawText.empty() && font) {
        const Font::TextSize size = Measure(*font, rawText);
        width = size.width;
        height = size.height;
    }
    return {width, height};
}

// Moving the start point to the origin before the shear keeps it fixed. A point 10 above the
// baseline shifts about 3.49 to the right.
AffineMatrix TextItem::GetItalicMatrix() const {
    AffineMatrix m;
    m.Translate(MatrixOrder::Append, -x, -y);
    m.Multiply(AffineMatrix(1, 0, kItalicShear, 1, 0, 0), MatrixOrder::Append);
    m.Translate(MatrixOrder::Append, x, y);
    return m;
}

std::shared_ptr<Pen> TextItem::CreateDecorationPen(float& w) const {
    w = font ? font->Size() / 20 : 0;
    return Pen::FromBrush(std::make_shared<SolidBrush>(fillColor), w);
}

// ---- ImageItem

ImageItem::ImageItem(Bytes data, float x_, float y_, float w, float h)
    : imageData(std::move(data)), x(x_), y(y_), width(w), height(h) {}

std::shared_ptr<ImageItem> ImageItem::WithPlaceholder() const {
    auto copy = std::make_shared<ImageItem>(*this);
    copy->imageData = std::make_shared<const std::vector<uint8_t>>(ImageFormatSniffer::PlaceholderBytes());
    return copy;
}

std::shared_ptr<ImageItem> ImageItem::ExpandOrReplace(const std::shared_ptr<ImageItem>& item, ItemVisitor& visitor,
                                                      MetafileExpander& expander) {
    if (!item) ThrowArgumentNull("item");
    const int32_t code =
        item->imageData ? ImageFormatSniffer::DetectFormat(std::span<const uint8_t>(*item->imageData)) : 0;
    // The range test relies on the raster codes from kJpeg to kGif being contiguous.
    if (code == ImageFormatCode::kUnknown || (code >= ImageFormatCode::kJpeg && code <= ImageFormatCode::kGif)) {
        return item;
    }
    if (code == ImageFormatCode::kEmf || code == ImageFormatCode::kWmf) {
        // The null result tells the caller that the picture has already gone through the visitor
        // and must not be drawn again.
        ExpandInto(*item, expander, visitor);
        return nullptr;
    }
    return item->WithPlaceholder();
}

void ImageItem::ExpandInto(const ImageItem& item, MetafileExpander& expander, ItemVisitor& visitor) {
    MetafileConversionContext context;
    context.fontSystem = expander.Options().fontSystem;
    // An expansion that yields no group is not an error; the visitor just sees nothing.
    if (auto group = expander.Expand(item, context)) group->Accept(visitor);
}

}  // namespace zelkar::graphics
