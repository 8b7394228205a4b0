/*
 * Measures and draws texts through a process-wide replaceable TextDrawing, with a default built on
 * the graphics context. Callers fetch the current drawing, then call Measure or Draw with a
 * TextBox whose wrapping and bounds select one of three layouts: one line, wrapped to a width, or
 * fitted to width and height. Measuring runs on a small context cached per thread, while drawing
 * uses the caller's context. The installed drawing is guarded by a mutex, and a counter tells each
 * thread when its cached copy is out of date.
 */
#include "generation/core/text_drawing.hpp"

#include <atomic>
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

// A context over a 1 x 1 picture at the resolution, kept per thread for the
// next measure at the same resolution (measuring changes nothing in it).
GraphicsContext& Probe(float dpiX, float dpiY) {
    struct Kept {
        float dpiX = 0, dpiY = 0;
        std::shared_ptr<graphics::BitmapImage> picture;
        std::unique_ptr<GraphicsContext> graphics;
    };
    // Being per thread, the context needs no lock. The returned reference holds only until the
    // same thread asks for another resolution, which destroys the context.
    static thread_local Kept kept;
    if (!kept.graphics || kept.dpiX != dpiX || kept.dpiY != dpiY) {
        kept.graphics.reset();
        kept.picture = std::make_shared<graphics::BitmapImage>(1, 1, raster::ColorType::Rgba8888, dpiX, dpiY);
        kept.graphics = std::make_unique<GraphicsContext>(kept.picture);
        kept.graphics->textUnit = 2;
        // Stored after both objects exist. If building either one throws, graphics is still null
        // and the next call builds again.
        kept.dpiX = dpiX;
        kept.dpiY = dpiY;
    }
    return *kept.graphics;
}

// Texts measured and drawn by the graphics context's text operations.
class GraphicsTextDrawing final : public TextDrawing {
public:
    SizeF Measure(const std::u16string& text, const std::shared_ptr<graphics::Font>& font,
                  const ResolutionSettings& resolution, const TextBox& box) override {
        if (!font) ThrowArgumentNull("font");
        // A 1 x 1 picture at the resolution; a zero side falls back to 96 dpi.
        float dpiX = std::trunc(resolution.DpiX()), dpiY = std::trunc(resolution.DpiY());
        // The truncated values count only when both are 96: 96.7 by 96.2 is measured at 96 by 96,
        // while 120.5 by 120.5 stays unrounded.
        if (!(dpiX == 96 && dpiY == 96)) {
            dpiX = resolution.DpiX();
            dpiY = resolution.DpiY();
            if (dpiX == 0 || dpiY == 0) dpiX = dpiY = 96;
        }
        GraphicsContext& graphics = Probe(dpiX, dpiY);
        const graphics::TextFormat* format = &graphics::TextFormat::GetDefault();
        // Width is tested before height, because without a finite width there is nothing to wrap
        // to, whatever the height. Draw tests in the same order, so both choose the same kind of
        // layout for a box.
        if (!box.Wrap || std::isinf(box.Width)) return graphics.MeasureString(text, font.get());
        if (std::isinf(box.Height)) return graphics.MeasureStringInWidth(text, font.get(), box.Width, format);
        return graphics.MeasureStringFitted(text, font.get(), format, box.Width, box.Height).size;
    }

    void Draw(GraphicsContext& graphics, const std::u16string& text, const std::shared_ptr<graphics::Font>& font,
              uint32_t argb, const TextBox& box) override {
        // Comes before the font check, so an empty text may be drawn without a font; Measure
        // throws for a null font even then.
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

// Read and written only while DrawingMutex is held; null means that the default applies.
std::shared_ptr<TextDrawing>& Installed() {
    static std::shared_ptr<TextDrawing> installed;
    return installed;
}

// Counts installations, so that each thread takes the lock only after one.
std::atomic<uint64_t> installations{1};

const std::shared_ptr<TextDrawing>& Default() {
    static const std::shared_ptr<TextDrawing> graphicsText = std::make_shared<GraphicsTextDrawing>();
    return graphicsText;
}

}  // namespace

std::shared_ptr<TextDrawing> CurrentTextDrawing() {
    struct Seen {
        // The counter starts at 1, so 0 makes each thread's first call take the lock and fetch a
        // drawing.
        uint64_t installation = 0;
        std::shared_ptr<TextDrawing> drawing;
    };
    static thread_local Seen seen;
    const uint64_t now = installations.load(std::memory_order_acquire);
    if (seen.installation != now) {
        std::lock_guard<std::mutex> lock(DrawingMutex());
        seen.drawing = Installed() ? Installed() : Default();
        // Read again under the lock, because an installation may have finished since the first
        // load. The counter changes only under this mutex, so the number stored here belongs to
        // the drawing just copied, and relaxed order is enough.
        seen.installation = installations.load(std::memory_order_relaxed);
    }
    // The caller gets shared ownership, so a drawing replaced meanwhile stays alive until its last
    // user lets go.
    return seen.drawing;
}

void SetTextDrawing(std::shared_ptr<TextDrawing> drawing) {
    std::lock_guard<std::mutex> lock(DrawingMutex());
    Installed() = std::move(drawing);
    installations.fetch_add(1, std::memory_order_release);
}

}  // namespace zelkar::generation
