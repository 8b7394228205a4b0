// The Regex_ exports of replacing and splitting text, by a replacement text or
// a match evaluator.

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
using detail::Cached;
using detail::kDefaultTimeout;
using detail::Spare;

namespace {

// Offers the replace and split methods of Regex as C functions. The work of an export runs in a
// lambda handed to Export with the function's name and the error pointer; the lambda turns the C
// arguments into C++ values, gets a Regex and returns the string or list that becomes the C
// result. The Regex comes from Cached when the matching follows a pattern argument, and from
// InstanceArg when it follows the handle. Evaluator turns the resolved evaluator handle into a
// reference and raises the null argument error, so it has to run inside the lambda.
const MatchEvaluator& Evaluator(const std::shared_ptr<MatchEvaluator>& evaluator) {
    if (!evaluator) ThrowArgumentNull("evaluator");
    return *evaluator;
}

}  // namespace

extern "C" {

// ---- Replacing by a replacement text ----

ZELKAR_API char* Regex_Replace(const char* input, const char* pattern, const char* replacement, char** error) {
    return Export(__func__, error, [&] {
        // No options and the default timeout apply here. The pointer from Cached is a temporary
        // that lives to the end of the full expression, so it is held for the whole of Replace.
        return Cached(pattern, 0, kDefaultTimeout)->Replace(TextArg(input), TextArg(replacement));
    });
}

ZELKAR_API char* Regex_ReplaceIPRO(const char* input, const char* pattern, const char* replacement, int32_t options,
                                   char** error) {
    return Export(__func__, error, [&] {
        // With neither count nor start given, Regex::Replace picks the starting end by direction,
        // so a right-to-left flag in options needs no further care here.
        return Cached(pattern, options, kDefaultTimeout)->Replace(TextArg(input), TextArg(replacement));
    });
}

ZELKAR_API char* Regex_ReplaceIPROM(const char* input, const char* pattern, const char* replacement, int32_t options,
                                    ZelkarHandle timeout, char** error) {
    return Export(__func__, error, [&] {
        // The timeout is read before the pattern is looked up, so a failure in the handle is
        // raised ahead of one in the pattern.
        const TimeSpan span = ValueArg<TimeSpan>(timeout);
        return Cached(pattern, options, span)->Replace(TextArg(input), TextArg(replacement));
    });
}

ZELKAR_API char* Regex_ReplaceIR(ZelkarHandle regex, const char* input, const char* replacement, char** error) {
    return Export(__func__, error,
                  [&] { return InstanceArg<Regex>(regex)->Replace(TextArg(input), TextArg(replacement)); });
}

ZELKAR_API char* Regex_ReplaceIRC(ZelkarHandle regex, const char* input, const char* replacement, int32_t count,
                                  char** error) {
    return Export(__func__, error,
                  [&] { return InstanceArg<Regex>(regex)->Replace(TextArg(input), TextArg(replacement), count); });
}

ZELKAR_API char* Regex_ReplaceIRCS(ZelkarHandle regex, const char* input, const char* replacement, int32_t count,
                                   int32_t start, char** error) {
    return Export(__func__, error, [&] {
        // For a right-to-left regex, start is the right edge from which the search moves down; the
        // text beyond it is kept in the result.
        return InstanceArg<Regex>(regex)->Replace(TextArg(input), TextArg(replacement), count, start);
    });
}

// ---- Replacing by a match evaluator ----

ZELKAR_API char* Regex_ReplaceIPE(ZelkarHandle regex, const char* input, const char* pattern, ZelkarHandle evaluator,
                                  char** error) {
    return Export(__func__, error, [&] {
        // The handle takes no part in the matching, which uses the regex got from pattern below.
        Spare(regex);
        // The local e must outlive the call to Replace, because Evaluator returns a reference into
        // the object it holds.
        const auto e = ObjectArg<MatchEvaluator>(evaluator);
        const auto r = Cached(pattern, 0, kDefaultTimeout);
        // The null check on the evaluator runs here, after the pattern has been looked up, so a
        // failure in Cached is raised first.
        return r->Replace(TextArg(input), Evaluator(e));
    });
}

ZELKAR_API char* Regex_ReplaceIPEO(ZelkarHandle regex, const char* input, const char* pattern, ZelkarHandle evaluator,
                                   int32_t options, char** error) {
    return Export(__func__, error, [&] {
        Spare(regex);
        const auto e = ObjectArg<MatchEvaluator>(evaluator);
        // The options shape the regex got from the pattern; whatever options the instance behind
        // the handle has play no part.
        const auto r = Cached(pattern, options, kDefaultTimeout);
        return r->Replace(TextArg(input), Evaluator(e));
    });
}

ZELKAR_API char* Regex_ReplaceIPEOM(ZelkarHandle regex, const char* input, const char* pattern,
                                    ZelkarHandle evaluator, int32_t options, ZelkarHandle timeout, char** error) {
    return Export(__func__, error, [&] {
        Spare(regex);
        const auto e = ObjectArg<MatchEvaluator>(evaluator);
        // The order of these locals fixes which failure is raised first when several arguments are
        // bad: evaluator handle, timeout, then pattern.
        const TimeSpan span = ValueArg<TimeSpan>(timeout);
        const auto r = Cached(pattern, options, span);
        return r->Replace(TextArg(input), Evaluator(e));
    });
}

ZELKAR_API char* Regex_ReplaceIE(ZelkarHandle regex, const char* input, ZelkarHandle evaluator, char** error) {
    return Export(__func__, error, [&] {
        // The instance is resolved before the evaluator, so a bad regex handle is reported ahead
        // of a bad evaluator. Holding it in r keeps the pointer for as long as the evaluator runs.
        const auto r = InstanceArg<Regex>(regex);
        const auto e = ObjectArg<MatchEvaluator>(evaluator);
        return r->Replace(TextArg(input), Evaluator(e));
    });
}

ZELKAR_API char* Regex_ReplaceIEC(ZelkarHandle regex, const char* input, ZelkarHandle evaluator, int32_t count,
                                  char** error) {
    return Export(__func__, error, [&] {
        const auto r = InstanceArg<Regex>(regex);
        const auto e = ObjectArg<MatchEvaluator>(evaluator);
        // The count limits the calls of the evaluator too: with 2, it is called for the first two
        // matches found and the rest of the text is copied.
        return r->Replace(TextArg(input), Evaluator(e), count);
    });
}

ZELKAR_API char* Regex_ReplaceIECS(ZelkarHandle regex, const char* input, ZelkarHandle evaluator, int32_t count,
                                   int32_t start, char** error) {
    return Export(__func__, error, [&] {
        const auto r = InstanceArg<Regex>(regex);
        const auto e = ObjectArg<MatchEvaluator>(evaluator);
        // Matches are found from start on, but their positions refer to the whole input, so the
        // result still holds the text that the search passed over.
        return r->Replace(TextArg(input), Evaluator(e), count, start);
    });
}

// ---- Splitting ----

ZELKAR_API IntPtrArray Regex_Split(const char* input, const char* pattern, char** error) {
    // If nothing matches, the result is a list with the whole input as its one entry.
    return Export(__func__, error, [&] { return Cached(pattern, 0, kDefaultTimeout)->Split(TextArg(input)); });
}

ZELKAR_API IntPtrArray Regex_SplitIPO(const char* input, const char* pattern, int32_t options, char** error) {
    return Export(__func__, error, [&] { return Cached(pattern, options, kDefaultTimeout)->Split(TextArg(input)); });
}

ZELKAR_API IntPtrArray Regex_SplitIPOM(const char* input, const char* pattern, int32_t options, ZelkarHandle timeout,
                                       char** error) {
    return Export(__func__, error, [&] {
        // Read first for the same reason as in the replacing form: the timeout is part of what
        // Cached is asked for.
        const TimeSpan span = ValueArg<TimeSpan>(timeout);
        return Cached(pattern, options, span)->Split(TextArg(input));
    });
}

ZELKAR_API IntPtrArray Regex_SplitI(ZelkarHandle regex, const char* input, char** error) {
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->Split(TextArg(input)); });
}

ZELKAR_API IntPtrArray Regex_SplitIC(ZelkarHandle regex, const char* input, int32_t count, char** error) {
    // Zero means something else here than in the replacing exports: it sets no limit, while 1
    // returns the input whole and a negative count is refused.
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->Split(TextArg(input), count); });
}

ZELKAR_API IntPtrArray Regex_SplitICS(ZelkarHandle regex, const char* input, int32_t count, int32_t start,
                                      char** error) {
    // The text on the far side of start is not lost: it becomes part of the first piece, or of the
    // last one when the regex runs right to left.
    return Export(__func__, error, [&] { return InstanceArg<Regex>(regex)->Split(TextArg(input), count, start); });
}

}  // extern "C"
