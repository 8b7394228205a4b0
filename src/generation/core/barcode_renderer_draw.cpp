// Drawing and turning of BarcodeRenderer.

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/bar_layout_each.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/sized_picture.hpp"
#include "generation/core/text_drawing.hpp"
#include "generation/core/unit_converter.hpp"
#include "graphics/brushes.hpp"
#include "graphics/graphics_context.hpp"
#include "graphics/image.hpp"
#include "graphics/paints.hpp"
#include "platform/raster/canvas.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

using graphics::ArgbColor;
using graphics::BitmapImage;
using graphics::GraphicsContext;

namespace {

// Widening from an unsigned value keeps the number positive even when the alpha byte sets the top
// bit; the flag marks it as an explicit ARGB value.
Color ArgbValue(uint32_t argb) {
    Color c;
    c.Value = static_cast<int64_t>(argb);
    c.StateFlags = Color::kStateArgbValueValid;
    return c;
}

// Takes 64-bit positions so that callers can add up module widths without overflow. Empty or
// negative sizes draw nothing.
void FillBar(GraphicsContext& g, uint32_t argb, int64_t x, int64_t y, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return;
    g.FillRectangleColor(ArgbValue(argb), static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                         static_cast<float>(height));
}

// The angle brought into (0, 360] as the turn's table expects; NaN stays NaN.
double NormaliseAngle(double a) {
    if (a >= 0) {
        if (a > 360) {
            a = std::fmod(a, 360.0);
            // 450 becomes 90, but 720 leaves a remainder of 0 and is kept as a full turn of 360.
            if (a == 0) a = 360;
        }
    } else if (a < 0) {
        if (a < -360) {
            a = std::fmod(a, 360.0);
            if (a == 0) a = -360;
        }
        // -90 becomes 270. A negative multiple of 360 ends at 0 rather than 360, which is why
        // QuarterTurns accepts both as no turn.
        a += 360;
    }
    return a;
}

}  // namespace

// ---- Pictures -----------------------------------------------------------------

void BarcodeRenderer::CheckPictureSize(int64_t width, int64_t height) {
    if (!limits::PictureSizeAllowed(width, height)) {
        throw BarcodeException("A picture of " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels cannot be made: each side must be 1 to 32767 pixels.");
    }
}

std::shared_ptr<BitmapImage> BarcodeRenderer::NewPicture(int64_t width, int64_t height, bool cleared) {
    // The check must come before the casts below: a 64-bit size too large for 32 bits is refused
    // here instead of being cut to some other size.
    CheckPictureSize(width, height);
    return std::make_shared<BitmapImage>(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                         raster::ColorType::Rgba8888, 96.0f, 96.0f, cleared);
}

void BarcodeRenderer::UsePixelUnit(GraphicsContext& graphics) {
    // The context scales by the bitmap's resolution once; undo it for good.
    graphics.ApplyResolutionScale();
    // Resetting before the scale was applied would leave the scale in force. The reset also drops
    // any earlier transform, so this has to be called before the context is moved, as Render does.
    if (raster::Canvas* canvas = graphics.NativeCanvas()) canvas->ResetMatrix();
    graphics.textUnit = 2;  // page unit pixel
}

std::vector<uint8_t> BarcodeRenderer::CopyPixelBytes(const BitmapImage& picture) { return RgbaBytes(picture); }

// ---- Render -------------------------------------------------------------------

std::shared_ptr<BitmapImage> BarcodeRenderer::Render() {
    // Must come first: it fills LayoutInfo, from which the bitmap's size and the drawing positions
    // are taken.
    Layout();
    // Draw clears the whole picture first.
    auto bitmap = NewPicture(RoundToInt32(LayoutInfo.FinalWidth), RoundToInt32(LayoutInfo.FinalHeight), false);
    bitmap->Header()->SetResolution(Engine.Resolution.DpiX(), Engine.Resolution.DpiY());
    {
        // The context lives in its own block so that it is gone before the bitmap is turned or
        // returned.
        GraphicsContext graphics(bitmap);
        UsePixelUnit(graphics);
        Draw(graphics, LayoutInfo);
    }
    // TurnsPicture only decides whether to turn; the angle passed on keeps its fraction, so 0.5
    // leaves the picture as it is and 1.5 turns it by 1.5 degrees.
    if (TurnsPicture()) return Rotate(bitmap, Engine.Rotation);
    return bitmap;
}

void BarcodeRenderer::Draw(GraphicsContext& graphics, SymbolLayout& layout) {
    // Has to stay the first drawing step, because Render hands over a bitmap whose memory was not
    // cleared.
    graphics.Clear(ArgbColor::FromArgb(Engine.BackColor));
    DrawDecorations(graphics);
    DrawTopCaption(graphics);
    DrawBottomCaption(graphics);
    // Border and captions use picture coordinates, so they come before this move; bars, text,
    // add-on and logo count from the symbol origin. The move is not undone here.
    graphics.TranslateTransform(layout.OriginX, layout.OriginY);
    DrawBars(graphics, layout);
    // Comes after DrawBars both to lie on top of the bars and because LogoRectangle needs the bar
    // edges set there.
    DrawLogo(graphics, layout);
}

void BarcodeRenderer::DrawDecorations(GraphicsContext& graphics) {
    const SymbolLayout& l = LayoutInfo;
    // The negated comparisons also skip a NaN thickness.
    if (!Engine.HasBorder || !(l.BorderX > 0) || !(l.BorderY > 0)) return;
    auto brush = std::make_shared<graphics::SolidBrush>(ArgbColor::FromArgb(Engine.BorderColor));
    // Horizontal lines take the vertical thickness and vertical lines the horizontal one, since
    // the two can differ in pixels when the resolutions differ.
    auto horizontal = graphics::Pen::FromBrush(brush, l.BorderY);
    auto vertical = graphics::Pen::FromBrush(brush, l.BorderX);
    horizontal->SetDashStyle(Engine.BorderDashStyle);
    vertical->SetDashStyle(Engine.BorderDashStyle);
    raster::Canvas* canvas = graphics.NativeCanvas();
    if (canvas == nullptr) return;
    const raster::Paint hp = graphics::PenPaintBuilder::CreateStrokePaint(horizontal.get(), 1);
    const raster::Paint vp = graphics::PenPaintBuilder::CreateStrokePaint(vertical.get(), 1);
    const float W = l.Width, H = l.Height, bx = l.BorderX, by = l.BorderY;
    // A stroke is centred on its path, so each line is moved in by half its thickness. With a
    // thickness of 4 the top line runs at y = 2 and covers 0 to 4, wholly inside the picture.
    canvas->DrawLine(0, by / 2, W, by / 2, hp);
    canvas->DrawLine(0, H - by / 2, W, H - by / 2, hp);
    canvas->DrawLine(bx / 2, by / 2, bx / 2, H - by / 2, vp);
    canvas->DrawLine(W - bx / 2, by / 2, W - bx / 2, H - by / 2, vp);
}

void BarcodeRenderer::DrawTopCaption(GraphicsContext& graphics) {
    const CaptionSettings* top = Engine.TopCaption.get();
    if (!top || !top->Visible || top->Text.empty()) return;
    TextBox box;
    box.X = LayoutInfo.TopCaptionX;
    box.Y = LayoutInfo.TopCaptionY;
    box.Width = LayoutInfo.TopCaptionSize.Width;
    box.Wrap = true;
    CurrentTextDrawing()->Draw(graphics, top->Text, top->Font, top->Color, box);
}

void BarcodeRenderer::DrawBottomCaption(GraphicsContext& graphics) {
    const CaptionSettings* bottom = Engine.BottomCaption.get();
    if (!bottom || !bottom->Visible || bottom->Text.empty()) return;
    TextBox box;
    box.X = LayoutInfo.BottomCaptionX;
    box.Y = LayoutInfo.BottomCaptionY;
    box.Width = LayoutInfo.BottomCaptionSize.Width;
    box.Wrap = true;
    CurrentTextDrawing()->Draw(graphics, bottom->Text, bottom->Font, bottom->Color, box);
}

// Both ways return the same kind of result, and DrawBars needs its Bottom and Cursor to place the
// text and the add-on.
BarRectangles BarcodeRenderer::FillBars(GraphicsContext& graphics, int32_t rowTop) const {
    raster::Canvas* canvas = graphics.NativeCanvas();
    if (canvas == nullptr) {
        return LayoutBars(rowTop, [&](const Rectangle& r) {
            FillBar(graphics, Engine.BarColor, r.X, r.Y, r.Width, r.Height);
        });
    }
    // The canvas fills the bars a batch at a time, as FillBar would one by one.
    raster::Paint paint;
    paint.color = ArgbValue(Engine.BarColor).Argb();
    // The bars lie on whole pixels; smoothing is off so that their edges stay sharp.
    paint.antiAlias = false;
    // The batch lives with the thread: a fresh array of rectangles is
    // cleared on every call.
    constexpr size_t kBatch = 512;
    // One batch serves every call on the thread, so nothing inside the walk may call FillBars
    // again: it would overwrite the waiting rectangles.
    thread_local std::vector<raster::Rect> batch;
    batch.resize(kBatch);
    raster::Rect* slots = batch.data();
    size_t count = 0;
    auto add = [&](BarRectangles&, const Rectangle& r) {
        if (r.Width <= 0 || r.Height <= 0) return;
        slots[count++] = raster::Rect::FromXYWH(static_cast<float>(r.X), static_cast<float>(r.Y),
                                                static_cast<float>(r.Width), static_cast<float>(r.Height));
        // Emptied as soon as it is full, so the next write cannot pass the last slot.
        if (count == kBatch) {
            canvas->FillRects(std::span<const raster::Rect>(slots, kBatch), paint);
            count = 0;
        }
    };
    const BarRectangles bars = LayoutBarsEach(rowTop, add);
    // Draws what is left over: 1200 bars make two full batches and a rest of 176.
    canvas->FillRects(std::span<const raster::Rect>(slots, count), paint);
    return bars;
}

void BarcodeRenderer::DrawBars(GraphicsContext& graphics, SymbolLayout& layout) {
    const graphics::SolidBrush textBrush(ArgbColor::FromArgb(Engine.TextColor));
    const graphics::SolidBrush backBrush(ArgbColor::FromArgb(Engine.BackColor));
    const std::u16string text = HumanReadableText();
    // The text is measured only when it is shown (its size places it).
    SizeF textSize;
    if (Engine.TextPosition != 2) {
        TextBox measureBox;
        // The wrapping width is the picture's width inside the border, cut to whole pixels.
        measureBox.Width = std::trunc(layout.Width - 2 * layout.BorderX);
        measureBox.Wrap = true;
        textSize = CurrentTextDrawing()->Measure(text, Engine.TextFont, Engine.Resolution, measureBox);
    }
    const float xText = ComputeTextOffset(layout, textSize.Width);

    int32_t rowTop = 0;
    // Text above the bars pushes them down by its height and a margin on either side: 15 high with
    // a margin of 3 gives 21, the text itself starting at 3.
    if (Engine.TextPosition == 0) rowTop = SaturatingCast<int32_t>(textSize.Height + 2 * layout.TextMargin);
    // LogoRectangle reads these edges from LayoutInfo, so the layout passed in has to be that one,
    // as it is in Render.
    layout.BarsTop = static_cast<float>(rowTop);
    const BarRectangles bars = FillBars(graphics, rowTop);
    const float y = static_cast<float>(bars.Bottom);
    layout.BarsBottom = y;

    const float yText = Engine.TextPosition == 1 ? y + layout.TextMargin : layout.TextMargin;
    // Virtual, so an encoder can place its own text; its result must be known before the add-on is
    // drawn, as it shortens those bars.
    const float shortening =
        DrawText(graphics, y, textBrush, backBrush, layout, nullptr, xText, yText, textSize.Width, textSize.Height);
    DrawSupplement(graphics, y, bars.Cursor, shortening);
}

float BarcodeRenderer::DrawText(GraphicsContext& graphics, float, const graphics::SolidBrush& textBrush,
                                const graphics::SolidBrush&, SymbolLayout&, const graphics::TextFormat*, float x,
                                float y, float width, float height) {
    if (Engine.TextPosition == 2) return 0;
    TextBox box;
    box.X = x;
    box.Y = y;
    box.Width = width;
    box.Height = height;
    box.Wrap = true;
    CurrentTextDrawing()->Draw(graphics, HumanReadableText(), Engine.TextFont, textBrush.GetColor().Value(), box);
    return 0;
}

void BarcodeRenderer::DrawSupplement(GraphicsContext& graphics, float barsBottom, int32_t x, float shortening) {
    if (!DrawsSupplement()) return;
    auto drawing = CurrentTextDrawing();
    const SizeF digits = drawing->Measure(SupplementText, Engine.TextFont, Engine.Resolution, TextBox{});
    // The add-on's bars start under its digits and end above the main bars' bottom by the
    // shortening. With a bottom of 100, digits 12.5 high and a shortening of 5 the length is 82.5,
    // drawn as 82 pixels from y = 12.
    float length = barsBottom - digits.Height - shortening;
    // Digits taller than the bars would leave nothing, so at least one pixel is kept.
    if (length <= 0) length = 1;
    int64_t c = x;
    // Without text the digits are left out, but the bars still start below the room they would
    // take.
    if (Engine.TextPosition != 2) {
        TextBox box;
        box.X = static_cast<float>(c);
        drawing->Draw(graphics, SupplementText, Engine.TextFont, Engine.TextColor, box);
    }
    const int64_t m = LayoutInfo.ModuleWidth;
    const int64_t top = SaturatingCast<int32_t>(std::floor(digits.Height));
    const int64_t barLength = SaturatingCast<int32_t>(std::floor(length));
    // Only '1' draws; every other symbol just moves on by one module. Neighbouring bars are
    // separate rectangles that touch.
    for (char16_t symbol : SupplementPattern) {
        if (symbol == u'1') FillBar(graphics, Engine.BarColor, c, top, m, barLength);
        c += m;
    }
}

void BarcodeRenderer::DrawLogo(GraphicsContext& graphics, SymbolLayout&) {
    const CaptionSettings* logo = Engine.LogoCaption.get();
    if (!logo || !logo->Visible || !logo->Image) return;
    const auto rect = LogoRectangle(logo->Image->GetWidth(), logo->Image->GetHeight());
    if (!rect) return;
    graphics.DrawImage(logo->Image.get(), rect->X, rect->Y, rect->Width, rect->Height);
}

// ---- Rotate -------------------------------------------------------------------

int BarcodeRenderer::QuarterTurns(double degrees) {
    // The comparisons below are exact: 450 and -270 count as 90, while 89.999 and NaN give -1 and
    // send Rotate to the drawn turn.
    const double a = NormaliseAngle(degrees);
    return a == 90 ? 1 : a == 180 ? 2 : a == 270 ? 3 : (a == 360 || a == 0) ? 0 : -1;
}

std::shared_ptr<BitmapImage> BarcodeRenderer::Rotate(const std::shared_ptr<BitmapImage>& picture, double degrees) {
    if (!picture) ThrowArgumentNull("picture");
    const int32_t W = picture->GetWidth();
    const int32_t H = picture->GetHeight();
    const int quarter = QuarterTurns(degrees);
    const raster::Bitmap* source = picture->GetBitmap();
    // Quarter turns copy each pixel once, without resampling. A picture without a bitmap takes the
    // general way below even at these angles.
    if (quarter >= 0 && source != nullptr) {
        const bool swap = quarter % 2 == 1;
        auto turned = NewPicture(swap ? H : W, swap ? W : H);
        raster::Bitmap* target = turned->GetBitmap();
        const uint32_t* src = source->Pixels();
        uint32_t* dst = target->Pixels();
        // The stride is in bytes and a pixel takes four, so this is the row step in pixels, which
        // may be more than the width.
        const size_t ss = static_cast<size_t>(source->Stride()) / 4;
        const size_t ds = static_cast<size_t>(target->Stride()) / 4;
        for (int32_t y = 0; y < H; ++y) {
            const uint32_t* row = src + static_cast<size_t>(y) * ss;
            for (int32_t x = 0; x < W; ++x) {
                int32_t tx, ty;
                switch (quarter) {
                    // For a 4 x 3 picture the source's (0, 0) goes to (2, 0), the top right of the
                    // 3 x 4 result, and (0, 2) goes to (0, 0).
                    case 1: tx = H - 1 - y, ty = x; break;          // clockwise quarter turn
                    case 2: tx = W - 1 - x, ty = H - 1 - y; break;  // half turn
                    case 3: tx = y, ty = W - 1 - x; break;          // three quarters
                    default: tx = x, ty = y; break;
                }
                dst[static_cast<size_t>(ty) * ds + static_cast<size_t>(tx)] = row[x];
            }
        }
        // The pixels were written straight into memory, past the bitmap's own drawing, so it has
        // to be told.
        target->NotifyPixelsChanged();
        return turned;
    }
    const RotationGeometry g = ComputeRotation(W, H, degrees);
    auto turned = NewPicture(g.Width, g.Height);
    GraphicsContext graphics(turned);
    // Needed so that the corner points from ComputeRotation are taken as pixels of the new
    // picture.
    UsePixelUnit(graphics);
    // The order is fixed: top left, top right, bottom left of the source. The area outside the
    // turned picture stays transparent.
    const std::vector<Point> points{g.TopLeft, g.TopRight, g.BottomLeft};
    graphics.DrawImageToPoints(picture.get(), &points);
    return turned;
}

}  // namespace zelkar::generation
