// The TimeZone_ exports: the local time zone through handles.

#include "interop/value_types/time_zone.hpp"
#include "interop/value_types/value_export.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

extern "C" {

// Calls between two drops of the shared zone refer to one CurrentTimeZone object, though each
// successful call gives its own handle.
ZELKAR_API ZelkarHandle TimeZone_get_CurrentTimeZone(char** error) {
    return Export(__func__, error, [&] { return CurrentTimeZone::Current(); });
}

ZELKAR_API char* TimeZone_get_StandardName(ZelkarHandle zone, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CurrentTimeZone>(zone)->StandardName(); });
}

ZELKAR_API char* TimeZone_get_DaylightName(ZelkarHandle zone, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CurrentTimeZone>(zone)->DaylightName(); });
}

ZELKAR_API ZelkarHandle TimeZone_GetUtcOffset(ZelkarHandle zone, ZelkarHandle time, char** error) {
    return Export(__func__, error, [&] {
        // The zone is resolved before the time is read, so a zone handle of 0 fails the call
        // whatever the time handle is.
        auto z = InstanceArg<CurrentTimeZone>(zone);
        return z->GetUtcOffset(ValueArg<DateTime>(time));
    });
}

// Only a time of UTC kind passes through unchanged; other kinds are read as local clock time, and
// a result beyond the date-time range is clamped to its nearest end.
ZELKAR_API ZelkarHandle TimeZone_ToUniversalTime(ZelkarHandle zone, ZelkarHandle time, char** error) {
    return Export(__func__, error, [&] {
        auto z = InstanceArg<CurrentTimeZone>(zone);
        return z->ToUniversalTime(ValueArg<DateTime>(time));
    });
}

ZELKAR_API ZelkarHandle TimeZone_ToLocalTime(ZelkarHandle zone, ZelkarHandle time, char** error) {
    return Export(__func__, error, [&] {
        auto z = InstanceArg<CurrentTimeZone>(zone);
        return z->ToLocalTime(ValueArg<DateTime>(time));
    });
}

// A time of UTC kind gives 0 even within the daylight period, because DaylightOffset has no
// daylight part for that kind.
ZELKAR_API ZelkarBool TimeZone_IsDaylightSavingTime(ZelkarHandle zone, ZelkarHandle time, char** error) {
    return Export(__func__, error, [&] {
        auto z = InstanceArg<CurrentTimeZone>(zone);
        return z->IsDaylightSavingTime(ValueArg<DateTime>(time));
    });
}

// Needs no zone, as the caller's period alone decides; a period handle of 0 means no period and
// gives 0.
ZELKAR_API ZelkarBool TimeZone_IsDaylightSavingTimeTD(ZelkarHandle time, ZelkarHandle daylightTimes, char** error) {
    return Export(__func__, error, [&] {
        const DateTime t = ValueArg<DateTime>(time);
        return CurrentTimeZone::DaylightOffset(t, ObjectArg<DaylightTime>(daylightTimes).get()) != 0;
    });
}

// A year outside 1 to 9999 fails the call, while a year without daylight time still gives a
// handle, to a record with delta 0.
ZELKAR_API ZelkarHandle TimeZone_GetDaylightChanges(ZelkarHandle zone, int32_t year, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<CurrentTimeZone>(zone)->GetDaylightChanges(year); });
}

}  // extern "C"
