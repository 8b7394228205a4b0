#pragma once
// The drawing types generation refers to; they belong to the 2D graphics layer.

namespace zelkar::graphics {
class GraphicsContext;
class BitmapImage;
class ImageBase;
class Font;
class SolidBrush;
class TextFormat;
}  // namespace zelkar::graphics
