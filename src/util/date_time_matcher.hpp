/*
 * Walks a pattern and a text in step and collects the values that the text gives for each pattern
 * letter. Match resets the shared position pos_, runs MatchFrom over the pattern, and succeeds
 * only if the whole text is used up. MatchFrom picks a reader for each run of letters, and the
 * readers advance pos_ as they consume text. There is no backtracking: the first field that does
 * not fit ends the attempt. The lenient flag loosens blanks, letter case, digit counts and
 * optional parts. Most range checks, such as the days of a month, are left to whoever turns Fields
 * into a date.
 */
#pragma once
// Matching of a text against one date-time pattern, field by field, for the
// parsing of date-time values.

#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/date_time.hpp"
#include "util/date_time_internal.hpp"

namespace zelkar::datetime::detail {

// Values as read from the text. -1 means that the text gave no such field, which keeps it apart
// from a real 0 in the hour, minute or second.
struct Fields {
    int32_t year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    int64_t fraction = 0;     // ticks below one second
    int32_t designator = -1;  // 0 AM, 1 PM
    int32_t dayOfWeek = -1;
    // Set when the year still needs a century, which the code that builds the date adds.
    bool twoDigitYear = false;
    bool utc = false;
    // Ticks ahead of UTC, negative for a minus sign. Empty means that no offset was written, which
    // differs from an offset of zero.
    std::optional<int64_t> offset;
};

// Includes the no-break spaces U+00A0 and U+202F, which locale data can use inside dates and
// times, so typed spaces still match them.
inline bool IsBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\u202F' || c == u'\n' || c == u'\r';
}

inline char16_t Fold(char16_t c) {
    if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
    return c;
}

// Compares unit by unit, so both sides must have the same length, and one blank stands for any
// other. An empty word never matches, which keeps blank entries in the name lists from being taken
// as found.
inline bool StartsWithFolded(std::u16string_view text, size_t pos, std::u16string_view word) {
    if (word.empty() || pos + word.size() > text.size()) return false;
    for (size_t k = 0; k < word.size(); ++k) {
        char16_t a = text[pos + k], b = word[k];
        if (IsBlank(a) && IsBlank(b)) continue;
        if (a != b && Fold(a) != Fold(b)) {
            // Case folding beyond ASCII through ICU.
            if (icu::UnicodeString(static_cast<UChar32>(a)).foldCase() !=
                icu::UnicodeString(static_cast<UChar32>(b)).foldCase())
                return false;
        }
    }
    return true;
}

class Matcher {
public:
    // Keeps a view of the text and a reference to the data, so both must outlive the matcher.
    Matcher(std::u16string_view text, const DateTimeFormatData& data, bool lenient)
        : text_(text), data_(data), lenient_(lenient) {}

    // May be called again with another pattern, since the position restarts at 0. The caller's
    // fields are written only after a full match, so a failed attempt leaves nothing behind in
    // them.
    bool Match(std::u16string_view f, Fields& out) {
        pos_ = 0;
        Fields fields;
        if (!MatchFrom(f, fields)) return false;
        if (lenient_) SkipBlanks();
        if (pos_ != text_.size()) return false;
        out = fields;
        return true;
    }

private:
    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }

    // Reads up to maxDigits ASCII digits and stops there, so adjoining fields such as "HHmm" can
    // be split. With fewer than minDigits it fails without consuming the digits, though blanks
    // skipped in lenient mode stay skipped.
    bool Digits(size_t minDigits, size_t maxDigits, int64_t& value) {
        if (lenient_) SkipBlanks();
        size_t n = 0;
        value = 0;
        while (n < maxDigits && pos_ + n < text_.size() && text_[pos_ + n] >= u'0' && text_[pos_ + n] <= u'9') {
            value = value * 10 + (text_[pos_ + n] - u'0');
            ++n;
        }
        if (n < minDigits) return false;
        pos_ += n;
        return true;
    }

    bool Number(size_t patternDigits, int32_t& field) {
        int64_t v = 0;
        // A strict "dd" needs two digits, while "d" takes one or two. Lenient matching accepts one
        // digit for either.
        const size_t minDigits = (lenient_ || patternDigits == 1) ? 1 : patternDigits;
        if (!Digits(minDigits, std::max<size_t>(2, patternDigits), v)) return false;
        // A field that appears twice in the pattern must have the same value both times: 09 and
        // then 10 for the hour is a mismatch.
        if (field >= 0 && field != v) return false;
        field = static_cast<int32_t>(v);
        return true;
    }

    bool Literal(std::u16string_view word) {
        for (char16_t c : word) {
            // In lenient mode a blank in the pattern stands for any number of blanks, even none,
            // so "d MMM" also fits a day written directly against the month name.
            if (lenient_ && IsBlank(c)) {
                SkipBlanks();
                continue;
            }
            if (lenient_) SkipBlanks();
            if (pos_ >= text_.size()) return false;
            const char16_t t = text_[pos_];
            // Letter case matters only in strict mode, but blanks of different kinds are
            // interchangeable in both.
            if (t != c && !(lenient_ && Fold(t) == Fold(c)) && !(IsBlank(t) && IsBlank(c))) return false;
            ++pos_;
        }
        return true;
    }

    // The longest of the names that the text starts with; index or -1.
    int32_t Name(std::initializer_list<const std::vector<std::u16string>*> lists) {
        if (lenient_) SkipBlanks();
        int32_t best = -1;
        size_t bestLength = 0;
        for (const auto* list : lists)
            for (size_t k = 0; k < list->size(); ++k) {
                const std::u16string& name = (*list)[k];
                // The longest name must win: taking "Jun" from "June" would leave an "e" that the
                // rest of the pattern cannot match. Among names of equal length the first one
                // found stays.
                if (name.size() > bestLength && StartsWithFolded(text_, pos_, name))
                    best = static_cast<int32_t>(k), bestLength = name.size();
            }
        pos_ += bestLength;
        return best;
    }

    // Reads a signed offset from UTC into fields.offset. The sign is required, and requireMinutes
    // makes a strict match insist on a colon with two minute digits.
    bool Offset(bool requireMinutes, Fields& fields) {
        if (lenient_) SkipBlanks();
        if (pos_ >= text_.size() || (text_[pos_] != u'+' && text_[pos_] != u'-')) return false;
        const bool negative = text_[pos_++] == u'-';
        int64_t hours = 0, minutes = 0;
        if (!Digits(1, 2, hours)) return false;
        if (pos_ < text_.size() && text_[pos_] == u':') {
            ++pos_;
            if (!Digits(2, 2, minutes)) return false;
        } else if (requireMinutes && !lenient_) {
            return false;
        } else if (lenient_ && hours >= 0) {
            int64_t packed = 0;
            // Lenient matching also takes minutes without a colon: "+0530" gives 5 hours and then
            // 30 minutes. Digits may skip blanks before it fails, so the position is restored to
            // leave them for the next field.
            const size_t before = pos_;
            if (Digits(2, 2, packed))
                minutes = packed;
            else
                pos_ = before;
        }
        if (hours > 14 || minutes > 59) return false;
        // The sign covers hours and minutes together: "-05:30" becomes -330 minutes, not -5 hours
        // plus 30 minutes.
        const int64_t offset = (hours * 60 + minutes) * kTicksPerMinute;
        fields.offset = negative ? -offset : offset;
        return true;
    }

    // Handles one run of equal letters per round. Cases that end in break advance by n, so those
    // that stand for a single character set n to 1 first; cases that end in continue have moved i
    // themselves.
    bool MatchFrom(std::u16string_view f, Fields& fields) {
        for (size_t i = 0; i < f.size();) {
            const char16_t c = f[i];
            size_t n = RunLength(f, i);
            bool ok = true;
            switch (c) {
                case u'd':
                    if (n <= 2)
                        ok = Number(n, fields.day);
                    else {
                        // Strict matching takes only the form that the pattern asks for, short for
                        // "ddd" and full for longer runs; lenient matching accepts both.
                        const int32_t k = lenient_ ? Name({&data_.dayNames, &data_.abbreviatedDayNames})
                                                   : Name({n == 3 ? &data_.abbreviatedDayNames : &data_.dayNames});
                        ok = k >= 0;
                        fields.dayOfWeek = k;
                    }
                    break;
                case u'M':
                    if (n <= 2)
                        ok = Number(n, fields.month);
                    else {
                        const int32_t k =
                            (lenient_ || n == 4)
                                ? Name({&data_.monthNames, &data_.monthGenitiveNames, &data_.abbreviatedMonthNames,
                                        &data_.abbreviatedMonthGenitiveNames})
                                : Name({&data_.abbreviatedMonthNames, &data_.abbreviatedMonthGenitiveNames});
                        // Only the first twelve entries count as months; a match on a later entry
                        // of a list is refused.
                        ok = k >= 0 && k < 12;
                        if (ok) fields.month = k + 1;
                    }
                    break;
                case u'y': {
                    int64_t v = 0;
                    if (n <= 2) {
                        // The condition groups as (lenient_ || n == 1) ? 1 : 2, so only a strict
                        // "yy" insists on two digits.
                        ok = Digits(lenient_ || n == 1 ? 1 : 2, 2, v);
                        fields.twoDigitYear = true;
                    } else {
                        const size_t before = pos_;
                        ok = Digits(lenient_ ? 1 : n, std::max<size_t>(n, 4), v);
                        // A lenient "yyyy" also accepts a short year such as "24" and marks it as
                        // needing a century. A strict one must have all its digits and is taken as
                        // written.
                        fields.twoDigitYear = ok && lenient_ && pos_ - before <= 2;
                    }
                    if (ok) fields.year = static_cast<int32_t>(v);
                    break;
                }
                case u'h':
                case u'H': ok = Number(n, fields.hour); break;
                case u'm': ok = Number(n, fields.minute); break;
                case u's': ok = Number(n, fields.second); break;
                case u'f':
                case u'F': {
                    // A tick is a ten-millionth of a second, so more than seven fraction digits
                    // cannot be held.
                    if (n > 7) return false;
                    int64_t v = 0;
                    const size_t before = pos_;
                    // "f" needs exactly n digits, while "F" takes up to n and may find none.
                    ok = Digits(c == u'f' ? n : 0, n, v);
                    // Scales the digits to ticks: "25" is a quarter of a second, and five more
                    // factors of ten make it 2500000.
                    for (size_t k = pos_ - before; k < 7; ++k) v *= 10;
                    fields.fraction = v;
                    break;
                }
                case u't': {
                    if (lenient_) SkipBlanks();
                    auto matches = [&](const std::u16string& designator, size_t length) {
                        return length > 0 &&
                               StartsWithFolded(text_, pos_, std::u16string_view(designator).substr(0, length));
                    };
                    // A single "t" compares just the first character of the designator, and longer
                    // runs compare all of it. An empty designator has length 0 and never matches.
                    const size_t lengthAm =
                        n == 1 ? std::min<size_t>(1, data_.amDesignator.size()) : data_.amDesignator.size();
                    const size_t lengthPm =
                        n == 1 ? std::min<size_t>(1, data_.pmDesignator.size()) : data_.pmDesignator.size();
                    if (matches(data_.amDesignator, lengthAm))
                        fields.designator = 0, pos_ += lengthAm;
                    else if (matches(data_.pmDesignator, lengthPm))
                        fields.designator = 1, pos_ += lengthPm;
                    else
                        ok = lenient_;  // a missing designator is tolerated when lenient
                    break;
                }
                case u'z': ok = Offset(n >= 3, fields); break;
                // The zone may be absent: with neither a Z nor a sign the match goes on, and utc
                // and offset stay unset.
                case u'K':
                    n = 1;
                    if (lenient_) SkipBlanks();
                    if (StartsWithFolded(text_, pos_, u"Z")) {
                        fields.utc = true;
                        ++pos_;
                    } else if (lenient_ && StartsWithFolded(text_, pos_, u"GMT")) {
                        fields.utc = true;
                        pos_ += 3;
                    } else if (pos_ < text_.size() && (text_[pos_] == u'+' || text_[pos_] == u'-')) {
                        ok = Offset(true, fields);
                    }
                    break;
                case u'g': {
                    n = RunLength(f, i);
                    if (lenient_) SkipBlanks();
                    // The era is consumed but not stored. The full name is tried first, so that a
                    // shorter form does not cut it off.
                    if (StartsWithFolded(text_, pos_, data_.eraName))
                        pos_ += data_.eraName.size();
                    else if (StartsWithFolded(text_, pos_, data_.abbreviatedEraName))
                        pos_ += data_.abbreviatedEraName.size();
                    else
                        ok = lenient_;
                    break;
                }
                case u':':
                    n = 1;
                    ok = Literal(data_.timeSeparator);
                    break;
                case u'/':
                    n = 1;
                    ok = Literal(data_.dateSeparator);
                    // Lenient dates may use a slash, hyphen or dot whatever the culture's own
                    // separator is.
                    if (!ok && lenient_ && pos_ < text_.size() &&
                        (text_[pos_] == u'/' || text_[pos_] == u'-' || text_[pos_] == u'.')) {
                        ++pos_;
                        ok = true;
                    }
                    break;
                case u'\'':
                case u'"': {
                    std::u16string literal;
                    i = QuotedLiteral(f, i, literal);
                    if (!Literal(literal)) return false;
                    continue;
                }
                case u'%':
                    // The percent sign makes a single letter a custom specifier, so "%d" is the
                    // day number. A percent sign with nothing usable after it is an error in the
                    // pattern, hence an exception and not a mismatch.
                    if (i + 1 >= f.size() || f[i + 1] == u'%') ThrowBadFormat();
                    if (!MatchFrom(f.substr(i + 1, 1), fields)) return false;
                    i += 2;
                    continue;
                case u'\\':
                    if (i + 1 >= f.size()) ThrowBadFormat();
                    if (!Literal(f.substr(i + 1, 1))) return false;
                    i += 2;
                    continue;
                default:
                    n = 1;
                    ok = Literal(f.substr(i, 1));
                    break;
            }
            if (!ok) return false;
            i += n;
        }
        return true;
    }

    std::u16string_view text_;
    const DateTimeFormatData& data_;
    bool lenient_;
    // Index of the next unread character of text_, shared by all the readers.
    size_t pos_ = 0;
};

}  // namespace zelkar::datetime::detail
