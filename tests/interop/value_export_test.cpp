/*
 * Runs small lambdas through Export and checks which C form the result types take, then what a
 * throwing lambda leaves behind, and finally the converters that turn C arguments into library
 * types. The name passed to Export comes back in the error text after ":   at ". Within a test the
 * calls share one error pointer: it must still be null after successes, and TakeError reads it
 * after a failure. Handles and text blocks live in the HandleTable and AllocationList singletons
 * until they are released.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "interop/value_types/value_export.hpp"
#include "util/stream.hpp"
#include "support/export_results.hpp"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

using zelkar::testing::TakeError;
}  // namespace

TEST(ValueExportFrame, ResultsTakeTheirCForms) {
    char* error = nullptr;
    EXPECT_EQ(Export("F", &error, [] { return true; }), 1);
    // 200 is above 127, so it would turn negative if the byte passed through a signed type.
    EXPECT_EQ(Export("F", &error, [] { return uint8_t{200}; }), 200);
    EXPECT_EQ(Export("F", &error, [] { return 2.5f; }), 2.5f);

    const ZelkarHandle h = Export("F", &error, [] { return Size{5, 0}; });
    EXPECT_NE(h, 0);
    EXPECT_EQ(PtrToValue<Size>(h), (Size{5, 0}));
    HandleTable::Instance().Release(h);
    // A null object is a valid result: it gives handle 0 and sets no error.
    EXPECT_EQ(Export("F", &error, [] { return std::shared_ptr<MemoryStream>(); }), 0);

    char* text = Export("F", &error, [] { return std::u16string(u"h\u00E9"); });
    EXPECT_STREQ(text, "h\xC3\xA9");
    AllocationList::Instance().Free(text);

    // Slot 0 holds the address of a block of text pointers. The texts and the block are separate
    // allocations, and the texts go first because their addresses are read from the block.
    const IntPtrArray texts = Export("F", &error, [] { return std::vector<std::u16string>{u"a", u"b"}; });
    EXPECT_EQ(texts.count, 2);
    auto** block = reinterpret_cast<char**>(GetSlot(texts, 0));
    EXPECT_STREQ(block[1], "b");
    for (int i = 0; i < 2; ++i) AllocationList::Instance().Free(block[i]);
    AllocationList::Instance().Free(block);

    // A list that is absent gives an empty record without an error, whereas an absent text fails
    // the call, as the next test shows.
    const IntPtrArray none = Export("F", &error, [] { return std::optional<std::vector<uint8_t>>{}; });
    EXPECT_EQ(none.count, 0);
    EXPECT_EQ(GetSlot(none, 0), 0);
    const IntPtrArray points = Export("F", &error, [] { return std::vector<Point>{{1, 2}, {3, 4}}; });
    EXPECT_EQ(points.count, 2);
    EXPECT_EQ(PtrToValue<Point>(GetSlot(points, 1)), (Point{3, 4}));
    HandleTable::Instance().Release(GetSlot(points, 0));
    HandleTable::Instance().Release(GetSlot(points, 1));
    int calls = 0;
    Export("F", &error, [&] { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, nullptr);
}

TEST(ValueExportFrame, FailuresGiveTheZeroOfTheForm) {
    char* error = nullptr;
    // A member that gives no text fails the call.
    EXPECT_EQ(Export("Demo_NoText", &error, [] { return std::optional<std::u16string>{}; }), nullptr);
    EXPECT_NE(TakeError(error).find(":   at Demo_NoText"), std::string::npos);

    // The return type must be spelled out. A body that just throws would be deduced as void, and
    // the record form would go untested.
    const IntPtrArray list = Export("Demo_List", &error, []() -> std::vector<std::u16string> {
        throw FormatException("");
    });
    EXPECT_EQ(list.count, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetSlot(list, i), 0);
    // An empty message still gives the colon.
    EXPECT_EQ(TakeError(error), ":   at Demo_List");

    EXPECT_EQ(Export("F", &error, [] { return InstanceArg<MemoryStream>(0)->Length(); }), 0);
    EXPECT_NE(TakeError(error).find("Object reference"), std::string::npos);
}

TEST(ValueExportFrame, ArgumentConversions) {
    // The low eight bits are kept: 0x1FF becomes 0xFF, and so does -1.
    EXPECT_EQ(ByteArg(0x1FF), 0xFF);
    EXPECT_EQ(ByteArg(-1), 0xFF);
    EXPECT_EQ(TextArg(nullptr), u"");
    const uint8_t byte = 7;
    EXPECT_TRUE(BytesArg(&byte, 0, "bytes").empty());
    EXPECT_EQ(BytesArg(&byte, 1, "bytes"), std::vector<uint8_t>{7});
    // Null is refused even for length 0, while a real pointer with length 0 gives an empty list.
    EXPECT_THROW(BytesArg(nullptr, 0, "bytes"), ArgumentNullException);
    EXPECT_THROW(BytesArg(&byte, -1, "bytes"), ArgumentOutOfRangeException);
    EXPECT_THROW(TextListArg(nullptr, -1), ArgumentException);

    const ZelkarHandle p = ValueToPtr(Point{1, 2});
    // Handle 0 stands for the default value here, but AnyArg(0) below holds no value. A wrong kind
    // throws from ValueArg and gives an empty optional from AsValue.
    EXPECT_EQ(ValueArg<Point>(0), Point{});
    EXPECT_THROW(ValueArg<Size>(p), InvalidCastException);  // same layout, other kind
    EXPECT_EQ(AsValue<Point>(AnyArg(p)), (Point{1, 2}));
    EXPECT_FALSE(AsValue<Size>(AnyArg(p)).has_value());
    EXPECT_FALSE(AsValue<Point>(AnyArg(0)).has_value());
    HandleTable::Instance().Release(p);
}

// Failure texts name the types as hosts know them and leave out a parameter
// that has no name.
TEST(ValueExportFrame, FailureTextsNameHostTypesAndNamedParameters) {
    const ZelkarHandle point = ValueToPtr(Point{1, 2});
    const ZelkarHandle stream = ObjectToPtr(std::make_shared<MemoryStream>());
    // A call that must throw, with the exact text its error must carry.
    struct Case {
        std::function<void()> fail;
        std::string text;
    };
    const Case cases[] = {
        {[&] { PtrToValue<Size>(point); }, "Unable to cast object of type 'Point' to type 'Size'."},
        {[&] { PtrToObject<MemoryStream>(point); }, "Unable to cast object of type 'Point' to type 'MemoryStream'."},
        {[&] { PtrToValue<DateTime>(stream); }, "Unable to cast object of type 'MemoryStream' to type 'DateTime'."},
        {[] { ThrowArgumentNull(""); }, "Value cannot be null."},
        {[] { ThrowArgumentNull("stream"); }, "Value cannot be null. (Parameter 'stream')"},
        {[] { ThrowArgumentOutOfRange(nullptr); }, "Specified argument was out of the range of valid values."},
        {[] { ThrowArgument("", "Bad value."); }, "Bad value."},
        {[] { ThrowArgument("count", "Bad value."); }, "Bad value. (Parameter 'count')"},
    };
    for (const Case& c : cases) {
        try {
            c.fail();
            // Reached when nothing was thrown; without it such a case would pass silently.
            ADD_FAILURE() << c.text;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.text);
        }
    }
    char* error = nullptr;
    EXPECT_EQ(Size_get_Width(point, &error), 0);
    // rfind with position 0 tests for a prefix, so the rest of the error text is left open.
    EXPECT_EQ(TakeError(error).rfind("Unable to cast object of type 'Point' to type 'Size'.:", 0), 0u);
}

