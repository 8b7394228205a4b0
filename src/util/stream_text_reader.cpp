/*
 * Decodes a growing sample from the start of a stream into text that can be searched for a marker.
 * Construction remembers the stream's position, reads a first sample, looks once for a byte order
 * mark and decodes what follows it. Asking for more doubles the sample and rereads it from that
 * remembered position, so the stream must allow repositioning. The byte count, buffer and mark
 * length are shared by all steps, and decoding relies on the other two having run.
 */
#include "util/stream_text_reader.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "util/errors.hpp"

namespace zelkar {

namespace {
constexpr size_t kFirstSample = 512;
constexpr size_t kLongestMark = 5;
constexpr size_t kSearchWindow = 1024;

// Tried from the last row to the first; row 0 (no mark) always matches.
const std::array<std::span<const uint8_t>, 7>& MarkTable() {
    static const std::array<std::span<const uint8_t>, 7> table = {
        std::span<const uint8_t>(),   EncodingTables::Utf16BEBom(), EncodingTables::Utf16LEBom(),
        EncodingTables::Utf32BEBom(), EncodingTables::Utf32LEBom(), EncodingTables::Utf7Bom(),
        EncodingTables::Utf8Bom(),
    };
    return table;
}
}  // namespace

StreamTextReader::StreamTextReader(std::shared_ptr<Stream> stream, std::shared_ptr<const TextEncoding> encoding)
    : stream_(std::move(stream)), encoding_(std::move(encoding)) {
    if (!stream_) ThrowArgumentNull("stream");
    if (!encoding_) ThrowArgumentNull("encoding");
    start_ = stream_->Position();
    Read();
    FindMark();
    Decode();
}

void StreamTextReader::Rewind() {
    stream_->SetPosition(start_);
    Decode();
}

void StreamTextReader::ReadMore() {
    stream_->SetPosition(start_);
    // A full buffer means the stream may hold more; a partly filled one means its end was reached,
    // and the same bytes are decoded again.
    if (static_cast<size_t>(total_) == buffer_.size()) Read();
    Decode();
}

void StreamTextReader::Read() {
    if (static_cast<size_t>(total_) != buffer_.size()) return;  // the stream is exhausted
    const size_t length = buffer_.empty() ? kFirstSample : 2 * buffer_.size();
    // Old contents are discarded, not extended: samples of 512, 1024 and 2048 bytes are each read
    // whole from the start position.
    buffer_.assign(length, 0);
    stream_->SetPosition(start_);
    total_ = 0;
    while (static_cast<size_t>(total_) < buffer_.size()) {
        const size_t n = stream_->Read(std::span<uint8_t>(buffer_).subspan(static_cast<size_t>(total_)));
        if (n < 1) break;
        total_ += static_cast<int32_t>(n);
    }
}

void StreamTextReader::FindMark() {
    markLength_ = 0;
    // A sample under 5 bytes is treated as having no mark.
    if (static_cast<size_t>(total_) < kLongestMark) return;
    const auto& table = MarkTable();
    // Order matters: the UTF-32 little-endian mark FF FE 00 00 begins with the UTF-16 one, FF FE,
    // so the longer must be tried first.
    for (int index = static_cast<int>(table.size()) - 1; index >= 0; --index) {
        const auto mark = table[static_cast<size_t>(index)];
        if (std::equal(mark.begin(), mark.end(), buffer_.begin())) {
            markLength_ = static_cast<int32_t>(mark.size());
            return;
        }
    }
}

void StreamTextReader::Decode() {
    const auto sample = std::span<const uint8_t>(buffer_).subspan(0, static_cast<size_t>(total_));
    // The mark is only skipped; it does not change the encoding given at construction. Decoding
    // starts over each time, so a character cut off by a smaller sample comes out whole once a
    // larger one covers it.
    text_ = encoding_->GetString(sample.subspan(static_cast<size_t>(markLength_)));
}

bool StreamTextReader::Contains(std::u16string_view marker) const {
    // Only the first 1024 UTF-16 units count; a marker that crosses that limit is not found.
    const std::u16string_view window = std::u16string_view(text_).substr(0, kSearchWindow);
    return window.find(marker) != std::u16string_view::npos;
}

}  // namespace zelkar
