// The members by name of the objects that the value-type exports hand out
// without exports of their own: a culture's number and date-time formats,
// compare and text information, a year's daylight-saving record, the text
// encodings' fallbacks and decoders.

#include <string>

#include "interop/handle_table.hpp"
#include "interop/member_access.hpp"
#include "interop/value_types/culture.hpp"
#include "interop/value_types/encoding.hpp"
#include "interop/value_types/time_zone.hpp"
#include "util/errors.hpp"

namespace zelkar::interop {

namespace {

using K = MemberKind;
using Arguments = std::vector<MemberValue>;

// Makes objects that have no exports of their own usable by member name. Small builders turn a
// field pointer or a lambda into a MemberInfo, and RegisterCompanionMembers files lists of these
// in the registry under the C++ type they belong to. The object is passed in at each access, so
// one entry serves every instance of its type and the entries hold no object. Most members are
// read-only; the writable ones are the number format's texts and digit counts, guarded by the
// format's own flag, and the decoder's fallback.
template <class Self, class Getter>
MemberInfo Get(std::u16string name, MemberKind kind, Getter get) {
    // The getter is captured by copy because the entry outlives this call. The stated MemberValue
    // return type lets getters return a plain string, bool or number and have it converted here.
    return Property<Self>(std::move(name), kind, [get](Self& self) -> MemberValue { return get(self); });
}

// A text member of a number format, writable while the format is.
MemberInfo NumberText(std::u16string name, std::u16string NumberFormatInfo::*field) {
    // The pointer to member picks the field, so one pair of lambdas serves every text of the
    // format.
    return Property<NumberFormatInfo>(
        std::move(name), K::Text, [field](NumberFormatInfo& f) -> MemberValue { return f.*field; },
        [field](NumberFormatInfo& f, const MemberValue& v) {
            // Tested at each write, since the same entry serves read-only and writable formats. It
            // comes before the conversion, so a read-only format reports that first even if the
            // value is also of the wrong kind.
            if (f.isReadOnly) throw InvalidOperationException("Instance is read-only.");
            f.*field = As<std::u16string>(v);
        });
}

MemberInfo NumberDigits(std::u16string name, int32_t NumberFormatInfo::*field) {
    return Property<NumberFormatInfo>(
        std::move(name), K::Int32, [field](NumberFormatInfo& f) -> MemberValue { return f.*field; },
        [field](NumberFormatInfo& f, const MemberValue& v) {
            if (f.isReadOnly) throw InvalidOperationException("Instance is read-only.");
            // Converted into a local and checked before the field is touched: 0 and 99 are stored,
            // while -1 and 100 throw and leave the old count in place.
            const int32_t digits = As<int32_t>(v);
            if (digits < 0 || digits > 99) ThrowArgumentOutOfRange("value", "Valid values are between 0 and 99, inclusive.");
            f.*field = digits;
        });
}

MemberInfo DateText(std::u16string name, std::u16string datetime::DateTimeFormatData::*field) {
    // The data is shared and const, so these texts get no setter. The get() is needed because
    // shared_ptr has no ->* operator. The format must hold data, as a null pointer is not checked
    // for.
    return Get<DateTimeFormatInfo>(std::move(name), K::Text, [field](DateTimeFormatInfo& f) { return f.data.get()->*field; });
}

// A name from one of the date-time format's lists, by index; an index
// outside it is an out-of-range failure.
MemberInfo DateName(std::u16string name, MemberKind parameter, std::vector<std::u16string> datetime::DateTimeFormatData::*list,
                    int32_t first) {
    // The parameter kind differs between weekday and month lists, but the argument is read as
    // int32_t in both cases. The first value is the number that the list's first entry answers to.
    return Method<DateTimeFormatInfo>(std::move(name), K::Text, {parameter},
                                      [list, first](DateTimeFormatInfo& f, const Arguments& a) -> MemberValue {
                                          const auto& names = f.data.get()->*list;
                                          // With first = 1, month 1 gives index 0 and month 12
                                          // gives 11. The subtraction is done in 64 bits because
                                          // the smallest int32_t less 1 would overflow; here it is
                                          // just a negative index that the next test rejects.
                                          const int64_t i = int64_t{As<int32_t>(a[0])} - first;
                                          // The upper bound is the list's own length, not a fixed
                                          // 7 or 12: month 13 gives index 12, which fails on a
                                          // list of 12 names and succeeds on one of 13.
                                          if (i < 0 || i >= static_cast<int64_t>(names.size())) {
                                              // The base also chooses the argument name in the
                                              // failure, so a weekday list that started at 1 would
                                              // be reported as "month".
                                              ThrowArgumentOutOfRange(first == 1 ? "month" : "dayofweek");
                                          }
                                          return names[static_cast<size_t>(i)];
                                      });
}

// Wraps the time span in a heap object, as it is handed out under the Object kind. The outer
// conversion to shared_ptr<Object> selects that alternative of MemberValue; a pointer to the box
// type is not the same type.
MemberValue Boxed(const TimeSpan& value) { return std::shared_ptr<Object>(std::make_shared<ValueBox<TimeSpan>>(value)); }

// Serves both the encoder and the decoder family, which need only offer methods of these names; no
// common base is required.
template <class Fallback>
std::vector<MemberInfo> FallbackMembers() {
    return {Method<Fallback>(u"GetHashCode", K::Int32, {},
                             [](Fallback& f, const Arguments&) -> MemberValue { return f.GetHashCode(); }),
            Get<Fallback>(u"MaxCharCount", K::Int32, [](Fallback& f) { return f.MaxCharCount(); })};
}

// Kept apart from FallbackMembers because the exception fallbacks are registered without a
// DefaultString.
template <class Replacement>
std::vector<MemberInfo> ReplacementMembers() {
    return {Get<Replacement>(u"DefaultString", K::Text, [](Replacement& f) { return f.DefaultString(); })};
}

}  // namespace

void RegisterCompanionMembers(MemberRegistry& registry) {
    using N = NumberFormatInfo;
    // The public names and the fields do not match word for word: NumberDecimalSeparator is stored
    // in decimalSeparator, and NumberGroupSeparator in groupSeparator. IsReadOnly has no setter,
    // so a caller cannot unlock a format by name.
    registry.Add(typeid(N), nullptr,
                 {NumberText(u"NumberDecimalSeparator", &N::decimalSeparator),
                  NumberText(u"NumberGroupSeparator", &N::groupSeparator),
                  NumberText(u"CurrencySymbol", &N::currencySymbol),
                  NumberText(u"CurrencyDecimalSeparator", &N::currencyDecimalSeparator),
                  NumberText(u"CurrencyGroupSeparator", &N::currencyGroupSeparator),
                  NumberText(u"PercentSymbol", &N::percentSymbol), NumberText(u"PerMilleSymbol", &N::perMilleSymbol),
                  NumberText(u"PositiveSign", &N::positiveSign), NumberText(u"NegativeSign", &N::negativeSign),
                  NumberText(u"NaNSymbol", &N::nanSymbol),
                  NumberText(u"PositiveInfinitySymbol", &N::positiveInfinitySymbol),
                  NumberText(u"NegativeInfinitySymbol", &N::negativeInfinitySymbol),
                  NumberDigits(u"NumberDecimalDigits", &N::numberDecimalDigits),
                  NumberDigits(u"CurrencyDecimalDigits", &N::currencyDecimalDigits),
                  Get<N>(u"IsReadOnly", K::Bool, [](N& f) { return f.isReadOnly; })});

    using D = datetime::DateTimeFormatData;
    // Weekday lists start at 0 and month lists at 1, so GetDayName(0) and GetMonthName(1) both
    // return the first entry of their list. The base must agree with the list it is paired with,
    // or the names shift by one.
    registry.Add(typeid(DateTimeFormatInfo), nullptr,
                 {DateName(u"GetDayName", K::Enum, &D::dayNames, 0),
                  DateName(u"GetAbbreviatedDayName", K::Enum, &D::abbreviatedDayNames, 0),
                  DateName(u"GetShortestDayName", K::Enum, &D::shortestDayNames, 0),
                  DateName(u"GetMonthName", K::Int32, &D::monthNames, 1),
                  DateName(u"GetAbbreviatedMonthName", K::Int32, &D::abbreviatedMonthNames, 1),
                  DateText(u"ShortDatePattern", &D::shortDatePattern), DateText(u"LongDatePattern", &D::longDatePattern),
                  DateText(u"ShortTimePattern", &D::shortTimePattern), DateText(u"LongTimePattern", &D::longTimePattern),
                  DateText(u"FullDateTimePattern", &D::fullDateTimePattern),
                  DateText(u"MonthDayPattern", &D::monthDayPattern), DateText(u"YearMonthPattern", &D::yearMonthPattern),
                  DateText(u"DateSeparator", &D::dateSeparator), DateText(u"TimeSeparator", &D::timeSeparator),
                  DateText(u"AMDesignator", &D::amDesignator), DateText(u"PMDesignator", &D::pmDesignator),
                  Get<DateTimeFormatInfo>(u"FirstDayOfWeek", K::Enum,
                                          [](DateTimeFormatInfo& f) { return f.data->firstDayOfWeek; }),
                  Get<DateTimeFormatInfo>(u"IsReadOnly", K::Bool, [](DateTimeFormatInfo& f) { return f.isReadOnly; })});

    // Compare is entered twice under one name, told apart by the parameter list. The shorter form
    // relies on the default options of CompareInfo::Compare, which is kNone.
    registry.Add(typeid(CompareInfo), nullptr,
                 {Method<CompareInfo>(u"Compare", K::Int32, {K::Text, K::Text},
                                      [](CompareInfo& c, const Arguments& a) -> MemberValue {
                                          return c.Compare(As<std::u16string>(a[0]), As<std::u16string>(a[1]));
                                      }),
                  Method<CompareInfo>(u"Compare", K::Int32, {K::Text, K::Text, K::Enum},
                                      [](CompareInfo& c, const Arguments& a) -> MemberValue {
                                          return c.Compare(As<std::u16string>(a[0]), As<std::u16string>(a[1]),
                                                           As<int32_t>(a[2]));
                                      }),
                  Get<CompareInfo>(u"Name", K::Text, [](CompareInfo& c) { return c.Name(); })});

    // The casing members are methods that take text; the others copy out plain fields, and none
    // can be written by name.
    registry.Add(typeid(TextInfo), nullptr,
                 {Method<TextInfo>(u"ToUpper", K::Text, {K::Text},
                                   [](TextInfo& t, const Arguments& a) -> MemberValue {
                                       return t.ToUpper(As<std::u16string>(a[0]));
                                   }),
                  Method<TextInfo>(u"ToLower", K::Text, {K::Text},
                                   [](TextInfo& t, const Arguments& a) -> MemberValue {
                                       return t.ToLower(As<std::u16string>(a[0]));
                                   }),
                  Method<TextInfo>(u"ToTitleCase", K::Text, {K::Text},
                                   [](TextInfo& t, const Arguments& a) -> MemberValue {
                                       return t.ToTitleCase(As<std::u16string>(a[0]));
                                   }),
                  Get<TextInfo>(u"CultureName", K::Text, [](TextInfo& t) { return t.cultureName; }),
                  Get<TextInfo>(u"ListSeparator", K::Text, [](TextInfo& t) { return t.listSeparator; }),
                  Get<TextInfo>(u"IsRightToLeft", K::Bool, [](TextInfo& t) { return t.isRightToLeft; }),
                  Get<TextInfo>(u"IsReadOnly", K::Bool, [](TextInfo& t) { return t.isReadOnly; }),
                  Get<TextInfo>(u"ANSICodePage", K::Int32, [](TextInfo& t) { return t.ansiCodePage; }),
                  Get<TextInfo>(u"OEMCodePage", K::Int32, [](TextInfo& t) { return t.oemCodePage; }),
                  Get<TextInfo>(u"MacCodePage", K::Int32, [](TextInfo& t) { return t.macCodePage; }),
                  Get<TextInfo>(u"EBCDICCodePage", K::Int32, [](TextInfo& t) { return t.ebcdicCodePage; })});

    // Start and End have a kind of their own, while Delta goes through Boxed. Each read of Delta
    // makes a new box, so two reads give equal values in different objects.
    registry.Add(typeid(DaylightTime), nullptr,
                 {Get<DaylightTime>(u"Start", K::DateTime, [](DaylightTime& d) { return d.start; }),
                  Get<DaylightTime>(u"End", K::DateTime, [](DaylightTime& d) { return d.end; }),
                  Get<DaylightTime>(u"Delta", K::Object, [](DaylightTime& d) { return Boxed(d.delta); })});

    // The members common to the family are listed once here. The two entries that follow name
    // EncoderFallback as their second argument and list only what they add to it.
    registry.Add(typeid(EncoderFallback), nullptr, FallbackMembers<EncoderFallback>());
    registry.Add(typeid(EncoderReplacementFallback), &typeid(EncoderFallback),
                 ReplacementMembers<EncoderReplacementFallback>());
    // The empty list is deliberate in effect: this entry adds no member and serves to tie the type
    // to EncoderFallback.
    registry.Add(typeid(EncoderExceptionFallback), &typeid(EncoderFallback), {});
    // The decoder family has the same shape, built from the same templates, but is tied to
    // DecoderFallback.
    registry.Add(typeid(DecoderFallback), nullptr, FallbackMembers<DecoderFallback>());
    registry.Add(typeid(DecoderReplacementFallback), &typeid(DecoderFallback),
                 ReplacementMembers<DecoderReplacementFallback>());
    registry.Add(typeid(DecoderExceptionFallback), &typeid(DecoderFallback), {});
    registry.Add(typeid(Decoder), nullptr,
                 {Method<Decoder>(u"Reset", K::Void, {},
                                  [](Decoder& d, const Arguments&) -> MemberValue {
                                      d.Reset();
                                      // Even a Void method must return a MemberValue, and Absent
                                      // stands for the missing result.
                                      return Absent{};
                                  }),
                  Property<Decoder>(
                      u"Fallback", K::Object,
                      [](Decoder& d) -> MemberValue { return std::shared_ptr<Object>(d.GetFallback()); },
                      [](Decoder& d, const MemberValue& v) {
                          // Null when the value holds no object at all, which is a different case
                          // from holding an object pointer that is itself null.
                          const auto* object = std::get_if<std::shared_ptr<Object>>(&v);
                          auto fallback = object ? std::dynamic_pointer_cast<DecoderFallback>(*object) : nullptr;
                          // A failed cast and a null object both leave fallback null, so *object
                          // is tested to tell them apart. Only a real object of another type
                          // throws; a null is passed on to SetFallback.
                          if (object && *object && !fallback) throw InvalidCastException();
                          d.SetFallback(std::move(fallback));
                      })});
}

}  // namespace zelkar::interop
