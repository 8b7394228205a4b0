// Members by name: the argument-text grammar, the number test, the kind fit
// rules and the Zelkar_Get*/Zelkar_Set* exports on values and settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "generation/api/barcode_settings.hpp"
#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "interop/member_access.hpp"
#include "util/current_culture.hpp"
#include "zelkar_barcode.h"
#include "support/scoped_locale.hpp"

namespace zelkar::interop {
namespace {

// Returns the text of a member as a std::string. A null result becomes "(null)", so a member that
// gave nothing can be told from one whose text is empty. The characters are copied into s before
// Zelkar_FreeHGlobal gives the buffer back; the free also runs for a null pointer.
std::string Text(ZelkarHandle h, const char* name, const char* arguments = nullptr) {
    char* text = Zelkar_GetStringValue(h, name, arguments);
    std::string s = text ? text : "(null)";
    Zelkar_FreeHGlobal(text);
    return s;
}

// Null and empty argument text give no list, which differs from a list without items. The culture
// is pinned to en-US because cases below hold numbers with '.' and ','.
TEST(ParseParaValues, SeparatorsTypeWordsAndUntypedItems) {
    zelkar::testing::ScopedCultureName culture(u"en-US");
    EXPECT_FALSE(ParseParaValues(nullptr).has_value());
    EXPECT_FALSE(ParseParaValues("").has_value());

    // Two spellings of one list. Without a header, ',' parts the items and ':' parts the type word
    // from its value, with blanks around them dropped. In the header "${;:=}" the text before ':'
    // is the item separator and the text after it is the type separator, so "int=5;string=abc"
    // splits at ';' and then at '='.
    for (const char* text : {"int : 5, string : abc", "${;:=}int=5;string=abc"}) {
        const auto list = ParseParaValues(text);
        ASSERT_TRUE(list) << text;
        ASSERT_EQ(list->size(), 2u) << text;
        EXPECT_EQ(std::get<int32_t>((*list)[0]), 5) << text;
        EXPECT_EQ(std::get<std::u16string>((*list)[1]), u"abc") << text;
    }
    // A header without ':' makes its body the item separator only.
    auto bar = ParseParaValues("${|}a : 1|int : 2");
    ASSERT_TRUE(bar);
    ASSERT_EQ(bar->size(), 2u);
    // "a" is no type word, so the item stays whole as text, while "int : 2" shows that " : " still
    // parts type and value under this header.
    EXPECT_EQ(std::get<std::u16string>((*bar)[0]), u"a : 1");
    EXPECT_EQ(std::get<int32_t>((*bar)[1]), 2);

    // One argument item and the value it must parse to. The comparison covers the held kind as
    // well as the value, so the number 5 and the text "5" count as different results.
    struct Item {
        const char* text;
        MemberValue expected;
    };
    // Untyped items become int32_t if they are plain integers in range; 99999999999 is above
    // 2147483647 and stays text, as do forms with a point, an exponent or a group separator. Type
    // words ignore case. A value that does not parse falls back to the value part alone ("int : x"
    // gives "x"), but an unknown or empty type word keeps the whole item. "1,234.5e1" is 1234.5
    // times 10, thus 12345. A handle number that names no object gives Absent, just as 0 does.
    const Item items[] = {
        {"5", int32_t{5}},
        {" -12 ", int32_t{-12}},
        {"5.0", std::u16string(u"5.0")},
        {"1e3", std::u16string(u"1e3")},
        {"1,000", std::u16string(u"1,000")},
        {"99999999999", std::u16string(u"99999999999")},
        {"bool : TRUE", true},
        {"BOOLEAN : false ", false},
        {"int : x", std::u16string(u"x")},
        {"long : 9000000000", int64_t{9000000000}},
        {"double : 1,234.5e1", 12345.0},
        {" : 7", std::u16string(u" : 7")},
        {"colour : red", std::u16string(u"colour : red")},
        {"a : b : c", std::u16string(u"a : b : c")},
        {"intptr : 0", Absent{}},
        {"intptr : 987654321", Absent{}},
        {"", std::u16string()},
    };
    for (const Item& item : items) {
        // The header makes ';' the item separator. With the default ',' the item "1,000" would
        // split in two and the size check would fail. It also keeps the text from being empty, so
        // the "" case yields one empty item instead of no list.
        const std::string joined = std::string("${;}") + item.text;
        const auto list = ParseParaValues(joined.c_str());
        ASSERT_TRUE(list) << item.text;
        ASSERT_EQ(list->size(), 1u) << item.text;
        EXPECT_EQ((*list)[0], item.expected) << item.text;
    }
    // Empty items are kept.
    const auto empties = ParseParaValues("1, , 2");
    ASSERT_TRUE(empties);
    EXPECT_EQ(empties->size(), 3u);
}

TEST(ParseParaValues, DatesAndHandles) {
    const auto list = ParseParaValues("datetime : 2024-02-29 13:45:10, datetime : 2023-02-29");
    ASSERT_TRUE(list);
    // 2024-02-29 is day 738,944 from 0001-01-01.
    EXPECT_EQ(std::get<DateTime>((*list)[0]).Ticks, (738944LL * 86400 + 13 * 3600 + 45 * 60 + 10) * 10'000'000);
    // 2023 is not a leap year, so the date does not parse and the value part comes back as text,
    // without its type word.
    EXPECT_EQ(std::get<std::u16string>((*list)[1]), u"2023-02-29");

    const ZelkarHandle point = ValueToPtr(Point{1, 2});
    // A handle travels inside the argument text as its decimal number. It has to stay alive until
    // the text is parsed, because the parser turns the number back into the object it names.
    const std::string text = "intptr : " + std::to_string(point);
    const auto handles = ParseParaValues(text.c_str());
    ASSERT_TRUE(handles);
    const auto& object = std::get<std::shared_ptr<Object>>((*handles)[0]);
    // The reference form of dynamic_cast throws std::bad_cast if the object is another kind of
    // box, which fails the test.
    EXPECT_EQ(dynamic_cast<ValueBox<Point>&>(*object).value, (Point{1, 2}));
    Zelkar_FreeHandle(point);
}

TEST(IsNumber, FollowsTheCultureSeparators) {
    zelkar::testing::ScopedCultureName culture(u"en-US");
    // Digits on one side of the decimal point are enough, the exponent may carry a sign, and
    // blanks around the number are allowed.
    for (const char* yes : {"1", "+1", "-1.5", "1.", ".5", "1e5", "1E+5", "1,000", "1,000,000", " 12 "})
        EXPECT_TRUE(IsNumber(PtrToString(yes))) << yes;
    // "1,00" fails because a group needs three digits, "1.5,000" because a group separator may not
    // follow the decimal point, and "1e5e6" because one exponent is the limit.
    for (const char* no : {"", " ", ".", "+", "-", "e5", "1e", "1e5e6", "1,00", "1.5,000", "1..2", "abc", "1-2", "e"})
        EXPECT_FALSE(IsNumber(PtrToString(no))) << no;
    // Digits taken with an exponent or a group separator do not count.
    EXPECT_FALSE(IsNumber(u".e5"));
    // In de-DE the separators swap roles: '.' groups digits and ',' starts the fraction. "1,5.000"
    // is therefore the counterpart of the rejected "1.5,000". This object is declared second and
    // so is destroyed before the en-US one.
    zelkar::testing::ScopedCultureName german(u"de-DE");
    EXPECT_TRUE(IsNumber(u"1.000"));
    EXPECT_TRUE(IsNumber(u"1,5"));
    EXPECT_FALSE(IsNumber(u"1,5.000"));
}

// A missing list and an empty one both fit a member without parameters. Otherwise the counts must
// agree and the arguments must fit the parameter kinds by position.
TEST(IsTypeEq, ArgumentsAgainstParameters) {
    using K = MemberKind;
    EXPECT_TRUE(IsTypeEq(std::nullopt, {}));
    EXPECT_TRUE(IsTypeEq(std::vector<MemberValue>{}, {}));
    EXPECT_FALSE(IsTypeEq(std::nullopt, {K::Int32}));
    EXPECT_TRUE(IsTypeEq(std::vector<MemberValue>{int32_t{1}, std::u16string(u"a")}, {K::Int32, K::Text}));
    EXPECT_FALSE(IsTypeEq(std::vector<MemberValue>{int32_t{1}}, {K::Int32, K::Int32}));
    // An int32_t fits an enum parameter, yet the last check shows it is not widened to Int64. An
    // Object parameter takes a text but refuses Absent.
    EXPECT_TRUE(IsTypeEq(std::vector<MemberValue>{int32_t{1}}, {K::Enum}));
    EXPECT_TRUE(IsTypeEq(std::vector<MemberValue>{std::u16string(u"a")}, {K::Object}));
    EXPECT_FALSE(IsTypeEq(std::vector<MemberValue>{Absent{}}, {K::Object}));
    EXPECT_FALSE(IsTypeEq(std::vector<MemberValue>{int32_t{1}}, {K::Int64}));
}

// Values are boxed behind handles, so a write by name changes the boxed copy, which PtrToValue
// then reads back.
TEST(MemberExports, ValuesByName) {
    const ZelkarHandle point = ValueToPtr(Point{3, 4});
    EXPECT_EQ(Zelkar_GetIntValue(point, "X", nullptr), 3);
    // A trailing '*' makes the name a prefix.
    EXPECT_EQ(Zelkar_GetIntValue(point, "X*", nullptr), 3);
    Zelkar_SetIntValue(point, "X", nullptr, 5);
    EXPECT_EQ(PtrToValue<Point>(point), (Point{5, 4}));
    // Offset has two parameters: called only with a fitting argument text.
    Zelkar_SetIntValue(point, "Offset", "int : 1, int : 1", 0);
    EXPECT_EQ(PtrToValue<Point>(point), (Point{6, 5}));
    // Without argument text the 9 itself is the one argument on offer. Offset wants two, so it is
    // not called and the point stays (6, 5).
    Zelkar_SetIntValue(point, "Offset", nullptr, 9);
    EXPECT_EQ(PtrToValue<Point>(point), (Point{6, 5}));
    EXPECT_EQ(Zelkar_GetBoolValue(point, "IsEmpty", nullptr), 0);
    // A kind that does not fit, an unknown name, handle 0: no result.
    EXPECT_EQ(Zelkar_GetDoubleValue(point, "X", nullptr), 0.0);
    EXPECT_EQ(Zelkar_GetIntValue(point, "Z", nullptr), 0);
    EXPECT_EQ(Zelkar_GetIntValue(0, "X", nullptr), 0);
    EXPECT_EQ(Text(point, "X"), "(null)");
    EXPECT_EQ(Zelkar_GetIntPtr(point, "Nothing", nullptr), 0);

    const ZelkarHandle rect = ValueToPtr(Rectangle{1, 2, 10, 20});
    // Right is X + Width, 1 + 10 = 11.
    EXPECT_EQ(Zelkar_GetIntValue(rect, "Right", nullptr), 11);
    // The untyped "5, 5" parses to two int32_t values, which fit the two parameters. The point
    // lies inside 1..11 by 2..22; 50 lies beyond the right edge.
    EXPECT_EQ(Zelkar_GetBoolValue(rect, "Contains", "5, 5"), 1);
    EXPECT_EQ(Zelkar_GetBoolValue(rect, "Contains", "50, 5"), 0);
    EXPECT_EQ(Zelkar_GetBoolValue(rect, "Contains", nullptr), 0);  // parameters: no fit
    // A property holding a value type comes back as a handle of its own, which has to be freed
    // like the others.
    const ZelkarHandle location = Zelkar_GetIntPtr(rect, "Location", nullptr);
    EXPECT_EQ(PtrToValue<Point>(location), (Point{1, 2}));
    // A read-only property is not written.
    Zelkar_SetIntValue(rect, "Right", nullptr, 0);
    EXPECT_EQ(Zelkar_GetIntValue(rect, "Right", nullptr), 11);

    const ZelkarHandle colour = ValueToPtr(Color::FromArgb(0x12345678));
    // The bytes of 0x12345678 are alpha 0x12, red 0x34, green 0x56 and blue 0x78, which is why R
    // reads 0x34 further down when fetched as an object.
    EXPECT_EQ(Zelkar_GetIntValue(colour, "ToArgb", nullptr), 0x12345678);
    EXPECT_EQ(Zelkar_GetIntValue(colour, "R", nullptr), 0);  // a byte is not an integer kind
    const ZelkarHandle red = Zelkar_GetIntPtr(colour, "R", nullptr);
    EXPECT_EQ(dynamic_cast<ValueBox<uint8_t>&>(*HandleTable::Instance().Find(red)).value, 0x34);

    // Day 738,944 plus 3600 seconds is 01:00 on 2024-02-29. Date must cut that hour off again.
    DateTime date{(738944LL * 86400 + 3600) * 10'000'000, DateTimeKind::Utc};
    const ZelkarHandle when = ValueToPtr(date);
    EXPECT_EQ(Zelkar_GetIntValue(when, "Year", nullptr), 2024);
    EXPECT_EQ(Zelkar_GetIntValue(when, "Month", nullptr), 2);
    EXPECT_EQ(Zelkar_GetIntValue(when, "Day", nullptr), 29);
    EXPECT_EQ(Zelkar_GetIntValue(when, "Hour", nullptr), 1);
    EXPECT_EQ(Zelkar_GetIntValue(when, "Kind", nullptr), static_cast<int32_t>(DateTimeKind::Utc));
    const ZelkarHandle day = Zelkar_GetDateTimeValue(when, "Date", nullptr);
    EXPECT_EQ(PtrToValue<DateTime>(day).Ticks, 738944LL * 86400 * 10'000'000);
    // The date getter answers an unknown name with a real handle to a date of zero ticks, not with
    // handle 0, so even this result needs freeing.
    const ZelkarHandle none = Zelkar_GetDateTimeValue(when, "Nothing", nullptr);
    ASSERT_NE(none, 0);
    EXPECT_EQ(PtrToValue<DateTime>(none).Ticks, 0);
    for (ZelkarHandle h : {point, rect, location, colour, red, when, day, none}) Zelkar_FreeHandle(h);
}

TEST(MemberExports, SettingsByName) {
    const ZelkarHandle settings = ObjectToPtr(std::make_shared<generation::BarcodeSettings>());
    EXPECT_EQ(Zelkar_GetIntValue(settings, "Type", nullptr), 9);
    Zelkar_SetIntValue(settings, "Type", nullptr, 24);
    EXPECT_EQ(Zelkar_GetIntValue(settings, "Type", nullptr), 24);
    Zelkar_SetStringValue(settings, "Data", nullptr, "by name");
    EXPECT_EQ(Text(settings, "Data"), "by name");
    // Data2D shows the text that was written through Data.
    EXPECT_EQ(Text(settings, "Data2D"), "by name");
    Zelkar_SetBoolValue(settings, "HasBorder", nullptr, 1);
    EXPECT_EQ(Zelkar_GetBoolValue(settings, "HasBorder", nullptr), 1);
    // Single-precision properties do not fit the double exports.
    Zelkar_SetDoubleValue(settings, "BarHeight", nullptr, 40);
    EXPECT_EQ(Zelkar_GetDoubleValue(settings, "BarHeight", nullptr), 0.0);
    // The field is read directly, because the 0.0 from the getter would look the same whether or
    // not the write had gone through.
    EXPECT_EQ(PtrToObject<generation::BarcodeSettings>(settings)->BarHeight, 15.0f);
    // Colours travel as objects.
    const ZelkarHandle red = ValueToPtr(Color::FromArgb(0xFFFF0000u));
    Zelkar_SetIntPtr(settings, "BackColor", red);
    const ZelkarHandle back = Zelkar_GetIntPtr(settings, "BackColor", nullptr);
    EXPECT_EQ(PtrToValue<Color>(back).Argb(), 0xFFFF0000u);
    // An object the member cannot take changes nothing.
    const ZelkarHandle point = ValueToPtr(Point{1, 1});
    // The box holds a Point and the member wants a Color, so the red set before must survive.
    Zelkar_SetIntPtr(settings, "BackColor", point);
    EXPECT_EQ(PtrToObject<generation::BarcodeSettings>(settings)->BackColor.Argb(), 0xFFFF0000u);
    Zelkar_SetIntPtr(settings, "TopText", point);
    EXPECT_EQ(Text(settings, "TopText"), "");
    for (ZelkarHandle h : {settings, red, back, point}) Zelkar_FreeHandle(h);
}

// A class of the test's own: a method of one integer parameter, a method
// without parameters, and members inherited from a base.
class Base : public Object {
public:
    // Differs from the numbers the test stores in last, so the result shows which class's property
    // answered.
    int32_t inherited = 70;
};
// Set stores its argument in last, and both Set and Next raise calls, so the test can count how
// often a method really ran.
class Counter : public Base {
public:
    int32_t last = 0;
    int32_t calls = 0;
};

// Adds both classes to the shared registry. The function-local static runs the lambda on the first
// call alone, so calling this again does not register the members twice.
void RegisterCounter() {
    static const bool once = [] {
        auto& r = MemberRegistry::Instance();
        r.Add(typeid(Base), nullptr,
              {Property<Base>(u"Value", MemberKind::Int32, [](Base& b) -> MemberValue { return b.inherited; }),
               Property<Base>(u"Origin", MemberKind::Int32, [](Base& b) -> MemberValue { return b.inherited; })});
        // Naming Base here as the parent is what lets a lookup on a Counter reach Origin, which is
        // registered for Base.
        r.Add(typeid(Counter), &typeid(Base),
              {Method<Counter>(u"Set", MemberKind::Void, {MemberKind::Int32},
                               [](Counter& c, const std::vector<MemberValue>& a) -> MemberValue {
                                   // The declared parameter list {Int32} is what this read relies
                                   // on; std::get throws if the argument holds another kind.
                                   c.last = std::get<int32_t>(a[0]);
                                   ++c.calls;
                                   return Absent{};
                               }),
               Method<Counter>(u"Next", MemberKind::Int32, {},
                               [](Counter& c, const std::vector<MemberValue>&) -> MemberValue { return ++c.calls; }),
               Property<Counter>(u"Value", MemberKind::Int32, [](Counter& c) -> MemberValue { return c.last; })});
        return true;
    }();
    (void)once;
}

TEST(MemberExports, MethodsAndInheritedMembers) {
    RegisterCounter();
    auto counter = std::make_shared<Counter>();
    const ZelkarHandle h = ObjectToPtr(counter);
    // Without argument text the value 4 becomes the argument of Set. When a text is given, as in
    // the next call, its 7 is used and the 4 is ignored.
    Zelkar_SetIntValue(h, "Set", nullptr, 4);
    EXPECT_EQ(counter->last, 4);
    Zelkar_SetIntValue(h, "Set", "int : 7", 4);
    EXPECT_EQ(counter->last, 7);
    // A method without parameters runs for an empty argument text only.
    EXPECT_EQ(Zelkar_GetIntValue(h, "Next", nullptr), 3);
    // One argument does not fit a method without parameters, so Next does not run and calls stays
    // at 3: two from Set and one from the Next before.
    EXPECT_EQ(Zelkar_GetIntValue(h, "Next", "1"), 0);
    EXPECT_EQ(counter->calls, 3);
    // The class's own property comes before the inherited one of that name.
    EXPECT_EQ(Zelkar_GetIntValue(h, "Value", nullptr), 7);
    EXPECT_EQ(Zelkar_GetIntValue(h, "Origin", nullptr), 70);
    // Methods come before properties for a prefix.
    EXPECT_EQ(Zelkar_GetIntValue(h, "N*", nullptr), 4);
    Zelkar_FreeHandle(h);
}

}  // namespace
}  // namespace zelkar::interop
