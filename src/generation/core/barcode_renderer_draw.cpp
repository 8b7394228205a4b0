// Drawing, turning and the sized rendering of BarcodeRenderer.

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/text_drawing.hpp"
#include "generation/core/unit_converter.hpp"
#include "graphics/brushes.hpp"
#include "graphics/graphics_context.hpp"
#include "graphics/image.hpp"
#include "graphics/paints.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

using graphics::ArgbColor;
using graphics::BitmapImage;
using graphics::GraphicsContext;

namespace {

Color ArgbValue(uint32_t argb) {
    Color c;
    c.Value = static_cast<int64_t>(argb);
    c.StateFlags = Color::kStateArgbValueValid;
    return c;
}

void FillBar(GraphicsContext& g, uint32_t argb, int64_t x, int64_t y, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0) return;
    g.FillRectangleColor(ArgbValue(argb), static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                         static_cast<float>(height));
}

// Copies the source resolution to a derived picture; either value 0 makes both 96.
void TakeResolution(BitmapImage& target, const BitmapImage& source) {
    target.Header()->SetResolution(source.GetHorizontalResolution(), source.GetVerticalResolution());
}

// The angle brought into (0, 360] as the turn's table expects; NaN stays NaN.
double NormaliseAngle(double a) {
    if (a >= 0) {
        if (a > 360) {
            a = std::fmod(a, 360.0);
            if (a == 0) a = 360;
        }
    } else if (a < 0) {
        if (a < -360) {
            a = std::fmod(a, 360.0);
            if (a == 0) a = -360;
        }
        a += 360;
    }
    return a;
}

}  // namespace

// ---- Pictures -----------------------------------------------------------------

std::shared_ptr<BitmapImage> BarcodeRenderer::NewPicture(int64_t width, int64_t height, bool cleared) {
    if (!limits::PictureSizeAllowed(width, height)) {
        throw BarcodeException("A picture of " + std::to_string(width) + " x " + std::to_string(height) +
                               " pixels cannot be made: each side must be 1 to 32767 pixels.");
    }
    return std::make_shared<BitmapImage>(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                         raster::ColorType::Rgba8888, 96.0f, 96.0f, cleared);
}

void BarcodeRenderer::UsePixelUnit(GraphicsContext& graphics) {
    // The context scales by the bitmap's resolution once; undo it for good.
    graphics.ApplyResolutionScale();
    if (raster::Canvas* canvas = graphics.NativeCanvas()) canvas->ResetMatrix();
    graphics.textUnit = 2;  // page unit pixel
}

std::vector<uint8_t> BarcodeRenderer::CopyPixelBytes(const BitmapImage& picture) {
    std::vector<uint8_t> bytes(PixelByteCount(picture));
    if (!bytes.empty()) WritePixelBytes(picture, bytes.data());
    return bytes;
}

size_t BarcodeRenderer::PixelByteCount(const BitmapImage& picture) {
    const raster::Bitmap* bitmap = picture.GetBitmap();
    if (bitmap == nullptr) return 0;
    return CheckedSize(CheckedSize(bitmap->Width(), bitmap->Height()), 4);
}

void BarcodeRenderer::WritePixelBytes(const BitmapImage& picture, uint8_t* out) {
    const raster::Bitmap* bitmap = picture.GetBitmap();
    if (bitmap == nullptr) return;
    const int32_t w = bitmap->Width();
    const int32_t h = bitmap->Height();
    const uint32_t* base = bitmap->Pixels();
    const size_t stride = static_cast<size_t>(bitmap->Stride()) / 4;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = base + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < w; ++x) {
            // Premultiplied ARGB to the bytes R, G, B, A.
            const uint32_t p = row[x];
            if constexpr (std::endian::native == std::endian::little) {
                const uint32_t rgba = (p >> 16 & 0xFFu) | (p & 0xFF00u) | (p & 0xFFu) << 16 | (p & 0xFF000000u);
                std::memcpy(out, &rgba, 4);
            } else {
                out[0] = static_cast<uint8_t>(p >> 16);
                out[1] = static_cast<uint8_t>(p >> 8);
                out[2] = static_cast<uint8_t>(p);
                out[3] = static_cast<uint8_t>(p >> 24);
            }
            out += 4;
        }
    }
}

// ---- Render -------------------------------------------------------------------

std::shared_ptr<BitmapImage> BarcodeRenderer::Render() {
    Layout();
    // Draw clears the whole picture first.
    auto bitmap = NewPicture(RoundToInt32(LayoutInfo.FinalWidth), RoundToInt32(LayoutInfo.FinalHeight), false);
    bitmap->Header()->SetResolution(Engine.Resolution.DpiX(), Engine.Resolution.DpiY());
    {
        GraphicsContext graphics(bitmap);
        UsePixelUnit(graphics);
        Draw(graphics, LayoutInfo);
    }
    if (TurnsPicture()) return Rotate(bitmap, Engine.Rotation);
    return bitmap;
}

void BarcodeRenderer::Draw(GraphicsContext& graphics, SymbolLayout& layout) {
    graphics.Clear(ArgbColor::FromArgb(Engine.BackColor));
    DrawDecorations(graphics);
    DrawTopCaption(graphics);
    DrawBottomCaption(graphics);
    graphics.TranslateTransform(layout.OriginX, layout.OriginY);
    DrawBars(graphics, layout);
    DrawLogo(graphics, layout);
}

void BarcodeRenderer::DrawDecorations(GraphicsContext& graphics) {
    const SymbolLayout& l = LayoutInfo;
    if (!Engine.HasBorder || !(l.BorderX > 0) || !(l.BorderY > 0)) return;
    auto brush = std::make_shared<graphics::SolidBrush>(ArgbColor::FromArgb(Engine.BorderColor));
    auto horizontal = graphics::Pen::FromBrush(brush, l.BorderY);
    auto vertical = graphics::Pen::FromBrush(brush, l.BorderX);
    horizontal->SetDashStyle(Engine.BorderDashStyle);
    vertical->SetDashStyle(Engine.BorderDashStyle);
    raster::Canvas* canvas = graphics.NativeCanvas();
    if (canvas == nullptr) return;
    const raster::Paint hp = graphics::PenPaintBuilder::CreateStrokePaint(horizontal.get(), 1);
    const raster::Paint vp = graphics::PenPaintBuilder::CreateStrokePaint(vertical.get(), 1);
    const float W = l.Width, H = l.Height, bx = l.BorderX, by = l.BorderY;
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

void BarcodeRenderer::DrawBars(GraphicsContext& graphics, SymbolLayout& layout) {
    const graphics::SolidBrush textBrush(ArgbColor::FromArgb(Engine.TextColor));
    const graphics::SolidBrush backBrush(ArgbColor::FromArgb(Engine.BackColor));
    const std::u16string text = HumanReadableText();
    // The text is measured only when it is shown (its size places it).
    SizeF textSize;
    if (Engine.TextPosition != 2) {
        TextBox measureBox;
        measureBox.Width = std::trunc(layout.Width - 2 * layout.BorderX);
        measureBox.Wrap = true;
        textSize = CurrentTextDrawing()->Measure(text, Engine.TextFont, Engine.Resolution, measureBox);
    }
    const float xText = ComputeTextOffset(layout, textSize.Width);

    int32_t rowTop = 0;
    if (Engine.TextPosition == 0) rowTop = SaturatingCast<int32_t>(textSize.Height + 2 * layout.TextMargin);
    layout.BarsTop = static_cast<float>(rowTop);
    const BarRectangles bars = LayoutBars(rowTop, [&](const Rectangle& r) {
        FillBar(graphics, Engine.BarColor, r.X, r.Y, r.Width, r.Height);
    });
    const float y = static_cast<float>(bars.Bottom);
    layout.BarsBottom = y;

    const float yText = Engine.TextPosition == 1 ? y + layout.TextMargin : layout.TextMargin;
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
    float length = barsBottom - digits.Height - shortening;
    if (length <= 0) length = 1;
    int64_t c = x;
    if (Engine.TextPosition != 2) {
        TextBox box;
        box.X = static_cast<float>(c);
        drawing->Draw(graphics, SupplementText, Engine.TextFont, Engine.TextColor, box);
    }
    const int64_t m = LayoutInfo.ModuleWidth;
    const int64_t top = SaturatingCast<int32_t>(std::floor(digits.Height));
    const int64_t barLength = SaturatingCast<int32_t>(std::floor(length));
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

std::shared_ptr<BitmapImage> BarcodeRenderer::Rotate(const std::shared_ptr<BitmapImage>& picture, double degrees) {
    if (!picture) ThrowArgumentNull("picture");
    const int32_t W = picture->GetWidth();
    const int32_t H = picture->GetHeight();
    const double a = NormaliseAngle(degrees);
    const int quarter = a == 90 ? 1 : a == 180 ? 2 : a == 270 ? 3 : (a == 360 || a == 0) ? 0 : -1;
    const raster::Bitmap* source = picture->GetBitmap();
    if (quarter >= 0 && source != nullptr) {
        const bool swap = quarter % 2 == 1;
        auto turned = NewPicture(swap ? H : W, swap ? W : H);
        raster::Bitmap* target = turned->GetBitmap();
        const uint32_t* src = source->Pixels();
        uint32_t* dst = target->Pixels();
        const size_t ss = static_cast<size_t>(source->Stride()) / 4;
        const size_t ds = static_cast<size_t>(target->Stride()) / 4;
        for (int32_t y = 0; y < H; ++y) {
            const uint32_t* row = src + static_cast<size_t>(y) * ss;
            for (int32_t x = 0; x < W; ++x) {
                int32_t tx, ty;
                switch (quarter) {
                    case 1: tx = H - 1 - y, ty = x; break;          // clockwise quarter turn
                    case 2: tx = W - 1 - x, ty = H - 1 - y; break;  // half turn
                    case 3: tx = y, ty = W - 1 - x; break;          // three quarters
                    default: tx = x, ty = y; break;
                }
                dst[static_cast<size_t>(ty) * ds + static_cast<size_t>(tx)] = row[x];
            }
        }
        target->NotifyPixelsChanged();
        return turned;
    }
    const RotationGeometry g = ComputeRotation(W, H, degrees);
    auto turned = NewPicture(g.Width, g.Height);
    GraphicsContext graphics(turned);
    UsePixelUnit(graphics);
    const std::vector<Point> points{g.TopLeft, g.TopRight, g.BottomLeft};
    graphics.DrawImageToPoints(picture.get(), &points);
    return turned;
}

// ---- Rendering to a size ----------------------------------------------------------

namespace {

std::string Shortest(float v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return std::string(buffer, end);
}

const char* UnitName(int32_t unit) {
    switch (unit) {
        case 1: return "display units (1/75 inch)";
        case 3: return "points";
        case 4: return "inches";
        case 5: return "document units (1/300 inch)";
        case 6: return "millimetres";
        default: return "pixels";
    }
}

}  // namespace

std::shared_ptr<BitmapImage> BarcodeRenderer::RenderToSize(Size size) {
    int64_t w = size.Width;
    int64_t h = size.Height;
    const int32_t unit = Engine.Unit;
    // Failures name the size as the caller gave it, with its pixels.
    std::string request = std::to_string(size.Width) + " x " + std::to_string(size.Height) + " " + UnitName(unit);
    if (unit != 2) {
        w = SaturatingCast<int32_t>(UnitConverter::ToPixels(unit, Engine.Resolution.DpiX(), static_cast<float>(w)));
        h = SaturatingCast<int32_t>(UnitConverter::ToPixels(unit, Engine.Resolution.DpiY(), static_cast<float>(h)));
        if (unit >= 1 && unit <= 6) {
            request += " (" + std::to_string(w) + " x " + std::to_string(h) + " pixels at " +
                       Shortest(Engine.Resolution.DpiX()) + " x " + Shortest(Engine.Resolution.DpiY()) + " dpi)";
        }
    }
    if (!limits::PictureSizeAllowed(w, h)) {
        throw BarcodeException("The requested size of " + request +
                               " is not a possible picture: each side must be 1 to 32767 pixels.");
    }
    try {
        return FitToSize(static_cast<int32_t>(w), static_cast<int32_t>(h));
    } catch (const SizeFitException&) {
        throw BarcodeException("The symbol cannot be fitted into the requested size of " + request + ".");
    }
}

std::shared_ptr<BitmapImage> BarcodeRenderer::FitToSize(int32_t w, int32_t h) {
    // The search asks for sizes; the picture of the last candidate is kept
    // so that the chosen one is rendered once where possible.
    std::shared_ptr<BitmapImage> last;
    float lastX = std::numeric_limits<float>::quiet_NaN();
    const float x = ChooseFitX(w, h, [&](float candidate) {
        last = RenderComposed(candidate);
        lastX = candidate;
        return last->GetSize();
    });
    std::shared_ptr<BitmapImage> result = (last && lastX == x) ? last : RenderComposed(x);
    last.reset();

    auto canvas = NewPicture(w, h);
    GraphicsContext graphics(canvas);
    UsePixelUnit(graphics);
    graphics.Clear(ArgbColor::FromArgb(Engine.BackColor));
    const int32_t rw = result->GetWidth();
    const int32_t rh = result->GetHeight();
    graphics.DrawImageRect(result.get(), static_cast<float>((w - rw) / 2), static_cast<float>((h - rh) / 2),
                           static_cast<float>(rw), static_cast<float>(rh));
    return canvas;
}

std::shared_ptr<BitmapImage> BarcodeRenderer::RenderComposed(float x) {
    return ComposeToSize(TrimBackground(RenderBare(x)));
}

std::shared_ptr<BitmapImage> BarcodeRenderer::TrimBackground(const std::shared_ptr<BitmapImage>& picture) const {
    if (!picture) ThrowArgumentNull("picture");
    const raster::Bitmap* bitmap = picture->GetBitmap();
    if (bitmap == nullptr) return picture;
    const uint32_t back = Engine.BackColor;
    const int32_t g = static_cast<int32_t>(((back >> 16) & 0xFF) + ((back >> 8) & 0xFF) + (back & 0xFF)) / 3;
    const int32_t W = bitmap->Width();
    const int32_t H = bitmap->Height();
    const uint32_t* base = bitmap->Pixels();
    const size_t stride = static_cast<size_t>(bitmap->Stride()) / 4;
    int32_t top = -1, bottom = -1, left = W, right = -1;
    int64_t differing = 0;
    for (int32_t y = 0; y < H; ++y) {
        const uint32_t* row = base + static_cast<size_t>(y) * stride;
        for (int32_t xx = 0; xx < W; ++xx) {
            const uint32_t p = row[xx];
            const int32_t gray = static_cast<int32_t>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
            if (gray == g) continue;
            ++differing;
            if (top < 0) top = y;
            bottom = y;
            left = std::min(left, xx);
            right = std::max(right, xx);
        }
    }
    if (differing == 0 || (differing == 1 && top == 0 && left == 0)) return picture;
    auto trimmed = NewPicture(static_cast<int64_t>(right) - left + 1, static_cast<int64_t>(bottom) - top + 1);
    TakeResolution(*trimmed, *picture);
    GraphicsContext graphics(trimmed);
    UsePixelUnit(graphics);
    graphics.Clear(ArgbColor::FromArgb(Engine.BackColor));
    graphics.DrawImageAt(picture.get(), static_cast<float>(-left), static_cast<float>(-top));
    return trimmed;
}

std::shared_ptr<BitmapImage> BarcodeRenderer::ComposeToSize(const std::shared_ptr<BitmapImage>& bare) {
    if (!bare) ThrowArgumentNull("bare");
    const ComposedLayout c = ComposeLayout(bare->GetWidth(), bare->GetHeight());
    auto composed = NewPicture(c.Width, c.Height);
    TakeResolution(*composed, *bare);
    GraphicsContext graphics(composed);
    UsePixelUnit(graphics);
    graphics.Clear(ArgbColor::FromArgb(Engine.BackColor));
    graphics.DrawImageAt(bare.get(), static_cast<float>(c.Left), static_cast<float>(c.Top));
    auto drawing = CurrentTextDrawing();
    auto draw = [&](const std::u16string& text, const std::shared_ptr<graphics::Font>& font, uint32_t argb, float y) {
        TextBox box;
        box.X = static_cast<float>(c.Left);
        box.Y = y;
        drawing->Draw(graphics, text, font, argb, box);
    };
    if (c.ShowTopCaption) {
        draw(Engine.TopCaption->Text, Engine.TopCaption->Font, Engine.TopCaption->Color,
             static_cast<float>(c.TopCaptionY));
    }
    if (c.ShowBottomCaption) {
        draw(Engine.BottomCaption->Text, Engine.BottomCaption->Font, Engine.BottomCaption->Color,
             static_cast<float>(c.BottomCaptionY));
    }
    if (c.ShowText) draw(c.Text, Engine.TextFont, Engine.TextColor, c.TextY);
    return composed;
}

}  // namespace zelkar::generation
