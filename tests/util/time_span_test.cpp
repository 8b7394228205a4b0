/*
 * Pins down the time_span functions over TimeSpan, a signed 64-bit count of ticks, ten million to
 * the second. The tests go from building spans out of parts or floating-point amounts, through
 * arithmetic, to formatting and parsing. Format and ParseTicks let the cases use UTF-8 text while
 * ToString and Parse work in UTF-16. The extremes recur because the negative side reaches one tick
 * further than the positive. Overflow, NaN and malformed text are told apart by exception type.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "util/errors.hpp"
#include "util/text.hpp"
#include "util/time_span.hpp"

using namespace zelkar;
namespace ts = zelkar::time_span;

namespace {

constexpr int64_t kDay = ts::kTicksPerDay;
constexpr int64_t kHour = ts::kTicksPerHour;
constexpr int64_t kMinute = ts::kTicksPerMinute;
constexpr int64_t kSecond = ts::kTicksPerSecond;

std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }
std::u16string U16(const std::string& s) { return Utf8ToUtf16(s); }

std::string Format(int64_t ticks, const std::string& format, const std::u16string& culture = u"") {
    return U8(ts::ToString(TimeSpan{ticks}, U16(format), culture));
}

int64_t ParseTicks(const std::string& text, const std::u16string& culture = u"") {
    return ts::Parse(U16(text), culture).Ticks;
}

}  // namespace

// ---- Construction -------------------------------------------------------------

TEST(TimeSpanValue, PartsAreSummedExactlyWithinTheTickRange) {
    struct Case {
        int32_t d, h, m, s, ms;
        int64_t ticks;
    };
    // Parts may have mixed signs and exceed their usual range; only the sum counts, so 1 day and
    // -24 hours give 0. The LL suffix makes the expected products 64-bit, since 2147483647 * 10000
    // does not fit an int.
    const Case cases[] = {
        {0, 25, 0, 0, 0, 25 * kHour},
        {0, 0, 0, -1, 0, -10000000},
        {1, -24, 0, 0, 0, 0},
        {0, 0, 0, 0, 2147483647, 2147483647LL * 10000},
        {0, 0, 0, 0, -2147483647 - 1, -2147483648LL * 10000},
        // The largest whole millisecond count in either direction.
        {10675199, 2, 48, 5, 477, 922337203685477LL * 10000},
        {-10675199, -2, -48, -5, -477, -922337203685477LL * 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.d << " " << c.h << " " << c.m << " " << c.s << " " << c.ms);
        EXPECT_EQ(ts::FromParts(c.d, c.h, c.m, c.s, c.ms).Ticks, c.ticks);
    }
    const TimeSpan dayAndHour = ts::FromParts(0, 25, 0, 0, 0);
    EXPECT_EQ(ts::Days(dayAndHour), 1);
    EXPECT_EQ(ts::Hours(dayAndHour), 1);
}

TEST(TimeSpanValue, PartsBeyondTheRangeFail) {
    EXPECT_THROW(ts::FromParts(2147483647, 0, 0, 0, 0), ArgumentOutOfRangeException);
    EXPECT_THROW(ts::FromParts(-2147483647 - 1, 0, 0, 0, 0), ArgumentOutOfRangeException);
    // 922337203685478 ms would be 9223372036854780000 ticks, above the limit of
    // 9223372036854775807, so one millisecond more than the largest accepted case fails.
    EXPECT_THROW(ts::FromParts(10675199, 2, 48, 5, 478), ArgumentOutOfRangeException);
    EXPECT_THROW(ts::FromParts(-10675199, -2, -48, -5, -478), ArgumentOutOfRangeException);
    // Every part at its largest: far beyond, but no intermediate overflow.
    EXPECT_THROW(ts::FromParts(2147483647, 2147483647, 2147483647, 2147483647, 2147483647),
                 ArgumentOutOfRangeException);
    try {
        ts::FromParts(2147483647, 0, 0, 0, 0);
    } catch (const ArgumentOutOfRangeException& e) {
        EXPECT_STREQ(e.what(), "TimeSpan overflowed because the duration is too long.");
    }
    EXPECT_EQ(ts::FromParts(1, 2, 3).Ticks, kHour + 2 * kMinute + 3 * kSecond);
    EXPECT_EQ(ts::FromParts(0, 0, 2147483647).Ticks, 2147483647LL * kSecond);
    // 256204778 hours are 9223372008000000000 ticks; the next hour adds 36000000000 and passes the
    // limit.
    EXPECT_EQ(ts::FromParts(256204778, 0, 0).Ticks, 256204778LL * kHour);
    EXPECT_THROW(ts::FromParts(256204779, 0, 0), ArgumentOutOfRangeException);
}

TEST(TimeSpanValue, AmountsOfUnitsTruncateWithoutRounding) {
    EXPECT_EQ(ts::FromMilliseconds(1.5).Ticks, 15000);
    // 0.00001 ms is a tenth of a tick and is dropped, whereas 0.99999 ms is 9999.9 ticks and keeps
    // 9999.
    EXPECT_EQ(ts::FromMilliseconds(0.00001).Ticks, 0);
    EXPECT_EQ(ts::FromMilliseconds(-0.00001).Ticks, 0);
    EXPECT_EQ(ts::FromMilliseconds(0.99999).Ticks, 9999);    // not rounded to 1 ms
    EXPECT_EQ(ts::FromMilliseconds(-0.99999).Ticks, -9999);  // toward zero
    EXPECT_EQ(ts::FromMilliseconds(2.4).Ticks, 24000);
    EXPECT_EQ(ts::FromHours(-1.5).Ticks, -90 * kMinute);
    EXPECT_EQ(ts::FromMinutes(0.5).Ticks, 30 * kSecond);
    EXPECT_EQ(ts::FromSeconds(1.25).Ticks, 12500000);
    EXPECT_EQ(ts::FromDays(10675199).Ticks, 10675199 * kDay);
    // Exactly 2^63 is the largest span; -2^63 the smallest; beyond fails.
    EXPECT_EQ(ts::FromUnits(9223372036854775808.0, 1), ts::kMaxValue);
    EXPECT_EQ(ts::FromUnits(-9223372036854775808.0, 1), ts::kMinValue);
    // Neighbouring doubles lie 2048 apart just beyond 2^63, so adding 1 would round back to the
    // same value and nextafter is needed. The largest tick count, 2^63 - 1, has no exact double,
    // so 2^63 stands for it.
    EXPECT_THROW(ts::FromUnits(std::nextafter(9223372036854775808.0, 1e300), 1), ArgumentOutOfRangeException);
    EXPECT_THROW(ts::FromUnits(std::nextafter(-9223372036854775808.0, -1e300), 1), ArgumentOutOfRangeException);
    EXPECT_THROW(ts::FromDays(10675200), ArgumentOutOfRangeException);
    EXPECT_THROW(ts::FromMilliseconds(-1e300), ArgumentOutOfRangeException);
}

TEST(TimeSpanValue, NaNAndInfiniteAmountsFail) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (auto from : {ts::FromDays, ts::FromHours, ts::FromMinutes, ts::FromSeconds, ts::FromMilliseconds}) {
        // The ArgumentOutOfRangeException handler comes first, so that a NaN reported as overflow
        // cannot pass for the error checked after it. Infinities, in contrast, do count as
        // overflow.
        try {
            from(nan);
            ADD_FAILURE() << "NaN accepted";
        } catch (const ArgumentOutOfRangeException&) {
            ADD_FAILURE() << "NaN reported as overflow";
        } catch (const ArgumentException& e) {
            EXPECT_STREQ(e.what(), "TimeSpan does not accept floating point Not-a-Number values.");
        }
        EXPECT_THROW(from(inf), ArgumentOutOfRangeException);
        EXPECT_THROW(from(-inf), ArgumentOutOfRangeException);
    }
}

// ---- Parts, totals, arithmetic ----------------------------------------------------

TEST(TimeSpanValue, PartsOfNegativeSpansAreTruncatedTowardZero) {
    // Each part carries the sign of the span: -90 minutes are -1 hour and -30 minutes, not -2
    // hours and +30 minutes as flooring would give.
    const TimeSpan t{-90 * kMinute};
    EXPECT_EQ(ts::Days(t), 0);
    EXPECT_EQ(ts::Hours(t), -1);
    EXPECT_EQ(ts::Minutes(t), -30);
    EXPECT_EQ(ts::Seconds(t), 0);

    EXPECT_EQ(ts::Days(ts::kMinValue), -10675199);
    EXPECT_EQ(ts::Hours(ts::kMinValue), -2);
    EXPECT_EQ(ts::Minutes(ts::kMinValue), -48);
    EXPECT_EQ(ts::Seconds(ts::kMinValue), -5);
    EXPECT_EQ(ts::Milliseconds(ts::kMinValue), -477);
    EXPECT_EQ(ts::Milliseconds(ts::kMaxValue), 477);
}

TEST(TimeSpanValue, TotalsAndTheHeldMilliseconds) {
    EXPECT_DOUBLE_EQ(ts::TotalDays(TimeSpan{36 * kHour}), 1.5);
    EXPECT_DOUBLE_EQ(ts::TotalHours(TimeSpan{-90 * kMinute}), -1.5);
    EXPECT_DOUBLE_EQ(ts::TotalMinutes(TimeSpan{90 * kSecond}), 1.5);
    EXPECT_DOUBLE_EQ(ts::TotalSeconds(TimeSpan{15000000}), 1.5);
    EXPECT_DOUBLE_EQ(ts::TotalMilliseconds(TimeSpan{15}), 0.0015);
    // The exact quotient is 922337203685477.5807, and a double could still carry part of that
    // fraction. The result is held at the largest whole millisecond count instead, hence the exact
    // comparison.
    EXPECT_EQ(ts::TotalMilliseconds(ts::kMaxValue), 922337203685477.0);
    EXPECT_EQ(ts::TotalMilliseconds(ts::kMinValue), -922337203685477.0);
}

TEST(TimeSpanValue, ArithmeticOverflowFails) {
    const TimeSpan one{1}, minusOne{-1};
    EXPECT_THROW(ts::Add(ts::kMaxValue, one), ArgumentOutOfRangeException);
    EXPECT_THROW(ts::Add(ts::kMinValue, minusOne), ArgumentOutOfRangeException);
    EXPECT_EQ(ts::Add(ts::kMaxValue, ts::kMinValue).Ticks, -1);
    EXPECT_EQ(ts::Add(TimeSpan{5}, TimeSpan{-7}).Ticks, -2);
    EXPECT_THROW(ts::Subtract(ts::kMinValue, one), ArgumentOutOfRangeException);
    EXPECT_THROW(ts::Subtract(ts::kMaxValue, minusOne), ArgumentOutOfRangeException);
    // 0 minus -2^63 would be 2^63, one above the maximum, while -1 minus the maximum is exactly
    // -2^63 and fits.
    EXPECT_THROW(ts::Subtract(ts::kZero, ts::kMinValue), ArgumentOutOfRangeException);
    EXPECT_EQ(ts::Subtract(minusOne, ts::kMaxValue), ts::kMinValue);
    EXPECT_EQ(ts::Subtract(ts::kMinValue, ts::kMinValue).Ticks, 0);

    // The minimum has no positive counterpart, so negation and absolute value both fail for it;
    // the next value up has the maximum as its duration.
    EXPECT_THROW(ts::Negate(ts::kMinValue), ArgumentOutOfRangeException);
    EXPECT_THROW(ts::Duration(ts::kMinValue), ArgumentOutOfRangeException);
    EXPECT_EQ(ts::Negate(ts::kMaxValue).Ticks, INT64_MIN + 1);
    EXPECT_EQ(ts::Duration(ts::kMaxValue), ts::kMaxValue);
    EXPECT_EQ(ts::Duration(TimeSpan{INT64_MIN + 1}), ts::kMaxValue);
    EXPECT_EQ(ts::Duration(TimeSpan{-5}).Ticks, 5);
}

TEST(TimeSpanValue, CompareAndHash) {
    // A comparison by subtraction would overflow for these two values and could give the wrong
    // sign.
    EXPECT_EQ(ts::Compare(ts::kMinValue, ts::kMaxValue), -1);
    EXPECT_EQ(ts::Compare(ts::kMaxValue, ts::kMinValue), 1);
    EXPECT_EQ(ts::Compare(TimeSpan{7}, TimeSpan{7}), 0);
    // The hash is the low 32 bits xor the high 32 bits: 2 xor 1 is 3, and for -1 the equal halves
    // cancel to 0.
    EXPECT_EQ(ts::HashCode(TimeSpan{0x0000000100000002LL}), 3);
    EXPECT_EQ(ts::HashCode(TimeSpan{-1}), 0);
    EXPECT_EQ(ts::HashCode(ts::kMinValue), INT32_MIN);
    EXPECT_EQ(ts::HashCode(TimeSpan{0x7FFFFFFF}), 0x7FFFFFFF);
}

// ---- Formatting ---------------------------------------------------------------

TEST(TimeSpanText, ConstantFormat) {
    struct Case {
        int64_t ticks;
        const char* text;
    };
    // Days appear only when non-zero, and the fraction is either absent or has all seven digits.
    // 99 hours therefore print as 4 days and 3 hours. The sign stands once, in front of the whole
    // text.
    const Case cases[] = {
        {0, "00:00:00"},
        {30 * kMinute, "00:30:00"},
        {kDay + kSecond / 2, "1.00:00:00.5000000"},
        {-1, "-00:00:00.0000001"},
        {-(kDay + 2 * kHour + 3 * kMinute + 4 * kSecond), "-1.02:03:04"},
        {99 * kHour, "4.03:00:00"},
        {INT64_MAX, "10675199.02:48:05.4775807"},
        {INT64_MIN, "-10675199.02:48:05.4775808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(U8(ts::ToString(TimeSpan{c.ticks})), c.text);
        // The constant format ignores the culture: de-DE would otherwise turn the decimal point
        // into a comma.
        for (const char* f : {"", "c", "t", "T"}) EXPECT_EQ(Format(c.ticks, f, u"de-DE"), c.text) << f;
    }
}

TEST(TimeSpanText, GeneralFormatsUseTheCulturesDecimalSeparator) {
    const int64_t t = kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + kSecond / 2;
    struct Case {
        int64_t ticks;
        const char* format;
        const char16_t* culture;
        const char* text;
    };
    // The short form g leaves out zero days, does not pad hours and trims trailing zeros of the
    // fraction, so 1.25 s ends in .25. The long form G keeps days, two-digit hours and seven
    // fraction digits even when they are zero.
    const Case cases[] = {
        {0, "g", u"", "0:00:00"},
        {0, "G", u"", "0:00:00:00.0000000"},
        {t, "g", u"", "1:2:03:04.5"},
        {t, "G", u"", "1:02:03:04.5000000"},
        {t, "g", u"en-US", "1:2:03:04.5"},
        {t, "g", u"de-DE", "1:2:03:04,5"},
        {t, "G", u"de-DE", "1:02:03:04,5000000"},
        {t, "G", u"fr-FR", "1:02:03:04,5000000"},
        {12500000, "g", u"", "0:00:01.25"},
        {-1, "g", u"", "-0:00:00.0000001"},
        {-1, "G", u"", "-0:00:00:00.0000001"},
        {INT64_MIN, "G", u"", "-10675199:02:48:05.4775808"},
        {INT64_MIN, "g", u"", "-10675199:2:48:05.4775808"},
        // Unknown cultures take the invariant separator.
        {t, "g", u"zz-not-a-culture-at-all", "1:2:03:04.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ticks << " " << c.format << " " << U8(c.culture));
        EXPECT_EQ(Format(c.ticks, c.format, c.culture), c.text);
    }
    EXPECT_EQ(U8(ts::DecimalSeparator(u"de-DE")), ",");
    EXPECT_EQ(U8(ts::DecimalSeparator(u"")), ".");
}

TEST(TimeSpanText, CustomFormats) {
    // 1 day 02:03:04.5678900
    const int64_t t = kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + 5678900;
    struct Case {
        const char* format;
        const char* text;
    };
    // A lone letter would be taken as a standard format, so a single custom specifier needs the
    // percent prefix. Repeated d, h, m and s pad with zeros. Both f and F cut the fraction without
    // rounding, thus .56789 gives 5 or 567, and F also trims trailing zeros. Literal text needs
    // quotes or a backslash.
    const Case cases[] = {
        {"d\\.hh\\:mm\\:ss", "1.02:03:04"},
        {"dddd", "0001"},
        {"dddddddd", "00000001"},
        {"%h", "2"},
        {"hh", "02"},
        {"%m", "3"},
        {"ss", "04"},
        {"%f", "5"},
        {"fff", "567"},
        {"fffffff", "5678900"},
        {"%F", "5"},
        {"FFFFFFF", "56789"},
        {"FF", "56"},
        {"'day 'd", "day 1"},
        {"\"x\"mm", "x03"},
        {"s\\s", "4s"},
        {"'a\\'b'", "a'b"},
        {"hh' h'", "02 h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(t, c.format), c.text);
    }
    // No sign in custom formats; an all-zero fraction under F leaves nothing.
    EXPECT_EQ(Format(-(2 * kHour + 4 * kSecond), "hh\\:mm\\:ss\\.FFF"), "02:00:04.");
    EXPECT_EQ(Format(-(2 * kHour + 4 * kSecond), "hh\\:mm\\:ss\\.fff"), "02:00:04.000");
    // The magnitude of the minimum, 2^63 ticks, does not fit a signed 64-bit integer, yet all its
    // digits must come out.
    EXPECT_EQ(Format(INT64_MIN, "d\\.hh\\:mm\\:ss\\.fffffff"), "10675199.02:48:05.4775808");
    EXPECT_EQ(Format(5, "FFFFFF"), "");  // 5 ticks lie below six digits
    EXPECT_EQ(Format(5, "fffffff"), "0000005");
}

TEST(TimeSpanText, BadFormatsFail) {
    // The limits are two letters for h, m and s, eight for d and seven for f and F. Unescaped
    // separators, open quotes, a dangling backslash or percent, and lone letters that name no
    // standard format fail as well.
    for (const char* f : {"hhh", "mmm", "sss", "ddddddddd", "ffffffff", "FFFFFFFF", "hh:mm", "h.m", "hh mm", "'abc",
                          "\"abc", "'a\\", "%", "%%", "%%h", "\\", "x", "d", "h", "f", "q", "%c", "%'", "dd-"}) {
        SCOPED_TRACE(f);
        EXPECT_THROW(Format(kHour, f), FormatException);
    }
}

// ---- Parsing --------------------------------------------------------------------

TEST(TimeSpanText, ParsesTheInvariantAndCultureForms) {
    struct Case {
        const char* text;
        int64_t ticks;
    };
    // A single number means days, two mean hours and minutes, three add seconds, and four put days
    // first. A point before the first colon also marks days: 1.02:03 is 1 day 2 hours 3 minutes,
    // but 1:02:03 is 1 hour 2 minutes 3 seconds. The lower extreme has a magnitude one above
    // INT64_MAX, so the range check must allow for the sign.
    const Case cases[] = {
        {"1", kDay},
        {"-1", -kDay},
        {"  1:02\t", kHour + 2 * kMinute},
        {"1:02:03", kHour + 2 * kMinute + 3 * kSecond},
        {"1.02:03", kDay + 2 * kHour + 3 * kMinute},
        {"1:02:03.5", kHour + 2 * kMinute + 3 * kSecond + kSecond / 2},
        {"1.02:03:04", kDay + 2 * kHour + 3 * kMinute + 4 * kSecond},
        {"1.02:03:04.5", kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + kSecond / 2},
        {"-1.02:03:04.5", -(kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + kSecond / 2)},
        // The general ("G") form of the invariant culture.
        {"1:02:03:04", kDay + 2 * kHour + 3 * kMinute + 4 * kSecond},
        {"1:02:03:04.5", kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + kSecond / 2},
        // Old forms without seconds.
        {"1:02:.5", kHour + 2 * kMinute + kSecond / 2},
        {"1.02:03:.5", kDay + 2 * kHour + 3 * kMinute + kSecond / 2},
        // Fractions keep their leading zeros; up to seven digits.
        {"0:0:0.05", 500000},
        {"0:0:0.0000001", 1},
        {"0:0:0.0000000", 0},
        {"0:0:0.1234567", 1234567},
        {"0001:0002", kHour + 2 * kMinute},
        // Negative zero.
        {"-0", 0},
        {"-00:00", 0},
        {"-00:00:00.0000000", 0},
        {"-0.00:00:00", 0},
        // The extremes.
        {"10675199.02:48:05.4775807", INT64_MAX},
        {"-10675199.02:48:05.4775808", INT64_MIN},
        {"10675199", 10675199 * kDay},
        {"\u00A0 1:00 \u2003", kHour},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseTicks(c.text), c.ticks);
    }
}

TEST(TimeSpanText, CultureSeparatorInParsing) {
    const int64_t t = kDay + 2 * kHour + 3 * kMinute + 4 * kSecond + kSecond / 2;
    // A culture adds its separator to the accepted texts and does not replace the point.
    EXPECT_EQ(ParseTicks("1:02:03:04,5", u"de-DE"), t);
    EXPECT_EQ(ParseTicks("1:02:03,5", u"de-DE"), kHour + 2 * kMinute + 3 * kSecond + kSecond / 2);
    EXPECT_EQ(ParseTicks("1.02:03:04.5", u"de-DE"), t);  // invariant forms still parse
    EXPECT_THROW(ParseTicks("1:02:03:04,5"), FormatException);
    EXPECT_THROW(ParseTicks("1,5"), FormatException);
}

TEST(TimeSpanText, OutOfRangePartsFailAsOverflow) {
    // These texts have a valid shape but exceed a limit: 23 hours, 59 minutes or seconds, 10675199
    // days, seven fraction digits. Digit runs too long for 64 bits belong here too, and so do
    // totals one tick past either extreme.
    for (const char* text : {"24:00", "0:60", "0:0:60", "10675200", "10675200.00:00", "1.24:00:00",
                             "0:0:0.00000001", "10675199.02:48:05.4775808", "-10675199.02:48:05.4775809",
                             "99999999999999999999999", "1:99999999999999999999"}) {
        SCOPED_TRACE(text);
        try {
            ParseTicks(text);
            ADD_FAILURE() << "parsed";
        } catch (const ArgumentOutOfRangeException& e) {
            EXPECT_NE(std::string(e.what()).find("out of range"), std::string::npos);
        }
    }
}

TEST(TimeSpanText, TextsThatDoNotParse) {
    // Here the shape itself is wrong: an empty component, a plus sign, spaces inside the text, a
    // separator without digits after it, too many components, or digits outside 0 to 9 such as
    // U+0661.
    for (const char* text : {"", "   ", "abc", "1:", ":1", "1::2", "+1:00", "1:02 x", "1.2.3", "1:2:3:4:5:6",
                             "- 1:00", "--1", "1 :00", "1:02:03.", "1.", ".5", "1e3", "\u0661:00", "0x10"}) {
        SCOPED_TRACE(text);
        try {
            ParseTicks(text);
            ADD_FAILURE() << "parsed";
        } catch (const FormatException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("String '") + text + "' was not recognized as a valid TimeSpan.");
        }
    }
}

TEST(TimeSpanText, FormattedSpansParseBack) {
    const int64_t spans[] = {0,          1,         -1,        kSecond / 2, -kSecond / 2, 59 * kSecond,
                             kDay - 1,   kDay,      -kDay - 1, 12345678901234LL, INT64_MAX, INT64_MIN,
                             INT64_MIN + 1};
    for (const char16_t* culture : {u"", u"de-DE", u"en-US"}) {
        for (int64_t t : spans) {
            SCOPED_TRACE(::testing::Message() << t << " " << U8(culture));
            // Parse gets the same culture that ToString used, since the g and G texts for de-DE
            // can contain a comma.
            for (const char* f : {"c", "g", "G"})
                EXPECT_EQ(ts::Parse(ts::ToString(TimeSpan{t}, U16(f), culture), culture).Ticks, t) << f;
        }
    }
}
