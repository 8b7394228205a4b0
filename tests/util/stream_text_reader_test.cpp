/*
 * Feeds in-memory byte streams to StreamTextReader and checks how it samples them, skips a leading
 * byte order mark and searches the decoded text. Each test builds its stream through StreamOf and
 * Bytes, then constructs a reader, which takes its first sample during construction. Later calls
 * to ReadMore widen that sample, still counted from the starting position.
 */
#include <gtest/gtest.h>

#include "util/stream_text_reader.hpp"

using namespace zelkar;

namespace {
std::shared_ptr<MemoryStream> StreamOf(std::vector<uint8_t> bytes) {
    return std::make_shared<MemoryStream>(std::move(bytes), false, false);
}
std::vector<uint8_t> Bytes(std::initializer_list<int> prefix, const std::string& text) {
    std::vector<uint8_t> v;
    for (int b : prefix) v.push_back(static_cast<uint8_t>(b));
    v.insert(v.end(), text.begin(), text.end());
    return v;
}
}  // namespace

TEST(StreamTextReader, ByteOrderMarks) {
    // The UTF-8 encoding passed in still decodes what follows the mark: FF FE 41 00 62 skips two
    // bytes and gives A, NUL, b. The four-byte mark FF FE 00 00 must win over its own two-byte
    // prefix.
    struct Case { std::vector<uint8_t> bytes; int32_t mark; std::u16string text; } cases[] = {
        {Bytes({0xEF, 0xBB, 0xBF}, ""), 0, u"\uFEFF"},  // below 5 bytes no mark is looked for
        {Bytes({0xEF, 0xBB, 0xBF}, "<svg"), 3, u"<svg"},
        {Bytes({0xFF, 0xFE, 0x00, 0x00}, "ab"), 4, u"ab"},
        {Bytes({0xFF, 0xFE, 0x41, 0x00}, "b"), 2, std::u16string(u"A\0b", 3)},
        {Bytes({0x2B, 0x2F, 0x76, 0x38, 0x2D}, "x"), 5, u"x"},
        {Bytes({}, "plain"), 0, u"plain"},
    };
    for (auto& c : cases) {
        StreamTextReader reader(StreamOf(c.bytes), Encodings::Utf8());
        EXPECT_EQ(reader.MarkLength(), c.mark);
        EXPECT_EQ(reader.Text(), c.text);
    }
}

TEST(StreamTextReader, SamplesGrowOnlyWhileTheStreamHasMore) {
    auto stream = StreamOf(std::vector<uint8_t>(600, 'a'));
    stream->SetPosition(0);
    StreamTextReader reader(stream, Encodings::Utf8());
    EXPECT_EQ(reader.BufferLength(), 512);
    EXPECT_EQ(reader.Total(), 512);
    EXPECT_EQ(stream->Position(), 512);
    reader.Rewind();
    EXPECT_EQ(stream->Position(), 0);
    reader.ReadMore();
    EXPECT_EQ(reader.BufferLength(), 1024);
    EXPECT_EQ(reader.Total(), 600);
    EXPECT_EQ(reader.Text().size(), 600u);
    EXPECT_EQ(stream->Position(), 600);
    // All 600 bytes already fit in the buffer of 1024, so this call does not grow it and leaves
    // the stream rewound.
    reader.ReadMore();
    EXPECT_EQ(reader.BufferLength(), 1024);
    EXPECT_EQ(stream->Position(), 0);
}

TEST(StreamTextReader, StartsAtTheStreamPosition) {
    auto stream = StreamOf(Bytes({}, "junkHELLO"));
    stream->SetPosition(4);
    StreamTextReader reader(stream, Encodings::Utf8());
    EXPECT_EQ(reader.Text(), u"HELLO");
    reader.Rewind();
    EXPECT_EQ(stream->Position(), 4);
}

TEST(StreamTextReader, MarkerMustLieWithinTheFirst1024Characters) {
    // The marker covers indexes 1020 to 1027 and so crosses the limit, while "xx<mar" ends exactly
    // at index 1023.
    std::string text(1020, 'x');
    text += "<marker>";
    text += std::string(100, 'y');
    auto stream = StreamOf(Bytes({}, text));
    StreamTextReader reader(stream, Encodings::Utf8());
    reader.ReadMore();
    reader.ReadMore();
    ASSERT_GT(reader.Text().size(), 1024u);
    EXPECT_FALSE(reader.Contains(u"<marker>"));
    EXPECT_TRUE(reader.Contains(u"xx<mar"));
    EXPECT_TRUE(reader.Contains(u"xxx"));
}
