// The Regex_ exports: building expressions, testing, finding matches, group
// names, escaping, and the expression cache.

#include "interop/value_types/regex.hpp"
#include "interop/value_types/regex_export_args.hpp"
#include "interop/value_types/value_export.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;
using zelkar::regex::MatchEvaluator;
using zelkar::regex::Regex;
using zelkar::regex::RegexCache;

namespace zelkar::interop::detail {

// Exposes regular expressions to C callers: each export hands its work to Export as a lambda,
// along with its own name and the error slot. Exports that take a pattern for matching get their
// expression from the process-wide cache through this function, while the instance exports resolve
// a handle instead. Pattern and input arrive as C strings and are converted before the engine sees
// them. Results such as matches and collections go back as handles, and later reads go through
// those objects.
std::shared_ptr<Regex> Cached(const char* pattern, int32_t options, TimeSpan timeout) {
    return RegexCache::Instance().GetOrAdd(TextArg(pattern), options, timeout);
}

// A spare leading expression handle: looked up (another type fails), then unused.
void Spare(ZelkarHandle regex) { (void)ObjectArg<Regex>(regex); }

}  // namespace zelkar::interop::detail

using detail::Cached;
using detail::kDefaultTimeout;
using detail::Spare;

extern "C" {

// ---- Building and properties ----

ZELKAR_API ZelkarHandle Regex_CreateRegexP(const char* pattern, char** error) {
    // Create is called directly, so each call builds a new expression and neither reads nor fills
    // the cache. Options stay 0 and the timeout infinite.
    return Export(__func__, error, [&] { return Regex::Create(TextArg(pattern)); });
}

// There is no timeout parameter here, so the expression gets the infinite one whatever the options
// are.
ZELKAR_API ZelkarHandle Regex_CreateRegexPO(const char* pattern, int32_t options, char** error) {
    return Export(__func__, error, [&] { return Regex::Create(TextArg(pattern), options); });
}

// The text is the pattern as it was given, not its ICU translation.
ZELKAR_API char* Regex_ToString(ZelkarHandle regex, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->ToString(); });
}

ZELKAR_API int32_t Regex_get_Options(ZelkarHandle regex, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->Options(); });
}

// The time span goes back as a handle, not as a number. For expressions from the two create
// exports it is the infinite value, -10000 ticks.
ZELKAR_API ZelkarHandle Regex_get_MatchTimeout(ZelkarHandle regex, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->MatchTimeout(); });
}

// Derived from the options rather than stored: options 65, which is 64 + 1, gives true.
ZELKAR_API ZelkarBool Regex_get_RightToLeft(ZelkarHandle regex, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->RightToLeft(); });
}

ZELKAR_API IntPtrArray Regex_GetGroupNames(ZelkarHandle regex, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->GetGroupNames(); });
}

ZELKAR_API char* Regex_GroupNameFromNumber(ZelkarHandle regex, int32_t number, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->GroupNameFromNumber(number); });
}

ZELKAR_API int32_t Regex_GroupNumberFromName(ZelkarHandle regex, const char* name, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->GroupNumberFromName(TextArg(name)); });
}

ZELKAR_API char* Regex_Escape(const char* text, char** error) {
    return Export(__func__, error, [&] { return Regex::Escape(TextArg(text)); });
}

ZELKAR_API char* Regex_Unescape(const char* text, char** error) {
    return Export(__func__, error, [&] { return Regex::Unescape(TextArg(text)); });
}

// This is the limit, not the number of expressions held; it is 15 until someone sets it.
ZELKAR_API int32_t Regex_get_CacheSize(char** error) {
    return Export(__func__, error, [&] { return RegexCache::Instance().Capacity(); });
}

// The setting holds for the whole process. A smaller value evicts entries at once, 0 empties the
// cache and stops further caching, and a negative value fails without changing anything.
ZELKAR_API void Regex_set_CacheSize(int32_t capacity, char** error) {
    Export(__func__, error, [&] { RegexCache::Instance().SetCapacity(capacity); });
}

// ---- Testing ----

ZELKAR_API ZelkarBool Regex_IsMatch(const char* input, const char* pattern, int32_t options, ZelkarHandle timeout,
                                    char** error) {
    return Export(__func__, error, [&] {
        // Timeout and input are converted before the cache is asked, so a failure in either comes
        // before a pattern is compiled or an entry is moved.
        const TimeSpan span = ValueArg<TimeSpan>(timeout);
        const auto text = TextArg(input);
        return Cached(pattern, options, span)->IsMatch(text);
    });
}

// The pattern is resolved before the input is converted, so when both are faulty the pattern's
// failure is the one that surfaces.
ZELKAR_API ZelkarBool Regex_IsMatchIP(const char* input, const char* pattern, char** error) {
    return Export(__func__, error, [&] { return Cached(pattern, 0, kDefaultTimeout)->IsMatch(TextArg(input)); });
}

ZELKAR_API ZelkarBool Regex_IsMatchIPO(const char* input, const char* pattern, int32_t options, char** error) {
    return Export(__func__, error, [&] { return Cached(pattern, options, kDefaultTimeout)->IsMatch(TextArg(input)); });
}

ZELKAR_API ZelkarBool Regex_IsMatchI(ZelkarHandle regex, const char* input, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->IsMatch(TextArg(input)); });
}

// The start position counts UTF-16 units of the converted text, not bytes of the C string.
ZELKAR_API ZelkarBool Regex_IsMatchIS(ZelkarHandle regex, const char* input, int32_t start, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->IsMatch(TextArg(input), start); });
}

// ---- Finding one match ----

ZELKAR_API ZelkarHandle Regex_Match(const char* input, const char* pattern, int32_t options, char** error) {
    return Export(__func__, error, [&] { return Cached(pattern, options, kDefaultTimeout)->Match(TextArg(input)); });
}

// The handle has no influence on the result: the pattern text alone selects the expression. It
// must still pass the type check, which runs before the pattern is looked at.
ZELKAR_API ZelkarHandle Regex_MatchIP(ZelkarHandle regex, const char* input, const char* pattern, char** error) {
    return Export(__func__, error, [&] {
        Spare(regex);
        return Cached(pattern, 0, kDefaultTimeout)->Match(TextArg(input));
    });
}

ZELKAR_API ZelkarHandle Regex_MatchIPOM(ZelkarHandle regex, const char* input, const char* pattern, int32_t options,
                                        ZelkarHandle timeout, char** error) {
    return Export(__func__, error, [&] {
        Spare(regex);
        // The timeout is a property of the expression and part of the cache key, so the same
        // pattern with two timeouts takes up two cache entries.
        const TimeSpan span = ValueArg<TimeSpan>(timeout);
        return Cached(pattern, options, span)->Match(TextArg(input));
    });
}

ZELKAR_API ZelkarHandle Regex_MatchI(ZelkarHandle regex, const char* input, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->Match(TextArg(input)); });
}

ZELKAR_API ZelkarHandle Regex_MatchIS(ZelkarHandle regex, const char* input, int32_t start, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->Match(TextArg(input), start); });
}

// The last number is a length, not an end position.
ZELKAR_API ZelkarHandle Regex_MatchIBL(ZelkarHandle regex, const char* input, int32_t beginning, int32_t length,
                                       char** error) {
    return Export(__func__, error,
                  [&] { return InstanceArg<Regex>(regex)->Match(TextArg(input), beginning, length); });
}

// ---- Finding all matches ----

ZELKAR_API ZelkarHandle Regex_Matches(ZelkarHandle regex, const char* input, const char* pattern, int32_t options,
                                      char** error) {
    return Export(__func__, error, [&] {
        Spare(regex);
        return Cached(pattern, options, kDefaultTimeout)->Matches(TextArg(input));
    });
}

ZELKAR_API ZelkarHandle Regex_MatchesIP(ZelkarHandle regex, const char* input, const char* pattern, char** error) {
    return Export(__func__, error, [&] {
        Spare(regex);
        return Cached(pattern, 0, kDefaultTimeout)->Matches(TextArg(input));
    });
}

// The timeout given here takes effect later, when the collection is first read, since it travels
// inside the expression that the collection holds.
ZELKAR_API ZelkarHandle Regex_MatchesIPOM(ZelkarHandle regex, const char* input, const char* pattern, int32_t options,
                                          ZelkarHandle timeout, char** error) {
    return Export(__func__, error, [&] {
        Spare(regex);
        const TimeSpan span = ValueArg<TimeSpan>(timeout);
        return Cached(pattern, options, span)->Matches(TextArg(input));
    });
}

// The collection shares ownership of the expression, so it can still be read after the caller has
// let go of the expression's handle.
ZELKAR_API ZelkarHandle Regex_MatchesI(ZelkarHandle regex, const char* input, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->Matches(TextArg(input)); });
}

// For a right-to-left expression the start position is the right end of the scan, and matches are
// found from there towards the beginning.
ZELKAR_API ZelkarHandle Regex_MatchesIS(ZelkarHandle regex, const char* input, int32_t start, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->Matches(TextArg(input), start); });
}

}  // extern "C"
