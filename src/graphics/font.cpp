/*
 * Scales a face's font-unit measures to a font size and looks up faces by family and style. A Font
 * builds its FontMetrics on first request and then keeps the same object, so later scaling has to
 * update both together. Asked style bits that the face lacks decide whether bold or italic is
 * synthesised, and synthetic bold shows up in the metrics as extra advance. Face lookup tries the
 * registry, then the substitution table; GetTypeface goes on to the default family and the first
 * available font before it fails.
 */
#include "graphics/font.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "util/errors.hpp"

namespace zelkar::graphics {

float FontMetrics::SpacingFactorOf(const std::u16string& family) {
    static const std::unordered_map<std::u16string, float> kTable = {
        {u"Arial", 0.004f},           {u"Times New Roman", 0.004f},  {u"Courier New", 0.004f},
        {u"Verdana", 0.004f},         {u"Tahoma", 0.004f},           {u"Liberation Sans", 0.004f},
        {u"Liberation Serif", 0.004f}, {u"Liberation Mono", 0.004f}, {u"DejaVu Sans", 0.004f},
        {u"DejaVu Serif", 0.004f},    {u"DejaVu Sans Mono", 0.004f}, {u"WenQuanYi Zen Hei", 0.0008f},
    };
    auto it = kTable.find(family);
    return it == kTable.end() ? 0.0f : it->second;
}

FontMetrics::FontMetrics(std::shared_ptr<const fonts::FontFace> face, bool spacingWanted, bool cjkAdjustment,
                         float size)
    : face_(std::move(face)) {
    const float factor = SpacingFactorOf(face_->familyName);
    // Extra spacing needs both a request for it and a family in the table; an unlisted family gets
    // a factor of 0.
    spacingApplies_ = spacingWanted && factor != 0;
    spacingFactor_ = spacingApplies_ ? factor : 0;
    int32_t a = face_->lineMetrics.ascent, d = face_->lineMetrics.descent, l = face_->lineMetrics.lineSpacing;
    const int32_t upm = face_->unitsPerEm;
    // Spreads what ascent plus descent exceed the em by over both, and tops up the line spacing.
    // With an em of 1000, ascent 1100 and descent 300, the excess of 400 gives 1300 and 500; 30%
    // of 1400 is 420, so 20 more units make the line spacing 1820. Sums are 64-bit so that they
    // cannot overflow.
    if (cjkAdjustment && face_->cjk) {
        const int64_t s = int64_t{a} + d;
        const int64_t e = s - upm;
        const int64_t h = e / 2;
        const int64_t r = e - h;
        const int64_t extra = std::max<int64_t>(static_cast<int64_t>(std::trunc(static_cast<double>(s) * 0.3)) - e, 0);
        const int64_t a2 = a + h, d2 = d + r;
        const int64_t l2 = a2 + d2 + extra;
        l = static_cast<int32_t>(l2);
        // The descent is doubled only if ascent plus twice the descent still fits the line
        // spacing. Above, 1300 + 1000 exceeds 1820, so it stays 500.
        d = static_cast<int32_t>(a2 + 2 * d2 > l2 ? d2 : 2 * d2);
        a = static_cast<int32_t>(a2);
    }
    // Font units per unit of size: an em of 2048 at size 16 gives 128, so an ascent of 1536
    // becomes 12.
    const float k = static_cast<float>(upm) / size;
    ascent_ = static_cast<float>(a) / k;
    descent_ = static_cast<float>(d) / k;
    lineSpacing_ = static_cast<float>(l) / k;
    cellHeight_ = static_cast<float>(int64_t{a} + d) / k;
}

// A code point without a glyph takes the default glyph's width. A width of 1024 in an em of 2048
// at size 16 is 8, plus 16 * 0.004 = 0.064 when spacing applies.
float FontMetrics::GetAdvance(int32_t codePoint, float size) const {
    const fonts::GlyphEntry* g = face_->characterMap->FindGlyph(codePoint);
    const fonts::GlyphEntry& glyph = g != nullptr ? *g : face_->characterMap->GetDefaultGlyph();
    const float w = static_cast<float>(glyph.advanceWidth);
    return w / (static_cast<float>(face_->unitsPerEm) / size) + (spacingApplies_ ? size * spacingFactor_ : 0.0f);
}

Font::Font(int32_t style, std::shared_ptr<const fonts::FontFace> face, bool, bool cjkAdjustment, bool, float size)
    : face_(std::move(face)), style_(style), size_(size), cjkAdjustment_(cjkAdjustment) {
    // Has to precede the first read through face_ just below.
    if (!face_) ThrowArgumentNull("face");
    const float unitsPerSize = static_cast<float>(face_->unitsPerEm) / size_;
    strikeoutPosition_ = static_cast<float>(face_->strikeoutPosition) / unitsPerSize;
}

FontMetrics& Font::GetMetrics() {
    if (!metrics_) metrics_.emplace(face_, NeedsSyntheticBold(), cjkAdjustment_, size_);
    return *metrics_;
}

// Bold is synthesised only for a face of regular weight that is not bold itself.
bool Font::NeedsSyntheticBold() const {
    return (style_ & fonts::kStyleBold) != 0 && (face_->styleBits & fonts::kStyleBold) == 0 && face_->regularWeight;
}

bool Font::NeedsSyntheticItalic() const {
    return (style_ & fonts::kStyleItalic) != 0 && (face_->styleBits & fonts::kStyleItalic) == 0;
}

Font::TextSize Font::MeasureText(std::u16string_view text, bool kerning, int32_t following, bool& kerningApplied) {
    TextSize out;
    out.width = face_->MeasureText(text, kerning, following, false, kerningApplied, size_);
    // The height is the font's cell height, whatever the text holds.
    out.height = GetMetrics().GetCellHeight();
    return out;
}

void Font::ScaleBy(float f) {
    // The metrics must exist before size_ changes. Built afterwards, they would start from the new
    // size and be scaled a second time.
    FontMetrics& m = GetMetrics();
    m.SetAscent(m.GetAscent() * f);
    m.SetDescent(m.GetDescent() * f);
    m.SetCellHeight(m.GetCellHeight() * f);
    m.SetLineSpacing(m.GetLineSpacing() * f);
    size_ *= f;
    strikeoutPosition_ *= f;
}

// ---------------------------------------------------------------- font system

FontSystem::FontSystem() : fallback_(this) {}

FontSystem& FontSystem::Instance() {
    static FontSystem* system = new FontSystem();  // lives for the process
    return *system;
}

std::shared_ptr<fonts::FontFace> FontSystem::FindWithSubstitutes(const std::u16string& family, int32_t style) {
    if (family.empty()) return nullptr;
    if (auto face = registry_.FindFont(family, style)) return face;
    // The substitution table gets the registry lookup as a callback, so it can check its
    // candidates against the registered fonts.
    return substitutions_.FindSubstitute(family, style, [this](const std::u16string& f, int32_t s) {
        return registry_.FindFont(f, s);
    });
}

std::shared_ptr<fonts::FontFace> FontSystem::FindTypeface(const std::u16string& family, int32_t style) {
    if (family.empty()) return nullptr;
    if (auto face = registry_.FindFont(family, style)) return face;
    return FindWithSubstitutes(family, style);
}

// Unlike FindTypeface, this never returns null: it throws once every fallback has failed.
std::shared_ptr<fonts::FontFace> FontSystem::GetTypeface(const std::u16string& family, int32_t style) {
    if (auto face = FindTypeface(family, style)) return face;
    if (auto face = FindWithSubstitutes(DefaultFamily(), style)) return face;
    if (auto face = registry_.GetFirstAvailableFont()) return face;
    throw InvalidOperationException("No font face is installed.");
}

}  // namespace zelkar::graphics
