// The display list renderer: items drawn on a raster canvas with their clips,
// paths and images, and the picture decoder's rasterizer.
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

namespace zelkar::graphics {

namespace {

// Filter mode 1 is linear and any other value is nearest. Mipmap mode 1 is nearest, 2 is linear,
// and any other value turns mipmaps off.
raster::Sampling SamplingOf(const CanvasRenderSettings& s) {
    raster::Sampling sampling;
    sampling.filter = s.filterMode == 1 ? raster::FilterMode::Linear : raster::FilterMode::Nearest;
    sampling.mipmap = s.mipmapMode == 1   ? raster::MipmapMode::Nearest
                      : s.mipmapMode == 2 ? raster::MipmapMode::Linear
                                          : raster::MipmapMode::None;
    return sampling;
}

}  // namespace

// ---- DisplayListRenderer

DisplayListRenderer::DisplayListRenderer(MetafilePlaybackOptions options) : options_(std::move(options)) {
    // The parameter has been moved from by now, so the expander must be given the member options_.
    expander_ = std::make_unique<MetafileExpander>(std::make_shared<ContentHashCache>(), options_);
}

DisplayListRenderer::~DisplayListRenderer() = default;

// The canvas is set only while Render runs, so an item visited outside it fails here instead of
// reaching a null pointer.
raster::Canvas& DisplayListRenderer::Canvas() {
    if (canvas_ == nullptr) throw InvalidOperationException("The renderer is not drawing.");
    return *canvas_;
}

// The resolution scale must be applied before drawing starts, since Render builds on the matrix it
// finds on the canvas. The settings read here stay in renderSettings and later steer image
// sampling and anti-aliasing.
void DisplayListRenderer::RenderTo(DrawingItem* list, GraphicsContext* context) {
    if (list == nullptr) throw ArgumentNullException("A display list is required.");
    if (context == nullptr) throw ArgumentNullException("A graphics context is required.");
    renderSettings = context->RenderSettings();
    context->ApplyResolutionScale();
    Render(list, context->NativeCanvas());
}

void DisplayListRenderer::Render(DrawingItem* list, raster::Canvas* canvas) {
    if (list == nullptr) throw NullReferenceException("The display list is absent.");
    if (canvas == nullptr) throw NullReferenceException("The canvas is absent.");
    GroupItem wrapper;
    wrapper.SetMatrix(AffineMatrix(kPointsToPixels, 0, 0, kPointsToPixels, 0, 0));
    GroupItem* parent = list->Parent();
    // The list hangs under the wrapper only for this call. The wrapper lives on the stack, so the
    // old parent must be put back before it goes.
    list->SetParent(&wrapper);
    raster::Canvas* previous = canvas_;
    canvas_ = canvas;
    binding_ = std::make_unique<TypefaceBinding>();
    // The destructor does the undoing so that it also happens when an item throws. It restores the
    // previous canvas instead of null, which keeps an enclosing Render on this renderer able to go
    // on.
    struct Restore {
        DisplayListRenderer* self;
        DrawingItem* list;
        GroupItem* parent;
        raster::Canvas* previous;
        ~Restore() {
            list->SetParent(parent);
            self->binding_.reset();
            self->canvas_ = previous;
        }
    } restore{this, list, parent, previous};
    BeginGroup(wrapper);
    list->Accept(*this);
    EndGroup(wrapper);
}

float DisplayListRenderer::RenderFitted(DrawingItem* list, raster::Canvas* canvas, float sourceWidth,
                                        float sourceHeight, float x, float y, float destinationWidth,
                                        float destinationHeight) {
    if (list == nullptr) ThrowArgument("list", "A display list is required.");
    if (canvas == nullptr) ThrowArgument("canvas", "A canvas is required.");
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    if (!(destinationWidth > 0)) ThrowArgument("destinationWidth", "The destination width must be positive.");
    if (!(destinationHeight > 0)) ThrowArgument("destinationHeight", "The destination height must be positive.");
    // The smaller ratio keeps the proportions: a 200 by 100 source in a 100 by 100 destination
    // gives min(0.5, 1) = 0.5 and fills 100 by 50 from the top left, without centring.
    const float s = std::min(destinationWidth / sourceWidth, destinationHeight / sourceHeight);
    const raster::Matrix saved = canvas->TotalMatrix();
    const raster::Matrix fitted =
        saved * raster::Matrix::Translate(x, y) * raster::Matrix::Scale(s, s) * raster::Matrix::Scale(0.75f, 0.75f);
    canvas->SetMatrix(fitted);
    struct Restore {
        raster::Canvas* canvas;
        raster::Matrix m;
        ~Restore() { canvas->SetMatrix(m); }
    } restore{canvas, saved};
    Render(list, canvas);
    // The result includes the matrix the canvas already had and the factor 0.75. With an identity
    // matrix and s = 0.5 it is 0.375.
    return std::min(fitted.scaleX, fitted.scaleY);
}

// True means one Save is open on the canvas. EndItem does not receive this result; it repeats the
// same test on the clip, so the two conditions must be kept alike.
bool DisplayListRenderer::ApplyClip(DrawingItem& item) {
    PathGeometry* clip = item.GetClip();
    if (clip == nullptr || clip->FigureCount() == 0) return false;
    raster::Canvas& canvas = Canvas();
    canvas.Save();
    canvas.ClipPath(RasterPathConverter::ToRasterPath(*clip), raster::ClipOp::Intersect, false);
    return true;
}

// The matrix goes on before the clip because the clip is given in the item's own coordinates. Each
// call needs a matching EndItem, with the item's matrix and clip unchanged in between.
void DisplayListRenderer::BeginItem(DrawingItem& item) {
    raster::Canvas& canvas = Canvas();
    if (DrawingItem::HasTransform(item)) {
        matrixStack_.push_back(canvas.TotalMatrix());
        canvas.Concat(MatrixConverter::ToRasterMatrix(*item.GetMatrix()));
    }
    ApplyClip(item);
}

void DisplayListRenderer::EndItem(DrawingItem& item) {
    raster::Canvas& canvas = Canvas();
    PathGeometry* clip = item.GetClip();
    // Undone in reverse order: Restore returns to the state saved after the item's matrix was
    // applied, and only then is the outer matrix put back.
    if (clip != nullptr && clip->FigureCount() > 0) canvas.Restore();
    if (DrawingItem::HasTransform(item) && !matrixStack_.empty()) {
        canvas.SetMatrix(matrixStack_.back());
        matrixStack_.pop_back();
    }
}

void DisplayListRenderer::VisitPath(PathItem& item) {
    BeginItem(item);
    raster::Canvas& canvas = Canvas();
    const raster::Path path = RasterPathConverter::ToRasterPath(*item.geometry);
    // The fill comes first so that the stroke lies on top of it.
    if (item.brush) {
        auto factory = BrushPaintFactory::Create(item.brush);
        canvas.DrawPath(path, factory->GetPaint().Paint());
        factory->GetPaint().Dispose();
    }
    if (item.pen) canvas.DrawPath(path, PenPaintBuilder::CreateStrokePaint(item.pen.get(), 1));
    EndItem(item);
}

void DisplayListRenderer::VisitImage(ImageItem& item) {
    raster::Canvas& canvas = Canvas();
    // These three values describe the state before the picture. An expanded metafile can fail deep
    // inside nested items, leaving saves and matrices open that no EndItem will take back.
    const int saveCount = canvas.SaveCount();
    const size_t stackSize = matrixStack_.size();
    const raster::Matrix matrix = canvas.TotalMatrix();
    try {
        DrawImage(item);
    } catch (const std::exception&) {
        // Whatever the failed drawing left behind is undone first.
        canvas.RestoreToCount(saveCount);
        matrixStack_.resize(stackSize);
        canvas.SetMatrix(matrix);
        // The undoing has to come first, or the placeholder would be drawn under a leftover clip
        // or matrix. A failure of the placeholder itself is not caught here. With the flag off,
        // the failed picture is simply left out.
        if (placeholderOnFailure) DrawImage(*item.WithPlaceholder());
    }
}

void DisplayListRenderer::DrawImage(ImageItem& item) {
    if (!item.imageData) throw ArgumentNullException("The image item holds no picture.");
    const int32_t code = ImageFormatSniffer::DetectFormat(std::span<const uint8_t>(*item.imageData));
    // Metafiles are played as vectors only when the options ask for it and a font system is
    // present. Otherwise they go through BitmapImage like any raster picture.
    if ((code == ImageFormatCode::kEmf || code == ImageFormatCode::kWmf) &&
        MetafileRenderMode::IsVectorPlayback(options_) && options_.fontSystem) {
        ImageItem::ExpandInto(item, *expander_, *this);
        return;
    }
    auto image = BitmapImage::FromStream(std::make_shared<MemoryStream>(*item.imageData, false, false));
    const raster::Bitmap* bitmap = image ? image->GetBitmap() : nullptr;
    if (bitmap == nullptr || bitmap->Width() <= 0 || bitmap->Height() <= 0) {
        throw InvalidOperationException("The picture of the image item has no pixels.");
    }
    const raster::Rect dst{item.x, item.y, item.x + item.width, item.y + item.height};
    // Maps bitmap pixels to the destination. A 200 by 100 bitmap drawn 50 by 50 at (10, 20) is
    // scaled by 0.25 and 0.5, so its far corner (200, 100) lands on (60, 70).
    const raster::Matrix local =
        raster::Matrix::Translate(dst.left, dst.top) *
        raster::Matrix::Scale(dst.Width() / static_cast<float>(bitmap->Width()),
                              dst.Height() / static_cast<float>(bitmap->Height()));
    const raster::Sampling sampling = renderSettings ? SamplingOf(*renderSettings) : raster::Sampling{};
    raster::Paint paint;
    paint.shader = raster::MakeBitmapShader(bitmap, raster::TileMode::Clamp, raster::TileMode::Clamp, sampling, &local);
    // Anti-aliasing is on when there are no render settings, as when Render is called without
    // RenderTo before it.
    paint.antiAlias = !renderSettings || renderSettings->imageAntiAlias != 0;
    Canvas().DrawRect(dst, paint);
    // The shader was made from the bitmap that the image handed out, so it is released before the
    // image is disposed of.
    paint.shader.reset();
    image->Dispose();
}

// ---- The picture decoder's renderer

namespace {

// Lets the picture decoder draw a group without knowing the renderer. Each call builds a new
// renderer, so no canvas state or cached expansion carries over between pictures. Placeholders are
// off, so an embedded picture that fails leaves its place empty, while failures of other items
// still reach the caller.
class RendererRasterizer final : public DisplayListRasterizer {
public:
    void RenderFitted(GroupItem& group, raster::Canvas& canvas, const MetafilePlaybackOptions& options, int32_t width,
                      int32_t height, RectangleF destination) override {
        DisplayListRenderer renderer(options);
        renderer.placeholderOnFailure = false;
        renderer.RenderFitted(&group, &canvas, static_cast<float>(width), static_cast<float>(height), destination.X,
                              destination.Y, destination.Width, destination.Height);
    }
};

}  // namespace

std::shared_ptr<DisplayListRasterizer> MakeDisplayListRasterizer() { return std::make_shared<RendererRasterizer>(); }

}  // namespace zelkar::graphics
