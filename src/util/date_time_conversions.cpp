// Date-time conversions: local and universal time, binary, file-time and OLE
// automation forms, and the current time.
#include "util/date_time.hpp"

#include <chrono>
#include <cmath>

#include "util/errors.hpp"

namespace zelkar::datetime {

namespace {

// Saturates to the range 0 to kMaxTicks, so an offset applied near either end of the calendar
// yields the first or last representable value instead of an error.
int64_t ClampTicks(int64_t ticks) { return ticks < 0 ? 0 : (ticks > kMaxTicks ? kMaxTicks : ticks); }

}  // namespace

// ---- Conversions ------------------------------------------------------------

DateTime ToLocalTime(const DateTime& d) {
    // An Unspecified value gets past this check and is read as UTC, whereas ToUniversalTime reads
    // the same value as local.
    if (IsLocal(d)) return d;
    bool repeated = false;
    const int64_t offset = LocalZone::Current()->OffsetAtUtc(d.Ticks, &repeated);
    const int64_t ticks = d.Ticks + offset;
    if (ticks > kMaxTicks) return DateTime{kMaxTicks, DateTimeKind::Local};
    if (ticks < 0) return DateTime{0, DateTimeKind::Local};
    // The zone sets repeated when this UTC instant falls in a local hour that occurs twice.
    // Keeping that in the kind lets OffsetAtLocal pick the matching offset on the way back.
    return DateTime{ticks, repeated ? kLocalAmbiguousDst : DateTimeKind::Local};
}

DateTime ToUniversalTime(const DateTime& d) {
    if (d.Kind == DateTimeKind::Utc) return d;
    const int64_t offset = LocalZone::Current()->OffsetAtLocal(d.Ticks, d.Kind == kLocalAmbiguousDst);
    return DateTime{ClampTicks(d.Ticks - offset), DateTimeKind::Utc};
}

bool IsDaylightSavingTime(const DateTime& d) {
    if (d.Kind == DateTimeKind::Utc) return false;
    return LocalZone::Current()->IsDaylightAtLocal(d.Ticks, d.Kind == kLocalAmbiguousDst);
}

int64_t ToBinary(const DateTime& d) {
    // Non-local values store their ticks in the low 62 bits and the kind in the top two, so no
    // time zone is consulted.
    if (!IsLocal(d))
        return static_cast<int64_t>(static_cast<uint64_t>(d.Ticks) | (static_cast<uint64_t>(d.Kind) << 62));
    const int64_t offset = LocalZone::Current()->OffsetAtLocal(d.Ticks, d.Kind == kLocalAmbiguousDst);
    int64_t ticks = d.Ticks - offset;
    // Local values are stored as UTC ticks, deliberately unclamped. Local tick 0 at offset +1 hour
    // gives -36000000000, which is wrapped to 2^62 - 36000000000 so that it fits 62 bits;
    // FromBinary undoes this.
    if (ticks < 0) ticks += int64_t{1} << 62;
    return static_cast<int64_t>(static_cast<uint64_t>(ticks) | (uint64_t{1} << 63));
}

DateTime FromBinary(int64_t data) {
    const uint64_t word = static_cast<uint64_t>(data);
    if ((word & (uint64_t{1} << 63)) == 0) {
        const int64_t ticks = static_cast<int64_t>(word & 0x3FFFFFFFFFFFFFFFull);
        if (ticks > kMaxTicks)
            ThrowArgument("dateData",
                          "The binary data must result in a DateTime with ticks between DateTime.MinValue.Ticks and "
                          "DateTime.MaxValue.Ticks.");
        return DateTime{ticks, static_cast<DateTimeKind>(word >> 62)};
    }
    int64_t ticks = static_cast<int64_t>(word & 0x3FFFFFFFFFFFFFFFull);
    // Anything within one day of 2^62 is a wrapped negative from ToBinary.
    if (ticks > (int64_t{1} << 62) - kTicksPerDay) ticks -= int64_t{1} << 62;
    const auto zone = LocalZone::Current();
    bool repeated = false;
    int64_t offset;
    // The zone is asked only about representable instants, so a UTC value beyond either end
    // borrows the offset in force at that end.
    if (ticks < 0)
        offset = zone->OffsetAtUtc(0);
    else if (ticks > kMaxTicks)
        offset = zone->OffsetAtUtc(kMaxTicks);
    else
        offset = zone->OffsetAtUtc(ticks, &repeated);
    ticks += offset;
    // A result before the first day moves up one day and keeps its time of day: UTC tick 0 at
    // offset -5 hours becomes 19:00 on day one.
    if (ticks < 0) ticks += kTicksPerDay;
    if (ticks < 0 || ticks > kMaxTicks)
        ThrowArgument("dateData",
                      "The binary data must result in a DateTime with ticks between DateTime.MinValue.Ticks and "
                      "DateTime.MaxValue.Ticks.");
    return DateTime{ticks, repeated ? kLocalAmbiguousDst : DateTimeKind::Local};
}

namespace {

int64_t FileTimeFromUtcTicks(int64_t ticks) {
    const int64_t fileTime = ticks - kFileTimeOffset;
    if (fileTime < 0) ThrowArgumentOutOfRange("", "Not a valid Win32 FileTime.");
    return fileTime;
}

}  // namespace

int64_t ToFileTimeUtc(const DateTime& d) {
    // Unspecified ticks are taken as UTC here, while ToFileTime converts them as local time.
    return FileTimeFromUtcTicks(IsLocal(d) ? ToUniversalTime(d).Ticks : d.Ticks);
}

int64_t ToFileTime(const DateTime& d) { return FileTimeFromUtcTicks(ToUniversalTime(d).Ticks); }

DateTime FromFileTimeUtc(int64_t fileTime) {
    // The limit is checked before the addition, so the sum cannot exceed kMaxTicks.
    if (fileTime < 0 || fileTime > kMaxTicks - kFileTimeOffset)
        ThrowArgumentOutOfRange("fileTime", "Not a valid Win32 FileTime.");
    return DateTime{fileTime + kFileTimeOffset, DateTimeKind::Utc};
}

DateTime FromFileTime(int64_t fileTime) { return ToLocalTime(FromFileTimeUtc(fileTime)); }

double ToOADate(const DateTime& d) {
    int64_t ticks = d.Ticks;
    if (ticks == 0) return 0.0;
    // A value within the first day counts as a bare time and moves to the OLE epoch day, so 06:00
    // gives 0.25.
    if (ticks < kTicksPerDay) ticks += kOADateEpochTicks;
    if (ticks < 31241376000000000) throw ArgumentException("Not a legal OleAut date.");
    int64_t ms = (ticks - kOADateEpochTicks) / kTicksPerMillisecond;
    if (ms < 0) {
        const int64_t r = ms % 86400000;
        // Before the epoch, the whole part counts days and the fraction still runs forward within
        // the day. Six hours before the epoch is -21600000 ms, which becomes -151200000, or -1.75:
        // day -1 at 18:00.
        if (r != 0) ms -= (86400000 + r) * 2;
    }
    return static_cast<double>(ms) / 86400000.0;
}

DateTime FromOADate(double value) {
    // Written as a negated range test so that NaN is rejected too.
    if (!(value > -657435.0 && value < 2958466.0)) ThrowArgument("d", "Not a legal OleAut date.");
    const double scaled = value * 86400000.0;
    int64_t ms = static_cast<int64_t>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
    // Reverses the step in ToOADate: -1.75 is -151200000 ms with remainder -64800000, giving
    // -21600000.
    if (ms < 0) ms -= (ms % 86400000) * 2;
    ms += kOADateEpochTicks / kTicksPerMillisecond;
    if (ms < 0 || ms > 315537897599999) ThrowArgument("d", "Not a legal OleAut date.");
    return DateTime{ms * kTicksPerMillisecond, DateTimeKind::Unspecified};
}

DateTime UtcNow() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100 + kUnixEpochTicks;
    return DateTime{ClampTicks(ticks), DateTimeKind::Utc};
}

DateTime Now() { return ToLocalTime(UtcNow()); }

DateTime Today() {
    const DateTime now = Now();
    // The kind is plain Local even if the current time carries the ambiguous mark.
    return DateTime{now.Ticks - now.Ticks % kTicksPerDay, DateTimeKind::Local};
}

}  // namespace zelkar::datetime
