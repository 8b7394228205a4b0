/*
 * Decodes a picture file or stream and loads it into one scan session, then turns that session's
 * results into records. Both Open overloads decode first and touch the session only afterwards, so
 * a failed decode leaves it unset. An absent mask means all supported read types.
 */
#include "recognition/api/image_scanner.hpp"

#include <filesystem>

#include "graphics/image.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::recognition {

ImageScanner::ImageScanner(const std::u16string& path) { Open(path, std::nullopt); }

std::unique_ptr<ImageScanner> ImageScanner::ForTypes(const std::u16string& path, uint64_t mask) {
    // The default constructor is private, so std::make_unique cannot reach it and the object is
    // created with new here.
    std::unique_ptr<ImageScanner> s(new ImageScanner());
    s->Open(path, mask);
    return s;
}

ImageScanner::ImageScanner(const std::shared_ptr<Stream>& stream) { Open(stream, std::nullopt); }

std::unique_ptr<ImageScanner> ImageScanner::FromStreamForTypes(const std::shared_ptr<Stream>& stream, uint64_t mask) {
    std::unique_ptr<ImageScanner> s(new ImageScanner());
    s->Open(stream, mask);
    return s;
}

void ImageScanner::Open(const std::u16string& path, std::optional<uint64_t> mask) {
    const std::string utf8 = Utf16ToUtf8(path);
    std::error_code ec;
    // The error_code overload makes a file system failure count as no file instead of throwing its
    // own exception, so callers see one ArgumentException for both cases.
    if (utf8.empty() || !std::filesystem::is_regular_file(std::filesystem::path(utf8), ec))
        throw ArgumentException("The picture file does not exist: '" + utf8 + "'.");
    std::vector<uint8_t> bytes;
    {
        FileStream file(utf8, FileMode::Open, FileAccess::Read);
        bytes = file.ReadToEnd();
    }
    // The decoded picture is the session's own: nothing else holds it, so a
    // copy of it would be the same picture at the cost of another one.
    auto decoded = ScanPicture::FromStream(MemoryStream::Fixed(bytes, false));
    session_.SetReadTypes(mask.value_or(kAllSupportedReadTypes));
    session_.SetPicture(std::move(decoded));
}

void ImageScanner::Open(const std::shared_ptr<Stream>& stream, std::optional<uint64_t> mask) {
    if (!stream) ThrowArgumentNull("stream");
    // Without a mask the stream is rewound; with one, decoding starts where the caller left the
    // position.
    if (!mask) stream->SetPosition(0);
    auto picture = ScanPicture::FromStream(stream);
    session_.SetReadTypes(mask.value_or(kAllSupportedReadTypes));
    session_.SetPicture(std::move(picture));
}

std::vector<std::shared_ptr<BarcodeInfo>> ImageScanner::GetResults() {
    std::vector<std::shared_ptr<BarcodeInfo>> infos;
    // Records are built anew on each call and keep the order of the session's results.
    for (const ScanResultData& r : session_.Results()) infos.push_back(BarcodeInfo::FromResult(r));
    return infos;
}

}  // namespace zelkar::recognition
