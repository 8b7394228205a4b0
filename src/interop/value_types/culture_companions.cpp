// The companion objects of cultures: number and date-time formats, comparison and casing.
#include "interop/value_types/culture.hpp"

#include <unicode/coll.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "interop/value_types/culture_internal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop {

using detail::FromIcu;
using detail::ToIcu;

// The result starts from the class defaults, which stay in place when the locale name is empty or
// ICU fails, so callers get a usable object rather than null. The isReadOnly flag is not set here;
// CultureInfo::NumberFormat sets it after the call.
std::shared_ptr<NumberFormatInfo> NumberFormatInfo::ForLocale(const std::string& icuLocale) {
    auto info = std::make_shared<NumberFormatInfo>();
    if (icuLocale.empty()) return info;
    UErrorCode status = U_ZERO_ERROR;
    icu::DecimalFormatSymbols symbols(icu::Locale(icuLocale.c_str()), status);
    if (U_FAILURE(status)) return info;
    using S = icu::DecimalFormatSymbols;
    auto get = [&](S::ENumberFormatSymbol symbol) { return FromIcu(symbols.getSymbol(symbol)); };
    info->decimalSeparator = get(S::kDecimalSeparatorSymbol);
    info->groupSeparator = get(S::kGroupingSeparatorSymbol);
    info->currencySymbol = get(S::kCurrencySymbol);
    info->currencyDecimalSeparator = get(S::kMonetarySeparatorSymbol);
    info->currencyGroupSeparator = get(S::kMonetaryGroupingSeparatorSymbol);
    info->percentSymbol = get(S::kPercentSymbol);
    info->perMilleSymbol = get(S::kPerMillSymbol);
    info->positiveSign = get(S::kPlusSignSymbol);
    info->negativeSign = get(S::kMinusSignSymbol);
    info->nanSymbol = get(S::kNaNSymbol);
    info->positiveInfinitySymbol = get(S::kInfinitySymbol);
    // ICU gives one infinity symbol and no negative form, so this line must follow the two it
    // reads: "-" and "∞" give "-∞".
    info->negativeInfinitySymbol = info->negativeSign + info->positiveInfinitySymbol;
    return info;
}

std::shared_ptr<NumberFormatInfo> NumberFormatInfo::Clone(bool readOnly) const {
    auto copy = std::make_shared<NumberFormatInfo>(*this);
    copy->isReadOnly = readOnly;
    return copy;
}

// The copy is built from data alone, so it takes over the format data and the requested flag and
// nothing else from this object.
std::shared_ptr<DateTimeFormatInfo> DateTimeFormatInfo::Clone(bool readOnly) const {
    auto copy = std::make_shared<DateTimeFormatInfo>(data);
    copy->isReadOnly = readOnly;
    return copy;
}

CompareInfo::CompareInfo(std::u16string name, std::string icuLocale)
    : name_(std::move(name)), icuLocale_(std::move(icuLocale)) {}
CompareInfo::~CompareInfo() = default;

// The options are tried in order: kOrdinal wins over kOrdinalIgnoreCase, and either one wins over
// the culture's own rules. Ordinal order goes by UTF-16 code unit, so "a" (0x61) against "B"
// (0x42) gives 1, while a collator puts "a" first.
int32_t CompareInfo::Compare(std::u16string_view a, std::u16string_view b, int32_t options) const {
    auto sign = [](int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    if (options & kOrdinal) return sign(a.compare(b));
    if (options & kOrdinalIgnoreCase) {
        icu::UnicodeString x = ToIcu(a), y = ToIcu(b);
        return sign(x.caseCompare(y, U_FOLD_CASE_DEFAULT));
    }
    UErrorCode status = U_ZERO_ERROR;
    // The collator belongs to this call alone, so the settings below cannot leak into another
    // comparison. If ICU cannot create one, code unit order is the fallback.
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale(icuLocale_.c_str()), status));
    if (U_FAILURE(status)) return sign(a.compare(b));
    if (options & kIgnoreNonSpace)
        collator->setStrength(icu::Collator::PRIMARY);
    else if (options & kIgnoreCase)
        collator->setStrength(icu::Collator::SECONDARY);
    if (options & kIgnoreSymbols) collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, status);
    // ICU calls return at once when handed a failed status, so a failure from setAttribute has to
    // be cleared or the comparison would not run.
    status = U_ZERO_ERROR;
    return static_cast<int32_t>(collator->compare(ToIcu(a), ToIcu(b), status));
}

std::u16string TextInfo::ToUpper(std::u16string_view text) const {
    icu::UnicodeString s = ToIcu(text);
    // The locale matters for some letters: "i" becomes "I" in English but "İ" in Turkish. The
    // result can also be longer than the input, as "ß" becomes "SS".
    return FromIcu(s.toUpper(icu::Locale(icuLocale.empty() ? "en" : icuLocale.c_str())));
}

std::u16string TextInfo::ToLower(std::u16string_view text) const {
    icu::UnicodeString s = ToIcu(text);
    return FromIcu(s.toLower(icu::Locale(icuLocale.empty() ? "en" : icuLocale.c_str())));
}

std::u16string TextInfo::ToTitleCase(std::u16string_view text) const {
    icu::UnicodeString s = ToIcu(text);
    // With a null break iterator ICU finds the word starts itself by the locale's rules.
    return FromIcu(s.toTitle(nullptr, icu::Locale(icuLocale.empty() ? "en" : icuLocale.c_str())));
}

}  // namespace zelkar::interop
