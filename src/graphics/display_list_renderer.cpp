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

// The code points of a UTF-16 text; an unpaired surrogate stands for itself.
std::vector<int32_t> CodePoints(std::u16string_view text) {
    std::vector<int32_t> out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out.push_back(0x10000 + ((int32_t{c} - 0xD800) << 10) + (int32_t{text[i + 1]} - 0xDC00));
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool IsBlank(int32_t c) { return c == 9 || c == 10 || c == 13 || c == 32; }

// The text from (x, y); with extra spacing, one character at a time, each
// advanced by its own advance plus the spacing.
void DrawSpacedText(raster::Canvas& canvas, const std::u16string& text, float x, float y, const raster::Font& font,
                    const raster::Paint& paint, float spacing) {
    if (spacing == 0) {
        raster::DrawText(canvas, text, x, y, font, paint);
        return;
    }
    for (const int32_t c : CodePoints(text)) {
        const std::u16string one = SurrogateHelper::CodePointToString(c);
        raster::DrawText(canvas, one, x, y, font, paint);
        x += font.MeasureText(one) + spacing;
    }
}

raster::Sampling SamplingOf(const CanvasRenderSettings& s) {
    raster::Sampling sampling;
    sampling.filter = s.filterMode == 1 ? raster::FilterMode::Linear : raster::FilterMode::Nearest;
    sampling.mipmap = s.mipmapMode == 1   ? raster::MipmapMode::Nearest
                      : s.mipmapMode == 2 ? raster::MipmapMode::Linear
                                          : raster::MipmapMode::None;
    return sampling;
}

}  // namespace

// ---- RasterPathWalker

raster::Path RasterPathWalker::ToPath(PathGeometry& geometry) {
    raster::Path path;
    RasterPathWalker walker(path);
    geometry.Accept(walker);
    return path;
}

bool RasterPathWalker::BeginFigure(PathFigure&) {
    figurePending_ = true;
    drawn_ = false;
    return true;
}

void RasterPathWalker::To(PointF p) {
    if (figurePending_) {
        path_.MoveTo(p.X, p.Y);
        figurePending_ = false;
    } else {
        path_.LineTo(p.X, p.Y);
    }
    drawn_ = true;
}

bool RasterPathWalker::VisitPolyline(PolylineSegment& segment) {
    for (const PointF& p : segment.points) To(p);
    return true;
}

bool RasterPathWalker::VisitBezier(BezierSegment& s) {
    To(s.p0);
    path_.CubicTo(s.p1.X, s.p1.Y, s.p2.X, s.p2.Y, s.p3.X, s.p3.Y);
    return true;
}

bool RasterPathWalker::EndFigure(PathFigure& figure) {
    if (figure.closed && drawn_) path_.Close();
    return true;
}

// ---- GlyphOutlineCache

std::u16string GlyphOutlineCache::Key(const fonts::FontFace& face, int32_t codePoint) {
    return face.GetOutlineKey() + u"#" + Utf8ToUtf16(std::to_string(codePoint));
}

std::unique_ptr<PathGeometry> GlyphOutlineCache::ToGeometry(const raster::Path& path) {
    auto geometry = std::make_unique<PathGeometry>();
    std::unique_ptr<PathFigure> figure;
    auto flush = [&] {
        if (figure && figure->SegmentCount() > 0) geometry->AddFigure(std::move(figure));
        figure.reset();
    };
    path.Iterate(false, [&](const raster::Path::Segment& s) {
        const raster::Point* p = s.pts;
        switch (s.verb) {
            case raster::PathVerb::Move:
                flush();
                figure = std::make_unique<PathFigure>();
                figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{{p[0].x, p[0].y}}));
                break;
            case raster::PathVerb::Line:
                if (figure) figure->AddSegment(std::make_unique<PolylineSegment>(std::vector<PointF>{{p[1].x, p[1].y}}));
                break;
            case raster::PathVerb::Quad:
                if (figure) {
                    figure->AddSegment(BezierSegment::FromQuadratic({p[0].x, p[0].y}, {p[1].x, p[1].y},
                                                                    {p[2].x, p[2].y}));
                }
                break;
            case raster::PathVerb::Cubic:
                if (figure) {
                    figure->AddSegment(std::make_unique<BezierSegment>(PointF{p[0].x, p[0].y}, PointF{p[1].x, p[1].y},
                                                                       PointF{p[2].x, p[2].y}, PointF{p[3].x, p[3].y}));
                }
                break;
            case raster::PathVerb::Close:
                if (figure) figure->closed = true;
                flush();
                break;
        }
    });
    flush();
    return geometry;
}

void GlyphOutlineCache::Fill(const fonts::FontFace& face, std::shared_ptr<raster::Typeface> typeface,
                             std::u16string_view text) {
    if (typeface == nullptr) return;
    raster::Font em(std::move(typeface), kEm);
    for (int32_t c : CodePoints(text)) {
        const std::u16string key = Key(face, c);
        if (items_.count(key)) continue;
        const uint16_t glyph = em.CharToGlyph(c);
        if (glyph == 0) continue;  // no outline: drawn as nothing, still advancing
        auto geometry = std::shared_ptr<PathGeometry>(ToGeometry(em.GlyphPath(glyph, 0, 0)));
        items_[key] = std::make_shared<PathItem>(std::move(geometry), nullptr, nullptr);
    }
}

std::shared_ptr<PathItem> GlyphOutlineCache::Find(const fonts::FontFace& face, int32_t codePoint) const {
    auto found = items_.find(Key(face, codePoint));
    return found == items_.end() ? nullptr : found->second;
}

// ---- DisplayListRenderer

DisplayListRenderer::DisplayListRenderer(MetafilePlaybackOptions options) : options_(std::move(options)) {
    expander_ = std::make_unique<MetafileExpander>(std::make_shared<ContentHashCache>(), options_);
}

DisplayListRenderer::~DisplayListRenderer() = default;

raster::Canvas& DisplayListRenderer::Canvas() {
    if (canvas_ == nullptr) throw InvalidOperationException("The renderer is not drawing.");
    return *canvas_;
}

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
    list->SetParent(&wrapper);
    raster::Canvas* previous = canvas_;
    canvas_ = canvas;
    binding_ = std::make_unique<TypefaceBinding>();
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
    if (!(destinationWidth > 0)) ThrowArgument("destinationWidth", "The destination width must be positive.");
    if (!(destinationHeight > 0)) ThrowArgument("destinationHeight", "The destination height must be positive.");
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
    return std::min(fitted.scaleX, fitted.scaleY);
}

bool DisplayListRenderer::ApplyClip(DrawingItem& item) {
    PathGeometry* clip = item.GetClip();
    if (clip == nullptr || clip->FigureCount() == 0) return false;
    raster::Canvas& canvas = Canvas();
    canvas.Save();
    canvas.ClipPath(RasterPathConverter::ToRasterPath(*clip), raster::ClipOp::Intersect, false);
    return true;
}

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
    if (item.brush) {
        auto factory = BrushPaintFactory::Create(item.brush);
        canvas.DrawPath(path, factory->GetPaint().Paint());
        factory->GetPaint().Dispose();
    }
    if (item.pen) canvas.DrawPath(path, PenPaintBuilder::CreateStrokePaint(item.pen.get(), 1));
    EndItem(item);
}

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

    if (!item.font) return;  // a text without font is kept, not drawn
    if (item.font->NeedsSyntheticItalic()) canvas.Concat(MatrixConverter::ToRasterMatrix(item.GetItalicMatrix()));
    if (!binding_) binding_ = std::make_unique<TypefaceBinding>();
    raster::Font font = binding_->CreateSkiaFont(*item.font);
    raster::Paint paint;
    paint.antiAlias = !renderSettings || renderSettings->shapeAntiAlias != 0;
    font.SetAntiAlias(paint.antiAlias);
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
    if (text.empty()) return;
    const fonts::FontFace& face = item.font->Face();
    const std::vector<int32_t> codes = CodePoints(text);
    const auto typeface = font.GetTypeface();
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
    glyphs_.Fill(face, own ? own : font.EffectiveTypeface(), text);
    const float size = item.font->Size();
    auto group = std::make_shared<GroupItem>();
    float advance = 0;
    FontMetrics& metrics = item.font->GetMetrics();
    for (int32_t c : CodePoints(text)) {
        if (!IsBlank(c) && !IsBlank(c - 0xF000)) {
            if (auto cached = glyphs_.Find(face, c)) {
                auto geometry = std::shared_ptr<PathGeometry>(cached->geometry->Clone());
                const AffineMatrix scale(size / GlyphOutlineCache::kEm, 0, 0, size / GlyphOutlineCache::kEm, 0, 0);
                geometry->Transform(&scale);
                auto glyph = std::make_shared<PathItem>(std::move(geometry), nullptr,
                                                        std::make_shared<SolidBrush>(item.fillColor));
                glyph->matrix = AffineMatrix(1, 0, 0, 1, advance, 0);
                group->Add(glyph);
            }
        }
        advance += metrics.GetAdvance(c, size);
    }
    group->SetMatrix(AffineMatrix(1, 0, 0, 1, item.x, item.y));
    lastText_ = TextDraw{size, Canvas().TotalMatrix(), item.x, item.y, true};
    group->Accept(*this);
}

void DisplayListRenderer::VisitImage(ImageItem& item) {
    raster::Canvas& canvas = Canvas();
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
        if (placeholderOnFailure) DrawImage(*item.WithPlaceholder());
    }
}

void DisplayListRenderer::DrawImage(ImageItem& item) {
    if (!item.imageData) throw ArgumentNullException("The image item holds no picture.");
    const int32_t code = ImageFormatSniffer::DetectFormat(std::span<const uint8_t>(*item.imageData));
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
    const raster::Matrix local =
        raster::Matrix::Translate(dst.left, dst.top) *
        raster::Matrix::Scale(dst.Width() / static_cast<float>(bitmap->Width()),
                              dst.Height() / static_cast<float>(bitmap->Height()));
    const raster::Sampling sampling = renderSettings ? SamplingOf(*renderSettings) : raster::Sampling{};
    raster::Paint paint;
    paint.shader = raster::MakeBitmapShader(bitmap, raster::TileMode::Clamp, raster::TileMode::Clamp, sampling, &local);
    paint.antiAlias = !renderSettings || renderSettings->imageAntiAlias != 0;
    Canvas().DrawRect(dst, paint);
    paint.shader.reset();
    image->Dispose();
}

// ---- The picture decoder's renderer

namespace {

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
