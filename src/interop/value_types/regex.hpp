#pragma once
// Regular expressions with .NET syntax and semantics, served by ICU's regex
// engine: a pattern is translated once into ICU syntax (group numbering,
// explicit capture, pattern white space, class subtraction, ECMAScript
// classes are done here), matches and collections are objects behind
// handles, and a process-wide cache keeps recently built expressions.

#include <unicode/uversion.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "util/errors.hpp"
#include "util/object.hpp"
#include "util/value_types.hpp"

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

namespace zelkar::regex {

enum RegexOptions : int32_t {
    kNone = 0,
    kIgnoreCase = 1,
    kMultiline = 2,
    kExplicitCapture = 4,
    kCompiled = 8,
    kSingleline = 16,
    kIgnorePatternWhitespace = 32,
    kRightToLeft = 64,
    kECMAScript = 256,
    kCultureInvariant = 512,
    kNonBacktracking = 1024,
};

// The infinite match timeout: -1 millisecond.
inline constexpr int64_t kInfiniteTimeoutTicks = -10000;
// The longest finite timeout: 2,147,483,646 milliseconds.
inline constexpr int64_t kMaxTimeoutTicks = int64_t{2147483646} * 10000;

// A match that ran longer than the expression's timeout.
class RegexMatchTimeoutException : public Error {
public:
    RegexMatchTimeoutException()
        : Error("The Regex engine has timed out while trying to match a pattern to an input string. This can "
                "occur for many reasons, including very large inputs or excessive backtracking caused by "
                "nested quantifiers, back-references and other factors.") {}
    const char* Kind() const noexcept override { return "RegexMatchTimeoutException"; }
};

// The pattern in ICU syntax and the .NET view of its groups.
struct TranslatedPattern {
    std::u16string icuPattern;
    uint32_t icuFlags = 0;
    // .NET group numbers in ascending order; element 0 is group 0.
    std::vector<int32_t> groupNumbers;
    // The name of each group in groupNumbers (the number as text when unnamed).
    std::vector<std::u16string> groupNames;
    // For each ICU capture group (index 1..n, element 0 unused): the position
    // of its .NET group in groupNumbers.
    std::vector<int32_t> icuToGroup;
    // The pattern offset of each unit of icuPattern.
    std::vector<int32_t> outSource;
};

// Translates a .NET pattern; a pattern that does not parse is an
// ArgumentException naming the fault and its offset, a construct ICU cannot
// serve a NotSupportedException.
// culture: the expression's culture name, which decides how letters compare
// when case is ignored.
TranslatedPattern TranslatePattern(const std::u16string& pattern, int32_t options, const std::u16string& culture = {});
// Resolves the character escapes of a text; a malformed escape is a parse failure.
std::u16string UnescapeText(const std::u16string& text);

class Regex;
class Match;

class Capture : public Object {
public:
    Capture(std::shared_ptr<const std::u16string> input, int32_t index, int32_t length)
        : input_(std::move(input)), index_(index), length_(length) {}
    int32_t Index() const { return index_; }
    int32_t Length() const { return length_; }
    std::u16string Value() const { return input_->substr(static_cast<size_t>(index_), static_cast<size_t>(length_)); }
    std::u16string ToString() const { return Value(); }

protected:
    std::shared_ptr<const std::u16string> input_;
    int32_t index_;
    int32_t length_;
};

class Group : public Capture {
public:
    Group(std::shared_ptr<const std::u16string> input, int32_t index, int32_t length, bool success,
          std::u16string name)
        : Capture(std::move(input), index, length), success_(success), name_(std::move(name)) {}
    bool Success() const { return success_; }
    const std::u16string& Name() const { return name_; }
    // ICU keeps only the last capture of a group: the list holds it alone.
    std::vector<std::shared_ptr<Capture>> Captures() const;

private:
    bool success_;
    std::u16string name_;
};

// Where a search runs: the bounds of the searched part and whether they act
// as the input's edges (a search in a part of the input).
struct SearchBounds {
    int32_t begin = 0;
    int32_t end = 0;
    bool substring = false;
};

class Match : public Group {
public:
    // spans: for each group of the expression, index and length, or index -1.
    // reversed: the input in reverse, for right-to-left expressions.
    Match(std::shared_ptr<const Regex> regex, std::shared_ptr<const std::u16string> input,
          std::shared_ptr<const std::u16string> reversed, SearchBounds bounds,
          std::vector<std::pair<int32_t, int32_t>> spans);
    // A failed match.
    Match(std::shared_ptr<const Regex> regex, std::shared_ptr<const std::u16string> input,
          std::shared_ptr<const std::u16string> reversed, SearchBounds bounds);

    // Groups in group-number order, group 0 first.
    std::vector<std::shared_ptr<Group>> Groups() const;
    std::shared_ptr<Group> GroupByNumber(int32_t number) const;
    std::shared_ptr<Group> GroupByName(const std::u16string& name) const;
    // The next match after this one in the same input and bounds.
    std::shared_ptr<Match> NextMatch() const;
    // The replacement text expanded for this match.
    std::u16string Result(const std::u16string& replacement) const;

    const Regex& Owner() const { return *regex_; }
    const std::u16string& Input() const { return *input_; }
    const std::vector<std::pair<int32_t, int32_t>>& Spans() const { return spans_; }

private:
    std::shared_ptr<const Regex> regex_;
    std::shared_ptr<const std::u16string> reversed_;
    SearchBounds bounds_;
    std::vector<std::pair<int32_t, int32_t>> spans_;
};

// Every successive match of one expression in one input, found when the
// collection is first read (a timeout surfaces then).
class MatchCollection : public Object {
public:
    MatchCollection(std::shared_ptr<const Regex> regex, std::shared_ptr<const std::u16string> input, int32_t start)
        : regex_(std::move(regex)), input_(std::move(input)), start_(start) {}
    int32_t Count() const;
    std::shared_ptr<Match> Item(int32_t index) const;
    std::vector<std::shared_ptr<Match>> Matches() const;

private:
    void Fill() const;
    std::shared_ptr<const Regex> regex_;
    std::shared_ptr<const std::u16string> input_;
    int32_t start_;
    mutable std::mutex mutex_;
    mutable bool filled_ = false;
    mutable std::vector<std::shared_ptr<Match>> matches_;
};

// Gives the replacement text of one match.
class MatchEvaluator : public Object {
public:
    explicit MatchEvaluator(std::function<std::u16string(const Match&)> fn) : fn_(std::move(fn)) {}
    std::u16string operator()(const Match& m) const { return fn_(m); }

private:
    std::function<std::u16string(const Match&)> fn_;
};

class Regex : public Object, public std::enable_shared_from_this<Regex> {
public:
    // Checks options and timeout, then translates and compiles the pattern.
    // The culture is the calling thread's current culture, or the invariant
    // culture under kCultureInvariant.
    static std::shared_ptr<Regex> Create(const std::u16string& pattern, int32_t options = 0,
                                         TimeSpan timeout = TimeSpan{kInfiniteTimeoutTicks});
    ~Regex() override;

    const std::u16string& Pattern() const { return pattern_; }
    std::u16string ToString() const { return pattern_; }
    int32_t Options() const { return options_; }
    TimeSpan MatchTimeout() const { return TimeSpan{timeoutTicks_}; }
    bool RightToLeft() const { return (options_ & kRightToLeft) != 0; }
    const std::u16string& CultureName() const { return culture_; }

    std::vector<std::u16string> GetGroupNames() const;
    std::vector<int32_t> GetGroupNumbers() const;
    std::u16string GroupNameFromNumber(int32_t number) const;
    int32_t GroupNumberFromName(const std::u16string& name) const;

    bool IsMatch(const std::u16string& input) const;
    bool IsMatch(const std::u16string& input, int32_t start) const;
    std::shared_ptr<zelkar::regex::Match> Match(const std::u16string& input) const;
    std::shared_ptr<zelkar::regex::Match> Match(const std::u16string& input, int32_t start) const;
    std::shared_ptr<zelkar::regex::Match> Match(const std::u16string& input, int32_t beginning, int32_t length) const;
    std::shared_ptr<zelkar::regex::MatchCollection> Matches(const std::u16string& input) const;
    std::shared_ptr<zelkar::regex::MatchCollection> Matches(const std::u16string& input, int32_t start) const;

    std::u16string Replace(const std::u16string& input, const std::u16string& replacement, int32_t count = -1) const;
    std::u16string Replace(const std::u16string& input, const std::u16string& replacement, int32_t count,
                           int32_t start) const;
    std::u16string Replace(const std::u16string& input, const MatchEvaluator& evaluator, int32_t count = -1) const;
    std::u16string Replace(const std::u16string& input, const MatchEvaluator& evaluator, int32_t count,
                           int32_t start) const;

    std::vector<std::u16string> Split(const std::u16string& input, int32_t count = 0) const;
    std::vector<std::u16string> Split(const std::u16string& input, int32_t count, int32_t start) const;

    // The text with the pattern's special characters escaped.
    static std::u16string Escape(const std::u16string& text);
    // The text with its escapes resolved; a malformed escape is a parse failure.
    static std::u16string Unescape(const std::u16string& text);

    // ---- Engine side, used by matches and collections --------------------
    // One search: start is where the scan begins (the right end under
    // right-to-left); bump moves one step first (after an empty match).
    std::shared_ptr<zelkar::regex::Match> Run(const std::shared_ptr<const std::u16string>& input,
                                              const std::shared_ptr<const std::u16string>& reversed,
                                              SearchBounds bounds, int32_t start, bool bump) const;
    // The input in reverse for a right-to-left expression, else none.
    std::shared_ptr<const std::u16string> ReversedOf(const std::u16string& input) const;
    const TranslatedPattern& Groups() const { return translated_; }
    int32_t GroupIndexOfNumber(int32_t number) const;  // -1 when none

private:
    Regex() = default;
    template <class F>
    std::u16string ReplaceImpl(const std::u16string& input, int32_t count, int32_t start, F&& piece) const;
    std::shared_ptr<const std::u16string> Share(const std::u16string& input) const;

    std::u16string pattern_;
    int32_t options_ = 0;
    int64_t timeoutTicks_ = kInfiniteTimeoutTicks;
    std::u16string culture_;
    TranslatedPattern translated_;
    std::unique_ptr<icu::RegexPattern> compiled_;
};

// Expands a .NET replacement text for one match ($1, ${name}, $$, $&, $`,
// $', $+, $_; anything else stays literal).
std::u16string ExpandReplacement(const std::u16string& replacement, const Match& match);

// The process-wide cache of expressions built from pattern texts.
class RegexCache {
public:
    static RegexCache& Instance();
    // The cached expression of the key, or a new one (added when the capacity allows).
    std::shared_ptr<Regex> GetOrAdd(const std::u16string& pattern, int32_t options, TimeSpan timeout);
    int32_t Capacity() const;
    // A negative capacity is an out-of-range failure and changes nothing.
    void SetCapacity(int32_t capacity);
    int32_t Count() const;
    // True when an entry of the key is held (no use is noted).
    bool Contains(const std::u16string& pattern, int32_t options, TimeSpan timeout,
                  const std::u16string& culture) const;

private:
    RegexCache() = default;
    struct Entry {
        std::u16string pattern;
        std::u16string culture;
        int32_t options;
        int64_t timeout;
        std::shared_ptr<Regex> regex;
    };
    mutable std::mutex mutex_;
    int32_t capacity_ = 15;
    std::vector<Entry> entries_;  // most recently used first
};

}  // namespace zelkar::regex
