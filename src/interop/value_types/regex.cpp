// Regular expressions: creation over ICU, group numbers and names, and matching.
#include "interop/value_types/regex.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>

#include "interop/value_types/regex_internal.hpp"
#include "util/current_culture.hpp"
#include "util/text.hpp"

namespace zelkar::regex {

namespace detail {

// A start equal to the length is allowed, since an empty match can sit at the end: for length 5, 0
// to 5 pass and 6 throws. The sign is tested first, so the cast only sees values of zero or more.
void CheckStart(int32_t start, size_t length, const char* parameter) {
    if (start < 0 || static_cast<size_t>(start) > length)
        ThrowArgumentOutOfRange(parameter, "Start index cannot be less than 0 or greater than input length.");
}

}  // namespace detail

using detail::CheckStart;

namespace {

using Clock = std::chrono::steady_clock;

// Backtracking memory of one match (ICU's default of 8 MB fails on inputs
// of some hundred thousand characters).
constexpr int32_t kBacktrackMemoryLimit = 512 * 1024 * 1024;

// ICU calls this every few thousand steps of a match; false stops the match.
UBool BeforeDeadline(const void* context, int32_t /*steps*/) {
    // The context points to the deadline local in Run. A steady clock is used, so setting the
    // system time neither shortens nor extends a match.
    return Clock::now() < *static_cast<const Clock::time_point*>(context);
}

// Turns an ICU status into an exception. Warnings count as success. A stop by BeforeDeadline
// arrives as U_REGEX_STOPPED_BY_CALLER and therefore becomes a timeout, so the specific codes must
// be tested before the general throw.
void CheckStatus(UErrorCode status) {
    if (U_SUCCESS(status)) return;
    if (status == U_REGEX_STOPPED_BY_CALLER || status == U_REGEX_TIME_OUT) throw RegexMatchTimeoutException();
    if (status == U_REGEX_STACK_OVERFLOW)
        throw InvalidOperationException("The match needs more backtracking memory than the engine allows.");
    throw InvalidOperationException(std::string("The regular expression engine failed: ") + u_errorName(status));
}

}  // namespace

// Defined here, where unicode/regex.h makes icu::RegexPattern a complete type, as deleting the
// compiled pattern requires.
Regex::~Regex() = default;

// Checks the arguments, translates the pattern to ICU syntax and compiles it. Each failure throws,
// so a caller never receives a half-built Regex.
std::shared_ptr<Regex> Regex::Create(const std::u16string& pattern, int32_t options, TimeSpan timeout) {
    // Only the lowest 11 bits may be set, so 2047 passes and 2048 does not. The unsigned cast
    // makes negative values show high bits and fail too.
    if ((static_cast<uint32_t>(options) >> 11) != 0) ThrowArgumentOutOfRange("options");
    const int32_t ecmaAllowed = kECMAScript | kIgnoreCase | kMultiline | kCompiled | kCultureInvariant;
    if ((options & kECMAScript) && (options & ~ecmaAllowed)) ThrowArgumentOutOfRange("options");
    if ((options & kNonBacktracking) && (options & (kRightToLeft | kECMAScript))) ThrowArgumentOutOfRange("options");
    // The infinite value is let through first; otherwise zero and negative timeouts are rejected
    // and the maximum itself is accepted.
    if (timeout.Ticks != kInfiniteTimeoutTicks && !(timeout.Ticks > 0 && timeout.Ticks <= kMaxTimeoutTicks))
        ThrowArgumentOutOfRange("matchTimeout");

    // A shared_ptr must own the object, because Run and Matches call shared_from_this.
    std::shared_ptr<Regex> regex(new Regex());
    regex->pattern_ = pattern;
    regex->options_ = options;
    regex->timeoutTicks_ = timeout.Ticks;
    // The culture is fetched once at creation, so a later change of the current culture does not
    // alter this regex.
    regex->culture_ = (options & kCultureInvariant) ? std::u16string() : CurrentCultureName();
    regex->translated_ = TranslatePattern(pattern, options, regex->culture_);

    const auto& t = regex->translated_;
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    // This constructor aliases the buffer without copying it. The text belongs to translated_,
    // which outlives this local.
    const icu::UnicodeString icuPattern(false, reinterpret_cast<const UChar*>(t.icuPattern.data()),
                                        static_cast<int32_t>(t.icuPattern.size()));
    regex->compiled_.reset(icu::RegexPattern::compile(icuPattern, t.icuFlags, where, status));
    if (U_FAILURE(status)) {
        // Right to left runs a reversed pattern, so the caller's look-ahead reaches ICU as a
        // look-behind; the message names the construct the caller wrote.
        if (status == U_REGEX_LOOK_BEHIND_LIMIT)
            throw NotSupportedException("Invalid pattern '" + Utf16ToUtf8(pattern) +
                                        ((options & kRightToLeft)
                                             ? "': under right to left a look-ahead must have a bounded length with this engine."
                                             : "': a look-behind must have a bounded length with this engine."));
        int32_t offset = where.offset;
        // ICU's offset counts in the translated pattern, and outSource maps it back to the
        // caller's. An offset outside the table is reported as the end of the pattern.
        if (offset >= 0 && static_cast<size_t>(offset) < t.outSource.size()) offset = t.outSource[static_cast<size_t>(offset)];
        else offset = static_cast<int32_t>(pattern.size());
        throw ArgumentException("Invalid pattern '" + Utf16ToUtf8(pattern) + "' at offset " + std::to_string(offset) +
                                ". " + u_errorName(status));
    }
    return regex;
}

std::vector<std::u16string> Regex::GetGroupNames() const { return translated_.groupNames; }

std::vector<int32_t> Regex::GetGroupNumbers() const { return translated_.groupNumbers; }

// Returns a position in groupNumbers, not a number. The binary search needs the numbers in
// ascending order: with 0, 1, 5, number 5 gives 2 and number 3 gives -1.
int32_t Regex::GroupIndexOfNumber(int32_t number) const {
    const auto& numbers = translated_.groupNumbers;
    const auto it = std::lower_bound(numbers.begin(), numbers.end(), number);
    return (it != numbers.end() && *it == number) ? static_cast<int32_t>(it - numbers.begin()) : -1;
}

std::u16string Regex::GroupNameFromNumber(int32_t number) const {
    const int32_t k = GroupIndexOfNumber(number);
    // Relies on groupNames and groupNumbers being parallel. An unknown number gives an empty
    // string, not an exception.
    return k < 0 ? std::u16string() : translated_.groupNames[static_cast<size_t>(k)];
}

int32_t Regex::GroupNumberFromName(const std::u16string& name) const {
    const auto& names = translated_.groupNames;
    for (size_t k = 0; k < names.size(); ++k)
        if (names[k] == name) return translated_.groupNumbers[k];
    // A number given as text names its group when it has one.
    if (name.empty() || name.size() > 9) return -1;
    int32_t n = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9') return -1;
        n = n * 10 + (c - u'0');
    }
    return GroupIndexOfNumber(n) >= 0 ? n : -1;
}

// Copies the input to the heap, so results can hold the text after the caller's string is gone.
std::shared_ptr<const std::u16string> Regex::Share(const std::u16string& input) const {
    return std::make_shared<const std::u16string>(input);
}

// Gives null for left to right, which Run allows because it only dereferences the reversed text
// under right to left.
std::shared_ptr<const std::u16string> Regex::ReversedOf(const std::u16string& input) const {
    if (!RightToLeft()) return nullptr;
    // Code points in reverse order; a surrogate pair stays in order.
    const size_t n = input.size();
    std::u16string r(n, u'\0');
    for (size_t i = 0; i < n;) {
        // The bound is tested before the next unit is read. A lone surrogate is not a pair and
        // moves as a single unit.
        const bool pair = input[i] >= 0xD800 && input[i] <= 0xDBFF && i + 1 < n && input[i + 1] >= 0xDC00 &&
                          input[i + 1] <= 0xDFFF;
        if (pair) {
            // The pair fills two mirrored slots in its own order. With n = 3 and a letter before a
            // pair, the letter goes to slot 2 and the pair to slots 0 and 1.
            r[n - i - 2] = input[i];
            r[n - i - 1] = input[i + 1];
            i += 2;
        } else {
            r[n - i - 1] = input[i];
            ++i;
        }
    }
    return std::make_shared<const std::u16string>(std::move(r));
}

// Runs one search. Bounds and start are positions in the original input; they are mirrored for
// right to left, and the found spans are mirrored back. With bump, the search begins one code unit
// further on.
std::shared_ptr<Match> Regex::Run(const std::shared_ptr<const std::u16string>& input,
                                  const std::shared_ptr<const std::u16string>& reversed, SearchBounds bounds,
                                  int32_t start, bool bump) const {
    auto self = shared_from_this();
    auto failed = [&] { return std::make_shared<zelkar::regex::Match>(self, input, reversed, bounds); };
    // Right to left runs the reversed pattern forward over the reversed input.
    const bool rtl = RightToLeft();
    const int32_t n = static_cast<int32_t>(input->size());
    const std::u16string& subject = rtl ? *reversed : *input;
    // Begin and end swap roles when mirrored: with n = 10, bounds 2 to 7 become 3 to 8, and a
    // start of 7 becomes 3.
    const SearchBounds b = rtl ? SearchBounds{n - bounds.end, n - bounds.begin, bounds.substring} : bounds;
    int32_t at = rtl ? n - start : start;
    if (bump) {
        // No unit is left to step over, so the search ends as failed without calling ICU.
        if (at >= b.end) return failed();
        ++at;
    }

    UErrorCode status = U_ZERO_ERROR;
    // Aliases the subject without a copy. The matcher refers to this object, so text must be
    // declared before m and outlive it.
    const icu::UnicodeString text(false, reinterpret_cast<const UChar*>(subject.data()),
                                  static_cast<int32_t>(subject.size()));
    std::unique_ptr<icu::RegexMatcher> m(compiled_->matcher(text, status));
    CheckStatus(status);
    m->setStackLimit(kBacktrackMemoryLimit, status);
    CheckStatus(status);
    // Declared outside the branch because the callback keeps its address until the search is over.
    Clock::time_point deadline{};
    if (timeoutTicks_ != kInfiniteTimeoutTicks) {
        // One tick is 100 nanoseconds, so 10000 ticks become 1 millisecond. The time starts anew
        // for each call of Run.
        deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(timeoutTicks_ * 100));
        m->setMatchCallback(BeforeDeadline, &deadline, status);
        CheckStatus(status);
    }
    if (b.substring) {
        // The part's bounds are the input's edges.
        m->region(b.begin, b.end, at, status);
    } else {
        // Lookarounds see the whole input, ^ $ \A \z only its real edges, \G the start.
        m->region(at, b.end, status);
        m->useTransparentBounds(true);
        m->useAnchoringBounds(false);
    }
    CheckStatus(status);
    const bool found = m->find(status);
    // Must come before the test of found: a timeout also makes find return false and would
    // otherwise pass for no match.
    CheckStatus(status);
    if (!found) return failed();

    // One slot for each group number; -1, 0 marks a group that took no part in the match.
    std::vector<std::pair<int32_t, int32_t>> spans(translated_.groupNumbers.size(), {-1, 0});
    auto span = [&](int64_t from, int64_t to) {
        const auto len = static_cast<int32_t>(to - from);
        // In reversed text the end of a span is its start in the input: with n = 10, 3 to 5
        // becomes start 5, length 2.
        return std::pair<int32_t, int32_t>{rtl ? n - static_cast<int32_t>(to) : static_cast<int32_t>(from), len};
    };
    spans[0] = span(m->start(status), m->end(status));
    const int32_t groups = m->groupCount();
    for (int32_t g = 1; g <= groups; ++g) {
        const int64_t s = m->start64(g, status);
        if (s < 0) continue;
        // icuToGroup turns ICU's group number into a slot. If several ICU groups share a slot, the
        // last one that took part wins.
        spans[static_cast<size_t>(translated_.icuToGroup[static_cast<size_t>(g)])] = span(s, m->end64(g, status));
    }
    // One check covers all the reads above, because ICU calls leave a failed status in place.
    CheckStatus(status);
    return std::make_shared<zelkar::regex::Match>(self, input, reversed, bounds, std::move(spans));
}

// Runs a full match and builds its spans, so it saves no work over Match.
bool Regex::IsMatch(const std::u16string& input) const { return Match(input)->Success(); }

bool Regex::IsMatch(const std::u16string& input, int32_t start) const { return Match(input, start)->Success(); }

std::shared_ptr<Match> Regex::Match(const std::u16string& input) const {
    const int32_t length = static_cast<int32_t>(input.size());
    // Right to left begins at the end of the input. The false in the bounds selects whole-input
    // edges.
    return Run(Share(input), ReversedOf(input), {0, length, false}, RightToLeft() ? length : 0, false);
}

std::shared_ptr<Match> Regex::Match(const std::u16string& input, int32_t start) const {
    CheckStart(start, input.size(), "startat");
    return Run(Share(input), ReversedOf(input), {0, static_cast<int32_t>(input.size()), false}, start, false);
}

std::shared_ptr<Match> Regex::Match(const std::u16string& input, int32_t beginning, int32_t length) const {
    if (beginning < 0 || static_cast<size_t>(beginning) > input.size())
        ThrowArgumentOutOfRange("beginning", "Start index cannot be less than 0 or greater than input length.");
    // Comparing with the remaining length avoids overflow in beginning + length, and the check
    // above keeps the subtraction from wrapping.
    if (length < 0 || static_cast<size_t>(length) > input.size() - static_cast<size_t>(beginning))
        ThrowArgumentOutOfRange("length", "Length cannot be less than 0 or exceed input length.");
    const SearchBounds bounds{beginning, beginning + length, true};
    // The start is the edge of the part from which the search direction sets out.
    return Run(Share(input), ReversedOf(input), bounds, RightToLeft() ? beginning + length : beginning, false);
}

std::shared_ptr<MatchCollection> Regex::Matches(const std::u16string& input) const {
    // No search is run in this method; the collection receives the regex, a copy of the input and
    // the first start.
    return std::make_shared<MatchCollection>(shared_from_this(), Share(input),
                                             RightToLeft() ? static_cast<int32_t>(input.size()) : 0);
}

std::shared_ptr<MatchCollection> Regex::Matches(const std::u16string& input, int32_t start) const {
    // Checked here, so a bad start throws before the input is copied or a collection is made.
    CheckStart(start, input.size(), "startat");
    return std::make_shared<MatchCollection>(shared_from_this(), Share(input), start);
}

}  // namespace zelkar::regex
