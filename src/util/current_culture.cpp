#include "util/current_culture.hpp"

#include <cstdlib>
#include <optional>

#include "util/text.hpp"

namespace zelkar {

namespace {

// "de_DE.UTF-8@euro" -> "de-DE"; C, POSIX and unset give the invariant culture.
std::u16string CultureFromLocale(const char* locale) {
    if (locale == nullptr || *locale == '\0') return u"";
    std::string name(locale);
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return u"";
    for (char& c : name)
        if (c == '_') c = '-';
    return Utf8ToUtf16(name);
}

std::optional<std::u16string>& ThreadCulture() {
    thread_local std::optional<std::u16string> culture;
    return culture;
}

}  // namespace

const std::u16string& DefaultCultureName() {
    static const std::u16string name = [] {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value != nullptr && *value != '\0') return CultureFromLocale(value);
        }
        return std::u16string();
    }();
    return name;
}

const std::u16string& CurrentCultureName() {
    const auto& culture = ThreadCulture();
    return culture ? *culture : DefaultCultureName();
}

void SetCurrentCultureName(std::u16string name) { ThreadCulture() = std::move(name); }

}  // namespace zelkar
