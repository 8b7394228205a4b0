#include "generation/core/text_drawing.hpp"

#include <mutex>

namespace zelkar::generation {

namespace {

class NoTextDrawing final : public TextDrawing {
public:
    SizeF Measure(const std::u16string&, const std::shared_ptr<graphics::Font>&, const ResolutionSettings&,
                  const TextBox&) override {
        return SizeF{0, 0};
    }
    void Draw(graphics::GraphicsContext&, const std::u16string&, const std::shared_ptr<graphics::Font>&, uint32_t,
              const TextBox&) override {}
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
    static const std::shared_ptr<TextDrawing> none = std::make_shared<NoTextDrawing>();
    return none;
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
