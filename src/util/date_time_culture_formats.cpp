// The date-time format data of cultures, read from ICU, and the standard patterns.
#include "util/date_time.hpp"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "util/date_time_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::datetime {

namespace detail {

// The length is passed explicitly because an ICU buffer need not end in a null character.
std::u16string FromIcu(const icu::UnicodeString& s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s.getBuffer()), static_cast<size_t>(s.length()));
}

}  // namespace detail

using detail::FromIcu;

namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// ICU's pattern language to this library's; shortDate widens every year to four digits.
std::u16string ConvertIcuPattern(const std::u16string& icu, bool shortDate) {
    // Each pass of the loop consumes one quoted literal, one non-letter or one whole run of the
    // same letter, and appends its counterpart.
    std::u16string out;
    size_t i = 0;
    auto repeat = [&](char16_t c, size_t n) { out.append(n, c); };
    while (i < icu.size()) {
        char16_t c = icu[i];
        if (c == u'\'') {
            // A doubled quote outside a literal is ICU's way of writing one apostrophe. It comes
            // out as a backslash escape, since a bare quote would open a literal in the target
            // pattern.
            if (i + 1 < icu.size() && icu[i + 1] == u'\'') {
                out += u"\\'";
                i += 2;
                continue;
            }
            std::u16string literal;
            ++i;
            while (i < icu.size()) {
                // Inside a literal a doubled quote is again an apostrophe, and a single one ends
                // the literal. A literal that is never closed runs to the end of the pattern.
                if (icu[i] == u'\'') {
                    if (i + 1 < icu.size() && icu[i + 1] == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += icu[i++];
            }
            // The narrow no-break space that ICU puts in some patterns becomes an ordinary space,
            // here and in unquoted text below.
            for (char16_t& l : literal)
                if (l == u'\u202F') l = u' ';
            // Literals go back between quotes unless they contain an apostrophe, which would close
            // them early. In that case every character is escaped on its own, so o'clock starts as
            // \o\'\c.
            if (literal.find(u'\'') == std::u16string::npos) {
                out += u'\'' + literal + u'\'';
            } else {
                for (char16_t l : literal) {
                    out += u'\\';
                    out += l;
                }
            }
            continue;
        }
        if (!IsAsciiLetter(c)) {
            // The percent sign, backslash and double quote are plain text to ICU but have a
            // meaning for FormatCustom, so they are escaped.
            if (c == u'\u202F')
                out += u' ';
            else if (c == u'%' || c == u'\\' || c == u'"') {
                out += u'\\';
                out += c;
            } else
                out += c;
            ++i;
            continue;
        }
        size_t n = 1;
        while (i + n < icu.size() && icu[i + n] == c) ++n;
        i += n;
        switch (c) {
            case u'G': out += u'g'; break;
            case u'y':
            case u'u':
            // Only a run of exactly two outside a short date stays at two digits. A single y
            // becomes yyyy, because one y in the target language would print the year modulo 100.
            case u'Y': repeat(u'y', (n == 2 && !shortDate) ? 2 : 4); break;
            case u'M':
            // Runs stop at four letters, the full name, so ICU's five-letter narrow form also
            // turns into the full name.
            case u'L': repeat(u'M', std::min<size_t>(n, 4)); break;
            case u'd': repeat(u'd', std::min<size_t>(n, 2)); break;
            case u'E':
            case u'e':
            // Weekday runs of one to three letters give the abbreviated name, and longer ones the
            // full name.
            case u'c': repeat(u'd', n >= 4 ? 4 : 3); break;
            case u'a':
            case u'b':
            case u'B': out += u"tt"; break;
            case u'h':
            // Both 12-hour letters become h, which FormatCustom prints as 12 for hour 0.
            case u'K': repeat(u'h', std::min<size_t>(n, 2)); break;
            case u'H':
            case u'k': repeat(u'H', std::min<size_t>(n, 2)); break;
            case u'm': repeat(u'm', std::min<size_t>(n, 2)); break;
            case u's': repeat(u's', std::min<size_t>(n, 2)); break;
            // Capped at seven because FormatCustom throws on a longer run of f.
            case u'S': repeat(u'f', std::min<size_t>(n, 7)); break;
            case u'z':
            case u'v':
            case u'V':
            case u'O':
            case u'Z':
            case u'X':
            // Zone names have no counterpart, so every zone field turns into a signed offset with
            // minutes, such as +02:00.
            case u'x': out += u"zzz"; break;
            default: break;  // fields without a counterpart are left out
        }
    }
    // Separators left dangling by dropped fields are not worth keeping.
    while (!out.empty() && out.back() == u' ') out.pop_back();
    return out;
}

// Takes ownership of the format and deletes it, so callers can pass the result of an ICU factory
// directly. A null pointer, or a format that is not a SimpleDateFormat, yields an empty pattern.
std::u16string IcuPattern(icu::DateFormat* format) {
    icu::UnicodeString pattern;
    if (auto* simple = dynamic_cast<icu::SimpleDateFormat*>(format)) simple->toPattern(pattern);
    delete format;
    return FromIcu(pattern);
}

// The first character between fields of a pattern that is not a letter or blank.
std::u16string SeparatorOf(const std::u16string& pattern, const std::u16string& fallback, const char16_t* fields) {
    // Nothing counts as a separator until a letter from fields has been seen, which skips leading
    // punctuation. For dd.MM.yyyy the result is a dot; a pattern with only blanks between its
    // fields gets the fallback.
    bool afterField = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern[i];
        if (c == u'\'') {
            // A quoted literal after a field is the separator as a whole, so HH'h'mm gives h.
            // Otherwise the scan resumes after the closing quote, or stops if there is none.
            const size_t end = pattern.find(u'\'', i + 1);
            if (afterField && end != std::u16string::npos && end > i + 1) return pattern.substr(i + 1, end - i - 1);
            i = end == std::u16string::npos ? pattern.size() : end;
            continue;
        }
        if (std::u16string_view(fields).find(c) != std::u16string_view::npos) {
            afterField = true;
            continue;
        }
        // These are invisible direction marks found in right-to-left patterns. Without the test,
        // one of them would be returned in place of the visible separator behind it.
        const bool formatMark = c == u'\u200E' || c == u'\u200F' || c == u'\u061C';
        if (afterField && c != u' ' && !formatMark && !IsAsciiLetter(c)) return std::u16string(1, c);
    }
    return fallback;
}

// Returns exactly wanted entries starting at first, with empty strings where ICU supplies fewer,
// so later lookups by day or month index stay in bounds.
std::vector<std::u16string> Names(const icu::UnicodeString* names, int32_t count, int32_t first, int32_t wanted) {
    std::vector<std::u16string> out;
    for (int32_t i = first; i < first + wanted; ++i)
        out.push_back(i < count ? FromIcu(names[i]) : std::u16string());
    return out;
}

}  // namespace

DateTimeFormatData DateTimeFormatData::Invariant() {
    DateTimeFormatData d;
    d.shortDatePattern = u"MM/dd/yyyy";
    d.longDatePattern = u"dddd, dd MMMM yyyy";
    d.shortTimePattern = u"HH:mm";
    d.longTimePattern = u"HH:mm:ss";
    d.fullDateTimePattern = u"dddd, dd MMMM yyyy HH:mm:ss";
    d.monthDayPattern = u"MMMM dd";
    d.yearMonthPattern = u"yyyy MMMM";
    d.dateSeparator = u"/";
    d.timeSeparator = u":";
    d.amDesignator = u"AM";
    d.pmDesignator = u"PM";
    d.eraName = u"A.D.";
    d.abbreviatedEraName = u"AD";
    d.dayNames = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
    d.abbreviatedDayNames = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
    d.shortestDayNames = {u"Su", u"Mo", u"Tu", u"We", u"Th", u"Fr", u"Sa"};
    // Month lists hold thirteen entries, the last one blank. ForCulture produces the same shape.
    d.monthNames = {u"January", u"February",  u"March",   u"April",    u"May",      u"June", u"July",
                    u"August",  u"September", u"October", u"November", u"December", u""};
    d.abbreviatedMonthNames = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul",
                               u"Aug", u"Sep", u"Oct", u"Nov", u"Dec", u""};
    // English has no separate genitive forms, so both sets are equal and FormatCustom may pick
    // either.
    d.monthGenitiveNames = d.monthNames;
    d.abbreviatedMonthGenitiveNames = d.abbreviatedMonthNames;
    // Days count from 0 for Sunday, in step with the day name lists.
    d.firstDayOfWeek = 0;
    return d;
}

DateTimeFormatData DateTimeFormatData::ForCulture(std::u16string_view name) {
    if (name.empty()) return Invariant();
    UErrorCode status = U_ZERO_ERROR;
    const std::string id = Utf16ToUtf8(std::u16string(name));
    icu::Locale locale = icu::Locale::forLanguageTag(id, status);
    // A name that does not parse as a language tag gets a second try as an ICU locale identifier.
    // If no language comes out of that either, the invariant data is returned instead of an error.
    if (U_FAILURE(status) || locale.isBogus() || !*locale.getLanguage()) locale = icu::Locale(id.c_str());
    if (locale.isBogus() || !*locale.getLanguage()) return Invariant();
    // Values are Gregorian, so are the patterns and names.
    status = U_ZERO_ERROR;
    locale.setKeywordValue("calendar", "gregorian", status);
    // Starting from the invariant data means that a lookup skipped below after an ICU failure
    // leaves a usable default in place.
    DateTimeFormatData d = Invariant();
    d.shortDatePattern =
        ConvertIcuPattern(IcuPattern(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale)), true);
    d.longDatePattern =
        ConvertIcuPattern(IcuPattern(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale)), false);
    d.shortTimePattern =
        ConvertIcuPattern(IcuPattern(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale)), false);
    d.longTimePattern =
        ConvertIcuPattern(IcuPattern(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale)), false);
    d.fullDateTimePattern = d.longDatePattern + u" " + d.longTimePattern;
    // ICU calls do nothing when handed a status that already holds a failure, so it is reset
    // before each independent lookup. Otherwise one failure would disable all the later ones.
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_SUCCESS(status) && generator) {
        // Asks ICU for the locale's own field order for a set of fields. Failure gives an empty
        // string, which the callers below treat as a reason to keep the invariant pattern.
        auto best = [&](const char* skeleton, bool shortDate) {
            UErrorCode st = U_ZERO_ERROR;
            const icu::UnicodeString p = generator->getBestPattern(icu::UnicodeString(skeleton), st);
            return U_SUCCESS(st) ? ConvertIcuPattern(FromIcu(p), shortDate) : std::u16string();
        };
        if (auto p = best("MMMMd", false); !p.empty()) d.monthDayPattern = p;
        if (auto p = best("yMMMM", true); !p.empty()) d.yearMonthPattern = p;
    }
    // Both separators are read from the converted patterns, so this has to come after those are
    // assigned.
    d.dateSeparator = SeparatorOf(d.shortDatePattern, u"/", u"dMy");
    d.timeSeparator = SeparatorOf(d.longTimePattern, u":", u"hHms");
    status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, status);
    if (U_SUCCESS(status)) {
        int32_t n = 0;
        const icu::UnicodeString* ampm = symbols.getAmPmStrings(n);
        if (n >= 2) d.amDesignator = FromIcu(ampm[0]), d.pmDesignator = FromIcu(ampm[1]);
        const icu::UnicodeString* eras = symbols.getEras(n);
        // In the Gregorian calendar index 0 is the era before year one and index 1 the current
        // one. The same text serves as full and abbreviated name.
        if (n >= 2) d.eraName = d.abbreviatedEraName = FromIcu(eras[1]);
        using S = icu::DateFormatSymbols;
        const auto* w = symbols.getWeekdays(n, S::FORMAT, S::WIDE);
        // ICU numbers weekdays from 1 for Sunday and leaves slot 0 unused, hence the start at 1.
        // Each getter overwrites n, so its names are copied before the next call.
        d.dayNames = Names(w, n, 1, 7);
        w = symbols.getWeekdays(n, S::FORMAT, S::ABBREVIATED);
        d.abbreviatedDayNames = Names(w, n, 1, 7);
        w = symbols.getWeekdays(n, S::FORMAT, S::SHORT);
        d.shortestDayNames = Names(w, n, 1, 7);
        // Standalone forms are for a month shown without a day number; the format forms read below
        // are the genitives used beside one.
        const auto* m = symbols.getMonths(n, S::STANDALONE, S::WIDE);
        d.monthNames = Names(m, n, 0, 13);
        m = symbols.getMonths(n, S::STANDALONE, S::ABBREVIATED);
        d.abbreviatedMonthNames = Names(m, n, 0, 13);
        m = symbols.getMonths(n, S::FORMAT, S::WIDE);
        d.monthGenitiveNames = Names(m, n, 0, 13);
        m = symbols.getMonths(n, S::FORMAT, S::ABBREVIATED);
        d.abbreviatedMonthGenitiveNames = Names(m, n, 0, 13);
        // The calendar is Gregorian, so the thirteenth slot is blanked whatever ICU supplied.
        for (auto* list :
             {&d.monthNames, &d.abbreviatedMonthNames, &d.monthGenitiveNames, &d.abbreviatedMonthGenitiveNames})
            (*list)[12].clear();
    }
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(locale, status));
    // Shifts ICU's Sunday = 1 to this structure's Sunday = 0.
    if (U_SUCCESS(status)) d.firstDayOfWeek = static_cast<int32_t>(calendar->getFirstDayOfWeek(status)) - 1;
    return d;
}

// An unknown letter gives an empty optional, which Format turns into a format error. The composite
// patterns are joined on each call from the parts held in d.
std::optional<std::u16string> StandardPattern(char16_t letter, const DateTimeFormatData& d) {
    switch (letter) {
        case u'd': return d.shortDatePattern;
        case u'D': return d.longDatePattern;
        case u'f': return d.longDatePattern + u" " + d.shortTimePattern;
        case u'F':
        // U shares the pattern of F; the difference is that Format converts the value to universal
        // time first.
        case u'U': return d.fullDateTimePattern;
        case u'g': return d.shortDatePattern + u" " + d.shortTimePattern;
        case u'G': return d.shortDatePattern + u" " + d.longTimePattern;
        case u'm':
        case u'M': return d.monthDayPattern;
        case u'o':
        // The colons are quoted because a bare one would be replaced by the time separator of the
        // format data. The fixed patterns below do the same.
        case u'O': return std::u16string(u"yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK");
        case u'r':
        case u'R': return std::u16string(u"ddd, dd MMM yyyy HH':'mm':'ss 'GMT'");
        case u's': return std::u16string(u"yyyy'-'MM'-'dd'T'HH':'mm':'ss");
        case u't': return d.shortTimePattern;
        case u'T': return d.longTimePattern;
        case u'u': return std::u16string(u"yyyy'-'MM'-'dd HH':'mm':'ss'Z'");
        case u'y':
        case u'Y': return d.yearMonthPattern;
        default: return std::nullopt;
    }
}

}  // namespace zelkar::datetime
