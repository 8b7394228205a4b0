/*
 * Checks the code page encodings against glibc's iconv and against known bytes. An encoding is
 * fetched by page number and used in two ways: GetBytes and GetString substitute what they can't
 * convert, while Encode and Decode ask a fallback handler. The tests tie the two together by
 * giving the handlers the same substitutes. Others cover the map from charsets to pages, the byte
 * order marks, and the default page taken from the locale variables.
 */
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdlib>

#include "util/encoding.hpp"
#include "util/errors.hpp"

using namespace zelkar;

namespace {

// glibc's decoding of one byte: the code unit, or -1 when the page rejects it.
int IconvByte(const char* page, uint8_t byte) {
    // Naming the byte order keeps iconv from writing a byte order mark, which would be counted as
    // output.
    iconv_t cd = iconv_open("UTF-16LE", page);
    // -2 means that iconv lacks the page, kept apart from -1 for a rejected byte so that the
    // caller can stop instead of expecting U+FFFD.
    if (cd == reinterpret_cast<iconv_t>(-1)) return -2;
    char in = static_cast<char>(byte);
    char* ip = &in;
    size_t il = 1;
    char out[16];
    char* op = out;
    size_t ol = sizeof out;
    int result = -1;
    if (iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) &&
        iconv(cd, nullptr, nullptr, &op, &ol) != static_cast<size_t>(-1)) {  // flush buffered letters (CP1255)
        const size_t n = sizeof out - ol;
        // Exactly two bytes are one UTF-16 unit, low byte first; output of another length leaves
        // the result at -1.
        if (n == 2) result = static_cast<uint8_t>(out[0]) | (static_cast<uint8_t>(out[1]) << 8);
    }
    iconv_close(cd);
    return result;
}

}  // namespace

TEST(CodePages, SingleByteDecodingMatchesGlibc) {
    struct Page { int32_t codePage; const char* iconvName; } pages[] = {
        {1252, "CP1252"}, {1255, "CP1255"}, {437, "CP437"}, {850, "CP850"}, {874, "CP874"},
    };
    for (auto page : pages) {
        const auto encoding = CodePageEncodings::GetEncoding(page.codePage);
        ASSERT_EQ(encoding->CodePage(), page.codePage);
        std::vector<uint8_t> all(256);
        for (int b = 0; b < 256; ++b) all[b] = static_cast<uint8_t>(b);
        const std::u16string decoded = encoding->GetString(all);
        // One unit per byte is what lets decoded[b] be matched with byte b below, so a wrong
        // length ends the test here.
        ASSERT_EQ(decoded.size(), 256u);
        for (int b = 0; b < 256; ++b) {
            const int expected = IconvByte(page.iconvName, static_cast<uint8_t>(b));
            // Has to come before the comparison, which treats negative values as an undefined
            // byte.
            ASSERT_NE(expected, -2) << page.iconvName;
            // A byte the page leaves undefined decodes to U+FFFD.
            EXPECT_EQ(static_cast<int>(decoded[b]), expected < 0 ? 0xFFFD : expected)
                << "code page " << page.codePage << " byte " << std::hex << b;
        }
    }
}

TEST(CodePages, RoundTripsAndSubstitution) {
    const auto cp1252 = CodePageEncodings::GetWindows1252();
    // The euro sign is 0x80 on this page, not its Unicode value; the Chinese character has no
    // place there and becomes a question mark.
    EXPECT_EQ(cp1252->GetBytes(u"\u20AC\u00E9A\u4E2D"), (std::vector<uint8_t>{0x80, 0xE9, 'A', '?'}));
    const auto sjis = CodePageEncodings::GetEncoding(932);
    const std::u16string japanese = u"\u65E5\u672C\u8A9EA";
    EXPECT_EQ(sjis->GetString(sjis->GetBytes(japanese)), japanese);
    EXPECT_EQ(sjis->GetBytes(u"\u65E5"), (std::vector<uint8_t>{0x93, 0xFA}));
    EXPECT_THROW(CodePageEncodings::GetEncoding(12345), NotSupportedException);
    // Escape sequences can make the bytes far longer than the text.
    const auto jis = CodePageEncodings::GetEncoding(50220);
    std::u16string mixed;
    // Each pair costs nine bytes: one for the letter, two for the kanji, and a three-byte escape
    // sequence before and after it. That makes 1800 bytes for 400 units, above the bound of 1600,
    // so an output buffer sized by a small factor would not do.
    for (int i = 0; i < 200; ++i) mixed += u"a\u65E5";
    const auto jisBytes = jis->GetBytes(mixed);
    EXPECT_GT(jisBytes.size(), mixed.size() * 4);
    EXPECT_EQ(jis->GetString(jisBytes), mixed);
    const auto utf7 = CodePageEncodings::GetEncoding(65000);
    EXPECT_EQ(utf7->GetString(utf7->GetBytes(mixed)), mixed);
    // C3 A9 is a complete sequence, while FF can't occur in UTF-8 and is replaced on its own.
    EXPECT_EQ(CodePageEncodings::GetEncoding(65001)->GetString(std::vector<uint8_t>{0xC3, 0xA9, 0xFF}), u"\u00E9\uFFFD");
    // D800 is the first half of a surrogate pair with nothing after it.
    EXPECT_EQ(Encodings::Utf16BE()->GetString(std::vector<uint8_t>{0x00, 0x41, 0xD8, 0x00}), u"A\uFFFD");
    EXPECT_EQ(Encodings::Ascii()->GetString(std::vector<uint8_t>{0x41, 0x80}), u"A\uFFFD");
}

TEST(CodePages, EveryPageOfTheCharsetMapIsAvailable) {
    const int32_t charsets[] = {1, 77, 78, 79, 80, 81, 83, 84, 85, 86, 87, 88, 89, 128, 129, 130,
                                134, 136, 161, 162, 163, 177, 178, 186, 204, 222, 238, 254, 255, 65535};
    for (int32_t cs : charsets) {
        // The second argument is returned for a charset that is not in the map, so -1 exposes a
        // missing row.
        const int32_t page = EncodingTables::CodePageForCharset(cs, -1);
        ASSERT_NE(page, -1) << cs;
        EXPECT_TRUE(CodePageEncodings::IsSupported(page)) << page;
    }
    // Nearest pages stand in for the Mac CJK pages: their letters still decode.
    EXPECT_EQ(CodePageEncodings::GetEncoding(10001)->GetString(std::vector<uint8_t>{0x93, 0xFA}), u"\u65E5");
    EXPECT_EQ(CodePageEncodings::GetEncoding(10005)->GetString(std::vector<uint8_t>{0xE0}), u"\u05D0");
    EXPECT_EQ(CodePageEncodings::GetEncoding(10000)->GetString(std::vector<uint8_t>{0x8E}), u"\u00E9");
}

TEST(EncodingTables, CharsetMapAndMarks) {
    EXPECT_EQ(EncodingTables::CodePageForCharset(128, 0), 932);
    // Charset 2 has no page of its own and gives back the caller's default.
    EXPECT_EQ(EncodingTables::CodePageForCharset(2, 1252), 1252);
    EXPECT_EQ(EncodingTables::CodePageForCharset(65535, 0), 1200);
    // Charset 0 follows the environment and not a fixed page, so it is compared with
    // CultureCodePage.
    EXPECT_EQ(EncodingTables::CodePageForCharset(0, -1), CultureCodePage());
    EXPECT_EQ(EncodingTables::Utf8Bom().size(), 3u);
    EXPECT_EQ(EncodingTables::Utf7Bom()[4], 0x2D);
    EXPECT_EQ(EncodingTables::Utf32BEBom()[3], 0xFF);
}

TEST(EncodingTables, CultureCodePageFollowsTheEnvironment) {
    const char* savedAll = std::getenv("LC_ALL");
    const char* savedLang = std::getenv("LANG");
    // Copied before the first setenv, which may invalidate the strings that getenv returned. The
    // pointers are used afterwards only to tell an unset variable from an empty one.
    const std::string all = savedAll ? savedAll : "", lang = savedLang ? savedLang : "";
    struct Case { const char* lcAll; const char* lang; int32_t page; } cases[] = {
        {"", "", 1252}, {"C", "ja_JP.UTF-8", 1252}, {"", "ja_JP.UTF-8", 932}, {"ru_RU", "", 1251},
        {"zh_TW.UTF-8", "", 950}, {"zh_CN", "", 936}, {"POSIX", "", 1252}, {"", "pl_PL", 1250},
    };
    // LC_ALL wins over LANG unless it is empty, and C or POSIX gives 1252. Language and region
    // choose the page, not the UTF-8 suffix: ja_JP.UTF-8 is 932, and Chinese is 950 for TW but 936
    // for CN.
    for (auto c : cases) {
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LANG", c.lang, 1);
        // A check that does not end the test on failure, so the restoring lines below are still
        // reached.
        EXPECT_EQ(CultureCodePage(), c.page) << c.lcAll << "/" << c.lang;
    }
    if (savedAll) setenv("LC_ALL", all.c_str(), 1); else unsetenv("LC_ALL");
    if (savedLang) setenv("LANG", lang.c_str(), 1); else unsetenv("LANG");
}

namespace {

// Implements both handler interfaces, so one object can serve Encode and Decode. The offending
// input and its index are ignored.
struct Substitute final : EncoderFallbackHandler, DecoderFallbackHandler {
    explicit Substitute(std::u16string text) : text(std::move(text)) {}
    std::u16string Replace(std::u16string_view, int64_t) const override { return text; }
    std::u16string Replace(std::span<const uint8_t>, int64_t) const override { return text; }
    std::u16string text;
};

// Throws on the first call, which proves whether a conversion asked its fallback at all.
struct Refuse final : EncoderFallbackHandler, DecoderFallbackHandler {
    std::u16string Replace(std::u16string_view, int64_t index) const override {
        throw ArgumentException("unit at " + std::to_string(index));
    }
    std::u16string Replace(std::span<const uint8_t>, int64_t index) const override {
        throw ArgumentException("byte at " + std::to_string(index));
    }
};

}  // namespace

// The fallback-driven paths give what the substituting ones give when the
// fallback substitutes the same way.
TEST(CodePages, FallbackPathsAgreeWithSubstitution) {
    const int32_t pages[] = {37,    437,   850,   874,   932,   936,   949,   950,   1250,  1251,  1252,
                             1253,  1255,  1256,  1258,  10000, 10007, 20866, 28591, 28592, 28605, 51932,
                             51949, 54936, 1200,  1201,  12000, 12001, 20127, 65001};
    const std::u16string text = u"Az\u00E9\u00DF\u20AC\u0416\u05D0\u0627\u0E01\u65E5\u672C\uAC00\U0001F600\xD800!";
    std::vector<uint8_t> bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<uint8_t>(b));
        // An A after each byte gives lead bytes of multi-byte pages a following byte, and shows
        // how decoding carries on after a bad one.
        bytes.push_back('A');
    }
    for (int32_t page : pages) {
        SCOPED_TRACE(page);
        const auto e = CodePageEncodings::GetEncoding(page);
        const bool unicode = page == 1200 || page == 1201 || page == 12000 || page == 12001 || page == 65001;
        // Has to match what GetBytes substitutes: U+FFFD where the page can hold it, otherwise a
        // question mark.
        const Substitute replace(unicode ? u"\uFFFD" : u"?");
        // (EBCDIC: the fallback's '?' is encoded as the page's question mark.)
        if (page != 37) {
            EXPECT_EQ(e->Encode(text, replace), e->GetBytes(text));
        }
        EXPECT_EQ(e->Decode(bytes, Substitute(u"\uFFFD")), e->GetString(bytes));
        EXPECT_THROW(e->Encode(text, Refuse{}), ArgumentException);
        // Plain ASCII needs no fallback on the ASCII-compatible pages.
        if (page != 37 && page != 1200 && page != 1201 && page != 12000 && page != 12001) {
            EXPECT_EQ(e->Encode(u"Plain 123", Refuse{}), e->GetBytes(u"Plain 123"));
        }
    }
    // 0x6F is the EBCDIC question mark; the ASCII value 0x3F would be a different character on
    // this page.
    EXPECT_EQ(CodePageEncodings::GetEncoding(37)->Encode(u"\u4E2D", Substitute(u"?")), std::vector<uint8_t>{0x6F});
    // Undecodable bytes of the multi-byte pages are U+FFFD, not ICU's U+001A.
    EXPECT_EQ(CodePageEncodings::GetEncoding(932)->GetString(std::vector<uint8_t>{0xA0, 0x41}), u"\uFFFDA");
    EXPECT_TRUE(CodePageEncodings::GetEncoding(1252)->IsSingleByte());
    EXPECT_FALSE(CodePageEncodings::GetEncoding(932)->IsSingleByte());
    EXPECT_FALSE(Encodings::Utf8()->IsSingleByte());
}

TEST(CodePages, Utf32BothOrders) {
    const std::u16string text = u"A\U0010FFFF";
    // The surrogate pair is joined into one four-byte value, 0x0010FFFF.
    EXPECT_EQ(Encodings::Utf32LE()->GetBytes(text), (std::vector<uint8_t>{0x41, 0, 0, 0, 0xFF, 0xFF, 0x10, 0}));
    EXPECT_EQ(Encodings::Utf32BE()->GetBytes(text), (std::vector<uint8_t>{0, 0, 0, 0x41, 0, 0x10, 0xFF, 0xFF}));
    EXPECT_EQ(CodePageEncodings::GetEncoding(12001)->GetString(Encodings::Utf32BE()->GetBytes(text)), text);
    // The single byte left over is too short for a character and gives one U+FFFD.
    EXPECT_EQ(Encodings::Utf32LE()->GetString(std::vector<uint8_t>{0x41, 0, 0, 0, 0x42}), u"A\uFFFD");
}
