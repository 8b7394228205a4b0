// The text items of the display list renderer: drawn with the item's font and
// spacing, or as the glyph outlines of its face.
#include "graphics/display_list_renderer.hpp"

#include <cmath>

#include "graphics/bmp_headers.hpp"
#include "graphics/clip_region.hpp"
#include "graphics/image.hpp"
#include "graphics/paints.hpp"
#include "platform/raster/typeface.hpp"
#include "util/errors.hpp"
#include "util/stream.hpp"
#include "util/text.hpp"
#include "util/unicode.hpp"

#include "graphics/display_list_renderer_internal.hpp"

namespace zelkar::graphics {

using detail::CodePoints;

namespace {

// Tab, line feed, carriage return and space. These advance the pen but get no outline.
bool IsBlank(int32_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// The text from (x, y); with extra spacing, one character at a time, each
// advanced by its own advance plus the spacing.
void DrawSpacedText(raster::Canvas& canvas, const std::u16string& text, float x, float y, const raster::Font& font,
                    const raster::Paint& paint, float spacing) {
    if (spacing == 0) {
        raster::DrawText(canvas, text, x, y, font, paint);
        return;
    }
    // Each character is placed by the running x, so "AB" from x = 10 with an advance of 6 and a
    // spacing of 2 puts B at 18. Going by code point keeps a surrogate pair together as one
    // character.
    for (const int32_t c : CodePoints(text)) {
        const std::u16string one = SurrogateHelper::CodePointToString(c);
        raster::DrawText(canvas, one, x, y, font, paint);
        x += font.MeasureText(one) + spacing;
    }
}

}  // namespace

// Saves the total matrix before the item's own matrix is applied, then clips, then draws the fill
// and the outline through DrawText. The local End object undoes this on every way out, including
// the early return and an exception. It restores the clip first, because Restore also brings back
// the matrix as it was when the clip was saved, with the item's matrix still in it; SetMatrix must
// therefore come last.
void DisplayListRenderer::VisitText(TextItem& item) {
    raster::Canvas& canvas = Canvas();
    matrixStack_.push_back(canvas.TotalMatrix());
    canvas.Concat(item.matrix ? MatrixConverter::ToRasterMatrix(*item.matrix) : raster::Matrix{});
    const bool clipped = ApplyClip(item);
    struct End {
        DisplayListRenderer* self;
        bool clipped;
        ~End() {
            if (clipped) self->canvas_->Restore();
            if (!self->matrixStack_.empty()) {
                self->canvas_->SetMatrix(self->matrixStack_.back());
                self->matrixStack_.pop_back();
            }
        }
    } end{this, clipped};

    // Returning here still runs End, so the matrix stack stays balanced.
    if (!item.font) return;  // a text without font is kept, not drawn
    // The slant comes after the clip, so it bends the glyphs and leaves the clip area upright.
    if (item.font->NeedsSyntheticItalic()) canvas.Concat(MatrixConverter::ToRasterMatrix(item.GetItalicMatrix()));
    // Created by the first text that has a font and kept for later ones; DrawGlyphOutlines takes
    // the face's own typeface from it.
    if (!binding_) binding_ = std::make_unique<TypefaceBinding>();
    raster::Font font = binding_->CreateSkiaFont(*item.font);
    raster::Paint paint;
    paint.antiAlias = !renderSettings || renderSettings->shapeAntiAlias != 0;
    font.SetAntiAlias(paint.antiAlias);
    // The fill goes first so that the outline lies on top of it. Both passes share one font
    // object, so a typeface replaced during the first pass is still in place for the second.
    if (!TextItem::IsNoColor(item.fillColor)) {
        paint.style = raster::PaintStyle::Fill;
        paint.color = item.fillColor.Value();
        DrawText(item, font, paint);
    }
    if (!TextItem::IsNoColor(item.outlineColor)) {
        paint.style = raster::PaintStyle::Stroke;
        paint.strokeWidth = 1;
        paint.color = item.outlineColor.Value();
        DrawText(item, font, paint);
    }
}

void DisplayListRenderer::DrawText(TextItem& item, raster::Font& font, const raster::Paint& paint) {
    const std::u16string text = item.GetText();
    // Must come before the fallback lookup, which reads codes.front().
    if (text.empty()) return;
    const fonts::FontFace& face = item.font->Face();
    const std::vector<int32_t> codes = CodePoints(text);
    const auto typeface = font.GetTypeface();
    // One character without a glyph (index 0), or no typeface at all, is enough to switch the
    // whole text to another typeface. If no match is found, the font keeps the one it has.
    bool complete = typeface != nullptr;
    for (int32_t c : codes) {
        if (!complete) break;
        if (typeface->CharToGlyph(c) == 0) complete = false;
    }
    if (!complete) {
        if (auto other = raster::MatchFamilyStyleCharacter(Utf16ToUtf8(face.familyName), raster::FontStyle::Normal(),
                                                           codes.front())) {
            font.SetTypeface(std::move(other));
        }
    }
    if (face.symbol && !face.cffOutlines) {
        DrawGlyphOutlines(item, font, text);
        return;
    }
    raster::Canvas& canvas = Canvas();
    const raster::Matrix& total = canvas.TotalMatrix();
    const float sx = std::fabs(total.scaleX), sy = std::fabs(total.scaleY);
    // Scales above 0.1 and up to 3 are drawn directly. When both axes lie outside that range, the
    // scale moves from the canvas into the font size. At scale 4, the canvas is scaled by 1/4,
    // size 12 becomes 48 and x = 10 becomes 40, so the text lands in the same place at the same
    // size. Scales of 1e-5 or less are left to the direct path.
    auto outsideDirectRange = [](float v) { return !(v > 0.1f && v <= 3.0f); };
    if (sx != 0 && sy != 0 && outsideDirectRange(sx) && outsideDirectRange(sy) && sx > 1e-5f && sy > 1e-5f) {
        float f = std::max(total.scaleX, total.scaleY);
        if (f == 0) f = 1;
        const float af = std::fabs(f);
        const bool flipX = total.scaleX < 0, flipY = total.scaleY < 0;
        canvas.Save();
        if (1 / af != 1) canvas.Scale(1 / af, 1 / af);
        raster::Font copy = font;
        copy.SetSize(std::fabs(font.Size() * f));
        float px = item.x * f, py = item.y * f;
        if (flipX) px = -px;
        if (flipY) py = -py;
        lastText_ = TextDraw{copy.Size(), canvas.TotalMatrix(), px, py, false};
        // Spacing is a distance too, so it grows by the same factor as the size and position.
        DrawSpacedText(canvas, text, px, py, copy, paint, item.extraSpacing * af);
        canvas.Restore();
    } else {
        lastText_ = TextDraw{font.Size(), total, item.x, item.y, false};
        DrawSpacedText(canvas, text, item.x, item.y, font, paint, item.extraSpacing);
    }
}

void DisplayListRenderer::DrawGlyphOutlines(TextItem& item, const raster::Font& font, const std::u16string& text) {
    const fonts::FontFace& face = item.font->Face();
    // The outlines come from the face's own program, not from a fallback.
    std::shared_ptr<raster::Typeface> own = binding_ ? binding_->GetTypeface(*item.font) : nullptr;
    // Fill has to run before the loop, since Find only looks up what is already cached.
    glyphs_.Fill(face, own ? own : font.EffectiveTypeface(), text);
    const float size = item.font->Size();
    auto group = std::make_shared<GroupItem>();
    float advance = 0;
    FontMetrics& metrics = item.font->GetMetrics();
    for (int32_t c : CodePoints(text)) {
        // Symbol text may hold its characters shifted up by 0xF000, so 0xF020 counts as a blank as
        // well: 0xF020 - 0xF000 = 32.
        if (!IsBlank(c) && !IsBlank(c - 0xF000)) {
            if (auto cached = glyphs_.Find(face, c)) {
                // Transform changes the geometry in place, so it works on a clone; the cached
                // outline stays at the 20480 em for other sizes. At size 10 the factor is 10 /
                // 20480.
                auto geometry = std::shared_ptr<PathGeometry>(cached->geometry->Clone());
                const AffineMatrix scale(size / GlyphOutlineCache::kEm, 0, 0, size / GlyphOutlineCache::kEm, 0, 0);
                geometry->Transform(&scale);
                auto glyph = std::make_shared<PathItem>(std::move(geometry), nullptr,
                                                        std::make_shared<SolidBrush>(item.fillColor));
                glyph->matrix = AffineMatrix(1, 0, 0, 1, advance, 0);
                group->Add(glyph);
            }
        }
        // Runs for blanks and for characters without an outline too, so that the glyphs after them
        // keep their place.
        advance += metrics.GetAdvance(c, size);
    }
    group->SetMatrix(AffineMatrix(1, 0, 0, 1, item.x, item.y));
    lastText_ = TextDraw{size, Canvas().TotalMatrix(), item.x, item.y, true};
    // The group comes back to this renderer as ordinary path items, drawn under the matrix and
    // clip that VisitText has set up.
    group->Accept(*this);
}

}  // namespace zelkar::graphics
