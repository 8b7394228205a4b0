/*
 * Checks date arithmetic, time zone rules, formatting and parsing against fixed results. Create
 * turns calendar fields into ticks, Format writes them as text with the data of one culture, and
 * Parse and ParseExact read such text back. Results that involve local time depend on the
 * process's zone, so those tests set a ScopedTimeZone before their first conversion. Text is
 * UTF-16 in the calls and is turned into UTF-8 for comparison and failure messages.
 */
#include "util/date_time.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/scoped_locale.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

using namespace zelkar;
using namespace zelkar::datetime;
using zelkar::testing::ScopedTimeZone;

namespace {

// Lets results be compared with plain narrow literals and printed readably when a check fails.
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }
std::u16string U16(const char* s) { return Utf8ToUtf16(s); }

}  // namespace

TEST(DateTimeCalendar, PartsRoundTripOverLeapRules) {
    // Every first, last and leap day across the 400-year cycle and the range ends.
    for (int year : {1, 4, 99, 100, 400, 1600, 1900, 2000, 2023, 2024, 9999}) {
        // With the last day taken from DaysInMonth, February ends on the 28th in 1900 and on the
        // 29th in 2000, so both century rules are met.
        for (int month = 1; month <= 12; ++month) {
            for (int day : {1, DaysInMonth(year, month)}) {
                // The last millisecond of the day: a rounding slip when ticks are divided into
                // days would show up as the next date.
                const DateTime d = Create(year, month, day, 23, 59, 59, 999);
                const DateParts p = PartsOf(d.Ticks);
                ASSERT_EQ(p.year, year);
                ASSERT_EQ(p.month, month);
                ASSERT_EQ(p.day, day);
            }
        }
    }
    // Ticks count from midnight on 1 January of year 1.
    EXPECT_EQ(Create(1, 1, 1, 0, 0, 0, 0).Ticks, 0);
    EXPECT_EQ(DayOfYear(Create(2024, 12, 31, 0, 0, 0, 0)), 366);
    // Days of the week count from Sunday as 0.
    EXPECT_EQ(DayOfWeek(Create(2000, 1, 1, 0, 0, 0, 0)), 6);  // a Saturday
}

TEST(DateTimeZone, DaylightPeriodsOfNorthernAndSouthernZones) {
    {
        ScopedTimeZone zone("America/New_York");
        const auto period = LocalZone::Current()->DaylightChanges(2024);
        ASSERT_TRUE(period);
        // Both ends are wall clock times as read just before the change: 2:00 standard time in
        // March and 2:00 daylight time in November.
        EXPECT_EQ(period->start, Create(2024, 3, 10, 2, 0, 0, 0).Ticks);
        EXPECT_EQ(period->end, Create(2024, 11, 3, 2, 0, 0, 0).Ticks);
        EXPECT_EQ(period->delta, kTicksPerHour);
        // The base offset leaves daylight time out, so it is five hours whatever the season.
        EXPECT_EQ(LocalZone::Current()->BaseOffset(), -5 * kTicksPerHour);
        EXPECT_EQ(U8(LocalZone::Current()->StandardName()), "Eastern Standard Time");
        EXPECT_EQ(U8(LocalZone::Current()->DaylightName()), "Eastern Daylight Time");
    }
    {
        ScopedTimeZone zone("Australia/Sydney");  // daylight time across the turn of the year
        const auto period = LocalZone::Current()->DaylightChanges(2024);
        ASSERT_TRUE(period);
        // Here the start lies after the end within one year. A plain start <= t < end test would
        // never hold, so the January check below needs the period to wrap around the new year.
        EXPECT_EQ(period->start, Create(2024, 10, 6, 2, 0, 0, 0).Ticks);
        EXPECT_EQ(period->end, Create(2024, 4, 7, 3, 0, 0, 0).Ticks);
        EXPECT_TRUE(LocalZone::Current()->IsDaylightAtLocal(Create(2024, 1, 10, 12, 0, 0, 0).Ticks));
        EXPECT_FALSE(LocalZone::Current()->IsDaylightAtLocal(Create(2024, 7, 10, 12, 0, 0, 0).Ticks));
    }
    {
        ScopedTimeZone zone("Asia/Tokyo");
        // A zone without daylight time gives an empty result, not a period of zero length.
        EXPECT_FALSE(LocalZone::Current()->DaylightChanges(2024));
    }
}

TEST(DateTimeFormat, StandardFormatsOfThreeCultures) {
    ScopedTimeZone zone("America/New_York");
    // The Local kind matters for two letters: o appends the zone's offset, and U converts to
    // universal time, so 15:04:05 at -05:00 becomes 8:04:05 PM. The forms r and u keep the clock
    // time although they print GMT and Z.
    const DateTime d = Create(2024, 3, 1, 15, 4, 5, 67, DateTimeKind::Local);
    struct Case {
        const char16_t* culture;
        char16_t letter;
        const char* text;
    } cases[] = {
        {u"", u'd', "03/01/2024"},
        {u"", u'D', "Friday, 01 March 2024"},
        {u"", u'G', "03/01/2024 15:04:05"},
        {u"", u'y', "2024 March"},
        {u"en-US", u'd', "3/1/2024"},
        {u"en-US", u'D', "Friday, March 1, 2024"},
        {u"en-US", u'f', "Friday, March 1, 2024 3:04 PM"},
        {u"en-US", u'g', "3/1/2024 3:04 PM"},
        {u"en-US", u'T', "3:04:05 PM"},
        {u"en-US", u'M', "March 1"},
        {u"en-US", u'U', "Friday, March 1, 2024 8:04:05 PM"},
        {u"de-DE", u'd', "01.03.2024"},
        {u"de-DE", u'D', "Freitag, 1. März 2024"},
        {u"de-DE", u't', "15:04"},
        {u"de-DE", u'o', "2024-03-01T15:04:05.0670000-05:00"},
        {u"de-DE", u'r', "Fri, 01 Mar 2024 15:04:05 GMT"},
        {u"de-DE", u's', "2024-03-01T15:04:05"},
        {u"de-DE", u'u', "2024-03-01 15:04:05Z"},
        {u"ru-RU", u'M', "1 марта"},       // genitive beside the day
        {u"ru-RU", u'Y', "март 2024 г."},  // nominative alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U8(c.culture) + " " + static_cast<char>(c.letter));
        // A format string of exactly one letter selects a standard format, hence the one-character
        // string.
        EXPECT_EQ(U8(Format(d, std::u16string(1, c.letter), DateTimeFormatData::ForCulture(c.culture))), c.text);
    }
    EXPECT_EQ(AllFormats(d, DateTimeFormatData::ForCulture(u"en-US")).size(), 19u);
}

TEST(DateTimeFormat, CustomSpecifiers) {
    ScopedTimeZone zone("Asia/Kolkata");  // +05:30
    const DateTimeFormatData en = DateTimeFormatData::ForCulture(u"en-US");
    // A second has ten million ticks, so 1230000 ticks are 0.123 s. The trailing zeros show the
    // difference between F, which drops them, and f, which keeps them.
    const DateTime d{Create(2009, 6, 15, 13, 5, 7, 0).Ticks + 1230000, DateTimeKind::Local};  // .1230000
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {
        {"d/M/yy", "15/6/09"},
        {"dd MMM yyyy", "15 Jun 2009"},
        {"dddd ddd", "Monday Mon"},
        {"h:mm tt t", "1:05 PM P"},
        {"HH:mm:ss.fff", "13:05:07.123"},
        {"ss.FFFFFFF|ss.fffffff", "07.123|07.1230000"},
        {"yyyyy y", "02009 9"},
        {"zzz zz z K", "+05:30 +05 +5 +05:30"},
        {"'H' \\h \"quoted\"", "H h quoted"},
        {"%d", "15"},
        {"g", "6/15/2009 1:05 PM"},  // one letter: the standard format
        {"MMMM", "June"},
    };
    // The rows pin the less obvious rules: y is the year within its century without padding (9),
    // yyyyy pads to five digits (02009), zz drops the zone's minutes, and quotes or a backslash
    // make text literal. A percent sign lets a single letter be read as a custom specifier, so %d
    // gives 15 and not the short date.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(U8(Format(d, U16(c.format), en)), c.text);
    }
    const DateTime whole = Create(2009, 6, 15, 13, 5, 7, 0, DateTimeKind::Utc);
    // With no fraction to show, FFF also removes the point before it; K prints Z for a Utc value.
    EXPECT_EQ(U8(Format(whole, u"ss.FFF K", en)), "07 Z");
    // K prints nothing when the kind is Unspecified.
    EXPECT_EQ(U8(Format(DateTime{0, DateTimeKind::Unspecified}, u"yyyy-MM-ddK", en)), "0001-01-01");
    // In order: an unknown single letter, more than seven fraction digits, an unclosed quote, a
    // backslash with nothing to escape, and a percent sign with nothing after it, alone or at the
    // end.
    for (const char* bad : {"x", "ffffffff", "'open", "\\", "%", "dd%"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Format(d, U16(bad), en), FormatException);
    }
}

TEST(DateTimeParse, EveryStandardFormRoundTrips) {
    ScopedTimeZone zone("Europe/Berlin");
    // The day on which Berlin's clocks go back. At 14:30 the change is over, so the local time is
    // not ambiguous.
    const DateTime d = Create(2024, 10, 27, 14, 30, 45, 0);
    for (const char16_t* culture : {u"", u"en-US", u"de-DE", u"fr-FR", u"ja-JP", u"ru-RU", u"en-GB"}) {
        const DateTimeFormatData data = DateTimeFormatData::ForCulture(culture);
        for (char16_t letter : std::u16string_view(u"dDfFgGstTy")) {
            SCOPED_TRACE(U8(culture) + " " + static_cast<char>(letter));
            const std::u16string text = Format(d, std::u16string(1, letter), data);
            const DateTime exact = ParseExact(text, std::u16string(1, letter), data);
            const DateTime lenient = Parse(text, data);
            // The two parsers are compared with each other and not with d, because most of these
            // forms lose something: d drops the time and g the seconds. Formatting the result
            // again then shows that whatever the text did hold has survived.
            EXPECT_EQ(exact, lenient) << U8(text);
            EXPECT_EQ(U8(Format(exact, std::u16string(1, letter), data)), U8(text));
        }
    }
}

TEST(DateTimeParse, LenientFormsAndZones) {
    ScopedTimeZone zone("America/New_York");
    const DateTimeFormatData en = DateTimeFormatData::ForCulture(u"en-US");
    struct Case {
        const char* text;
        int y, mo, d, h, mi, s;
        // Text that names a zone comes back as Local, other text as Unspecified.
        DateTimeKind kind;
    } cases[] = {
        {"2024-03-01", 2024, 3, 1, 0, 0, 0, DateTimeKind::Unspecified},
        {"  2024-03-01T15:04:05  ", 2024, 3, 1, 15, 4, 5, DateTimeKind::Unspecified},
        {"2024-07-01T12:00:00Z", 2024, 7, 1, 8, 0, 0, DateTimeKind::Local},
        {"2024-01-01T12:00:00+01:00", 2024, 1, 1, 6, 0, 0, DateTimeKind::Local},
        {"Mon, 15 Jan 2024 12:00:00 GMT", 2024, 1, 15, 7, 0, 0, DateTimeKind::Local},
        {"3/1/2024 3:04 PM", 2024, 3, 1, 15, 4, 0, DateTimeKind::Unspecified},
        {"march 1, 2024", 2024, 3, 1, 0, 0, 0, DateTimeKind::Unspecified},
        {"Friday, March 1, 2024 3:04:05 PM", 2024, 3, 1, 15, 4, 5, DateTimeKind::Unspecified},
        {"12/31/99", 1999, 12, 31, 0, 0, 0, DateTimeKind::Unspecified},
        {"1/2/30", 2030, 1, 2, 0, 0, 0, DateTimeKind::Unspecified},
    };
    // Zoned rows are converted to New York time with the offset of their own date: 12:00Z in July
    // becomes 8:00 at -4, while 12:00+01:00 in January is 11:00Z and becomes 6:00 at -5. Two-digit
    // years fall in different centuries: 99 is 1999 and 30 is 2030.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DateTime got = Parse(U16(c.text), en);
        EXPECT_EQ(got, (DateTime{Create(c.y, c.mo, c.d, c.h, c.mi, c.s, 0).Ticks, c.kind}));
    }
    const DateTime fraction = Parse(u"2024-03-01T15:04:05.1234567", en);
    // Seven fraction digits are the full resolution, so the digits are the tick count itself.
    EXPECT_EQ(fraction.Ticks % kTicksPerSecond, 1234567);
    // A time alone falls on today.
    EXPECT_EQ(Parse(u"15:04", en).Ticks % kTicksPerDay, 15 * kTicksPerHour + 4 * kTicksPerMinute);
    // Lenient parsing still checks meaning: 2023 has no 29 February, 1 March 2024 was a Friday,
    // hours end at 23, and nothing may follow the zone.
    for (const char* bad :
         {"", "not a date", "2023-02-29", "Thursday, March 1, 2024", "25:00", "2024-03-01T15:04:05Zjunk"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Parse(U16(bad), en), FormatException);
    }
}

TEST(DateTimeParse, ExactFormats) {
    ScopedTimeZone zone("UTC");
    const DateTimeFormatData en = DateTimeFormatData::ForCulture(u"en-US");
    EXPECT_EQ(ParseExact(u"2024-03-01 15:04", u"yyyy-MM-dd HH:mm", en).Ticks, Create(2024, 3, 1, 15, 4, 0, 0).Ticks);
    // Single d and M accept one digit, and the format alone fixes the order: 1.5 is the first of
    // May.
    EXPECT_EQ(ParseExact(u"1.5.2024", u"d.M.yyyy", en).Ticks, Create(2024, 5, 1, 0, 0, 0, 0).Ticks);
    EXPECT_EQ(ParseExact(u"15 Jun 2009 01:05 PM", u"dd MMM yyyy hh:mm tt", en).Ticks,
              Create(2009, 6, 15, 13, 5, 0, 0).Ticks);
    const DateTime o = ParseExact(u"2024-03-01T15:04:05.0000001Z", u"o", en);
    // The final 1 in the fraction is one tick. The Z makes the result Local, and the UTC zone set
    // above keeps its clock time unchanged.
    EXPECT_EQ(o, (DateTime{Create(2024, 3, 1, 15, 4, 5, 0).Ticks + 1, DateTimeKind::Local}));
    // Unlike Parse, the exact form forgives nothing: dd and MM need two digits, yyyy needs four,
    // and a trailing blank fails. An unknown or empty format throws the same exception as text
    // that does not match.
    for (auto [text, format] : {std::pair{"1.5.2024", "dd.MM.yyyy"}, std::pair{"2024-03-01 ", "yyyy-MM-dd"},
                                std::pair{"2024-3-01", "yyyy-MM-dd"}, std::pair{"24-03-01", "yyyy-MM-dd"},
                                std::pair{"2024-03-01", "x"}, std::pair{"2024-03-01", ""}}) {
        SCOPED_TRACE(std::string(text) + " / " + format);
        EXPECT_THROW(ParseExact(U16(text), U16(format), en), FormatException);
    }
}

TEST(DateTimeFormat, CulturesWithOtherDefaultCalendarsShowGregorianDates) {
    const DateTime d = Create(2024, 1, 15, 0, 0, 0, 0);
    // Thailand's own calendar would print the year as 2567.
    EXPECT_EQ(U8(Format(d, u"yyyy-MM-dd", DateTimeFormatData::ForCulture(u"th-TH"))), "2024-01-15");
    EXPECT_EQ(U8(Format(d, u"d", DateTimeFormatData::ForCulture(u"th-TH"))), "15/1/2024");
    // Persian month names would name another month than January.
    EXPECT_EQ(U8(Format(d, u"MMMM", DateTimeFormatData::ForCulture(u"fa-IR"))), U8(u"ژانویه"));
}
