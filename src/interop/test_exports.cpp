// Exports of the test build only: they drive the runtime from plain-C hosts.

#include <cstdio>
#include <string>

#include "../../tests/c_host/zelkar_test_exports.h"
#include "interop/export_frame.hpp"
#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "util/text.hpp"

using namespace zelkar;
using namespace zelkar::interop;

extern "C" {

ZELKAR_API int32_t ZelkarTest_Fail(const char* message, char** error) {
    // The lambda has no return statement, so its result type is spelled out for Guard. A null
    // message becomes an empty one, since std::string cannot be built from null.
    return Guard(__func__, error, [&]() -> int32_t { throw InvalidOperationException(message ? message : ""); });
}

ZELKAR_API char* ZelkarTest_EchoText(const char* text, char** error) {
    return Guard(__func__, error, [&] { return StringToPtr(PtrToString(text)); });
}

// Shows the UTF-16 code units that PtrToString produced, in hexadecimal: "A€" gives "0041 20AC",
// and a character beyond U+FFFF shows as its two surrogates.
ZELKAR_API char* ZelkarTest_DescribeText(const char* text, char** error) {
    return Guard(__func__, error, [&] {
        std::string out;
        for (char16_t c : PtrToString(text)) {
            // The longest piece is a space, four digits and the final null, six bytes in all.
            char buf[8];
            std::snprintf(buf, sizeof buf, out.empty() ? "%04X" : " %04X", static_cast<unsigned>(c));
            out += buf;
        }
        return StringToPtr(Latin1ToUtf16(out));
    });
}

ZELKAR_API char* ZelkarTest_JoinTexts(const char* const* texts, int32_t count, char** error) {
    return Guard(__func__, error, [&] {
        std::u16string joined;
        auto list = PtrToStringArray(texts, count);
        for (size_t i = 0; i < list.size(); ++i) {
            // The bar goes between items only, so empty texts stay visible: "a", "", "b" gives
            // "a||b".
            if (i) joined += u'|';
            joined += list[i];
        }
        return StringToPtr(joined);
    });
}

ZELKAR_API char* ZelkarTest_AbsentText(char** error) {
    // Passes an optional without a value, which is a different case from an empty text.
    return Guard(__func__, error, [&] { return OptionalStringToPtr(std::optional<std::u16string>{}); });
}

ZELKAR_API IntPtrArray ZelkarTest_Points(int32_t n, ZelkarBool withAbsent, char** error) {
    return Guard(__func__, error, [&] {
        // A negative count is refused; zero skips the loop and passes on an empty vector.
        if (n < 0) ThrowArgumentOutOfRange("n");
        std::vector<std::shared_ptr<ValueBox<Point>>> points;
        for (int32_t i = 0; i < n; ++i) {
            // With withAbsent set, indexes 6, 13, 20 and so on hold null, so a host can check gaps
            // among real points. Seven items make six points and one null.
            if (withAbsent && i % 7 == 6) {
                points.push_back(nullptr);
            } else {
                // The coordinates follow the index, so a swapped or misplaced item shows.
                points.push_back(std::make_shared<ValueBox<Point>>(Point{i, -i}));
            }
        }
        return GetIntPtrArray(&points);
    });
}

ZELKAR_API IntPtrArray ZelkarTest_Bytes(const uint8_t* bytes, int32_t length, char** error) {
    return Guard(__func__, error, [&] {
        auto copy = PtrToBytes(bytes, length);
        return GetIntPtrArray(&copy);
    });
}

ZELKAR_API IntPtrArray ZelkarTest_Texts(int32_t n, char** error) {
    return Guard(__func__, error, [&] {
        if (n < 0) ThrowArgumentOutOfRange("n");
        std::vector<std::u16string> texts;
        // The texts are "t0", "t1" and so on, which lets a host check order as well as count.
        for (int32_t i = 0; i < n; ++i) texts.push_back(u"t" + Latin1ToUtf16(std::to_string(i)));
        return GetIntPtrArray(&texts);
    });
}

ZELKAR_API IntPtrArray ZelkarTest_StreamContents(ZelkarHandle stream, char** error) {
    // The temporary owner lives until the end of the full expression, so the raw pointer holds for
    // the whole call.
    return Guard(__func__, error, [&] { return GetIntPtrArray(PtrToObject<Stream>(stream).get()); });
}

ZELKAR_API ZelkarHandle ZelkarTest_CreatePoint(int32_t x, int32_t y, char** error) {
    return Guard(__func__, error, [&] { return ValueToPtr(Point{x, y}); });
}

ZELKAR_API int32_t ZelkarTest_PointX(ZelkarHandle point, char** error) {
    return Guard(__func__, error, [&] { return PtrToValue<Point>(point).X; });
}

ZELKAR_API uint32_t ZelkarTest_ColorArgb(ZelkarHandle color, char** error) {
    return Guard(__func__, error, [&] { return PtrToValue<Color>(color).Argb(); });
}

// Takes no error argument and runs outside Guard. A host can compare the count before and after a
// sequence of calls to see which handles remain.
ZELKAR_API int64_t ZelkarTest_HandleCount(void) {
    return static_cast<int64_t>(HandleTable::Instance().Count());
}

ZELKAR_API int64_t ZelkarTest_BlockCount(void) {
    return static_cast<int64_t>(AllocationList::Instance().Count());
}

}  // extern "C"
