/*
 * Checks character encodings twice over: through the C++ Encoding class and through the flat C
 * exports that pass handles, raw byte blocks and an error slot. Most tests walk a table of cases
 * under SCOPED_TRACE, so a failure names its row. The standard encodings are shared, read-only
 * objects, and a test that needs another fallback works on a writable clone so that later tests
 * still see the original. What an export hands out, whether handle, text, error or byte block, is
 * released by the test that got it. Decoders come last because, unlike encodings, they keep state
 * between calls, and there the order of calls decides the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "interop/value_types/encoding.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"
#include "support/export_results.hpp"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

using zelkar::testing::Take;
using zelkar::testing::TakeError;

using Bytes = std::vector<uint8_t>;

// Slot 0 of the list holds the address of one block and count is its length in bytes. The bytes
// are copied before the block is freed, so a list may be passed here once only.
Bytes TakeBytes(const IntPtrArray& list) {
    const auto* p = reinterpret_cast<const uint8_t*>(GetSlot(list, 0));
    Bytes out(p, p + list.count);
    Zelkar_FreeHGlobal(const_cast<uint8_t*>(p));
    return out;
}

// Returns the shared_ptr behind a handle, so comparing two results compares object addresses and
// shows whether two handles lead to the same object.
std::shared_ptr<Encoding> Enc(ZelkarHandle h) { return PtrToObject<Encoding>(h); }

// Takes ints so that hex values and character literals can stand in one list; each is cut to its
// low eight bits.
Bytes B(std::initializer_list<int> v) {
    Bytes out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Four characters but five UTF-16 units, because the emoji is a surrogate pair. That gives 1+2+3+4
// = 10 bytes in UTF-8, 5*2 = 10 in UTF-16 and 4*4 = 16 in UTF-32.
const std::u16string kMixed = u"A\u00E9\u20AC\U0001F600";  // A, e-acute, euro, an emoji

// A writable copy with the given fallbacks.
std::shared_ptr<Encoding> WithFallbacks(const std::shared_ptr<Encoding>& e, std::shared_ptr<EncoderFallback> ef,
                                        std::shared_ptr<DecoderFallback> df) {
    // The setters fail on a read-only encoding, so the change goes to a clone. A null argument,
    // often written {} by the callers, leaves the fallback that the clone took over.
    auto copy = e->Clone();
    if (ef) copy->SetEncoderFallback(std::move(ef));
    if (df) copy->SetDecoderFallback(std::move(df));
    return copy;
}

}  // namespace

// ---- Finding encodings ----------------------------------------------------------

TEST(EncodingLookup, ByCodePage) {
    struct Case {
        int32_t codePage;
        int32_t expected;       // code page of the result; 0 when the call fails
        const char* failure;    // a part of the error text
    };
    // Three kinds of failure are kept apart: numbers outside 0 to 65535, numbers in range that are
    // refused as arguments (1, 2, 3, 42), and numbers in range without an encoding to give (5,
    // 65535). 65000 is refused although the UTF-7 encoding itself can be had from its own getter.
    const Case cases[] = {
        {0, 65001, nullptr},
        {65001, 65001, nullptr},
        {1200, 1200, nullptr},
        {1201, 1201, nullptr},
        {12000, 12000, nullptr},
        {12001, 12001, nullptr},
        {20127, 20127, nullptr},
        {28591, 28591, nullptr},
        {1252, 1252, nullptr},
        {932, 932, nullptr},
        {437, 437, nullptr},
        {65000, 0, "UTF-7"},
        {70000, 0, "between 0 and 65535"},
        {-1, 0, "between 0 and 65535"},
        {1, 0, "1 is not a supported code page"},
        {2, 0, "2 is not a supported code page"},
        {3, 0, "3 is not a supported code page"},
        {42, 0, "42 is not a supported code page"},
        {5, 0, "No data is available for encoding 5"},
        {65535, 0, "No data is available for encoding 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        char* error = nullptr;
        const ZelkarHandle h = Encoding_GetEncoding(c.codePage, &error);
        const std::string text = TakeError(error);
        // A null failure text marks a row that must succeed, so this pointer and not the expected
        // page picks the branch.
        if (!c.failure) {
            ASSERT_EQ(text, "");
            EXPECT_EQ(Encoding_get_CodePage(h, &error), c.expected);
            EXPECT_EQ(Encoding_get_IsReadOnly(h, &error), 1);
        } else {
            EXPECT_EQ(h, 0);
            EXPECT_NE(text.find(c.failure), std::string::npos) << text;
            // The error text must also name the export that failed, since a C caller has no
            // exception type to go by.
            EXPECT_NE(text.find("Encoding_GetEncoding"), std::string::npos) << text;
        }
        // After a failed lookup h is 0, so this call is made with a null handle too.
        Zelkar_FreeHandle(h);
    }
    // The failure kinds behind the texts.
    EXPECT_THROW(Encoding::GetEncoding(70000), ArgumentOutOfRangeException);
    EXPECT_THROW(Encoding::GetEncoding(65000), NotSupportedException);
    EXPECT_THROW(Encoding::GetEncoding(5), NotSupportedException);
    // Handlers are tried in order, so the out-of-range type stands before ArgumentException;
    // placed after it, a derived type would never be reached. An exception of some other type
    // leaves the try block and fails the test.
    try {
        Encoding::GetEncoding(42);
        ADD_FAILURE();
    } catch (const ArgumentOutOfRangeException&) {
        ADD_FAILURE() << "42 is an argument failure, not out of range";
    } catch (const ArgumentException&) {
    }
}

TEST(EncodingLookup, CodePagesGiveTheSharedEncodings) {
    // Comparing shared_ptr values compares addresses, so these lines demand the very same object
    // and not merely an equal one.
    EXPECT_EQ(Encoding::GetEncoding(0), Encoding::Default());
    EXPECT_EQ(Encoding::GetEncoding(65001), Encoding::UTF8());
    EXPECT_EQ(Encoding::GetEncoding(1200), Encoding::Unicode());
    EXPECT_EQ(Encoding::GetEncoding(20127), Encoding::ASCII());
    // Pages outside the standard set are shared as well: two lookups of 1252 give one object.
    EXPECT_EQ(Encoding::GetEncoding(1252), Encoding::GetEncoding(1252));

    // Every call makes a new handle to the one shared object.
    char* error = nullptr;
    const ZelkarHandle a = Encoding_get_UTF8(&error);
    const ZelkarHandle b = Encoding_get_UTF8(&error);
    EXPECT_NE(a, b);
    EXPECT_EQ(Enc(a), Enc(b));
    EXPECT_EQ(Encoding_Equals(a, b, &error), 1);
    // The default encoding has no byte-order mark and is another encoding.
    const ZelkarHandle d = Encoding_get_Default(&error);
    // Both have code page 65001, so equality has to look at more than the page number.
    EXPECT_EQ(Encoding_Equals(d, a, &error), 0);
    EXPECT_EQ(Encoding_get_CodePage(d, &error), 65001);
    EXPECT_EQ(Enc(d)->GetPreamble(), Bytes{});
    EXPECT_EQ(Enc(a)->GetPreamble(), B({0xEF, 0xBB, 0xBF}));
    EXPECT_EQ(Encoding::Unicode()->GetPreamble(), B({0xFF, 0xFE}));
    EXPECT_EQ(Encoding::BigEndianUnicode()->GetPreamble(), B({0xFE, 0xFF}));
    // The first two bytes are the same as the UTF-16 little-endian mark, so code that detects
    // marks must try the four-byte one first.
    EXPECT_EQ(Encoding::UTF32()->GetPreamble(), B({0xFF, 0xFE, 0x00, 0x00}));
    EXPECT_EQ(Encoding::ASCII()->GetPreamble(), Bytes{});
    EXPECT_EQ(error, nullptr);
    for (ZelkarHandle h : {a, b, d}) Zelkar_FreeHandle(h);
}

TEST(EncodingLookup, ByName) {
    struct Case {
        const char* name;
        int32_t expected;  // 0: fails
    };
    // Case is ignored and several names may lead to one page: utf-8 and UTF8 both give 65001,
    // unicodeFFFE and utf-16BE both give 1201. UTF-7 is refused by name just as it is by number.
    const Case cases[] = {
        {"utf-8", 65001},        {"UTF8", 65001},          {"Utf-16", 1200},       {"unicodeFFFE", 1201},
        {"utf-16BE", 1201},      {"UTF-32", 12000},        {"us-ascii", 20127},    {"ASCII", 20127},
        {"latin1", 28591},       {"ISO-8859-1", 28591},    {"windows-1252", 1252}, {"Shift_JIS", 932},
        {"koi8-r", 20866},       {"iso-2022-jp", 50220},   {"GB18030", 54936},     {"ibm437", 437},
        {"euc-kr", 51949},       {"no-such-encoding", 0},  {"", 0},                {"utf-7", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char* error = nullptr;
        const ZelkarHandle h = Encoding_GetEncodingN(c.name, &error);
        const std::string text = TakeError(error);
        if (c.expected) {
            ASSERT_EQ(text, "");
            EXPECT_EQ(Encoding_get_CodePage(h, &error), c.expected);
        } else {
            EXPECT_EQ(h, 0);
            EXPECT_FALSE(text.empty());
        }
        Zelkar_FreeHandle(h);
    }
    // An unknown name is an argument failure naming the name; a null name is the empty name.
    try {
        Encoding::GetEncoding(u"no-such-encoding");
        ADD_FAILURE();
    } catch (const ArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find("'no-such-encoding'"), std::string::npos);
    }
    char* error = nullptr;
    EXPECT_EQ(Encoding_GetEncodingN(nullptr, &error), 0);
    EXPECT_NE(TakeError(error).find("'' is not a supported encoding name"), std::string::npos);
}

// ---- Reading an encoding ------------------------------------------------------------

TEST(EncodingProperties, NamesCodePagesAndFlags) {
    // Each row holds the getter export itself rather than a page number, which lets UTF-7 take
    // part although the lookup by number refuses it.
    struct Case {
        ZelkarHandle (*get)(char**);
        int32_t codePage, windowsCodePage;
        const char *body, *header, *web, *display;
        int flags;  // browser display, browser save, mail display, mail save as bits 1, 2, 4, 8
        bool singleByte;
    };
    // Flags are sums of the bits: 15 sets all four, 12 = 4 + 8 sets the two mail flags, 2 sets
    // browser save alone. UTF-8 and the default encoding agree in all of these columns, so none of
    // them tells the two apart.
    const Case cases[] = {
        {Encoding_get_UTF8, 65001, 1200, "utf-8", "utf-8", "utf-8", "Unicode (UTF-8)", 15, false},
        {Encoding_get_Default, 65001, 1200, "utf-8", "utf-8", "utf-8", "Unicode (UTF-8)", 15, false},
        {Encoding_get_Unicode, 1200, 1200, "utf-16", "utf-16", "utf-16", "Unicode", 2, false},
        {Encoding_get_BigEndianUnicode, 1201, 1200, "utf-16BE", "utf-16BE", "utf-16BE", "Unicode (Big-Endian)", 0,
         false},
        {Encoding_get_UTF32, 12000, 1200, "utf-32", "utf-32", "utf-32", "Unicode (UTF-32)", 0, false},
        {Encoding_get_UTF7, 65000, 1200, "utf-7", "utf-7", "utf-7", "Unicode (UTF-7)", 12, false},
        {Encoding_get_ASCII, 20127, 1252, "us-ascii", "us-ascii", "us-ascii", "US-ASCII", 12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        char* error = nullptr;
        const ZelkarHandle h = c.get(&error);
        EXPECT_EQ(Encoding_get_CodePage(h, &error), c.codePage);
        EXPECT_EQ(Encoding_get_WindowsCodePage(h, &error), c.windowsCodePage);
        EXPECT_EQ(Take(Encoding_get_BodyName(h, &error)), c.body);
        EXPECT_EQ(Take(Encoding_get_HeaderName(h, &error)), c.header);
        EXPECT_EQ(Take(Encoding_get_WebName(h, &error)), c.web);
        EXPECT_EQ(Take(Encoding_get_EncodingName(h, &error)), c.display);
        EXPECT_EQ(Encoding_get_IsBrowserDisplay(h, &error), (c.flags & 1) ? 1 : 0);
        EXPECT_EQ(Encoding_get_IsBrowserSave(h, &error), (c.flags & 2) ? 1 : 0);
        EXPECT_EQ(Encoding_get_IsMailNewsDisplay(h, &error), (c.flags & 4) ? 1 : 0);
        EXPECT_EQ(Encoding_get_IsMailNewsSave(h, &error), (c.flags & 8) ? 1 : 0);
        EXPECT_EQ(Encoding_get_IsSingleByte(h, &error), c.singleByte ? 1 : 0);
        EXPECT_EQ(error, nullptr);
        Zelkar_FreeHandle(h);
    }
    // Here the web and body names differ, while in the table above they are the same in each row;
    // a getter that returned the wrong one of the two would pass the table.
    const auto w1252 = Encoding::GetEncoding(1252);
    EXPECT_EQ(w1252->WebName(), u"Windows-1252");
    EXPECT_EQ(w1252->BodyName(), u"iso-8859-1");
    EXPECT_EQ(w1252->EncodingName(), u"Western European (Windows)");
    EXPECT_TRUE(w1252->IsSingleByte());
    EXPECT_FALSE(Encoding::GetEncoding(932)->IsSingleByte());
    EXPECT_EQ(Encoding::GetEncoding(437)->WindowsCodePage(), 1252);
}

TEST(EncodingProperties, NormalizationForms) {
    char* error = nullptr;
    const ZelkarHandle ascii = Encoding_get_ASCII(&error);
    const ZelkarHandle utf8 = Encoding_get_UTF8(&error);
    const ZelkarHandle latin1 = Encoding_GetEncoding(28591, &error);
    // Plain ASCII has neither composed letters nor combining marks, so normalizing it changes
    // nothing, whatever the form.
    for (int form : {1, 2, 5, 6}) EXPECT_EQ(Encoding_IsAlwaysNormalizedF(ascii, form, &error), 1) << form;
    EXPECT_EQ(Encoding_IsAlwaysNormalized(ascii, &error), 1);
    EXPECT_EQ(Encoding_IsAlwaysNormalized(latin1, &error), 1);
    // Latin-1 passes the call without a form but not form 2, so the default form must be a
    // different one. It holds precomposed letters such as U+00E9, which is why the answer depends
    // on the form.
    EXPECT_EQ(Encoding_IsAlwaysNormalizedF(latin1, 2, &error), 0);
    EXPECT_EQ(Encoding_IsAlwaysNormalized(utf8, &error), 0);
    EXPECT_EQ(error, nullptr);
    for (ZelkarHandle h : {ascii, utf8, latin1}) Zelkar_FreeHandle(h);
}

TEST(EncodingProperties, NullAndWrongHandlesFail) {
    char* error = nullptr;
    // A numeric getter returns 0 on failure; the error text, not the number, tells a caller that
    // the call failed.
    EXPECT_EQ(Encoding_get_CodePage(0, &error), 0);
    EXPECT_NE(TakeError(error).find("Object reference not set"), std::string::npos);
    // A live handle to an object of another type, to show that the type is checked and not just
    // whether the handle is null.
    const ZelkarHandle color = ValueToPtr(Color::FromArgb(0x12345678));
    // Take yields "<null>" for a null text pointer, which keeps a failed call distinct from one
    // that returns the empty text.
    EXPECT_EQ(Take(Encoding_get_WebName(color, &error)), "<null>");
    EXPECT_NE(TakeError(error).find("Encoding_get_WebName"), std::string::npos);
    // Equals takes any handle: a colour is simply not equal.
    const ZelkarHandle utf8 = Encoding_get_UTF8(&error);
    // The second argument may be anything, null included, and gives a plain 0 without an error.
    EXPECT_EQ(Encoding_Equals(utf8, color, &error), 0);
    EXPECT_EQ(Encoding_Equals(utf8, 0, &error), 0);
    EXPECT_EQ(error, nullptr);
    // The first handle is the object the method runs on, so null there is a failure; the 0
    // returned looks the same as "not equal" and only the error separates them.
    EXPECT_EQ(Encoding_Equals(0, utf8, &error), 0);
    EXPECT_FALSE(TakeError(error).empty());
    // A released handle is no encoding.
    Zelkar_FreeHandle(utf8);
    // No handle is created between the release and this call, so the old value cannot have been
    // given to a new object meanwhile.
    EXPECT_EQ(Encoding_get_IsReadOnly(utf8, &error), 0);
    EXPECT_FALSE(TakeError(error).empty());
    Zelkar_FreeHandle(color);
}

// ---- Text and bytes ------------------------------------------------------------

TEST(EncodingText, BytesOfEachStandardEncoding) {
    struct Case {
        std::shared_ptr<Encoding> encoding;
        Bytes bytes;         // of kMixed
        std::u16string back;  // decoding those bytes
    };
    // The emoji in UTF-16: 0x1F600 - 0x10000 = 0xF600; the upper ten bits, 0x3D, give 0xD83D and
    // the lower ten, 0x200, give 0xDE00. Little-endian order writes that as 3D D8 00 DE. The row
    // order matters, since cases[1] is used again below for the exports.
    const Case cases[] = {
        {Encoding::UTF8(), B({0x41, 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}), kMixed},
        {Encoding::Unicode(), B({0x41, 0, 0xE9, 0, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}), kMixed},
        {Encoding::BigEndianUnicode(), B({0, 0x41, 0, 0xE9, 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00}), kMixed},
        {Encoding::UTF32(), B({0x41, 0, 0, 0, 0xE9, 0, 0, 0, 0xAC, 0x20, 0, 0, 0x00, 0xF6, 0x01, 0}), kMixed},
        {Encoding::UTF32BigEndian(), B({0, 0, 0, 0x41, 0, 0, 0, 0xE9, 0, 0, 0x20, 0xAC, 0, 0x01, 0xF6, 0x00}), kMixed},
        // One '?' per character the page lacks; a surrogate pair is one character.
        {Encoding::ASCII(), B({0x41, '?', '?', '?'}), u"A???"},
        {Encoding::Latin1(), B({0x41, 0xE9, '?', '?'}), u"A\u00E9??"},
        {Encoding::GetEncoding(1252), B({0x41, 0xE9, 0x80, '?'}), u"A\u00E9\u20AC?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding->CodePage());
        EXPECT_EQ(c.encoding->GetBytes(kMixed), c.bytes);
        // Counting and encoding must agree exactly, also where characters are replaced, because a
        // caller may size a buffer from the count.
        EXPECT_EQ(c.encoding->GetByteCount(kMixed), static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(c.encoding->GetString(c.bytes), c.back);
    }
    // Through the exports: the text arrives as UTF-8, the bytes leave as a list.
    char* error = nullptr;
    const ZelkarHandle unicode = Encoding_get_Unicode(&error);
    const std::string mixed = Utf16ToUtf8(kMixed);
    // Five UTF-16 units of two bytes. The UTF-8 input happens to be ten bytes long as well, so the
    // comparison of the bytes that follows is what tells the two apart.
    EXPECT_EQ(Encoding_GetByteCountS(unicode, mixed.c_str(), &error), 10);
    EXPECT_EQ(TakeBytes(Encoding_GetBytesS(unicode, mixed.c_str(), &error)), cases[1].bytes);
    EXPECT_EQ(Take(Encoding_GetString(unicode, cases[1].bytes.data(), 10, &error)), mixed);
    // The empty text: count 0, still a block.
    const IntPtrArray empty = Encoding_GetBytesS(unicode, "", &error);
    EXPECT_EQ(empty.count, 0);
    EXPECT_NE(GetSlot(empty, 0), 0);
    // Called only to free the block; the empty vector it returns is dropped.
    TakeBytes(empty);
    // A null text counts as the empty text, whereas null bytes, tested next, are an error.
    EXPECT_EQ(Encoding_GetByteCountS(unicode, nullptr, &error), 0);
    EXPECT_EQ(error, nullptr);
    // Null bytes fail, also with length 0; a negative length fails.
    EXPECT_EQ(Take(Encoding_GetString(unicode, nullptr, 0, &error)), "<null>");
    EXPECT_NE(TakeError(error).find("bytes"), std::string::npos);
    EXPECT_EQ(Take(Encoding_GetString(unicode, cases[1].bytes.data(), -1, &error)), "<null>");
    EXPECT_FALSE(TakeError(error).empty());
    // With a real pointer, length 0 is valid and gives the empty text, not a null one.
    EXPECT_EQ(Take(Encoding_GetString(unicode, cases[1].bytes.data(), 0, &error)), "");
    EXPECT_EQ(error, nullptr);
    Zelkar_FreeHandle(unicode);
}

TEST(EncodingText, ByteOrderMarksAreOrdinaryCharacters) {
    // Decoding keeps a mark as U+FEFF and encoding never writes the preamble.
    EXPECT_EQ(Encoding::UTF8()->GetString(B({0xEF, 0xBB, 0xBF, 0x41})), u"\uFEFFA");
    // FF FE read as one little-endian unit is 0xFEFF. Nothing is stripped, so a caller who does
    // not want the mark has to skip the preamble before decoding.
    EXPECT_EQ(Encoding::Unicode()->GetString(B({0xFF, 0xFE, 0x41, 0x00})), u"\uFEFFA");
    // The other order's mark is U+FFFE, a noncharacter that still decodes.
    EXPECT_EQ(Encoding::Unicode()->GetString(B({0xFE, 0xFF})), u"\uFFFE");
    // One byte only, although this encoding reports a three-byte preamble; writing the mark is
    // left to the caller.
    EXPECT_EQ(Encoding::UTF8()->GetBytes(u"A"), B({0x41}));
    EXPECT_EQ(Encoding::Unicode()->GetBytes(u"\uFEFF"), B({0xFF, 0xFE}));
}

TEST(EncodingText, InvalidUtf8GivesOneReplacementPerMaximalSubpart) {
    // A maximal subpart is the longest start of a valid sequence, or else a single byte. The last
    // row splits into E1 80, E2, F0 91 92 and F1 BF, which makes four replacements and then A. C0
    // can start nothing valid, so C0 AF gives two.
    const Bytes inputs[] = {
        B({0xF0, 0x9F, 0x41}),              // cut four-byte sequence, then A
        B({0xC0, 0xAF}),                    // overlong
        B({0xED, 0xA0, 0x80}),              // encoded surrogate
        B({0xF4, 0x90, 0x80, 0x80}),        // above U+10FFFF
        B({0xE2, 0x82}),                    // cut at the end
        B({0x80, 0xBF, 0x41, 0xFF, 0xFE}),  // stray continuation bytes and invalid bytes
        B({0xE1, 0x80, 0xE2, 0xF0, 0x91, 0x92, 0xF1, 0xBF, 0x41}),
    };
    for (const auto& in : inputs) {
        const std::string s(in.begin(), in.end());
        // The decoder and Utf8ToUtf16 have to treat malformed input alike, or the same bytes would
        // turn into different text depending on the path they take.
        EXPECT_EQ(Encoding::UTF8()->GetString(in), Utf8ToUtf16(s)) << ::testing::PrintToString(in);
    }
    // Agreement alone would also hold if both converters were wrong in the same way, so two
    // results are spelled out. F0 9F is one valid start and gives one replacement; ED does not
    // allow A0 after it, so ED, A0 and 80 each give their own.
    EXPECT_EQ(Encoding::UTF8()->GetString(inputs[0]), u"\uFFFDA");
    EXPECT_EQ(Encoding::UTF8()->GetString(inputs[2]), u"\uFFFD\uFFFD\uFFFD");
}

TEST(EncodingText, UnpairedSurrogates) {
    // The literal is split in two because a \x escape takes in all hex digits that follow: written
    // in one piece, the b would become part of the number.
    const std::u16string lone = u"a\xD800" u"b\xDC00";
    // The Unicode encodings replace a lone surrogate with U+FFFD, which is EF BF BD in UTF-8 and
    // FD FF in little-endian UTF-16. ASCII cannot hold that character and writes '?'.
    EXPECT_EQ(Encoding::UTF8()->GetBytes(lone), B({'a', 0xEF, 0xBF, 0xBD, 'b', 0xEF, 0xBF, 0xBD}));
    EXPECT_EQ(Encoding::Unicode()->GetBytes(lone), B({'a', 0, 0xFD, 0xFF, 'b', 0, 0xFD, 0xFF}));
    EXPECT_EQ(Encoding::ASCII()->GetBytes(lone), B({'a', '?', 'b', '?'}));
    // Bytes of lone surrogates decode to U+FFFD; a high surrogate before a
    // non-surrogate is replaced alone.
    EXPECT_EQ(Encoding::Unicode()->GetString(B({0x00, 0xDC, 0x41, 0x00})), u"\uFFFDA");
    EXPECT_EQ(Encoding::Unicode()->GetString(B({0x00, 0xD8, 0x41, 0x00})), u"\uFFFDA");
    // One whole unit and half of another; the leftover byte gives a single replacement and is not
    // dropped.
    EXPECT_EQ(Encoding::Unicode()->GetString(B({0x41, 0x00, 0x42})), u"A\uFFFD");  // odd byte
    // Nine bytes: a surrogate value, then 0x110000, which is one above the highest code point,
    // then a single stray byte. Each of the three gives one replacement.
    EXPECT_EQ(Encoding::UTF32()->GetString(B({0x00, 0xD8, 0, 0, 0x00, 0x00, 0x11, 0x00, 0x41})),
              u"\uFFFD\uFFFD\uFFFD");
}

TEST(EncodingText, ExceptionFallbacks) {
    const auto strictUtf8 = WithFallbacks(Encoding::UTF8(), EncoderFallback::ExceptionFallback(),
                                          DecoderFallback::ExceptionFallback());
    try {
        // The index in the message counts UTF-16 units from the start of the text: a and b take 0
        // and 1, so the surrogate is at 2.
        strictUtf8->GetBytes(u"ab\xD800");
        ADD_FAILURE();
    } catch (const EncoderFallbackException& e) {
        EXPECT_STREQ(e.what(), "Unable to translate Unicode character \\uD800 at index 2 to specified code page.");
    }
    try {
        // For decoding the index counts bytes. C3 announces a second byte that never comes, and it
        // stands at 1.
        strictUtf8->GetString(B({0x41, 0xC3}));
        ADD_FAILURE();
    } catch (const DecoderFallbackException& e) {
        EXPECT_STREQ(e.what(), "Unable to translate bytes [C3] at index 1 from specified code page to Unicode.");
    }
    // For text that encodes fully the fallback is never asked, so strict and ordinary output are
    // the same.
    EXPECT_EQ(strictUtf8->GetBytes(kMixed), Encoding::UTF8()->GetBytes(kMixed));

    struct Case {
        std::shared_ptr<Encoding> base;
        std::u16string unmappable;
        Bytes invalid;  // empty: every byte decodes
    };
    // Each row pairs a character the encoding cannot write with bytes it cannot read. In the row
    // for 932 the bad pair follows a valid 0x41, and in the UTF-32 row the value lies far above
    // 0x10FFFF.
    const Case cases[] = {
        {Encoding::ASCII(), u"\u00E9", B({0x80})},
        {Encoding::Latin1(), u"\u20AC", {}},
        {Encoding::GetEncoding(1252), u"\u0100", B({0x81})},
        {Encoding::GetEncoding(932), u"\u00E9", B({0x41, 0x85, 0x40})},
        {Encoding::GetEncoding(936), u"\uAC00", B({0x81, 0x20})},
        {Encoding::Unicode(), u"\xDC00", B({0x00, 0xDC})},
        {Encoding::UTF32(), u"\xD800", B({0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base->CodePage());
        // The strict fallbacks go on a clone. The checks on c.base below rely on that, as they
        // expect the shared encoding to go on replacing without an exception.
        const auto strict =
            WithFallbacks(c.base, EncoderFallback::ExceptionFallback(), DecoderFallback::ExceptionFallback());
        EXPECT_THROW(strict->GetBytes(u"x" + c.unmappable), EncoderFallbackException);
        // Counting must throw too; otherwise a caller would get a size for text that then cannot
        // be encoded.
        EXPECT_THROW(strict->GetByteCount(c.unmappable), EncoderFallbackException);
        EXPECT_NO_THROW(c.base->GetBytes(c.unmappable));
        if (!c.invalid.empty()) {
            EXPECT_THROW(strict->GetString(c.invalid), DecoderFallbackException);
            EXPECT_NE(c.base->GetString(c.invalid).find(u'\uFFFD'), std::u16string::npos);
        }
    }
    // A custom replacement: written in place of each unmappable character,
    // and it must itself encode.
    const auto ascii = WithFallbacks(Encoding::ASCII(), std::make_shared<EncoderReplacementFallback>(u"[?]"),
                                     std::make_shared<DecoderReplacementFallback>(u"<>"));
    // One character may grow to several bytes: here three input characters give five bytes.
    EXPECT_EQ(ascii->GetBytes(u"a\u00E9b"), B({'a', '[', '?', ']', 'b'}));
    // 0x80 and 0xFF are replaced one by one, not as a run.
    EXPECT_EQ(ascii->GetString(B({'a', 0x80, 0xFF, 'b'})), u"a<><>b");
    // The replacement is itself missing from ASCII, so replacing U+00FF would call for another
    // replacement without end. Setting such a fallback succeeds; the failure comes as an
    // ArgumentException on first use.
    const auto recursive = WithFallbacks(Encoding::ASCII(), std::make_shared<EncoderReplacementFallback>(u"\u00E9"), {});
    EXPECT_THROW(recursive->GetBytes(u"\u00FF"), ArgumentException);
    // The same rule for a multi-byte page, which has no U+00E9 either.
    const auto sjis = WithFallbacks(Encoding::GetEncoding(932), std::make_shared<EncoderReplacementFallback>(u"\u00E9"), {});
    EXPECT_THROW(sjis->GetBytes(u"\u00FF"), ArgumentException);
    // An unpaired surrogate in a replacement is refused earlier, by the constructor, since no
    // encoding could write it.
    EXPECT_THROW(EncoderReplacementFallback(u"\xD800"), ArgumentException);
    EXPECT_THROW(DecoderReplacementFallback(u"x\xDC00"), ArgumentException);
}

TEST(EncodingText, MultiBytePagesContinueAfterBadInput) {
    const auto sjis = Encoding::GetEncoding(932);
    // 0x82 0xA0 is HIRAGANA LETTER SMALL A; 0x85 0x40 is unassigned.
    EXPECT_EQ(sjis->GetString(B({0x41, 0x85, 0x40, 0x82, 0xA0, 0x42})).back(), u'B');
    EXPECT_EQ(sjis->GetString(B({0x82, 0xA0})), u"\u3042");
    // Three outcomes in one call: a as one byte, U+00E9 replaced by '?', and the kana as two
    // bytes, four bytes in all.
    EXPECT_EQ(sjis->GetBytes(u"a\u00E9\u3042"), B({'a', '?', 0x82, 0xA0}));
    // Unpaired surrogates, also at the very end, go to the fallback once each.
    EXPECT_EQ(sjis->GetBytes(u"a\xDC00" u"b\xD800"), B({'a', '?', 'b', '?'}));
    const auto strict = WithFallbacks(sjis, EncoderFallback::ExceptionFallback(), DecoderFallback::ExceptionFallback());
    try {
        // The surrogate is the last unit, so there is no next character to reveal the missing
        // partner; the end of the text has to trigger the failure.
        strict->GetBytes(u"ab\xD800");
        ADD_FAILURE();
    } catch (const EncoderFallbackException& e) {
        EXPECT_NE(std::string(e.what()).find("\\uD800 at index 2"), std::string::npos) << e.what();
    }
    try {
        strict->GetString(B({0x41, 0x42, 0x82}));  // lead byte cut at the end
        ADD_FAILURE();
    } catch (const DecoderFallbackException& e) {
        EXPECT_NE(std::string(e.what()).find("[82] at index 2"), std::string::npos) << e.what();
    }
    const auto jis = Encoding::GetEncoding(50220);
    // This page switches character sets with escape sequences, so the output is longer than its
    // characters suggest. The test checks the round trip and the last byte rather than the full
    // sequence.
    const auto bytes = jis->GetBytes(u"\u3041a");
    EXPECT_EQ(jis->GetString(bytes), u"\u3041a");
    EXPECT_EQ(bytes.back(), 'a');  // shift state closed before the ASCII letter
}

TEST(EncodingText, Utf7) {
    // Taken from its own accessor, because GetEncoding refuses page 65000.
    const auto utf7 = Encoding::UTF7();
    // In UTF-7 a '-' can end an encoded run. The literal '-' right after U+263A therefore needs
    // care, and must come back as text and not be swallowed as the end mark.
    const std::u16string text = u"Hi Mom -\u263A-!";
    const auto bytes = utf7->GetBytes(text);
    EXPECT_EQ(utf7->GetString(bytes), text);
    // '+' opens an encoded run, so a literal plus sign is written as "+-".
    EXPECT_EQ(utf7->GetString(B({'A', '+', '-'})), u"A+");
    // The expected bound fits 3 * 10 + 2.
    EXPECT_EQ(utf7->GetMaxByteCount(10), 32);
    EXPECT_EQ(utf7->GetMaxCharCount(0), 1);
}

TEST(EncodingText, MaximumCounts) {
    struct Case {
        std::shared_ptr<Encoding> encoding;
        int32_t maxBytesOf10, maxCharsOf10;
    };
    // The byte bounds fit one spare character times the widest output per unit: (10 + 1) * 3 = 33
    // for UTF-8, * 2 = 22 for UTF-16, * 4 = 44 for UTF-32. They are upper limits, not exact sizes.
    // Of the character bounds, UTF-16 fits 10 / 2 + 1 = 6, and the single-byte pages give one
    // character per byte.
    const Case cases[] = {
        {Encoding::UTF8(), 33, 11},          {Encoding::Unicode(), 22, 6},   {Encoding::UTF32(), 44, 7},
        {Encoding::ASCII(), 11, 10},         {Encoding::Latin1(), 11, 10},   {Encoding::GetEncoding(1252), 11, 10},
        {Encoding::GetEncoding(932), 22, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding->CodePage());
        EXPECT_EQ(c.encoding->GetMaxByteCount(10), c.maxBytesOf10);
        EXPECT_EQ(c.encoding->GetMaxCharCount(10), c.maxCharsOf10);
        EXPECT_GE(c.encoding->GetMaxByteCount(0), 0);
        EXPECT_THROW(c.encoding->GetMaxByteCount(-1), ArgumentOutOfRangeException);
        EXPECT_THROW(c.encoding->GetMaxCharCount(-1), ArgumentOutOfRangeException);
        // With the spare character added, the largest int32 no longer fits the return type, so the
        // call must fail rather than wrap to a small or negative bound.
        EXPECT_THROW(c.encoding->GetMaxByteCount(2147483647), ArgumentOutOfRangeException);
    }
    // Longer replacements raise the bound.
    const auto ascii = WithFallbacks(Encoding::ASCII(), std::make_shared<EncoderReplacementFallback>(u"[?]"),
                                     std::make_shared<DecoderReplacementFallback>(u"<>"));
    // The three-character replacement triples the bound: (10 + 1) * 3 = 33.
    EXPECT_EQ(ascii->GetMaxByteCount(10), 33);
    // Each byte may turn into the two characters "<>", hence 10 * 2.
    EXPECT_EQ(ascii->GetMaxCharCount(10), 20);
    // The reason for the bound: three unmappable characters really need 3 * 3 = 9 bytes, more than
    // the plain ASCII bound of 3 + 1 would allow.
    EXPECT_GE(ascii->GetMaxByteCount(3), ascii->GetByteCount(u"\u00E9\u00E9\u00E9"));

    char* error = nullptr;
    const ZelkarHandle utf8 = Encoding_get_UTF8(&error);
    EXPECT_EQ(Encoding_GetMaxByteCount(utf8, 10, &error), 33);
    EXPECT_EQ(Encoding_GetMaxCharCount(utf8, 10, &error), 11);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(Encoding_GetMaxByteCount(utf8, -1, &error), 0);
    EXPECT_NE(TakeError(error).find("charCount"), std::string::npos);
    // The parameter name in the text shows which of the two calls failed; both return 0.
    EXPECT_EQ(Encoding_GetMaxCharCount(utf8, 2147483647, &error), 0);
    EXPECT_NE(TakeError(error).find("byteCount"), std::string::npos);
    Zelkar_FreeHandle(utf8);
}

TEST(EncodingText, IndexAndCountVariants) {
    const Bytes abc = B({'a', 'b', 'c'});
    EXPECT_EQ(Encoding::ASCII()->GetString(abc, 1, 2), u"bc");
    // An index equal to the size is valid as long as the count is 0.
    EXPECT_EQ(Encoding::ASCII()->GetString(abc, 3, 0), u"");
    EXPECT_EQ(Encoding::ASCII()->GetBytes(u"abc", 0, 1), B({'a'}));
    EXPECT_THROW(Encoding::ASCII()->GetString(abc, -1, 1), ArgumentOutOfRangeException);
    EXPECT_THROW(Encoding::ASCII()->GetString(abc, 0, -1), ArgumentOutOfRangeException);
    // Index and count are each in range by themselves, but 2 + 2 runs past the three bytes.
    EXPECT_THROW(Encoding::ASCII()->GetString(abc, 2, 2), ArgumentOutOfRangeException);
    // Index 4 lies beyond the end, so even a count of 0 does not make it valid.
    EXPECT_THROW(Encoding::ASCII()->GetBytes(u"abc", 4, 0), ArgumentOutOfRangeException);
    EXPECT_EQ(Encoding::ASCII()->GetCharCount(abc), 3);
}

TEST(EncodingText, Convert) {
    char* error = nullptr;
    const ZelkarHandle utf8 = Encoding_get_UTF8(&error);
    const ZelkarHandle unicode = Encoding_get_Unicode(&error);
    const Bytes in = B({'h', 0xC3, 0xA9, '!'});
    // The export returns a bare pointer with no length. The caller must know the size: three
    // characters in UTF-16 make the six bytes compared below.
    uint8_t* out = Encoding_Convert(utf8, unicode, in.data(), 4, &error);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(out, out + 6), B({'h', 0, 0xE9, 0, '!', 0}));
    // The block is registered with the library's allocation list and has to go back through
    // Zelkar_FreeHGlobal, not through free or delete.
    EXPECT_TRUE(AllocationList::Instance().Contains(out));
    Zelkar_FreeHGlobal(out);
    // Index 1 and count 2 are bytes of the source and select C3 A9, one character, which becomes
    // two bytes of UTF-16.
    out = Encoding_ConvertSDBIC(utf8, unicode, in.data(), 4, 1, 2, &error);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Bytes(out, out + 2), B({0xE9, 0}));
    Zelkar_FreeHGlobal(out);
    // Zero bytes: a null pointer and no failure.
    EXPECT_EQ(Encoding_Convert(utf8, unicode, in.data(), 0, &error), nullptr);
    // Index 4 is just past the last byte, which is allowed with count 0.
    EXPECT_EQ(Encoding_ConvertSDBIC(utf8, unicode, in.data(), 4, 4, 0, &error), nullptr);
    EXPECT_EQ(error, nullptr);

    struct Failure {
        ZelkarHandle source, destination;
        const uint8_t* bytes;
        int32_t length, index, count;
        const char* part;
    };
    // The rows keep the other arguments valid, so the text must blame one particular argument.
    // Null bytes fail even with length 0, while a range past the end, such as 3 + 2 > 4, is blamed
    // on 'bytes'. The last row's index and count add up to more than an int32 holds, so a range
    // check that simply added them would wrap and let them through.
    const Failure failures[] = {
        {utf8, unicode, nullptr, 0, 0, 0, "'bytes'"},
        {utf8, unicode, in.data(), -1, 0, 0, "'bytes'"},
        {0, unicode, in.data(), 4, 0, 4, "'srcEncoding'"},
        {utf8, 0, in.data(), 4, 0, 4, "'dstEncoding'"},
        {utf8, unicode, in.data(), 4, -1, 1, "'index'"},
        {utf8, unicode, in.data(), 4, 0, -1, "'count'"},
        {utf8, unicode, in.data(), 4, 3, 2, "'bytes'"},
        {utf8, unicode, in.data(), 4, 2147483647, 2147483647, "'bytes'"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.part);
        EXPECT_EQ(Encoding_ConvertSDBIC(f.source, f.destination, f.bytes, f.length, f.index, f.count, &error), nullptr);
        const std::string text = TakeError(error);
        EXPECT_NE(text.find(f.part), std::string::npos) << text;
        // Convert and ConvertSDBIC report the same arguments, so the text has to carry the name of
        // the export that was called.
        EXPECT_NE(text.find("Encoding_ConvertSDBIC"), std::string::npos) << text;
    }
    EXPECT_EQ(Encoding_Convert(utf8, 0, in.data(), 4, &error), nullptr);
    EXPECT_NE(TakeError(error).find("dstEncoding"), std::string::npos);
    // The destination's fallback rules the characters it lacks.
    const auto strictAscii = WithFallbacks(Encoding::ASCII(), EncoderFallback::ExceptionFallback(), {});
    // Convert takes raw pointers. The temporary shared_ptr objects live until the end of the full
    // expression, so the pointers stay valid during the call.
    EXPECT_THROW(Encoding::Convert(Encoding::UTF8().get(), strictAscii.get(), in), EncoderFallbackException);
    // C3 A9 is decoded first and replaced afterwards, so two source bytes give one '?' and not
    // two.
    EXPECT_EQ(Encoding::Convert(Encoding::UTF8().get(), Encoding::ASCII().get(), in), B({'h', '?', '!'}));
    Zelkar_FreeHandle(utf8);
    Zelkar_FreeHandle(unicode);
}

// ---- Fallbacks, cloning and read-only rules ---------------------------------------

TEST(EncodingFallbacks, ReadOnlyAndClones) {
    char* error = nullptr;
    const ZelkarHandle utf8 = Encoding_get_UTF8(&error);
    // This handle is used again for the clone below, so the same fallback object is refused by the
    // shared encoding and accepted by the writable one.
    const ZelkarHandle fallback = Encoding_get_EncoderFallback(utf8, &error);
    ASSERT_NE(fallback, 0);
    EXPECT_EQ(error, nullptr);

    // A read-only encoding refuses a new fallback, also none (read-only is tested first).
    Encoding_set_EncoderFallback(utf8, fallback, &error);
    EXPECT_NE(TakeError(error).find("read-only"), std::string::npos);
    Encoding_set_EncoderFallback(utf8, 0, &error);
    EXPECT_NE(TakeError(error).find("read-only"), std::string::npos);
    const ZelkarHandle decoderFallback = Encoding_get_DecoderFallback(utf8, &error);
    Encoding_set_DecoderFallback(utf8, decoderFallback, &error);
    EXPECT_NE(TakeError(error).find("read-only"), std::string::npos);

    const ZelkarHandle clone = Encoding_Clone(utf8, &error);
    EXPECT_EQ(Encoding_get_IsReadOnly(clone, &error), 0);
    EXPECT_EQ(Encoding_get_IsReadOnly(utf8, &error), 1);
    // Equality ignores the read-only state: at this point the clone differs from its source in
    // nothing else.
    EXPECT_EQ(Encoding_Equals(clone, utf8, &error), 1);
    EXPECT_EQ(Encoding_GetHashCode(clone, &error), Encoding_GetHashCode(utf8, &error));
    // Sets the fallback the clone already has. This proves that the clone is writable without
    // disturbing the comparisons that follow.
    Encoding_set_EncoderFallback(clone, fallback, &error);
    EXPECT_EQ(error, nullptr);
    // The clone shares the fallback objects.
    EXPECT_EQ(Enc(clone)->GetEncoderFallback(), Enc(utf8)->GetEncoderFallback());
    EXPECT_EQ(Enc(clone)->GetDecoderFallback(), Enc(utf8)->GetDecoderFallback());

    // None on a writable encoding: argument-null, unchanged.
    Encoding_set_DecoderFallback(clone, 0, &error);
    EXPECT_NE(TakeError(error).find("Value cannot be null"), std::string::npos);
    // A refused call must leave the old fallback in place.
    EXPECT_EQ(Enc(clone)->GetDecoderFallback(), Enc(utf8)->GetDecoderFallback());
    // A decoder fallback is not an encoder fallback.
    Encoding_set_EncoderFallback(clone, decoderFallback, &error);
    EXPECT_FALSE(TakeError(error).empty());

    // A new fallback is seen through every handle of the clone and changes equality.
    const ZelkarHandle strict = ObjectToPtr(EncoderFallback::ExceptionFallback());
    // A second handle to the same clone, not another clone. Setting the fallback through it must
    // therefore show through the first handle as well.
    const ZelkarHandle sameClone = ObjectToPtr(Enc(clone));
    Encoding_set_EncoderFallback(sameClone, strict, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(Enc(clone)->GetEncoderFallback(), EncoderFallback::ExceptionFallback());
    EXPECT_EQ(Encoding_Equals(clone, utf8, &error), 0);
    const std::string lone = "\xED\xA0\x80";  // malformed UTF-8 arrives as U+FFFD, which encodes
    // The three malformed bytes arrive as three U+FFFD characters of three bytes each, so 3 * 3 =
    // 9. U+FFFD is a valid character, and so even the exception fallback set above does not fire.
    EXPECT_EQ(Encoding_GetByteCountS(clone, lone.c_str(), &error), 9);
    EXPECT_EQ(error, nullptr);
    // The shared encoding keeps its own fallback.
    EXPECT_NE(Enc(utf8)->GetEncoderFallback(), EncoderFallback::ExceptionFallback());
    // A clone of a clone is another writable encoding.
    const ZelkarHandle again = Encoding_Clone(clone, &error);
    // A different object, yet equal to its source on the next line; since the clone no longer
    // equals the shared UTF-8, the strict fallback must have been carried over.
    EXPECT_NE(Enc(again), Enc(clone));
    EXPECT_EQ(Encoding_Equals(again, clone, &error), 1);

    // The clone has two handles, clone and sameClone, and each is freed on its own.
    for (ZelkarHandle h : {utf8, fallback, decoderFallback, clone, strict, sameClone, again}) Zelkar_FreeHandle(h);
}

TEST(EncodingFallbacks, EqualityOfFallbacks) {
    // Compares a new object with the shared one, so equality goes by the replacement text and not
    // by the address.
    EXPECT_TRUE(EncoderReplacementFallback(u"?").Equals(EncoderFallback::ReplacementFallback().get()));
    EXPECT_FALSE(EncoderReplacementFallback(u"!").Equals(EncoderFallback::ReplacementFallback().get()));
    EXPECT_TRUE(EncoderExceptionFallback().Equals(EncoderFallback::ExceptionFallback().get()));
    // A different kind of fallback is unequal even on the same, decoding side.
    EXPECT_FALSE(DecoderExceptionFallback().Equals(DecoderFallback::ReplacementFallback().get()));
    EXPECT_EQ(DecoderReplacementFallback(u"x").GetHashCode(), DecoderReplacementFallback(u"x").GetHashCode());
    // Encodings of the same page with equal fallbacks are equal.
    const auto a = WithFallbacks(Encoding::ASCII(), std::make_shared<EncoderReplacementFallback>(u"!"), {});
    const auto b = WithFallbacks(Encoding::ASCII(), std::make_shared<EncoderReplacementFallback>(u"!"), {});
    // The two clones hold separately built fallbacks, so this passes only if encodings compare
    // their fallbacks by value; equal encodings must then also hash alike.
    EXPECT_TRUE(a->Equals(b.get()));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_FALSE(a->Equals(Encoding::ASCII().get()));
    // Same character set and unit size, but the byte order, and with it the code page, differs.
    EXPECT_FALSE(Encoding::Unicode()->Equals(Encoding::BigEndianUnicode().get()));
}

TEST(EncodingText, SharedEncodingsFromSeveralThreads) {
    std::vector<std::thread> threads;
    // One slot per thread, allocated before any thread starts. Each thread writes only its own
    // element, so no lock is needed.
    std::vector<int> ok(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &ok] {
            // With t from 0 to 7 this gives 1250 to 1257, a separate page per thread. The lookups
            // of these pages can thus overlap, while the UTF-8 encoding is used by all threads at
            // once.
            const int32_t page = 1250 + t % 9;
            for (int i = 0; i < 50; ++i) {
                const auto e = Encoding::GetEncoding(page);
                const auto bytes = e->GetBytes(u"abc\u00E9");
                // Only the first three characters are compared, because U+00E9 is missing from
                // some of these pages, such as the Cyrillic 1251, and need not come back there.
                if (e->GetString(bytes).substr(0, 3) == u"abc" && Encoding::UTF8()->GetByteCount(kMixed) == 10) ++ok[t];
            }
        });
    }
    // All threads are joined before the counters are read; this orders the writes before the reads
    // and keeps the assertions on the main thread.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(ok[t], 50) << t;
}

// ---- Decoders -------------------------------------------------------------------

TEST(EncodingDecoder, SequencesSplitAcrossCalls) {
    struct Case {
        std::shared_ptr<Encoding> encoding;
        Bytes bytes;
        std::u16string text;
    };
    // Each text starts with a character of several bytes, so most cuts fall inside a sequence. In
    // the row for 54936, 90 30 81 30 is a single four-byte character.
    const Case cases[] = {
        {Encoding::UTF8(), B({0xF0, 0x9F, 0x98, 0x80, 0xC3, 0xA9}), u"\U0001F600\u00E9"},
        {Encoding::Unicode(), B({0x3D, 0xD8, 0x00, 0xDE, 0x41, 0x00}), u"\U0001F600A"},
        {Encoding::BigEndianUnicode(), B({0xD8, 0x3D, 0xDE, 0x00, 0x00, 0x41}), u"\U0001F600A"},
        {Encoding::UTF32(), B({0x00, 0xF6, 0x01, 0x00, 0x41, 0, 0, 0}), u"\U0001F600A"},
        {Encoding::GetEncoding(932), B({0x82, 0xA0, 0x41, 0x82, 0xA2}), u"\u3042A\u3044"},
        {Encoding::GetEncoding(54936), B({0x90, 0x30, 0x81, 0x30, 0x41}), u"\U00010000A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding->CodePage());
        // Decoding in one piece must be right first; otherwise a failure further down would say
        // nothing about splitting.
        ASSERT_EQ(c.encoding->GetString(c.bytes), c.text);
        // Every split point, and one byte per call.
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            // A new decoder for each cut, so no bytes carry over from the cut before. The cuts at
            // 0 and at the full size hand over an empty piece, which must do no harm.
            const auto decoder = c.encoding->GetDecoder();
            const std::span<const uint8_t> all(c.bytes);
            std::u16string got = decoder->GetChars(all.first(cut));
            // The true argument flushes: it tells the decoder that no more bytes will come, so an
            // unfinished sequence would be replaced now instead of kept.
            got += decoder->GetChars(all.subspan(cut), true);
            EXPECT_EQ(got, c.text) << "cut at " << cut;
        }
        const auto decoder = c.encoding->GetDecoder();
        std::u16string got;
        // The span points at the loop variable, which is gone after this step, so the decoder has
        // to keep copies of pending bytes and not the span.
        for (uint8_t b : c.bytes) got += decoder->GetChars(std::span<const uint8_t>(&b, 1));
        // All sequences are complete by now, so flushing with no input must add nothing.
        got += decoder->GetChars({}, true);
        EXPECT_EQ(got, c.text);
    }
}

TEST(EncodingDecoder, StateCountsResetAndFlush) {
    const auto decoder = Encoding::UTF8()->GetDecoder();
    // Together head and tail are A and the emoji F0 9F 98 80, cut in its middle.
    const Bytes head = B({0x41, 0xF0, 0x9F});
    const Bytes tail = B({0x98, 0x80});
    // Counting leaves the state alone.
    EXPECT_EQ(decoder->GetCharCount(head), 1);
    EXPECT_EQ(decoder->GetChars(head), u"A");
    // The tail completes the kept F0 9F to an emoji, which takes two UTF-16 units. Asking twice
    // shows that a count does not use up the kept bytes.
    EXPECT_EQ(decoder->GetCharCount(tail), 2);
    EXPECT_EQ(decoder->GetCharCount(tail), 2);
    EXPECT_EQ(decoder->GetChars(tail), u"\U0001F600");
    // A cut sequence is replaced when flushed, dropped by Reset.
    EXPECT_EQ(decoder->GetChars(head, true), u"A\uFFFD");
    // Leaves F0 9F pending once more, so that Reset has something to drop.
    EXPECT_EQ(decoder->GetChars(head), u"A");
    decoder->Reset();
    // Without the dropped bytes, 98 and 80 are stray continuation bytes with one replacement each;
    // had Reset kept them, the emoji would appear here.
    EXPECT_EQ(decoder->GetChars(tail, true), u"\uFFFD\uFFFD");
    // A UTF-16 high surrogate waits for its partner; flushed alone it is replaced.
    const auto utf16 = Encoding::Unicode()->GetDecoder();
    EXPECT_EQ(utf16->GetChars(B({0x3D, 0xD8})), u"");
    // The kept high surrogate is judged only when the next unit arrives: A is no partner, so the
    // replacement comes out in this call, ahead of A.
    EXPECT_EQ(utf16->GetChars(B({0x41, 0x00})), u"\uFFFDA");
    // The flush finds a lone surrogate and half a unit, and each is replaced separately.
    EXPECT_EQ(utf16->GetChars(B({0x3D, 0xD8, 0x41}), true), u"\uFFFD\uFFFD");
    // Index and count checks.
    EXPECT_THROW(decoder->GetChars(tail, 1, 2), ArgumentOutOfRangeException);
    EXPECT_THROW(decoder->GetChars(tail, -1, 0), ArgumentOutOfRangeException);
    // An index equal to the size with count 0 is valid, as in the encoding's own variant.
    EXPECT_EQ(decoder->GetChars(tail, 2, 0), u"");
}

TEST(EncodingDecoder, FallbackOfTheDecoder) {
    const auto strict = WithFallbacks(Encoding::UTF8(), {}, DecoderFallback::ExceptionFallback());
    const auto decoder = strict->GetDecoder();
    // A decoder starts with the fallback of the encoding that made it.
    EXPECT_EQ(decoder->GetFallback(), DecoderFallback::ExceptionFallback());
    // A cut sequence is no failure until it is flushed.
    EXPECT_EQ(decoder->GetChars(B({0x41, 0xE2, 0x82})), u"A");
    try {
        // 0x41 cannot continue E2 82, so the kept sequence turns out to be invalid here, one call
        // after its bytes came in. Two kept bytes put its start at -2.
        decoder->GetChars(B({0x41}), true);
        ADD_FAILURE();
    } catch (const DecoderFallbackException& e) {
        // The kept bytes lie before the current call's bytes.
        EXPECT_STREQ(e.what(), "Unable to translate bytes [E2][82] at index -2 from specified code page to Unicode.");
    }
    // Drops whatever the failed call left behind, so the input below is decoded from a fresh state
    // under the new fallback.
    decoder->Reset();
    decoder->SetFallback(std::make_shared<DecoderReplacementFallback>(u"#"));
    EXPECT_EQ(decoder->GetChars(B({0xFF, 0x41}), true), u"#A");
    EXPECT_THROW(decoder->SetFallback(nullptr), ArgumentNullException);

    char* error = nullptr;
    const ZelkarHandle utf8 = Encoding_get_UTF8(&error);
    // Two requests must give two objects. Decoders hold pending bytes, and a shared one would mix
    // the streams of two callers, whereas the encodings themselves can be shared.
    const ZelkarHandle d1 = Encoding_GetDecoder(utf8, &error);
    const ZelkarHandle d2 = Encoding_GetDecoder(utf8, &error);
    ASSERT_NE(PtrToObject<Decoder>(d1), nullptr);
    EXPECT_NE(PtrToObject<Decoder>(d1), PtrToObject<Decoder>(d2));
    EXPECT_EQ(Encoding_GetDecoder(0, &error), 0);
    EXPECT_FALSE(TakeError(error).empty());
    for (ZelkarHandle h : {utf8, d1, d2}) Zelkar_FreeHandle(h);
}
