#include "interop/member_access.hpp"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <map>

#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "util/current_culture.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop {

void RegisterValueMembers(MemberRegistry& registry);
void RegisterCompanionMembers(MemberRegistry& registry);

// ---- Kinds --------------------------------------------------------------------

MemberKind KindOf(const MemberValue& value) {
    switch (value.index()) {
        case 1: return MemberKind::Int32;
        case 2: return MemberKind::Int64;
        case 3: return MemberKind::Bool;
        case 4: return MemberKind::Double;
        case 5: return MemberKind::Single;
        case 6: return MemberKind::Char;
        case 7: return MemberKind::Byte;
        case 8: return MemberKind::Text;
        case 9: return MemberKind::DateTime;
        default: return MemberKind::Object;
    }
}

bool KindFits(MemberKind w, MemberKind d) {
    if (w == d) return true;
    if (d == MemberKind::Object && w != MemberKind::Void) return true;
    return d == MemberKind::Enum && w == MemberKind::Int32;
}

namespace {

// An argument fits a parameter when it is an instance of the parameter's
// kind or its own kind fits; an absent argument fits nothing.
bool ArgumentFits(const MemberValue& argument, MemberKind parameter) {
    if (std::holds_alternative<Absent>(argument)) return false;
    if (const auto* object = std::get_if<std::shared_ptr<Object>>(&argument)) {
        if (!*object) return false;
        if (parameter == MemberKind::Object) return true;
        return parameter == MemberKind::DateTime && dynamic_cast<ValueBox<DateTime>*>(object->get()) != nullptr;
    }
    return KindFits(KindOf(argument), parameter);
}

}  // namespace

bool IsTypeEq(const std::optional<std::vector<MemberValue>>& arguments, const std::vector<MemberKind>& parameters) {
    if (!arguments || arguments->empty()) return parameters.empty();
    if (arguments->size() != parameters.size()) return false;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (!ArgumentFits((*arguments)[i], parameters[i])) return false;
    return true;
}

// ---- Registry -------------------------------------------------------------------

MemberRegistry& MemberRegistry::Instance() {
    static MemberRegistry registry;
    return registry;
}

MemberRegistry::MemberRegistry() {
    RegisterValueMembers(*this);
    RegisterCompanionMembers(*this);
}

void MemberRegistry::Add(const std::type_info& type, const std::type_info* base, std::vector<MemberInfo> members) {
    ClassMembers& entry = classes_[std::type_index(type)];
    entry.base = base;
    for (MemberInfo& m : members) entry.members.push_back(std::move(m));
}

std::vector<const MemberInfo*> MemberRegistry::Find(const std::type_info& type, const std::u16string& name) const {
    const bool prefix = !name.empty() && name.back() == u'*';
    const std::u16string_view wanted = prefix ? std::u16string_view(name).substr(0, name.size() - 1) : name;
    auto matches = [&](const MemberInfo& m) {
        return prefix ? std::u16string_view(m.name).substr(0, wanted.size()) == wanted : m.name == wanted;
    };
    std::vector<const MemberInfo*> found;
    for (MemberInfo::Sort sort : {MemberInfo::Sort::Method, MemberInfo::Sort::Property, MemberInfo::Sort::Field}) {
        const std::type_info* t = &type;
        for (int depth = 0; t != nullptr && depth < 16; ++depth) {
            auto it = classes_.find(std::type_index(*t));
            if (it == classes_.end()) break;
            for (const MemberInfo& m : it->second.members)
                if (m.sort == sort && matches(m)) found.push_back(&m);
            t = it->second.base;
        }
    }
    return found;
}

// ---- Culture numbers -----------------------------------------------------------

namespace {

struct Separators {
    std::u16string decimal = u".";
    std::u16string group = u",";
};

icu::Locale CultureLocale() {
    const std::u16string& name = CurrentCultureName();
    if (name.empty()) return icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(Utf16ToUtf8(name), status);
    return U_SUCCESS(status) ? locale : icu::Locale::getRoot();
}

const Separators& CultureSeparators() {
    thread_local std::map<std::u16string, Separators> cache;
    const std::u16string& name = CurrentCultureName();
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Separators s;
    if (!name.empty()) {
        UErrorCode status = U_ZERO_ERROR;
        icu::DecimalFormatSymbols symbols(CultureLocale(), status);
        if (U_SUCCESS(status)) {
            auto text = [](const icu::UnicodeString& u) {
                return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
            };
            s.decimal = text(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
            s.group = text(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
        }
    }
    return cache.emplace(name, std::move(s)).first->second;
}

bool IsWhite(char16_t c) { return u_isUWhiteSpace(c) || c == u'\t' || c == u'\n' || c == u'\r'; }

std::u16string_view Trimmed(std::u16string_view s) {
    while (!s.empty() && IsWhite(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// White space around, an optional sign, digits only.
template <class Int>
std::optional<Int> ParseInteger(std::u16string_view text) {
    text = Trimmed(text);
    if (text.empty()) return std::nullopt;
    std::string ascii;
    size_t i = 0;
    if (text[0] == u'+' || text[0] == u'-') {
        if (text[0] == u'-') ascii += '-';
        i = 1;
    }
    if (i == text.size()) return std::nullopt;
    for (; i < text.size(); ++i) {
        if (!IsDigit(text[i])) return std::nullopt;
        ascii += static_cast<char>(text[i]);
    }
    Int value{};
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size()) return std::nullopt;
    return value;
}

// White space around, a sign, group separators in the integer part, the
// culture's decimal separator and an exponent.
std::optional<double> ParseReal(std::u16string_view text) {
    const Separators& sep = CultureSeparators();
    text = Trimmed(text);
    std::string ascii;
    size_t i = 0;
    if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
        if (text[0] == u'-') ascii += '-';
        i = 1;
    }
    bool digits = false, point = false;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            ascii += static_cast<char>(c);
            digits = true;
            ++i;
        } else if (!point && !sep.decimal.empty() && text.substr(i, sep.decimal.size()) == sep.decimal) {
            ascii += '.';
            point = true;
            i += sep.decimal.size();
        } else if (!point && digits && !sep.group.empty() && text.substr(i, sep.group.size()) == sep.group) {
            i += sep.group.size();
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii += 'e';
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
        bool exponentDigits = false;
        while (i < text.size() && IsDigit(text[i])) {
            ascii += static_cast<char>(text[i++]);
            exponentDigits = true;
        }
        if (!exponentDigits) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (ec != std::errc() || end != ascii.data() + ascii.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(std::u16string_view text) {
    std::u16string t(Trimmed(text));
    for (char16_t& c : t) c = AsciiToLower(c);
    if (t == u"true") return true;
    if (t == u"false") return false;
    return std::nullopt;
}

// Days from 0001-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    static constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    const int64_t py = y - 1;
    int64_t days = py * 365 + py / 4 - py / 100 + py / 400 + kBefore[m - 1] + d - 1;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (leap && m > 2) ++days;
    return days;
}

// Dates as "yyyy-MM-dd", "MM/dd/yyyy", each optionally followed by " HH:mm[:ss]"
// (or "T" and the time).
std::optional<DateTime> ParseDate(std::u16string_view text) {
    text = Trimmed(text);
    std::u16string t(text);
    for (char16_t& c : t)
        if (c == u'T') c = u' ';
    const size_t space = t.find(u' ');
    const std::u16string date = t.substr(0, space);
    const std::u16string time = space == std::u16string::npos ? u"" : std::u16string(Trimmed(t.substr(space + 1)));
    auto split = [](const std::u16string& s, char16_t by) {
        std::vector<std::u16string> parts;
        size_t start = 0;
        for (size_t p; (p = s.find(by, start)) != std::u16string::npos; start = p + 1) parts.push_back(s.substr(start, p - start));
        parts.push_back(s.substr(start));
        return parts;
    };
    int64_t y = 0, m = 0, d = 0;
    auto number = [](const std::u16string& s) { return ParseInteger<int64_t>(s).value_or(-1); };
    if (auto parts = split(date, u'-'); parts.size() == 3) {
        y = number(parts[0]), m = number(parts[1]), d = number(parts[2]);
    } else if (auto slash = split(date, u'/'); slash.size() == 3) {
        m = number(slash[0]), d = number(slash[1]), y = number(slash[2]);
    } else {
        return std::nullopt;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return std::nullopt;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > kDays[m - 1] + (m == 2 && leap ? 1 : 0)) return std::nullopt;
    int64_t hh = 0, mm = 0, ss = 0;
    if (!time.empty()) {
        auto parts = split(time, u':');
        if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
        hh = number(parts[0]), mm = number(parts[1]), ss = parts.size() == 3 ? number(parts[2]) : 0;
        if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) return std::nullopt;
    }
    constexpr int64_t kTicksPerSecond = 10'000'000;
    DateTime result;
    result.Ticks = (DaysFromCivil(y, m, d) * 86400 + hh * 3600 + mm * 60 + ss) * kTicksPerSecond;
    return result;
}

std::u16string LowerUnderCulture(const std::u16string& word) {
    icu::UnicodeString u(reinterpret_cast<const UChar*>(word.data()), static_cast<int32_t>(word.size()));
    u.toLower(CultureLocale());
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
}

std::vector<std::u16string> SplitKeepingEmpty(const std::u16string& text, const std::u16string& separator) {
    if (separator.empty()) return {text};
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (size_t p; (p = text.find(separator, start)) != std::u16string::npos; start = p + separator.size())
        parts.push_back(text.substr(start, p - start));
    parts.push_back(text.substr(start));
    return parts;
}

MemberValue TypedArgument(const std::u16string& typeWord, const std::u16string& value, const std::u16string& item) {
    if (typeWord.empty()) return item;
    const std::u16string word = LowerUnderCulture(typeWord);
    if (word == u"intptr") {
        const auto handle = ParseInteger<int64_t>(value);
        if (!handle) return value;
        auto object = HandleTable::Instance().Find(*handle);
        return object ? MemberValue(std::move(object)) : MemberValue(Absent{});
    }
    if (word == u"string") return value;
    if (word == u"int") {
        if (auto v = ParseInteger<int32_t>(value)) return *v;
        return value;
    }
    if (word == u"long") {
        if (auto v = ParseInteger<int64_t>(value)) return *v;
        return value;
    }
    if (word == u"double") {
        if (auto v = ParseReal(value)) return *v;
        return value;
    }
    if (word == u"bool" || word == u"boolean") {
        if (auto v = ParseBool(value)) return *v;
        return value;
    }
    if (word == u"datetime") {
        if (auto v = ParseDate(value)) return *v;
        return value;
    }
    return item;
}

}  // namespace

bool IsNumber(const std::u16string& input) {
    const std::u16string_view text = Trimmed(input);
    if (text.empty()) return false;
    const Separators& sep = CultureSeparators();
    const char16_t decimal = sep.decimal.empty() ? u'.' : sep.decimal[0];
    const char16_t group = sep.group.empty() ? u',' : sep.group[0];
    bool digit = false, point = false, exponent = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (IsDigit(c)) {
            digit = true;
        } else if (c == u'.' || c == decimal) {
            if (point || text.size() == 1) return false;
            point = true;
        } else if (c == u'+' || c == u'-') {
            if (i != 0 || text.size() == 1) return false;
        } else if (c == u'E' || c == u'e') {
            if (i == 0 || i + 1 == text.size() || exponent) return false;
            exponent = true;
            const char16_t next = text[i + 1];
            // The character after it goes with it; a digit after a sign counts.
            const bool sign = next == u'+' || next == u'-';
            if (!IsDigit(next) && !(sign && i + 2 < text.size() && IsDigit(text[i + 2]))) return false;
            ++i;
        } else {
            if (point) return false;
            if (c != group || text.size() - i - 1 < 3) return false;
            if (!IsDigit(text[i + 1]) || !IsDigit(text[i + 2]) || !IsDigit(text[i + 3])) return false;
            i += 3;
        }
    }
    return digit;
}

std::optional<std::vector<MemberValue>> ParseParaValues(const char* utf8) {
    if (utf8 == nullptr || *utf8 == '\0') return std::nullopt;
    std::u16string text = PtrToString(utf8);
    std::u16string itemSeparator = u", ", pairSeparator = u" : ";
    if (text.rfind(u"${", 0) == 0) {
        const size_t close = text.find(u'}');
        if (close != std::u16string::npos) {
            const std::u16string body = text.substr(2, close - 2);
            const auto parts = SplitKeepingEmpty(body, u":");
            if (parts.size() == 2) {
                itemSeparator = parts[0];
                pairSeparator = parts[1];
            } else {
                itemSeparator = body;
            }
            text = text.substr(close + 1);
        }
    }
    std::vector<MemberValue> arguments;
    for (const std::u16string& item : SplitKeepingEmpty(text, itemSeparator)) {
        const auto pieces = SplitKeepingEmpty(item, pairSeparator);
        if (pieces.size() == 2) {
            arguments.push_back(TypedArgument(pieces[0], pieces[1], item));
        } else if (IsNumber(item)) {
            if (auto v = ParseInteger<int32_t>(item)) {
                arguments.emplace_back(*v);
            } else {
                arguments.emplace_back(item);
            }
        } else {
            arguments.emplace_back(item);
        }
    }
    return arguments;
}

// ---- Reads and writes -------------------------------------------------------

namespace {

// The value as kind w, or none when it is of another kind.
std::optional<MemberValue> AsKind(const MemberValue& v, MemberKind w) {
    if (KindOf(v) == w && !std::holds_alternative<Absent>(v)) return v;
    if (const auto* object = std::get_if<std::shared_ptr<Object>>(&v)) {
        if (w == MemberKind::DateTime)
            if (auto* box = dynamic_cast<ValueBox<DateTime>*>(object->get())) return MemberValue(box->value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<MemberValue> GetTValue(Object& object, const std::type_info& type, const std::u16string& name,
                                     const char* arguments, std::optional<MemberKind> w) {
    std::optional<std::optional<std::vector<MemberValue>>> parsed;
    auto args = [&]() -> const std::optional<std::vector<MemberValue>>& {
        if (!parsed) parsed = ParseParaValues(arguments);
        return *parsed;
    };
    for (const MemberInfo* m : MemberRegistry::Instance().Find(type, name)) {
        if (w && !KindFits(*w, m->kind)) continue;
        MemberValue value;
        if (m->sort == MemberInfo::Sort::Method) {
            if (!m->call || !IsTypeEq(args(), m->parameters)) continue;
            value = m->call(object, args() ? *args() : std::vector<MemberValue>{});
        } else {
            if (!m->read) continue;
            value = m->read(object);
        }
        if (!w) return value;
        return AsKind(value, *w);
    }
    return std::nullopt;
}

void SetTValue(Object& object, const std::type_info& type, const std::u16string& name, const char* arguments,
               const MemberValue& v, std::optional<MemberKind> w) {
    std::optional<std::optional<std::vector<MemberValue>>> parsed;
    for (const MemberInfo* m : MemberRegistry::Instance().Find(type, name)) {
        if (m->sort == MemberInfo::Sort::Method) {
            if (!m->call) continue;
            if (!w) {
                if (m->parameters.size() != 1) continue;
                m->call(object, {v});
                return;
            }
            if (!parsed) parsed = ParseParaValues(arguments);
            const auto& args = *parsed;
            if (args && !args->empty()) {
                if (!IsTypeEq(args, m->parameters)) continue;
                m->call(object, *args);
                return;
            }
            if (m->parameters.size() != 1 || !KindFits(*w, m->parameters[0])) continue;
            m->call(object, {v});
            return;
        }
        if (w && !KindFits(*w, m->kind)) continue;
        if (!m->write) throw InvalidOperationException("The member cannot be written.");
        m->write(object, v);
        return;
    }
}

}  // namespace zelkar::interop
