#include "generation/core/text_drawing.hpp"

#include <cmath>
#include <mutex>

#include "graphics/brushes.hpp"
#include "graphics/graphics_context.hpp"
#include "graphics/image.hpp"
#include "graphics/text_format.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::generation {

namespace {

using graphics::GraphicsContext;

// Texts measured and drawn by the graphics context's text operations.
class GraphicsTextDrawing final : public TextDrawing {
public:
    SizeF Measure(const std::u16string& text, const std::shared_ptr<graphics::Font>& font,
                  const ResolutionSettings& resolution, const TextBox& box) override {
        if (!font) ThrowArgumentNull("font");
        // A 1 x 1 picture at the resolution; a zero side falls back to 96 dpi.
        float dpiX = std::trunc(resolution.DpiX()), dpiY = std::trunc(resolution.DpiY());
        if (!(dpiX == 96 && dpiY == 96)) {
            dpiX = resolution.DpiX();
            dpiY = resolution.DpiY();
            if (dpiX == 0 || dpiY == 0) dpiX = dpiY = 96;
        }
        auto probe = std::make_shared<graphics::BitmapImage>(1, 1, raster::ColorType::Rgba8888, dpiX, dpiY);
        GraphicsContext graphics(probe);
        graphics.textUnit = 2;
        const graphics::TextFormat* format = &graphics::TextFormat::GetDefault();
        if (!box.Wrap || std::isinf(box.Width)) return graphics.MeasureString(text, font.get());
        if (std::isinf(box.Height)) return graphics.MeasureStringInWidth(text, font.get(), box.Width, format);
        return graphics.MeasureStringFitted(text, font.get(), format, box.Width, box.Height).size;
    }

    void Draw(GraphicsContext& graphics, const std::u16string& text, const std::shared_ptr<graphics::Font>& font,
              uint32_t argb, const TextBox& box) override {
        if (text.empty()) return;
        if (!font) ThrowArgumentNull("font");
        const graphics::SolidBrush brush(graphics::ArgbColor::FromArgb(argb));
        if (!box.Wrap || std::isinf(box.Width)) {
            graphics.DrawString(text, font.get(), &brush, box.X, box.Y);
            return;
        }
        if (std::isinf(box.Height)) {
            graphics.DrawStringWrapped(text, font.get(), &brush, &graphics::TextFormat::GetDefault(), box.X, box.Y,
                                       box.Width);
            return;
        }
        // One piece when the ink fits the width; else the pieces line under
        // line until the height is filled.
        if (graphics.MeasureTextBounds(&text, font.get(), nullptr).Width() <= box.Width) {
            graphics.DrawString(&text, font.get(), &brush, nullptr, box.X, box.Y, box.Width, box.Height);
            return;
        }
        float d = 0;
        for (const GraphicsContext::TextPiece& piece : graphics.BreakLines(text, font.get(), nullptr, box.Width)) {
            if (d >= box.Height) break;
            graphics.DrawString(&piece.text, font.get(), &brush, nullptr, box.X, box.Y + d, box.Width, box.Height);
            d += piece.box.Height();
        }
    }
};

std::mutex& DrawingMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<TextDrawing>& Installed() {
    static std::shared_ptr<TextDrawing> installed;
    return installed;
}

const std::shared_ptr<TextDrawing>& Default() {
    static const std::shared_ptr<TextDrawing> graphicsText = std::make_shared<GraphicsTextDrawing>();
    return graphicsText;
}

}  // namespace

std::shared_ptr<TextDrawing> CurrentTextDrawing() {
    std::lock_guard<std::mutex> lock(DrawingMutex());
    return Installed() ? Installed() : Default();
}

void SetTextDrawing(std::shared_ptr<TextDrawing> drawing) {
    std::lock_guard<std::mutex> lock(DrawingMutex());
    Installed() = std::move(drawing);
}

}  // namespace zelkar::generation
