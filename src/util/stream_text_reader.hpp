#pragma once
// A decoded sample from the start of a seekable stream, without its
// byte-order mark, with a search for marker texts near the beginning. Reads
// at most a few kilobytes however long the stream is.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "util/encoding.hpp"
#include "util/stream.hpp"

namespace zelkar {

class StreamTextReader {
public:
    // Remembers the stream position, reads the first sample (up to 512 bytes),
    // finds the byte-order mark and decodes; the stream is left after the bytes read.
    StreamTextReader(std::shared_ptr<Stream> stream, std::shared_ptr<const TextEncoding> encoding);

    // Back to the start position; decodes the buffer again without reading.
    void Rewind();
    // Back to the start; when the last read filled the buffer, reads again
    // into a buffer twice as long; decodes.
    void ReadMore();
    // Whether the marker lies wholly within the first 1024 characters.
    bool Contains(std::u16string_view marker) const;

    const std::u16string& Text() const { return text_; }
    int32_t Total() const { return total_; }
    int32_t BufferLength() const { return static_cast<int32_t>(buffer_.size()); }
    int32_t MarkLength() const { return markLength_; }

private:
    void Read();
    void FindMark();
    void Decode();

    std::shared_ptr<Stream> stream_;
    std::vector<uint8_t> buffer_;
    std::u16string text_;
    std::shared_ptr<const TextEncoding> encoding_;
    int64_t start_ = 0;
    int32_t total_ = 0;
    int32_t markLength_ = 0;
};

}  // namespace zelkar
