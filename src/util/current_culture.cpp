/*
 * Resolves a culture name in three steps: the calling thread's own name, then the default for
 * threads that set none, then the machine default. The machine default is read from the
 * environment on first use and kept until a refresh. The two process-wide names are guarded by one
 * mutex, while a thread's own name needs no lock.
 */
#include "util/current_culture.hpp"

#include <cstdlib>
#include <mutex>
#include <optional>

#include "util/text.hpp"

namespace zelkar {

namespace {

// "de_DE.UTF-8@euro" -> "de-DE"; C, POSIX and unset give the invariant culture.
std::u16string CultureFromLocale(const char* locale) {
    if (locale == nullptr || *locale == '\0') return u"";
    std::string name(locale);
    // With neither separator present the search gives npos, and substr keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    if (name == "C" || name == "POSIX") return u"";
    for (char& c : name)
        if (c == '_') c = '-';
    return Utf8ToUtf16(name);
}

std::u16string ReadDefaultCulture() {
    // The first non-empty variable decides, even when it maps to the invariant culture: LC_ALL=C
    // hides LANG=de_DE.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return CultureFromLocale(value);
    }
    return std::u16string();
}

std::optional<std::u16string>& ThreadCulture() {
    thread_local std::optional<std::u16string> culture;
    return culture;
}

// Process-wide names: the machine default (read again on request) and the
// default for threads that set none.
std::mutex g_mutex;
std::optional<std::u16string> g_default;
std::optional<std::u16string> g_defaultForThreads;

}  // namespace

void SetDefaultThreadCultureName(std::optional<std::u16string> name);
void RefreshDefaultCultureName();

const std::u16string& DefaultCultureName() {
    // The reference returned is to a per-thread copy, so a refresh on another thread cannot change
    // it after the lock is released.
    thread_local std::u16string copy;
    std::lock_guard lock(g_mutex);
    if (!g_default) g_default = ReadDefaultCulture();
    copy = *g_default;
    return copy;
}

const std::u16string& CurrentCultureName() {
    const auto& culture = ThreadCulture();
    if (culture) return *culture;
    {
        thread_local std::u16string copy;
        // The lock must end with this block, because DefaultCultureName takes the same
        // non-recursive mutex.
        std::lock_guard lock(g_mutex);
        if (g_defaultForThreads) {
            copy = *g_defaultForThreads;
            return copy;
        }
    }
    return DefaultCultureName();
}

void SetCurrentCultureName(std::u16string name) { ThreadCulture() = std::move(name); }

void SetDefaultThreadCultureName(std::optional<std::u16string> name) {
    std::lock_guard lock(g_mutex);
    // An empty optional removes this default, and such threads use the machine default again.
    g_defaultForThreads = std::move(name);
}

void RefreshDefaultCultureName() {
    std::lock_guard lock(g_mutex);
    g_default = ReadDefaultCulture();
}

}  // namespace zelkar
