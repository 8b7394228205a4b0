/*
 * These are GoogleTest cases for a regular-expression engine with .NET syntax, checked first
 * through its C++ class and then through the C-style exports that hosts call. Most cases are rows
 * of a local table: a loop builds a Regex from the pattern, runs it on an input and compares texts
 * converted to UTF-8. The cache is shared by the whole process, so cases that change it or the
 * culture use a fixture that restores both. Export cases pass handles and an error pointer, take
 * over returned strings and arrays through small helpers, and free their handles at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "interop/value_types/regex.hpp"
#include "util/current_culture.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"
#include "support/export_results.hpp"

using namespace zelkar;
using namespace zelkar::interop;
using namespace zelkar::regex;

namespace {

using zelkar::testing::Take;
using zelkar::testing::TakeError;

// Literals are written as UTF-8 and converted here, because Regex works on UTF-16. Indexes and
// lengths in the expectations therefore count UTF-16 units, not bytes.
std::u16string U(const char* s) { return Utf8ToUtf16(s); }
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

std::shared_ptr<Regex> Rx(const char* pattern, int32_t options = 0) { return Regex::Create(U(pattern), options); }

// Consumes the returned array: slot 0 holds a pointer to a block of count string pointers. Each
// string is copied before it is freed, and the block goes last because the loop still reads
// pointers from it. Call it once per array, since afterwards the pointers inside the array dangle.
std::vector<std::string> TakeTexts(const IntPtrArray& list) {
    std::vector<std::string> out;
    auto** block = reinterpret_cast<char**>(GetSlot(list, 0));
    for (int i = 0; i < list.count; ++i) {
        out.emplace_back(block[i]);
        Zelkar_FreeHGlobal(block[i]);
    }
    Zelkar_FreeHGlobal(block);
    return out;
}

// Matches() makes the collection search, so on a slow pattern the timeout exception comes out of
// this helper.
std::vector<std::string> Values(const MatchCollection& c) {
    std::vector<std::string> out;
    for (const auto& m : c.Matches()) out.push_back(U8(m->Value()));
    return out;
}

std::vector<std::string> Texts(const std::vector<std::u16string>& v) {
    std::vector<std::string> out;
    for (const auto& s : v) out.push_back(U8(s));
    return out;
}

// A backtracking pattern that takes exponential time on a near-match.
constexpr const char* kCatastrophic = "^(a+)+$";
// The final '!' makes $ fail after the run of a's. The engine then retries the ways to divide the
// run between the inner and the outer plus, and a run of n letters has 2^(n-1) of them.
const std::u16string kCatastrophicInput = u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!";

// The result is a handle that the calling test must pass to Zelkar_FreeHandle. Ticks count 10000
// to the millisecond, so Span(-10000) is -1 ms, the value for no limit.
ZelkarHandle Span(int64_t ticks) { return ValueToPtr(TimeSpan{ticks}); }

// Keeps the process-wide cache as every test expects to find it.
class RegexCacheTest : public ::testing::Test {
protected:
    // Capacity 0 empties the cache, and 15 then restores the size the tests expect at the start.
    // Setting 15 alone would leave entries from an earlier test in place and upset the counts.
    void SetUp() override { RegexCache::Instance().SetCapacity(0); RegexCache::Instance().SetCapacity(15); }
    // The culture is put back as well, because it decides how later patterns compare letters and
    // which cache key they get.
    void TearDown() override { SetUp(); SetCurrentCultureName(DefaultCultureName()); }
};

}  // namespace

// ---- Groups -------------------------------------------------------------------------

TEST(Regex, GroupsAreNumberedUnnamedFirstThenNamed) {
    struct Case {
        const char* pattern;
        int32_t options;
        std::vector<std::string> names;
    };
    // Unnamed groups take the low numbers wherever they stand, so in (?'a'x)(y)(?<b>z)(w) the
    // groups y and w are 1 and 2 and the named ones follow. A numeric name keeps its number and
    // may leave a gap, as 5 does after 1. Explicit capture drops unnamed groups only where it is
    // in force, inline scopes included. Parentheses in a set, in a comment or after a backslash
    // open no group.
    const Case cases[] = {
        {"abc", 0, {"0"}},
        {"(?<year>\\d+)-(\\d+)", 0, {"0", "1", "year"}},
        {"(?'a'x)(y)(?<b>z)(w)", 0, {"0", "1", "2", "a", "b"}},
        {"(?<5>x)(y)", 0, {"0", "1", "5"}},
        {"(?<x>a)|(?<x>b)", 0, {"0", "x"}},
        {"(a)(?<n>b)(c)", kExplicitCapture, {"0", "n"}},
        {"(?n:(a))(b)", 0, {"0", "1"}},
        {"(?n)(a)(?-n)(b)", 0, {"0", "1"}},
        {"(?:a)(?=b)(?!c)(?<=d)(?<!e)(?>f)(g)", 0, {"0", "1"}},
        {"[(](\\()", 0, {"0", "1"}},
        {"(a) # (not a group)\n(b)", kIgnorePatternWhitespace, {"0", "1", "2"}},
        {"(?#comment)(a)", 0, {"0", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Texts(Rx(c.pattern, c.options)->GetGroupNames()), c.names);
    }

    auto r = Rx("(?<year>\\d+)-(\\d+)");
    // year opens first in the pattern but gets number 2, because the unnamed day-like group is
    // numbered before it.
    EXPECT_EQ(r->GroupNumberFromName(u"year"), 2);
    EXPECT_EQ(r->GroupNumberFromName(u"1"), 1);
    EXPECT_EQ(r->GroupNumberFromName(u"3"), -1);
    EXPECT_EQ(r->GroupNumberFromName(u"month"), -1);
    EXPECT_EQ(U8(r->GroupNameFromNumber(2)), "year");
    EXPECT_EQ(U8(r->GroupNameFromNumber(1)), "1");
    // Unknown lookups do not throw: a number without a group gives an empty name, and a name
    // without a group gives -1.
    EXPECT_EQ(U8(r->GroupNameFromNumber(7)), "");
    auto m = r->Match(u"on 2024-05!");
    ASSERT_TRUE(m->Success());
    EXPECT_EQ(U8(m->GroupByName(u"year")->Value()), "2024");
    EXPECT_EQ(U8(m->GroupByNumber(1)->Value()), "05");
    // Group positions are counted from the start of the input: "on " takes 0 to 2, so the year
    // begins at 3.
    EXPECT_EQ(m->GroupByNumber(2)->Index(), 3);
    // A number outside the pattern still yields a group object, which reports no success, so
    // callers need not test for null.
    EXPECT_FALSE(m->GroupByNumber(9)->Success());

    // One name shared by two alternatives: whichever took part.
    auto shared = Rx("(?<x>a)|(?<x>b)")->Match(u"b");
    EXPECT_EQ(U8(shared->GroupByName(u"x")->Value()), "b");
    // (a)? takes no part when the input is just "b", yet it keeps its place in the list. Without
    // that, group 2 would move to index 1.
    auto groups = Rx("(a)?(b)")->Match(u"b")->Groups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_FALSE(groups[1]->Success());
    EXPECT_TRUE(groups[2]->Captures().size() == 1);
}

// ---- Syntax -------------------------------------------------------------------------

TEST(Regex, DotNetSyntaxIsTranslated) {
    struct Case {
        const char* pattern;
        int32_t options;
        const char* input;
        const char* match;  // nullptr: no match
    };
    // Several rows hold syntax that ICU would read differently. [a-z-[m-z-[p]]] is a-z without
    // m-z, but with p kept, so "zpab" gives "pab". {,3} and && are plain text, and a hyphen after
    // \w in a set is a literal. In [[:alpha:]] the letters of the name do not count, so 'a' is
    // passed over and '[' matches. ECMAScript narrows \w and \s to ASCII, which is why only "t" is
    // found between the accented letters.
    const Case cases[] = {
        {"[a-z-[aeiou]]+", 0, "aehllo", "hll"},
        {"a b # comment\n c", kIgnorePatternWhitespace, "xabc", "abc"},
        {"a[ ]b", kIgnorePatternWhitespace, "a b", "a b"},
        {"a\\ b", kIgnorePatternWhitespace, "a b", "a b"},
        {"(?x) a b", 0, "ab", "ab"},
        {"(?i)ABC", 0, "xabc", "abc"},
        {"(?i:a)b", 0, "AB Ab", "Ab"},
        {"x{,3}", 0, "x{,3}", "x{,3}"},
        {"a{2}", 0, "aaa", "aa"},
        {"a{1,2}?", 0, "aaa", "a"},
        {"{", 0, "{", "{"},
        {"a}", 0, "a}", "a}"},
        {"[]a]+", 0, "]a]", "]a]"},
        {"[a-]+", 0, "-a-", "-a-"},
        {"[[]", 0, "[", "["},
        {"[[:alpha:]]", 0, "a[", "["},
        {"[\\w-.]+@", 0, "to: a-b.c@d", "a-b.c@"},
        {"[\\w-[\\d]]+", 0, "1ab2", "ab"},
        {"[a-z-[m-z-[p]]]+", 0, "zpab", "pab"},
        {"\\p{IsBasicLatin}+", 0, "\xC3\xA9" "ab" "\xC3\xA9", "ab"},
        {"(?I)abc", 0, "ABC", "ABC"},
        {"(?<a_b>x)\\k<a_b>", 0, "xx", "xx"},
        {"[a&&b]+", 0, "a&&b", "a&&b"},
        {"\\x41\\u0042\\103", 0, "ABC", "ABC"},
        {"\\cA", 0, "\x01", "\x01"},
        {"[\\b]", 0, "\b", "\b"},
        {"\\p{Lu}+", 0, "abCDe", "CD"},
        {"\\p{IsGreek}+", 0, "a\xCE\xB1\xCE\xB2" "c", "\xCE\xB1\xCE\xB2"},
        {"(?<q>['\"]).*?\\k<q>", 0, "say 'hi' now", "'hi'"},
        {"(?<q>x)\\k'q'", 0, "xx", "xx"},
        {"(a)\\1", 0, "baa", "aa"},
        {"(a)\\11", 0, "aa1 a\t", "a\t"},  // \11 is no group: octal 9
        {"^b", kMultiline, "a\nb", "b"},
        {"a$", 0, "a\n", "a"},
        {"a.b", 0, "a\nb", nullptr},
        {"a.b", kSingleline, "a\nb", "a\nb"},
        {"a.b", 0, "a\rb", "a\rb"},  // only \n ends a line
        {"\\w+", 0, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        {"\\w+", kECMAScript, "\xC3\xA9t\xC3\xA9", "t"},
        {"[\\d]+", kECMAScript, "x12", "12"},
        {"\\s", kECMAScript, "a\xC2\xA0 b", " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        auto m = Rx(c.pattern, c.options)->Match(U(c.input));
        if (c.match) {
            // ASSERT leaves the whole test at the first missing match, so the rows after it do not
            // run. The value is read only once a match is certain.
            ASSERT_TRUE(m->Success());
            EXPECT_EQ(U8(m->Value()), c.match);
        } else {
            EXPECT_FALSE(m->Success());
        }
    }
}

// Callers rely on two kinds of failure: ArgumentException for a malformed pattern and
// NotSupportedException for a well-formed one that the engine does not serve. The message must
// carry the text in the table, and some rows pin the offset too.
TEST(Regex, PatternFailuresNameTheFaultAndOffset) {
    struct Case {
        const char* pattern;
        int32_t options;
        const char* text;  // expected within the message
        bool notSupported;
    };
    // Offsets count from 0 and may equal the pattern's length. "(a" is only known to be unclosed
    // at its end, offset 2, while "a)" is reported at the bracket itself, offset 1.
    const Case cases[] = {
        {"(a", 0, "at offset 2. Not enough )'s.", false},
        {"a)", 0, "at offset 1. Too many )'s.", false},
        {"[ab", 0, "Unterminated [] set.", false},
        {"*a", 0, "at offset 0. Quantifier '*' following nothing.", false},
        {"a**", 0, "at offset 2. Nested quantifier '*'.", false},
        {"a*+", 0, "Nested quantifier '+'.", false},
        {"a{3,2}", 0, "Illegal {x,y} with x > y.", false},
        {"ab\\", 0, "at offset 2. Illegal \\ at end of pattern.", false},
        {"\\q", 0, "Unrecognized escape sequence \\q.", false},
        {"\\x4", 0, "Insufficient hex digits.", false},
        {"\\c", 0, "Missing control character.", false},
        {"\\2(a)", 0, "Reference to undefined group number 2.", false},
        {"\\k<nope>", 0, "Reference to undefined group name 'nope'.", false},
        {"\\kx", 0, "Malformed \\k<...> named back reference.", false},
        {"(?<>a)", 0, "Invalid group name", false},
        {"(?<0>a)", 0, "Capture number cannot be zero.", false},
        {"(?z)", 0, "Unrecognized grouping construct.", false},
        {"(?#open", 0, "Unterminated (?#...) comment.", false},
        {"[z-a]", 0, "[x-y] range in reverse order.", false},
        {"\\p{Lu", 0, "Incomplete \\p{X} character escape.", false},
        {"\\p{NoSuchThing}", 0, "Invalid pattern '\\p{NoSuchThing}'", false},
        {"(?(a)b|c)", 0, "conditional", true},
        {"(?<a-b>x)", 0, "balancing", true},
        {"(?<=a+)b", 0, "look-behind", true},
        {"(a)\\1", kNonBacktracking, "NonBacktracking", true},
        {"(?=a)", kNonBacktracking, "NonBacktracking", true},
        {"(?>a)", kNonBacktracking, "NonBacktracking", true},
    };
    // This builds 40 nested set subtractions around [b], with as many closing brackets as opening
    // ones. The brackets balance, so the refusal comes from the depth and not from an unterminated
    // set.
    std::string deep;
    for (int k = 0; k < 40; ++k) deep += "[a-z-";
    deep += "[b]" + std::string(40, ']');
    EXPECT_THROW(Regex::Create(U(deep.c_str())), ArgumentException);
    // Deep group nesting fails cleanly beyond ICU's limit; a long input needs no deep stack.
    const std::u16string nested = std::u16string(50, u'(') + u"a" + std::u16string(50, u')');
    EXPECT_TRUE(Regex::Create(nested)->IsMatch(u"a"));
    const std::u16string tooDeep = std::u16string(20000, u'(') + u"a" + std::u16string(20000, u')');
    EXPECT_THROW(Regex::Create(tooDeep), ArgumentException);
    // The group repeats 200000 times before the c, giving a length of 200000 + 1. An engine that
    // recursed once per repetition would need a stack to match.
    EXPECT_EQ(Rx("(a|b)*c")->Match(std::u16string(200000, u'a') + u"c")->Length(), 200001);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // ADD_FAILURE records that a pattern was wrongly accepted and lets the loop go on. An
        // exception of some other type is not caught here and ends the test.
        try {
            Regex::Create(U(c.pattern), c.options);
            ADD_FAILURE() << "no failure";
        } catch (const NotSupportedException& e) {
            EXPECT_TRUE(c.notSupported) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        } catch (const ArgumentException& e) {
            EXPECT_FALSE(c.notSupported) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
        }
    }
    // Non-backtracking serves the constructs it allows.
    EXPECT_EQ(U8(Rx("(a|b)+c", kNonBacktracking)->Match(u"xabac")->Value()), "abac");
}

// A bad option set or timeout has to be refused by Create itself, before there is an object to
// search with.
TEST(Regex, OptionsAndTimeoutsAreCheckedWhenBuilt) {
    // 0x800 lies just above the highest accepted bit, and -1 sets every bit. The other values are
    // combinations whose flags exclude each other.
    const int32_t refused[] = {0x800, -1, kECMAScript | kRightToLeft, kECMAScript | kExplicitCapture,
                               kECMAScript | kSingleline, kECMAScript | 128, kNonBacktracking | kRightToLeft,
                               kNonBacktracking | kECMAScript};
    for (int32_t o : refused) EXPECT_THROW(Regex::Create(u"a", o), ArgumentOutOfRangeException) << o;
    // The first value sets all eleven bits except the two modes that restrict their companions.
    // Options() must return the same number that was passed in.
    const int32_t accepted[] = {0x7FF & ~(kECMAScript | kNonBacktracking),
                                kECMAScript | kIgnoreCase | kMultiline | kCompiled | kCultureInvariant,
                                kNonBacktracking | kIgnoreCase};
    for (int32_t o : accepted) EXPECT_EQ(Regex::Create(u"a", o)->Options(), o);

    const int64_t ms = 10000;
    // These values sit just outside the allowed range: zero, -2 ms, a single negative tick, one
    // millisecond above the upper limit, and the smallest integer. Only exactly -1 ms is accepted
    // among the negatives.
    for (int64_t t : {int64_t{0}, -2 * ms, int64_t{-1}, (int64_t{2147483646} + 1) * ms, INT64_MIN})
        EXPECT_THROW(Regex::Create(u"a", 0, TimeSpan{t}), ArgumentOutOfRangeException) << t;
    // The accepted edges are one tick, far less than a millisecond, then -1 ms for no limit, and
    // 2147483646 ms, which is the largest timeout.
    for (int64_t t : {int64_t{1}, -ms, int64_t{2147483646} * ms})
        EXPECT_EQ(Regex::Create(u"a", 0, TimeSpan{t})->MatchTimeout().Ticks, t);
    EXPECT_EQ(Rx("a")->MatchTimeout().Ticks, -10000);
}

// ---- Searching ----------------------------------------------------------------------

TEST(Regex, SuccessiveMatchesStepPastEmptyMatches) {
    // "a" is found at 0, then the empty alternative matches at 1, 2 and 3, the end of the input.
    // After an empty match the search has to move on by one position, or it would find the same
    // one forever.
    EXPECT_EQ(Values(*Rx("a|")->Matches(u"abc")), (std::vector<std::string>{"a", "", "", ""}));
    EXPECT_EQ(Values(*Rx("\\d+")->Matches(u"a1b22c333")), (std::vector<std::string>{"1", "22", "333"}));
    // Index 4 is the second digit of "22", so the first match is the lone "2". The start position
    // does not look back for the beginning of a number.
    EXPECT_EQ(Values(*Rx("\\d+")->Matches(u"a1b22c333", 4)), (std::vector<std::string>{"2", "333"}));
    EXPECT_EQ(Rx("x")->Matches(u"abc")->Count(), 0);
    // Multi-line ^ matches after every line end, the last one included.
    EXPECT_EQ(Rx("^", kMultiline)->Matches(u"a\nb\n")->Count(), 3);
    // Line starts are at 0 and at 2, behind the final line break. Without multi-line mode only
    // position 0 counts, as the last of these cases shows.
    EXPECT_EQ(Rx("(?m)^")->Matches(u"a\n")->Count(), 2);
    EXPECT_EQ(Rx("(?m:^)|(?-m:^)")->Matches(u"a\n")->Count(), 2);
    EXPECT_EQ(Rx("^")->Matches(u"a\n")->Count(), 1);
    auto m = Rx("\\d")->Match(u"a1b2");
    EXPECT_EQ(m->Index(), 1);
    auto next = m->NextMatch();
    EXPECT_EQ(next->Index(), 3);
    EXPECT_FALSE(next->NextMatch()->Success());
    // NextMatch on a failed match gives another failed match, so a loop may call it again without
    // a null check.
    EXPECT_FALSE(next->NextMatch()->NextMatch()->Success());
    // The input "aa" gives items 0 and 1, which makes 2 the first index out of range.
    EXPECT_THROW(Rx("a")->Matches(u"aa")->Item(2), ArgumentOutOfRangeException);
}

// Two forms differ here. A start position only moves where the search begins, so anchors and
// look-behind still see the text before it. A start with a length cuts out a part whose edges act
// as the edges of the input, though indexes still count from the whole input.
TEST(Regex, StartPositionsAndPartsOfTheInput) {
    auto caret = Rx("^b");
    EXPECT_FALSE(caret->Match(u"abc", 1)->Success());     // ^ stays at the input's start
    EXPECT_TRUE(caret->Match(u"abc", 1, 2)->Success());   // the part's start is the start
    EXPECT_EQ(caret->Match(u"abc", 1, 2)->Index(), 1);
    EXPECT_TRUE(Rx("\\Gb")->Match(u"abc", 1)->Success());
    EXPECT_TRUE(Rx("(?<=a)b")->Match(u"ab", 1)->Success());
    EXPECT_TRUE(Rx("b$")->Match(u"abc", 0, 2)->Success());  // and its end is the end
    EXPECT_FALSE(Rx("c")->Match(u"abc", 0, 2)->Success());
    // Next matches stay inside the part.
    auto inPart = Rx("\\d")->Match(u"1a2b3c4", 1, 5);
    // The part is "a2b3c", index 1 to 5, so its digits are at 2 and 4. The digits at 0 and 6 lie
    // outside and must not turn up through NextMatch.
    EXPECT_EQ(inPart->Index(), 2);
    EXPECT_EQ(inPart->NextMatch()->Index(), 4);
    EXPECT_FALSE(inPart->NextMatch()->NextMatch()->Success());
    auto rtlPart = Regex::Create(u"\\d", kRightToLeft)->Match(u"1a2b3c4", 1, 5);
    EXPECT_EQ(rtlPart->Index(), 4);
    EXPECT_EQ(rtlPart->NextMatch()->Index(), 2);
    EXPECT_FALSE(rtlPart->NextMatch()->NextMatch()->Success());
    // A start equal to the length is valid, and x* finds an empty match there. One more, 4 for a
    // text of three, is refused.
    EXPECT_TRUE(Rx("x*")->Match(u"abc", 3)->Success());
    EXPECT_TRUE(Rx("a")->IsMatch(u"ba", 1));
    EXPECT_FALSE(Rx("b")->IsMatch(u"ba", 1));

    auto r = Rx("a");
    EXPECT_THROW(r->Match(u"abc", -1), ArgumentOutOfRangeException);
    EXPECT_THROW(r->Match(u"abc", 4), ArgumentOutOfRangeException);
    EXPECT_THROW(r->IsMatch(u"abc", 4), ArgumentOutOfRangeException);
    EXPECT_THROW(r->Matches(u"abc", 4), ArgumentOutOfRangeException);
    // Start and length are checked apart and together: 4 fails even with length 0, and 1 + 3 runs
    // past the end of a three-letter text.
    EXPECT_THROW(r->Match(u"abc", 4, 0), ArgumentOutOfRangeException);
    EXPECT_THROW(r->Match(u"abc", 1, 3), ArgumentOutOfRangeException);
    EXPECT_THROW(r->Match(u"abc", 0, -1), ArgumentOutOfRangeException);
    EXPECT_THROW(r->Replace(u"abc", u"x", -1, 4), ArgumentOutOfRangeException);
    EXPECT_THROW(r->Split(u"abc", 0, -1), ArgumentOutOfRangeException);
}

// In this mode the search starts at the end and moves left, and results come in the order found.
// Replace and Split still return their text in normal reading order.
TEST(Regex, RightToLeftSearchesFromTheEnd) {
    auto r = Rx("\\d+", kRightToLeft);
    EXPECT_TRUE(r->RightToLeft());
    EXPECT_EQ(U8(r->Match(u"a12b345")->Value()), "345");
    EXPECT_EQ(Values(*r->Matches(u"a12b345")), (std::vector<std::string>{"345", "12"}));
    // The start position is the right-hand edge of the search. From 3 in "a12b345" only "a12" lies
    // to the left, which gives "12".
    EXPECT_EQ(U8(r->Match(u"a12b345", 3)->Value()), "12");
    // With a count, the limited replacements are used up from the right, so the last digit changes
    // and the first two stay.
    EXPECT_EQ(U8(r->Replace(u"1 2 3", u"x", 1)), "1 2 x");
    EXPECT_EQ(U8(r->Replace(u"1 22 3", u"<$0>")), "<1> <22> <3>");
    // A count of 2 allows one cut, and it falls at the last comma. Read forwards, the same call
    // would give "a" and "b,c".
    EXPECT_EQ(Texts(Rx(",", kRightToLeft)->Split(u"a,b,c", 2)), (std::vector<std::string>{"a,b", "c"}));
    EXPECT_EQ(Texts(Rx(",", kRightToLeft)->Split(u"a,b,c")), (std::vector<std::string>{"a", "b", "c"}));
    // The empty pattern matches at 2, 1 and 0, so the end and the start of "ab" both count.
    EXPECT_EQ(Values(*Rx("", kRightToLeft)->Matches(u"ab")).size(), 3u);
    EXPECT_FALSE(Rx("z", kRightToLeft)->IsMatch(u"abc"));
    EXPECT_EQ(U8(Rx("b+$", kRightToLeft)->Match(u"abbb")->Value()), "bbb");

    // Matching runs right to left: laziness, alternative order, lookarounds,
    // anchors, backreferences and inline options as the platform reads them.
    struct Case {
        const char* pattern;
        const char* input;
        int32_t index;  // -1: no match
        const char* value;
    };
    // Items are matched from the last to the first, which changes results. In "ab", b|ab takes "b"
    // at 1 because the first alternative already succeeds at the right edge. \1(a) works since the
    // group is set before the reference is reached, while (a)\1 finds nothing. (?<=a+)b is
    // accepted here, although the same pattern is refused when read forwards. The dot takes a
    // whole surrogate pair, so its match starts at 1 and not in the middle at 2.
    const Case cases[] = {
        {"\\d+?", "a123", 3, "3"},
        {"\\d+", "a123", 1, "123"},
        {"b|ab", "ab", 1, "b"},
        {"ab|b", "ab", 0, "ab"},
        {"x(?=y)", "xyxy", 2, "x"},
        {"(?<=a)b", "abab", 3, "b"},
        {"(?<=a+)b", "aab", 2, "b"},
        {"(?<!a)b", "abcb", 3, "b"},
        {"^a", "aa", 0, "a"},
        {"a$", "aa\n", 1, "a"},
        {"(?m)^b", "ab\nb\nc", 3, "b"},
        {"(?m)b$", "b\nbc", 0, "b"},
        {"\\Aa|b\\z", "ab", 1, "b"},
        {"\\1(a)", "baa", 1, "aa"},
        {"(a)\\1", "aa", -1, ""},
        {"a(?i)b", "aB AB", 0, "aB"},
        {"(?i:a)b", "Ab aB", 0, "Ab"},
        {"\\bfoo\\b", "foo foox", 0, "foo"},
        {".", "x\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80"},
        {"[a-c]+", "xabcx", 1, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        auto m = Rx(c.pattern, kRightToLeft)->Match(U(c.input));
        // A failed match is turned into -1, so one comparison covers both the position and whether
        // there was a match at all.
        EXPECT_EQ(m->Success() ? m->Index() : -1, c.index);
        if (m->Success()) {
            EXPECT_EQ(U8(m->Value()), c.value);
        }
    }
    // Group 2 is matched first here, but numbers follow the order in the pattern and not the order
    // of matching.
    auto digits = Rx("(\\d)(\\d)", kRightToLeft)->Match(u"x12");
    EXPECT_EQ(U8(digits->GroupByNumber(1)->Value()), "1");
    EXPECT_EQ(U8(digits->GroupByNumber(2)->Value()), "2");
    // \G is the start position, at the right: the item next to it is the pattern's last.
    EXPECT_EQ(Rx("\\d\\G", kRightToLeft)->Match(u"12a", 2)->Index(), 1);
    // With no start given, \G stands at the end of the input, and the character to its left is
    // 'a', not a digit.
    EXPECT_FALSE(Rx("\\d\\G", kRightToLeft)->Match(u"12a")->Success());
    // Here \d is matched first and moves the position from 2 to 1, so \G is no longer at the place
    // where the search began.
    EXPECT_FALSE(Rx("\\G\\d", kRightToLeft)->Match(u"12a", 2)->Success());
    EXPECT_TRUE(Rx("^b", kRightToLeft)->Match(u"abc", 1, 2)->Success());
    // This mirrors the forward rule: a look-ahead without an upper bound is refused right to left,
    // as an unbounded look-behind is left to right.
    EXPECT_THROW(Regex::Create(u"a(?=b+)", kRightToLeft), NotSupportedException);
    // Long inputs take linear time.
    EXPECT_EQ(Rx("\\d", kRightToLeft)->Matches(std::u16string(20000, u'5'))->Count(), 20000);
}

// ---- Replace and split ----------------------------------------------------------------

TEST(Regex, ReplacementTextsSubstitute) {
    struct Case {
        const char* pattern;
        const char* replacement;
        const char* result;
    };
    // The input is "abcd" throughout. A reference to a group that exists but took no part gives
    // nothing, while one to a group that does not exist stays as written, so [$2] becomes [] in
    // one row and [$2] in another. $+ is the last group, here c. An unclosed ${1, a lone $ and the
    // backslash form \1 are plain text.
    const Case cases[] = {
        {"(b)(c)", "[$1|$2]", "a[b|c]d"},
        {"(?<x>b)c", "[${x}]", "a[b]d"},
        {"(b)c", "[${1}]", "a[b]d"},
        {"bc", "[$$]", "a[$]d"},
        {"bc", "[$&]", "a[bc]d"},
        {"bc", "[$`]", "a[a]d"},
        {"bc", "[$']", "a[d]d"},
        {"(b)(c)?", "[$+]", "a[c]d"},
        {"bc", "[$_]", "a[abcd]d"},
        {"(b)c", "[$2]", "a[$2]d"},
        {"(b)c", "[$10]", "a[$10]d"},
        {"(b)c", "[${y}]", "a[${y}]d"},
        {"(b)c", "[${1]", "a[${1]d"},
        {"(b)c", "[$]", "a[$]d"},
        {"(b)c", "\\1", "a\\1d"},
        {"(b)c", "$", "a$d"},
        {"(b)(x)?c", "[$2]", "a[]d"},
        {"(?<5>b)c", "[$5]", "a[b]d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " -> " + c.replacement);
        EXPECT_EQ(U8(Rx(c.pattern)->Replace(u"abcd", U(c.replacement))), c.result);
    }
    auto digit = Rx("\\d");
    // The count limits the replacements: 2 changes the first two digits, 0 changes none, and -1
    // means no limit. Anything below -1 is refused.
    EXPECT_EQ(U8(digit->Replace(u"1a2b3", u"#", 2)), "#a#b3");
    EXPECT_EQ(U8(digit->Replace(u"1a2b3", u"#", 0)), "1a2b3");
    // From start 2 the first digit is left alone, but the text before the start is still part of
    // the result.
    EXPECT_EQ(U8(digit->Replace(u"1a2b3", u"#", -1, 2)), "1a#b#");
    EXPECT_THROW(digit->Replace(u"1", u"#", -2), ArgumentOutOfRangeException);
    // x* matches the empty text at 0, 1, 2 and 3, so a dash lands before each letter and one after
    // the last.
    EXPECT_EQ(U8(Rx("x*")->Replace(u"abc", u"-")), "-a-b-c-");
    // In ECMAScript mode $10 falls back to group 1 followed by a literal 0 when there is no group
    // 10, which turns "7" into "70". The table above shows that the default mode leaves it as
    // text.
    EXPECT_EQ(U8(Rx("(\\d+)", kECMAScript)->Replace(u"7", u"$10")), "70");
    // Result expands the template for this match alone and adds none of the surrounding input, so
    // the "b" is absent.
    EXPECT_EQ(U8(Rx("(\\w)")->Match(u"ab")->Result(u"<$1>")), "<a>");

    // The evaluator is called with the match and its return value is inserted as it is. A count
    // limits it just as it limits a replacement text.
    MatchEvaluator upper([](const Match& m) { return m.Value() + m.Value(); });
    EXPECT_EQ(U8(digit->Replace(u"1a2", upper)), "11a22");
    EXPECT_EQ(U8(digit->Replace(u"1a2", upper, 1)), "11a2");
}

TEST(Regex, SplitKeepsCapturedGroups) {
    struct Case {
        const char* pattern;
        const char* input;
        int32_t count;
        std::vector<std::string> pieces;
    };
    // Captured groups are placed between the pieces, and groups that took no part are left out, so
    // (-)|(\+) adds one sign per cut and no empty text. Count 0 means no limit, otherwise it is
    // the largest number of pieces, with the rest left whole in the last one. The empty pattern
    // cuts "abc" at 0, 1, 2 and 3, which gives an empty piece at both ends.
    const Case cases[] = {
        {",", "a,b,,c", 0, {"a", "b", "", "c"}},
        {"(\\d)", "a1b2c", 0, {"a", "1", "b", "2", "c"}},
        {"(-)|(\\+)", "a-b+c", 0, {"a", "-", "b", "+", "c"}},
        {"", "abc", 0, {"", "a", "b", "c", ""}},
        {",", "a,b,c", 2, {"a", "b,c"}},
        {",", "a,b,c", 1, {"a,b,c"}},
        {"x", "abc", 0, {"abc"}},
        {",", "", 0, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(Texts(Rx(c.pattern)->Split(U(c.input), c.count)), c.pieces);
    }
    // The comma at index 1 lies before the start 2, so it does not cut and stays inside the first
    // piece.
    EXPECT_EQ(Texts(Rx(",")->Split(u"a,b,c", 0, 2)), (std::vector<std::string>{"a,b", "c"}));
    EXPECT_THROW(Rx(",")->Split(u"a", -1), ArgumentOutOfRangeException);
}

// ---- Escaping --------------------------------------------------------------------------

TEST(Regex, EscapeAndUnescape) {
    // Closing ] and } stay as they are, since outside a set they match themselves. Blanks and #
    // are escaped so that the result also holds where pattern whitespace is ignored.
    EXPECT_EQ(U8(Regex::Escape(u"a.b*c d\t#[x]{y}|\\$^?+()\n\r\f")),
              "a\\.b\\*c\\ d\\t\\#\\[x]\\{y}\\|\\\\\\$\\^\\?\\+\\(\\)\\n\\r\\f");
    const std::u16string special = u"a.b*c d\t#[x]{y}|\\$^?+()";
    // The escaped text must match itself literally, and Unescape must give back the exact
    // original. The two leading dashes make the search find it away from the start.
    EXPECT_TRUE(Regex::Create(Regex::Escape(special))->Match(u"--" + special)->Success());
    EXPECT_EQ(Regex::Unescape(Regex::Escape(special)), special);
    // Hexadecimal 41 and 42 are A and B, octal 103 is 67 and so C, \cA is character 1, and \e is
    // 1B.
    EXPECT_EQ(U8(Regex::Unescape(u"\\n\\x41\\u0042\\103\\cA\\.\\e")), "\nABC\x01.\x1B");
    EXPECT_EQ(U8(Regex::Unescape(u"plain")), "plain");
    for (const char16_t* bad : {u"\\q", u"abc\\", u"\\x4", u"\\u12", u"\\c"})
        EXPECT_THROW(Regex::Unescape(bad), ArgumentException) << U8(bad);
}

// ---- Timeouts --------------------------------------------------------------------------

TEST(Regex, MatchesThatRunTooLongTimeOut) {
    const TimeSpan shortTimeout{20 * 10000};  // 20 ms
    auto slow = Regex::Create(U(kCatastrophic), 0, shortTimeout);
    // Ten seconds is a loose bound that tolerates a slow machine, yet is still far below what a
    // complete search would need.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_THROW(slow->IsMatch(kCatastrophicInput), RegexMatchTimeoutException);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_THROW(slow->Replace(kCatastrophicInput, u"x"), RegexMatchTimeoutException);
    EXPECT_THROW(slow->Split(kCatastrophicInput), RegexMatchTimeoutException);
    // The collection is made without searching; reading it times out.
    auto all = slow->Matches(kCatastrophicInput);
    // Count has to find every match before it can answer, so the exception appears here and not
    // when Matches was called.
    EXPECT_THROW(all->Count(), RegexMatchTimeoutException);
    // Right to left: its reversed form backtracks just as much.
    auto rtl = Regex::Create(u"b(a+)+", kRightToLeft, shortTimeout);
    // Read from the right, (a+)+ takes the letters first and then looks for b, but meets '!'. It
    // then tries the divisions of the run again, like the forward pattern.
    EXPECT_THROW(rtl->IsMatch(u"!" + std::u16string(46, u'a')), RegexMatchTimeoutException);
    // A quick match finishes within the same timeout.
    EXPECT_TRUE(Regex::Create(U(kCatastrophic), 0, shortTimeout)->IsMatch(u"aaaa"));
}

// ---- The cache --------------------------------------------------------------------------

TEST_F(RegexCacheTest, DropsTheLeastRecentlyUsedEntry) {
    auto& cache = RegexCache::Instance();
    const TimeSpan inf{kInfiniteTimeoutTicks};
    const std::u16string culture = CurrentCultureName();
    EXPECT_EQ(cache.Capacity(), 15);
    cache.SetCapacity(2);
    auto a = cache.GetOrAdd(u"a", 0, inf);
    auto b = cache.GetOrAdd(u"b", 0, inf);
    // This hit moves "a" ahead of "b". Adding "c" to a cache of two then pushes out "b", although
    // "a" was stored first.
    EXPECT_EQ(cache.GetOrAdd(u"a", 0, inf), a);  // a hit, now the most recent
    cache.GetOrAdd(u"c", 0, inf);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_TRUE(cache.Contains(u"a", 0, inf, culture));
    EXPECT_FALSE(cache.Contains(u"b", 0, inf, culture));
    EXPECT_TRUE(cache.Contains(u"c", 0, inf, culture));
    // The test still holds the old object, so its address cannot be reused and the comparison
    // really proves a new one. The evicted Regex stays usable for whoever holds it.
    EXPECT_NE(cache.GetOrAdd(u"b", 0, inf), b);  // built again

    // Options and timeout are part of the key.
    cache.SetCapacity(10);
    auto plain = cache.GetOrAdd(u"k", 0, inf);
    EXPECT_NE(cache.GetOrAdd(u"k", kIgnoreCase, inf), plain);
    EXPECT_NE(cache.GetOrAdd(u"k", 0, TimeSpan{10000}), plain);
    EXPECT_EQ(cache.GetOrAdd(u"k", 0, inf), plain);

    // A smaller capacity drops entries down to it; a negative one changes nothing.
    cache.SetCapacity(1);
    // Five entries or fewer cannot be assumed before this point, but a capacity of 1 leaves
    // exactly one, and the shrinking takes effect at once.
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_THROW(cache.SetCapacity(-1), ArgumentOutOfRangeException);
    EXPECT_EQ(cache.Capacity(), 1);
    cache.SetCapacity(0);
    EXPECT_EQ(cache.Count(), 0);
    // With capacity 0 nothing is kept, so two equal requests give two different objects and the
    // count stays at 0.
    EXPECT_NE(cache.GetOrAdd(u"k", 0, inf), cache.GetOrAdd(u"k", 0, inf));
    EXPECT_EQ(cache.Count(), 0);
    // Failures are not cached.
    cache.SetCapacity(5);
    // Both a bad pattern and a bad timeout throw out of GetOrAdd, and neither may leave an entry
    // behind.
    EXPECT_THROW(cache.GetOrAdd(u"(", 0, inf), ArgumentException);
    EXPECT_THROW(cache.GetOrAdd(u"a", 0, TimeSpan{0}), ArgumentOutOfRangeException);
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(RegexCacheTest, TheCultureDecidesHowLettersCompare) {
    // The Regex is built inside each call, so it takes the culture set just before it. Building it
    // once outside would test one culture only.
    auto matches = [](const char16_t* pattern, int32_t options, const char16_t* input) {
        return Regex::Create(pattern, options)->IsMatch(input);
    };
    SetCurrentCultureName(u"tr-TR");
    EXPECT_TRUE(matches(u"i", kIgnoreCase, u"\u0130"));
    EXPECT_FALSE(matches(u"i", kIgnoreCase, u"I"));
    EXPECT_TRUE(matches(u"I", kIgnoreCase, u"\u0131"));
    EXPECT_TRUE(matches(u"(?i)\\x49", 0, u"\u0131"));
    EXPECT_TRUE(matches(u"i", kIgnoreCase | kRightToLeft, u"\u0130"));
    EXPECT_TRUE(matches(u"i", 0, u"i"));
    EXPECT_FALSE(matches(u"i", 0, u"\u0130"));
    // The invariant option overrides the current culture and brings back the pairing of i and I.
    EXPECT_TRUE(matches(u"i", kIgnoreCase | kCultureInvariant, u"I"));
    EXPECT_FALSE(matches(u"i", kIgnoreCase | kCultureInvariant, u"\u0130"));
    SetCurrentCultureName(u"az-Latn-AZ");
    EXPECT_FALSE(matches(u"i", kIgnoreCase, u"I"));
    SetCurrentCultureName(u"en-US");
    EXPECT_TRUE(matches(u"i", kIgnoreCase, u"I"));
    EXPECT_TRUE(matches(u"\u00E9t\u00E9", kIgnoreCase, u"\u00C9T\u00C9"));
}

TEST_F(RegexCacheTest, TheCultureEntersTheKeyUnlessInvariant) {
    auto& cache = RegexCache::Instance();
    const TimeSpan inf{kInfiniteTimeoutTicks};
    SetCurrentCultureName(u"tr-TR");
    // The same pattern and options are asked for under two cultures. The plain entries must be
    // distinct, since their case rules differ, while the invariant one is shared because its
    // culture name is empty.
    auto tr = cache.GetOrAdd(u"i", kIgnoreCase, inf);
    auto trInvariant = cache.GetOrAdd(u"i", kIgnoreCase | kCultureInvariant, inf);
    EXPECT_EQ(U8(tr->CultureName()), "tr-TR");
    EXPECT_EQ(U8(trInvariant->CultureName()), "");
    SetCurrentCultureName(u"en-US");
    EXPECT_NE(cache.GetOrAdd(u"i", kIgnoreCase, inf), tr);
    EXPECT_EQ(cache.GetOrAdd(u"i", kIgnoreCase | kCultureInvariant, inf), trInvariant);
    // Both entries are present together, so changing the culture adds an entry and does not
    // replace the earlier one.
    EXPECT_TRUE(cache.Contains(u"i", kIgnoreCase, inf, u"tr-TR"));
    EXPECT_TRUE(cache.Contains(u"i", kIgnoreCase, inf, u"en-US"));
}

// ---- The exports --------------------------------------------------------------------------

TEST_F(RegexCacheTest, ExportsFollowTheFrame) {
    char* error = nullptr;
    // A search that finds nothing still gives a match object.
    const ZelkarHandle none = Regex_Match("abc", "x", 0, &error);
    ASSERT_NE(none, 0);
    EXPECT_FALSE(PtrToObject<Match>(none)->Success());
    // This form takes an expression handle that it does not need, and 0 is accepted for it.
    const ZelkarHandle found = Regex_MatchIP(0, "abc", "b", &error);
    EXPECT_EQ(PtrToObject<Match>(found)->Index(), 1);
    EXPECT_EQ(error, nullptr);

    // A spare expression handle of another type fails.
    const ZelkarHandle span = Span(-10000);
    EXPECT_EQ(Regex_MatchIP(span, "abc", "b", &error), 0);
    EXPECT_NE(TakeError(error).find("Regex_MatchIP"), std::string::npos);
    EXPECT_EQ(Regex_MatchesIP(span, "abc", "b", &error), 0);
    EXPECT_NE(TakeError(error), "");

    // Timeouts: handle 0 is the zero span and is refused; -1 ms runs without limit.
    EXPECT_EQ(Regex_IsMatch("abc", "b", 0, 0, &error), 0);
    EXPECT_NE(TakeError(error).find("matchTimeout"), std::string::npos);
    EXPECT_EQ(Regex_IsMatch("abc", "b", 0, span, &error), 1);
    EXPECT_EQ(error, nullptr);

    const ZelkarHandle r = Regex_CreateRegexP("(?<w>\\w+)", &error);
    const ZelkarHandle timeout = Regex_get_MatchTimeout(r, &error);
    EXPECT_EQ(PtrToValue<TimeSpan>(timeout).Ticks, -10000);
    EXPECT_EQ(Regex_get_RightToLeft(r, &error), 0);
    EXPECT_EQ(Take(Regex_ToString(r, &error)), "(?<w>\\w+)");
    EXPECT_EQ(TakeTexts(Regex_GetGroupNames(r, &error)), (std::vector<std::string>{"0", "w"}));
    EXPECT_EQ(Take(Regex_GroupNameFromNumber(r, 5, &error)), "");
    EXPECT_EQ(Regex_GroupNumberFromName(r, "zz", &error), -1);
    EXPECT_EQ(Regex_GroupNumberFromName(r, "w", &error), 1);
    EXPECT_EQ(error, nullptr);

    // Bit 64 is right to left, as the getter below confirms, and 64 | 1 comes back unchanged as
    // 65.
    const ZelkarHandle rtl = Regex_CreateRegexPO("a", 64 | 1, &error);
    EXPECT_EQ(Regex_get_Options(rtl, &error), 65);
    EXPECT_EQ(Regex_get_RightToLeft(rtl, &error), 1);
    EXPECT_EQ(Regex_CreateRegexPO("a", 256 + 64, &error), 0);
    EXPECT_NE(TakeError(error).find("options"), std::string::npos);
    EXPECT_EQ(Regex_CreateRegexP("(", &error), 0);
    EXPECT_NE(TakeError(error).find("Not enough )'s.:"), std::string::npos);

    // No expression: a null-object failure.
    EXPECT_EQ(Regex_IsMatchI(0, "a", &error), 0);
    EXPECT_NE(TakeError(error), "");
    EXPECT_EQ(Regex_ToString(0, &error), nullptr);
    EXPECT_NE(TakeError(error), "");
    EXPECT_EQ(Regex_MatchIS(r, "abc", 9, &error), 0);
    EXPECT_NE(TakeError(error).find("startat"), std::string::npos);
    EXPECT_EQ(Regex_ReplaceIRC(r, "abc", "x", -2, &error), nullptr);
    EXPECT_NE(TakeError(error).find("count"), std::string::npos);
    // The array is returned by value and cannot be null, so failure shows as count 0 with its ten
    // slots cleared. A host that reads the slots without checking finds zeros.
    const IntPtrArray failed = Regex_SplitIC(r, "abc", -1, &error);
    EXPECT_EQ(failed.count, 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(GetSlot(failed, i), 0);
    EXPECT_NE(TakeError(error), "");

    // Null texts are empty texts.
    EXPECT_EQ(Take(Regex_Escape(nullptr, &error)), "");
    EXPECT_EQ(Take(Regex_Unescape(nullptr, &error)), "");
    // Null pattern and null input both count as empty, and the empty pattern matches the empty
    // text, hence 1.
    EXPECT_EQ(Regex_IsMatchIP(nullptr, nullptr, &error), 1);
    EXPECT_EQ(Take(Regex_Unescape("\\q", &error)), "<null>");
    EXPECT_NE(TakeError(error).find("Unrecognized escape"), std::string::npos);

    // Replace, split, collections.
    EXPECT_EQ(Take(Regex_Replace("a1b2", "\\d", "<$&>", &error)), "a<1>b<2>");
    // Option 1 ignores case, so "aAa" becomes "xxx". With options 0 in the next call the capital
    // stays.
    EXPECT_EQ(Take(Regex_ReplaceIPRO("aAa", "a", "x", 1, &error)), "xxx");
    EXPECT_EQ(Take(Regex_ReplaceIPROM("aAa", "a", "x", 0, span, &error)), "xAx");
    // Start 3 skips "ab" and the count of 1 stops after "cd", which leaves "ef" untouched.
    EXPECT_EQ(Take(Regex_ReplaceIRCS(r, "ab cd ef", "X", 1, 3, &error)), "ab X ef");
    EXPECT_EQ(TakeTexts(Regex_Split("a1b2c", "\\d", &error)), (std::vector<std::string>{"a", "b", "c"}));
    // The expression has a group, so the separator "cd" itself appears among the results. The
    // count of 2 limits the pieces "ab " and " ef", and the captured text does not use it up.
    EXPECT_EQ(TakeTexts(Regex_SplitICS(r, "ab cd ef", 2, 3, &error)), (std::vector<std::string>{"ab ", "cd", " ef"}));
    EXPECT_EQ(TakeTexts(Regex_SplitIPOM("aXbxc", "x", 1, span, &error)), (std::vector<std::string>{"a", "b", "c"}));
    const ZelkarHandle all = Regex_MatchesI(r, "ab cd ef", &error);
    EXPECT_EQ(PtrToObject<MatchCollection>(all)->Count(), 3);
    // Index 4 is the middle of "cd", so the first word found is just "d".
    const ZelkarHandle some = Regex_MatchesIS(r, "ab cd ef", 4, &error);
    EXPECT_EQ(Values(*PtrToObject<MatchCollection>(some)), (std::vector<std::string>{"d", "ef"}));
    // The part is three units from index 4, "d e", and its first word is "d".
    const ZelkarHandle part = Regex_MatchIBL(r, "ab cd ef", 4, 3, &error);
    EXPECT_EQ(U8(PtrToObject<Match>(part)->Value()), "d");
    EXPECT_EQ(error, nullptr);

    // The collection exports do not search; a timeout shows when reading.
    const ZelkarHandle twentyMs = Span(20 * 10000);
    // The converted input is a temporary that is destroyed when this statement ends, yet the
    // collection is searched later. The collection therefore cannot depend on the caller's buffer.
    const ZelkarHandle slow = Regex_MatchesIPOM(0, Utf16ToUtf8(kCatastrophicInput).c_str(), kCatastrophic, 0,
                                                twentyMs, &error);
    ASSERT_NE(slow, 0);
    EXPECT_EQ(error, nullptr);
    EXPECT_THROW(PtrToObject<MatchCollection>(slow)->Count(), RegexMatchTimeoutException);
    // A single match is searched for during the call, so here the timeout comes back through error
    // with a 0 handle.
    EXPECT_EQ(Regex_MatchIPOM(0, Utf16ToUtf8(kCatastrophicInput).c_str(), kCatastrophic, 0, twentyMs, &error), 0);
    EXPECT_NE(TakeError(error).find("timed out"), std::string::npos);

    // Cache size.
    EXPECT_EQ(Regex_get_CacheSize(&error), 15);
    // The setter returns nothing, so error is the only sign of the refusal, and the old size of 15
    // must remain.
    Regex_set_CacheSize(-1, &error);
    EXPECT_NE(TakeError(error), "");
    EXPECT_EQ(Regex_get_CacheSize(&error), 15);
    Regex_set_CacheSize(0, &error);
    EXPECT_EQ(Regex_get_CacheSize(&error), 0);
    EXPECT_EQ(error, nullptr);

    // Only handles from successful calls are listed. The failed ones returned 0 and own nothing.
    for (ZelkarHandle h : {none, found, span, r, timeout, rtl, all, some, part, twentyMs, slow}) Zelkar_FreeHandle(h);
}

// The evaluator is checked in each of the replace exports that take one, both as handle 0 and, in
// some, as an object of another type.
TEST(Regex, EvaluatorExportsNeedAnEvaluator) {
    char* error = nullptr;
    const ZelkarHandle r = Regex_CreateRegexP("\\d", &error);
    const ZelkarHandle span = Span(-10000);
    // Handle 0: argument-null; another object: wrong type.
    EXPECT_EQ(Regex_ReplaceIE(r, "a1", 0, &error), nullptr);
    EXPECT_NE(TakeError(error).find("evaluator"), std::string::npos);
    EXPECT_EQ(Regex_ReplaceIEC(r, "a1", span, -1, &error), nullptr);
    EXPECT_NE(TakeError(error), "");
    EXPECT_EQ(Regex_ReplaceIECS(r, "a1", 0, -1, 0, &error), nullptr);
    EXPECT_NE(TakeError(error), "");
    EXPECT_EQ(Regex_ReplaceIPE(0, "a1", "\\d", 0, &error), nullptr);
    EXPECT_NE(TakeError(error), "");
    EXPECT_EQ(Regex_ReplaceIPEO(0, "a1", "\\d", r, 0, &error), nullptr);
    EXPECT_NE(TakeError(error), "");
    EXPECT_EQ(Regex_ReplaceIPEOM(0, "a1", "\\d", 0, 0, span, &error), nullptr);
    EXPECT_NE(TakeError(error), "");

    // An evaluator registered by the library side serves them.
    const ZelkarHandle e = ObjectToPtr(std::make_shared<MatchEvaluator>([](const Match& m) { return u"<" + m.Value() + u">"; }));
    // The handle is used for three calls in a row, so an export must not release the evaluator it
    // was given.
    EXPECT_EQ(Take(Regex_ReplaceIE(r, "a1b2", e, &error)), "a<1>b<2>");
    // Start 1 skips the first digit and the count of 1 covers the second, so only "2" is wrapped.
    EXPECT_EQ(Take(Regex_ReplaceIECS(r, "1b2", e, 1, 1, &error)), "1b<2>");
    EXPECT_EQ(Take(Regex_ReplaceIPEOM(0, "aA", "a", e, 1, span, &error)), "<a><A>");
    EXPECT_EQ(error, nullptr);
    for (ZelkarHandle h : {r, span, e}) Zelkar_FreeHandle(h);
}

// Four threads use the shared cache and one common Regex at the same time, and any wrong answer or
// error is counted.
TEST_F(RegexCacheTest, SharedByThreads) {
    RegexCache::Instance().SetCapacity(3);
    auto shared = Rx("(\\d+)");
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Seven patterns compete for three places, so entries are dropped and rebuilt all the time,
    // perhaps while another thread is matching with them. Adding t shifts the threads against each
    // other. It is captured by value because the loop changes it while earlier threads run.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                char* error = nullptr;
                const std::string pattern = "x" + std::to_string((i + t) % 7);
                if (Regex_IsMatchIP(("a" + pattern).c_str(), pattern.c_str(), &error) != 1) ++wrong;
                if (U8(shared->Replace(u"a12b3", u"<$1>")) != "a<12>b<3>") ++wrong;
                if (error) ++wrong;
            }
        });
    }
    // The threads refer to local variables, so they have to finish before the total is read and
    // the variables go out of scope.
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(RegexCache::Instance().Count(), 3);
}

// Hosts read matches and groups through the member-access exports.
TEST(Regex, MatchesAreReadByMemberName) {
    char* error = nullptr;
    // Groups come out as 0, 1 and month, so the name month has number 2 and the group count is 3.
    const ZelkarHandle m = Regex_Match("on 2024-12-15 and 2025-01-02", "(\\d{4})-(?<month>\\d\\d)", 0, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(Zelkar_GetBoolValue(m, "Success", nullptr), 1);
    EXPECT_EQ(Zelkar_GetIntValue(m, "Index", nullptr), 3);
    char* value = Zelkar_GetStringValue(m, "Value", nullptr);
    EXPECT_STREQ(value, "2024-12");
    const ZelkarHandle year = Zelkar_GetIntPtr(m, "Group", "1");
    char* yearText = Zelkar_GetStringValue(year, "Value", nullptr);
    EXPECT_STREQ(yearText, "2024");
    // A bare "1" picks the group by number, while the "string : " prefix marks the argument as
    // text and picks it by name.
    const ZelkarHandle month = Zelkar_GetIntPtr(m, "Group", "string : month");
    char* monthName = Zelkar_GetStringValue(month, "Name", nullptr);
    EXPECT_STREQ(monthName, "month");
    EXPECT_EQ(Zelkar_GetIntValue(m, "GroupCount", nullptr), 3);
    const ZelkarHandle next = Zelkar_GetIntPtr(m, "NextMatch", nullptr);
    char* nextValue = Zelkar_GetStringValue(next, "Value", nullptr);
    EXPECT_STREQ(nextValue, "2025-01");
    // The template after the prefix is expanded as in Regex replacement, with $1 standing for the
    // year.
    char* result = Zelkar_GetStringValue(m, "Result", "string : [$1]");
    EXPECT_STREQ(result, "[2024]");
    Zelkar_FreeAllAllocated();
}
