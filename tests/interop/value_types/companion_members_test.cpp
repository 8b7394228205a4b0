// Objects handed out without exports of their own are read by name: the
// number and date-time formats, compare and text information of a culture,
// a year's daylight-saving record, encoders' fallbacks and decoders.
#include <gtest/gtest.h>

#include <string>

#include "interop/handle_table.hpp"
#include "interop/value_types/encoding.hpp"
#include "interop/value_types/time_zone.hpp"
#include "support/export_results.hpp"
#include "support/scoped_locale.hpp"
#include "util/date_time.hpp"
#include "util/text.hpp"
#include "zelkar_barcode.h"

namespace zelkar::interop {
namespace {

using zelkar::testing::Take;
using zelkar::testing::TakeError;

// Take gives "<null>" for a null text, so an expected "" in these tests proves an empty string and
// not a missing one. A test that expects null itself has to call Zelkar_GetStringValue directly.
std::string Text(ZelkarHandle h, const char* name, const char* arguments = nullptr) {
    return Take(Zelkar_GetStringValue(h, name, arguments));
}

TEST(CompanionMembers, NumberFormatReadsAndWritesWhileWritable) {
    char* error = nullptr;
    const ZelkarHandle stored = CultureInfo_GetCultureInfoN("de-DE", &error);
    const ZelkarHandle format = CultureInfo_get_NumberFormat(stored, &error);
    ASSERT_EQ(TakeError(error), "");
    EXPECT_EQ(Text(format, "NumberDecimalSeparator"), ",");
    EXPECT_EQ(Text(format, "NumberGroupSeparator"), ".");
    EXPECT_EQ(Text(format, "NegativeSign"), "-");
    EXPECT_EQ(Text(format, "CurrencySymbol"), "\xE2\x82\xAC");
    EXPECT_EQ(Zelkar_GetIntValue(format, "NumberDecimalDigits", nullptr), 2);
    // The format of a stored culture is read-only like the culture itself. The set that follows
    // has no error pointer, so the refusal shows only in the separator still being a comma.
    EXPECT_EQ(Zelkar_GetBoolValue(format, "IsReadOnly", nullptr), 1);
    // A read-only format keeps its values; a writable culture's format takes new ones.
    Zelkar_SetStringValue(format, "NumberDecimalSeparator", nullptr, "#");
    EXPECT_EQ(Text(format, "NumberDecimalSeparator"), ",");
    // CreateSpecificCulture makes a new culture on each call, so the values written below change
    // this copy and not the stored de-DE that other lookups share.
    const ZelkarHandle writable = CultureInfo_get_NumberFormat(CultureInfo_CreateSpecificCulture("de-DE", &error), &error);
    EXPECT_EQ(Zelkar_GetBoolValue(writable, "IsReadOnly", nullptr), 0);
    Zelkar_SetStringValue(writable, "NumberDecimalSeparator", nullptr, "#");
    Zelkar_SetIntValue(writable, "NumberDecimalDigits", nullptr, 4);
    Zelkar_SetIntValue(writable, "CurrencyDecimalDigits", nullptr, 100);  // out of range: unchanged
    EXPECT_EQ(Text(writable, "NumberDecimalSeparator"), "#");
    EXPECT_EQ(Zelkar_GetIntValue(writable, "NumberDecimalDigits", nullptr), 4);
    EXPECT_EQ(Zelkar_GetIntValue(writable, "CurrencyDecimalDigits", nullptr), 2);
    EXPECT_EQ(TakeError(error), "");
}

TEST(CompanionMembers, DateTimeFormatTextInfoAndCompareInfo) {
    char* error = nullptr;
    const ZelkarHandle culture = CultureInfo_GetCultureInfoN("de-DE", &error);
    const ZelkarHandle dates = CultureInfo_get_DateTimeFormat(culture, &error);
    EXPECT_EQ(Text(dates, "LongDatePattern"), "dddd, d. MMMM yyyy");
    EXPECT_EQ(Text(dates, "ShortDatePattern"), "dd.MM.yyyy");
    EXPECT_EQ(Text(dates, "DateSeparator"), ".");
    EXPECT_EQ(Text(dates, "GetMonthName", "1"), "Januar");
    // Months count from 1 and a thirteenth is allowed: 13 gives an empty name, while 14 gives
    // null. Days count from 0 for Sunday, so the FirstDayOfWeek of 1 below is Monday.
    EXPECT_EQ(Text(dates, "GetMonthName", "13"), "");
    EXPECT_EQ(Text(dates, "GetDayName", "0"), "Sonntag");
    EXPECT_EQ(Text(dates, "GetAbbreviatedDayName", "1"), "Mo.");  // ICU's abbreviation
    EXPECT_EQ(Zelkar_GetStringValue(dates, "GetMonthName", "14"), nullptr);  // out of range
    EXPECT_EQ(Zelkar_GetIntValue(dates, "FirstDayOfWeek", nullptr), 1);

    const ZelkarHandle text = CultureInfo_get_TextInfo(CultureInfo_GetCultureInfoN("tr-TR", &error), &error);
    // Turkish pairs i with the dotted capital U+0130, which is C4 B0 in UTF-8. An uppercase
    // conversion that ignored the culture would give a plain I.
    EXPECT_EQ(Text(text, "ToUpper", "i"), "\xC4\xB0");
    EXPECT_EQ(Text(text, "CultureName"), "tr-TR");
    EXPECT_EQ(Zelkar_GetBoolValue(text, "IsRightToLeft", nullptr), 0);
    EXPECT_EQ(Zelkar_GetBoolValue(CultureInfo_get_TextInfo(CultureInfo_GetCultureInfoN("ar-SA", &error), &error),
                                  "IsRightToLeft", nullptr),
              1);

    const ZelkarHandle compare = CultureInfo_get_CompareInfo(culture, &error);
    EXPECT_EQ(Text(compare, "Name"), "de-DE");
    // All arguments travel in one text, separated by commas. The plain form is enough for two
    // strings; the next call spells out the types because its third argument is a number, the
    // compare option.
    EXPECT_LT(Zelkar_GetIntValue(compare, "Compare", "apple, Banana"), 0);
    EXPECT_EQ(Zelkar_GetIntValue(compare, "Compare", "string : a, string : A, int : 1"), 0);  // ignoring case
    EXPECT_EQ(TakeError(error), "");
}

TEST(CompanionMembers, DaylightRecordOfAYear) {
    zelkar::testing::ScopedTimeZone zone("America/New_York");
    // The drop has to stand between the change of zone and the first read of the current zone, or
    // a zone kept from earlier could answer instead of New York.
    CurrentTimeZone::Drop();
    char* error = nullptr;
    const ZelkarHandle record = TimeZone_GetDaylightChanges(TimeZone_get_CurrentTimeZone(&error), 2024, &error);
    ASSERT_EQ(TakeError(error), "");
    EXPECT_EQ(PtrToValue<DateTime>(Zelkar_GetDateTimeValue(record, "Start", nullptr)).Ticks,
              datetime::Create(2024, 3, 10, 2, 0, 0, 0).Ticks);
    EXPECT_EQ(PtrToValue<DateTime>(Zelkar_GetDateTimeValue(record, "End", nullptr)).Ticks,
              datetime::Create(2024, 11, 3, 2, 0, 0, 0).Ticks);
    // Delta is an object member, so it arrives as a handle to a TimeSpan. One hour is 3600 seconds
    // of 10,000,000 ticks, which makes 36,000,000,000.
    EXPECT_EQ(PtrToValue<TimeSpan>(Zelkar_GetIntPtr(record, "Delta", nullptr)).Ticks, 36000000000);
    CurrentTimeZone::Drop();
}

TEST(CompanionMembers, FallbacksAndDecoders) {
    char* error = nullptr;
    const ZelkarHandle ascii = Encoding_GetEncoding(20127, &error);
    const ZelkarHandle encoder = Encoding_get_EncoderFallback(ascii, &error);
    const auto replacement = PtrToObject<EncoderReplacementFallback>(encoder);
    // The checks below dereference this pointer, so a fallback of another type has to end the test
    // here.
    ASSERT_TRUE(replacement);
    EXPECT_EQ(Text(encoder, "DefaultString"), Utf16ToUtf8(replacement->DefaultString()));
    EXPECT_EQ(Zelkar_GetIntValue(encoder, "MaxCharCount", nullptr), replacement->MaxCharCount());
    EXPECT_EQ(Zelkar_GetIntValue(encoder, "GetHashCode", nullptr), replacement->GetHashCode());

    const ZelkarHandle decoder = Encoding_GetDecoder(ascii, &error);
    const ZelkarHandle fallback = Zelkar_GetIntPtr(decoder, "Fallback", nullptr);
    ASSERT_NE(fallback, 0);
    EXPECT_EQ(Text(fallback, "DefaultString"), Text(Encoding_get_DecoderFallback(ascii, &error), "DefaultString"));
    // The decoder takes another fallback; one of the wrong kind is refused.
    const ZelkarHandle strict = ObjectToPtr(DecoderFallback::ExceptionFallback());
    Zelkar_SetIntPtr(decoder, "Fallback", strict);
    // An exception fallback produces no replacement characters, so a MaxCharCount of 0 shows that
    // the strict fallback is now in place.
    EXPECT_EQ(Zelkar_GetIntValue(Zelkar_GetIntPtr(decoder, "Fallback", nullptr), "MaxCharCount", nullptr), 0);
    Zelkar_SetIntPtr(decoder, "Fallback", encoder);
    // Zelkar_SetIntPtr reports no error, so the refused encoder fallback is seen only by the
    // decoder still holding the strict one. The objects are compared, because two handles to one
    // object may differ.
    EXPECT_EQ(PtrToObject<DecoderFallback>(Zelkar_GetIntPtr(decoder, "Fallback", nullptr)),
              DecoderFallback::ExceptionFallback());
    EXPECT_EQ(TakeError(error), "");
}

}  // namespace
}  // namespace zelkar::interop
