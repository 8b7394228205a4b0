// Loading pictures from streams and files into images.

#include "graphics/bmp_headers.hpp"
#include "graphics/image.hpp"
#include "graphics/image_decoder.hpp"
#include "graphics/metafile/metafile_playback_service.hpp"
#include "graphics/metafile/metafile_player.hpp"
#include "util/binary_io.hpp"
#include "util/errors.hpp"

namespace zelkar::graphics {

namespace {

// Metafiles play through the installed player: the playback service unless
// another one is installed.
void EnsureMetafilePlayer(int32_t code) {
    if (code != ImageFormatCode::kEmf && code != ImageFormatCode::kWmf) return;
    if (!MetafilePlayer::Installed()) metafile::MetafilePlaybackService::Install();
}

}  // namespace

std::shared_ptr<BitmapImage> BitmapImage::FromStream(std::shared_ptr<Stream> stream, bool flag) {
    if (!stream) ThrowArgumentNull("stream");
    int32_t code = ImageFormatSniffer::DetectFormat(stream.get());
    EnsureMetafilePlayer(code);
    // A bitmap without its file header is unknown to the first check. It is rebuilt as a full BMP
    // in memory and detected again, so the steps below work on an ordinary stream and code.
    if (code == ImageFormatCode::kUnknown && ImageFormatSniffer::IsHeaderlessDib(*stream)) {
        BinaryReader reader(*stream);
        std::vector<uint8_t> bmp = ImageFormatSniffer::ReadDibAsBmp(reader, stream->Length() - stream->Position());
        code = ImageFormatSniffer::DetectFormat(bmp);
        // The rebuilt copy replaces the caller's stream, which is closed here and is of no further
        // use to the caller.
        stream->Close();
        stream = std::make_shared<MemoryStream>(std::move(bmp));
    }
    if (!ImageFormatSniffer::IsLoadable(code)) {
        ThrowArgument("stream", "The picture format cannot be loaded: " + ImageDecoder::CodeName(code));
    }
    auto header = std::make_shared<ImageHeaderInfo>(ImageFormatSniffer::ReadHeaderInfo(stream, code));
    DecodedPicture decoded = ImageDecoder::Decode(stream, code, flag);
    // A reduced picture no longer has the size given in the file's header, so the header is made
    // again from the bitmap, with zeros where MetafileImage passes its resolution.
    if (decoded.reduced) {
        header = std::make_shared<ImageHeaderInfo>(
            ImageHeaderInfo::FromBounds(0, 0, decoded.bitmap->Width(), decoded.bitmap->Height(), 0, 0));
    }
    return FromDecoded(std::move(decoded.bitmap), code, std::move(header));
}

std::shared_ptr<ImageBase> ImageBase::FromStream(std::shared_ptr<Stream> stream) {
    if (!stream) ThrowArgumentNull("stream");
    const int32_t code = ImageFormatSniffer::DetectFormat(stream.get());
    EnsureMetafilePlayer(code);
    // Metafiles become a MetafileImage that holds on to its stream; the rest goes to the bitmap
    // loader, which detects the format once more.
    if (code == ImageFormatCode::kEmf || code == ImageFormatCode::kWmf) {
        return std::make_shared<MetafileImage>(std::move(stream), code, true);
    }
    return BitmapImage::FromStream(std::move(stream), true);
}

std::shared_ptr<ImageBase> ImageBase::FromFile(const std::string& utf8Path) {
    std::shared_ptr<FileStream> file = FileStream::OpenRead(utf8Path);
    // Closes the file on return and also when loading throws, so decoding must be finished by the
    // time FromStream returns. For a bare bitmap the stream has by then been closed once already.
    struct Closer {
        FileStream& f;
        ~Closer() { f.Close(); }
    } closer{*file};
    return FromStream(file);
}

MetafileImage::MetafileImage(std::shared_ptr<Stream> stream, int32_t formatCode, bool flag) : source_(stream) {
    if (!stream) ThrowArgumentNull("stream");
    // Format detection may have moved the position, and the document is to be read from the start.
    stream->SetPosition(0);
    auto document = std::make_shared<MetafileDocument>(stream);
    DecodedPicture decoded = ImageDecoder::RasteriseMetafile(document, formatCode, flag);
    // The size is read now because the bitmap is moved away below.
    const int32_t w = decoded.bitmap->Width(), h = decoded.bitmap->Height();
    auto header =
        std::make_shared<ImageHeaderInfo>(ImageHeaderInfo::FromBounds(0, 0, w, h, document->GetDpiX(), document->GetDpiY()));
    AttachBitmap(std::move(decoded.bitmap), formatCode, header);
    UpdateResolutionFlag(*header, formatCode);
}

std::shared_ptr<ImageBase> MetafileImage::Clone() const {
    std::shared_ptr<MetafileImage> copy(new MetafileImage());
    CopyStateTo(*copy);
    // The clone shares the source stream with this image and does not copy it.
    copy->source_ = source_;
    return copy;
}

}  // namespace zelkar::graphics
