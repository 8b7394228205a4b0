#pragma once
// The seam through which the renderer measures and draws every text it
// shows: captions, the human-readable text, the add-on digits and the
// EAN/UPC digit groups. The default is the graphics context's text
// measuring and drawing; tests may install a drawing of their own.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "generation/core/generator_engine.hpp"
#include "generation/core/graphics_fwd.hpp"
#include "util/value_types.hpp"

namespace zelkar::generation {

// Where a text goes, in pixels of the context's current transform. An
// infinite width or height stands for no bound in that direction.
struct TextBox {
    float X = 0;
    float Y = 0;
    float Width = std::numeric_limits<float>::infinity();
    float Height = std::numeric_limits<float>::infinity();
    // Broken into lines no wider than Width and drawn line under line,
    // stopping before a line once Height is filled; otherwise one line.
    bool Wrap = false;
};

class TextDrawing {
public:
    virtual ~TextDrawing() = default;
    // The size of the text in the font, laid out in the box's width (wrapped
    // when the box wraps), measured at the resolution.
    virtual SizeF Measure(const std::u16string& text, const std::shared_ptr<graphics::Font>& font,
                          const ResolutionSettings& resolution, const TextBox& box) = 0;
    // Draws the text in the font and ARGB colour from the box's corner.
    virtual void Draw(graphics::GraphicsContext& graphics, const std::u16string& text,
                      const std::shared_ptr<graphics::Font>& font, uint32_t argb, const TextBox& box) = 0;
};

// The installed text drawing, or the graphics context's.
std::shared_ptr<TextDrawing> CurrentTextDrawing();
// Installs a text drawing for the whole process; null restores the default.
void SetTextDrawing(std::shared_ptr<TextDrawing> drawing);

}  // namespace zelkar::generation
