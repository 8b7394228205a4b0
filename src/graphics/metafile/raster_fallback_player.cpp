/*
 * Turns the whole source picture into one image item, for metafiles shown as a single raster. Run
 * tries to decode the source stream as a bitmap and re-encodes it as PNG; if that yields no bytes
 * it falls back to the document's own data. The image's header then supplies the pixel size, and a
 * group matrix stretches that size onto the document's bounds.
 */
#include "graphics/metafile/raster_fallback_player.hpp"

#include "graphics/bmp_headers.hpp"
#include "graphics/image.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics::metafile {

std::shared_ptr<GroupItem> RasterFallbackPlayer::Run() {
    const std::shared_ptr<Stream>& stream = document_->SourceStream();
    stream->SetPosition(0);
    std::vector<uint8_t> bytes;
    if (auto bitmap = BitmapImage::FromStream(stream)) {
        MemoryStream png;
        bitmap->Save(png, ImageFormatCode::kPng);
        bytes = png.ToArray();
    }
    if (bytes.empty()) bytes.assign(document_->Data().begin(), document_->Data().end());

    const int32_t format = ImageFormatSniffer::DetectFormat(std::span<const uint8_t>(bytes));
    const ImageHeaderInfo info = ImageFormatSniffer::ReadHeaderInfo(std::make_shared<MemoryStream>(bytes), format);
    const float w = static_cast<float>(info.Width()), h = static_cast<float>(info.Height());

    auto item = std::make_shared<ImageItem>(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), 0.0f,
                                            0.0f, w, h);
    auto group = std::make_shared<GroupItem>();
    group->Add(item);
    const Rectangle& b = document_->Bounds();
    // The item is laid out in its own pixels, from 0, 0 to w, h, and only this matrix places it. A
    // 200 by 100 image on bounds of 50 by 50 is scaled by 0.25 across and 0.5 down.
    group->SetMatrix(AffineMatrix::FromRectToRect(0, 0, w, h, static_cast<float>(b.X), static_cast<float>(b.Y),
                                                  static_cast<float>(b.Width), static_cast<float>(b.Height)));
    return group;
}

}  // namespace zelkar::graphics::metafile
