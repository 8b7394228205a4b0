// The sized rendering of BarcodeRenderer: the module width whose composed
// picture fits a requested size, and that picture centred in it.

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/generation_errors.hpp"
#include "generation/core/sized_picture.hpp"
#include "generation/core/text_drawing.hpp"
#include "generation/core/unit_converter.hpp"
#include "graphics/graphics_context.hpp"
#include "graphics/image.hpp"
#include "util/errors.hpp"
#include "util/limits.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

using graphics::ArgbColor;
using graphics::BitmapImage;
using graphics::GraphicsContext;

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

// Copies the source resolution to a derived picture; either value 0 makes both 96.
void TakeResolution(BitmapImage& target, const BitmapImage& source) {
    target.Header()->SetResolution(source.GetHorizontalResolution(), source.GetVerticalResolution());
}

PixelBox WholeOf(const BitmapImage& picture) { return PixelBox{0, 0, picture.GetWidth(), picture.GetHeight()}; }

}  // namespace

std::shared_ptr<BitmapImage> BarcodeRenderer::RenderToSize(Size size) { return RenderSized(size).ToPicture(); }

SizedPicture BarcodeRenderer::RenderSized(Size size) {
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

SizedPicture BarcodeRenderer::FitToSize(int32_t w, int32_t h) {
    // A candidate is the bare picture, its trimmed box and the composition
    // around that box: the search needs only the composed size, so nothing
    // is composed until X is chosen; the last candidate is kept so that the
    // chosen one is rendered once where possible.
    struct Candidate {
        std::shared_ptr<BitmapImage> bare;
        std::optional<PixelBox> box;  // none: the bare picture is kept whole
        ComposedLayout layout;
    };
    auto make = [&](float x) {
        Candidate c;
        c.bare = RenderBare(x);
        c.box = TrimBox(*c.bare);
        const PixelBox b = c.box.value_or(WholeOf(*c.bare));
        c.layout = ComposeLayout(b.Width, b.Height);
        CheckPictureSize(c.layout.Width, c.layout.Height);
        return c;
    };
    std::optional<Candidate> last;
    float lastX = std::numeric_limits<float>::quiet_NaN();
    const float x = ChooseFitX(w, h, [&](float candidate) {
        last = make(candidate);
        lastX = candidate;
        return Size{last->layout.Width, last->layout.Height};
    });
    Candidate chosen = (last && lastX == x) ? std::move(*last) : make(x);
    last.reset();

    SizedPicture out;
    out.Width = w;
    out.Height = h;
    out.Back = Engine.BackColor;
    const ComposedLayout& c = chosen.layout;
    const bool opaqueBack = (Engine.BackColor >> 24) == 0xFF;
    // On an opaque background every drawn pixel is opaque, and drawing such
    // a picture over the background is a copy: the composed picture, and
    // without texts the bare one, is handed out as a region of itself.
    // Free turns leave transparent corners in the bare picture.
    const bool bareOpaque = opaqueBack && (!TurnsPicture() || QuarterTurns(Engine.Rotation) >= 0);
    if (bareOpaque && !c.ShowTopCaption && !c.ShowBottomCaption && !c.ShowText) {
        out.Source = chosen.bare;
        out.Region = chosen.box.value_or(WholeOf(*chosen.bare));
        out.Left = (w - c.Width) / 2 + c.Left;
        out.Top = (h - c.Height) / 2 + c.Top;
        return out;
    }
    // An opaque bare picture is composed from its box directly; otherwise
    // the trimmed picture is drawn over the background first.
    std::shared_ptr<BitmapImage> composed =
        bareOpaque ? Compose(*chosen.bare, chosen.box.value_or(WholeOf(*chosen.bare)), c)
                   : ComposeToSize(Trimmed(chosen.bare, chosen.box));
    chosen.bare.reset();
    const int32_t rw = composed->GetWidth();
    const int32_t rh = composed->GetHeight();
    if (opaqueBack) {
        out.Source = std::move(composed);
        out.Region = PixelBox{0, 0, rw, rh};
        out.Left = (w - rw) / 2;
        out.Top = (h - rh) / 2;
        return out;
    }
    auto canvas = NewPicture(w, h);
    {
        GraphicsContext graphics(canvas);
        UsePixelUnit(graphics);
        graphics.Clear(ArgbColor::FromArgb(Engine.BackColor));
        graphics.DrawImageRect(composed.get(), static_cast<float>((w - rw) / 2), static_cast<float>((h - rh) / 2),
                               static_cast<float>(rw), static_cast<float>(rh));
    }
    out.Source = std::move(canvas);
    out.Region = PixelBox{0, 0, w, h};
    return out;
}

std::optional<PixelBox> BarcodeRenderer::TrimBox(const BitmapImage& picture) const {
    const raster::Bitmap* bitmap = picture.GetBitmap();
    if (bitmap == nullptr) return std::nullopt;
    const std::optional<PixelBox> box = ContentBox(*bitmap, Engine.BackColor);
    // A lone differing pixel at the origin leaves the picture whole.
    if (!box || (box->X == 0 && box->Y == 0 && box->Width == 1 && box->Height == 1)) return std::nullopt;
    return box;
}

std::shared_ptr<BitmapImage> BarcodeRenderer::TrimBackground(const std::shared_ptr<BitmapImage>& picture) const {
    if (!picture) ThrowArgumentNull("picture");
    return Trimmed(picture, TrimBox(*picture));
}

std::shared_ptr<BitmapImage> BarcodeRenderer::Trimmed(const std::shared_ptr<BitmapImage>& picture,
                                                      const std::optional<PixelBox>& box) const {
    if (!box) return picture;
    auto trimmed = NewPicture(box->Width, box->Height);
    TakeResolution(*trimmed, *picture);
    GraphicsContext graphics(trimmed);
    UsePixelUnit(graphics);
    graphics.Clear(ArgbColor::FromArgb(Engine.BackColor));
    graphics.DrawImageAt(picture.get(), static_cast<float>(-box->X), static_cast<float>(-box->Y));
    return trimmed;
}

std::shared_ptr<BitmapImage> BarcodeRenderer::ComposeToSize(const std::shared_ptr<BitmapImage>& bare) {
    if (!bare) ThrowArgumentNull("bare");
    return Compose(*bare, std::nullopt, ComposeLayout(bare->GetWidth(), bare->GetHeight()));
}

std::shared_ptr<BitmapImage> BarcodeRenderer::Compose(const BitmapImage& source, const std::optional<PixelBox>& copied,
                                                      const ComposedLayout& c) {
    auto composed = NewPicture(c.Width, c.Height);
    TakeResolution(*composed, source);
    GraphicsContext graphics(composed);
    UsePixelUnit(graphics);
    graphics.Clear(ArgbColor::FromArgb(Engine.BackColor));
    if (copied) {
        CopyRegion(source, *copied, *composed, c.Left, c.Top);
    } else {
        graphics.DrawImageAt(&source, static_cast<float>(c.Left), static_cast<float>(c.Top));
    }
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
