// The arguments of member calls from their text: typed values, lists, and
// the number test.
#include "interop/member_access.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "interop/member_text_values.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop {

using detail::CultureLocale;
using detail::CultureSeparators;
using detail::IsDigit;
using detail::ParseBool;
using detail::ParseDate;
using detail::ParseInteger;
using detail::ParseReal;
using detail::Separators;
using detail::Trimmed;

namespace {

std::u16string LowerUnderCulture(const std::u16string& word) {
    icu::UnicodeString u(reinterpret_cast<const UChar*>(word.data()), static_cast<int32_t>(word.size()));
    // Lowercasing can change the length, so the result is read back with the length of u, not of
    // word.
    u.toLower(CultureLocale());
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()), static_cast<size_t>(u.length()));
}

std::vector<std::u16string> SplitKeepingEmpty(const std::u16string& text, const std::u16string& separator) {
    // An empty separator would be found at start again and again without moving forward, so the
    // text is returned whole.
    if (separator.empty()) return {text};
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (size_t p; (p = text.find(separator, start)) != std::u16string::npos; start = p + separator.size())
        parts.push_back(text.substr(start, p - start));
    // The rest after the last separator is a part even when empty, so n separators give n + 1
    // parts: "a, , b" split at ", " gives "a", "" and "b".
    parts.push_back(text.substr(start));
    return parts;
}

// Falls back to text instead of failing. "int : 12" gives the integer 12, "int : x" gives the text
// "x", and an unknown word as in "foo : 12" gives the whole item.
MemberValue TypedArgument(const std::u16string& typeWord, const std::u16string& value, const std::u16string& item) {
    if (typeWord.empty()) return item;
    const std::u16string word = LowerUnderCulture(typeWord);
    if (word == u"intptr") {
        const auto handle = ParseInteger<int64_t>(value);
        if (!handle) return value;
        auto object = HandleTable::Instance().Find(*handle);
        // A number that names no live object becomes Absent, which fits no parameter, so a method
        // is not chosen with it.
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
    // A '.' counts as the decimal point under every culture, beside the culture's own; only the
    // first character of each separator is used.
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
            // A sign is accepted only in front. The sign of an exponent never gets here, because
            // the exponent branch steps over it.
            if (i != 0 || text.size() == 1) return false;
        } else if (c == u'E' || c == u'e') {
            if (i == 0 || i + 1 == text.size() || exponent) return false;
            exponent = true;
            const char16_t next = text[i + 1];
            // The character after it goes with it; a digit after a sign counts.
            const bool sign = next == u'+' || next == u'-';
            // In "1e-5" the '-' is followed by a digit, so it passes and is skipped; "1e-" ends
            // too early and fails.
            if (!IsDigit(next) && !(sign && i + 2 < text.size() && IsDigit(text[i + 2]))) return false;
            ++i;
        } else {
            if (point) return false;
            // A group separator needs three digits after it and no decimal point before it. In
            // "1,234" exactly three characters remain after the comma, and they are skipped
            // together; "1,23" has two and fails.
            if (c != group || text.size() - i - 1 < 3) return false;
            if (!IsDigit(text[i + 1]) || !IsDigit(text[i + 2]) || !IsDigit(text[i + 3])) return false;
            i += 3;
        }
    }
    // Digits skipped behind a group separator do not set the flag, so ",123" is not a number.
    return digit;
}

std::optional<std::vector<MemberValue>> ParseParaValues(const char* utf8) {
    if (utf8 == nullptr || *utf8 == '\0') return std::nullopt;
    std::u16string text = PtrToString(utf8);
    std::u16string itemSeparator = u", ", pairSeparator = u" : ";
    // A leading "${...}" replaces the separators. In "${;:=}int=5;int=7" the body ";:=" splits
    // into ";" and "=", and the rest gives the integers 5 and 7. A body that does not split into
    // exactly two parts is the item separator as a whole, and pairs keep " : ".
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
            // An untyped number becomes an Int32 or stays text; a long or a double needs its type
            // word.
            if (auto v = ParseInteger<int32_t>(item)) {
                arguments.emplace_back(*v);
            } else {
                arguments.emplace_back(item);
            }
        } else {
            arguments.emplace_back(item);
        }
    }
    // The list has at least one element here, since splitting an empty rest after the header still
    // gives one empty text.
    return arguments;
}

}  // namespace zelkar::interop
