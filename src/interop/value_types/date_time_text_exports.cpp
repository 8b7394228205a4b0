// The DateTime_ exports of conversions and texts: local and universal time,
// binary, file-time and OLE automation forms, formatting and parsing.

#include "interop/value_types/culture.hpp"
#include "interop/value_types/value_export.hpp"
#include "util/date_time.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

extern "C" {

ZELKAR_API ZelkarHandle DateTime_ToLocalTime(ZelkarHandle date, char** error) {
    // The conversion is chosen inside the datetime function; the export passes the whole value,
    // kind included, and not just its ticks.
    return Export(__func__, error, [&] { return datetime::ToLocalTime(ValueArg<DateTime>(date)); });
}

ZELKAR_API ZelkarHandle DateTime_ToUniversalTime(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::ToUniversalTime(ValueArg<DateTime>(date)); });
}

ZELKAR_API int64_t DateTime_ToBinary(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::ToBinary(ValueArg<DateTime>(date)); });
}

ZELKAR_API ZelkarHandle DateTime_FromBinary(ZelkarHandle unused, int64_t dateData, char** error) {
    // The first handle is never read, so its content has no effect on the result; the cast to void
    // merely keeps the compiler from warning about it. The date comes from the 64-bit number
    // alone.
    return Export(__func__, error, [&] { return (static_cast<void>(unused), datetime::FromBinary(dateData)); });
}

ZELKAR_API int64_t DateTime_ToFileTimeUtc(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::ToFileTimeUtc(ValueArg<DateTime>(date)); });
}

ZELKAR_API int64_t DateTime_ToFileTime(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::ToFileTime(ValueArg<DateTime>(date)); });
}

// The number does not say which form produced it, so the caller must pair this with ToFileTimeUtc,
// and FromFileTime with ToFileTime.
ZELKAR_API ZelkarHandle DateTime_FromFileTimeUtc(int64_t fileTime, char** error) {
    return Export(__func__, error, [&] { return datetime::FromFileTimeUtc(fileTime); });
}

ZELKAR_API ZelkarHandle DateTime_FromFileTime(int64_t fileTime, char** error) {
    return Export(__func__, error, [&] { return datetime::FromFileTime(fileTime); });
}

// An OLE automation date counts days from 30 December 1899, with the time of day as the fraction:
// 1.5 is noon on 31 December 1899.
ZELKAR_API double DateTime_ToOADate(ZelkarHandle date, char** error) {
    return Export(__func__, error, [&] { return datetime::ToOADate(ValueArg<DateTime>(date)); });
}

ZELKAR_API ZelkarHandle DateTime_FromOADate(double d, char** error) {
    return Export(__func__, error, [&] { return datetime::FromOADate(d); });
}

ZELKAR_API char* DateTime_ToString(ZelkarHandle date, char** error) {
    // The format data is fetched anew on each call, so the same date can give different text once
    // the current culture's data changes.
    return Export(__func__, error,
                  [&] { return datetime::Format(ValueArg<DateTime>(date), u"G", *CurrentDateTimeFormatData()); });
}

ZELKAR_API char* DateTime_ToStringF(ZelkarHandle date, const char* format, char** error) {
    return Export(__func__, error, [&] {
        // The caller's format is converted by TextArg, while the fixed formats in the neighbouring
        // exports are UTF-16 literals already.
        return datetime::Format(ValueArg<DateTime>(date), TextArg(format), *CurrentDateTimeFormatData());
    });
}

ZELKAR_API char* DateTime_ToLongDateString(ZelkarHandle date, char** error) {
    // The case of the letter matters: capital D is the long date, small d the short one. T and t
    // split long and short time in the same way.
    return Export(__func__, error,
                  [&] { return datetime::Format(ValueArg<DateTime>(date), u"D", *CurrentDateTimeFormatData()); });
}

ZELKAR_API char* DateTime_ToLongTimeString(ZelkarHandle date, char** error) {
    return Export(__func__, error,
                  [&] { return datetime::Format(ValueArg<DateTime>(date), u"T", *CurrentDateTimeFormatData()); });
}

ZELKAR_API char* DateTime_ToShortDateString(ZelkarHandle date, char** error) {
    return Export(__func__, error,
                  [&] { return datetime::Format(ValueArg<DateTime>(date), u"d", *CurrentDateTimeFormatData()); });
}

ZELKAR_API char* DateTime_ToShortTimeString(ZelkarHandle date, char** error) {
    return Export(__func__, error,
                  [&] { return datetime::Format(ValueArg<DateTime>(date), u"t", *CurrentDateTimeFormatData()); });
}

ZELKAR_API IntPtrArray DateTime_GetDateTimeFormats(ZelkarHandle date, char** error) {
    // Gives a whole array of texts for one date, again under the current culture's data.
    return Export(__func__, error,
                  [&] { return datetime::AllFormats(ValueArg<DateTime>(date), *CurrentDateTimeFormatData()); });
}

ZELKAR_API ZelkarHandle DateTime_Parse(const char* s, char** error) {
    // The culture's data steers the reading as well, so a text such as 03/04 can mean a day in
    // March or in April.
    return Export(__func__, error, [&] { return datetime::Parse(TextArg(s), *CurrentDateTimeFormatData()); });
}

ZELKAR_API ZelkarHandle DateTime_ParseExactSF(const char* s, const char* format, char** error) {
    // The caller's format leads here, but the culture's data is still passed along, so both can
    // affect whether a text is accepted.
    return Export(__func__, error,
                  [&] { return datetime::ParseExact(TextArg(s), TextArg(format), *CurrentDateTimeFormatData()); });
}

}  // extern "C"
