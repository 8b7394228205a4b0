#include "interop/value_types/regex.hpp"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>

#include "interop/member_access.hpp"
#include "util/current_culture.hpp"
#include "util/text.hpp"

namespace zelkar::regex {

namespace {

using Clock = std::chrono::steady_clock;

// Backtracking memory of one match (ICU's default of 8 MB fails on inputs
// of some hundred thousand characters).
constexpr int32_t kBacktrackMemoryLimit = 512 * 1024 * 1024;

// ICU calls this every few thousand steps of a match; false stops the match.
UBool BeforeDeadline(const void* context, int32_t /*steps*/) {
    return Clock::now() < *static_cast<const Clock::time_point*>(context);
}

void CheckStatus(UErrorCode status) {
    if (U_SUCCESS(status)) return;
    if (status == U_REGEX_STOPPED_BY_CALLER || status == U_REGEX_TIME_OUT) throw RegexMatchTimeoutException();
    if (status == U_REGEX_STACK_OVERFLOW)
        throw InvalidOperationException("The match needs more backtracking memory than the engine allows.");
    throw InvalidOperationException(std::string("The regular expression engine failed: ") + u_errorName(status));
}

void CheckStart(int32_t start, size_t length, const char* parameter) {
    if (start < 0 || static_cast<size_t>(start) > length)
        ThrowArgumentOutOfRange(parameter, "Start index cannot be less than 0 or greater than input length.");
}

std::u16string Slice(const std::u16string& s, int32_t from, int32_t to) {
    return s.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
}

}  // namespace

// ---- Groups and matches ----------------------------------------------------

std::vector<std::shared_ptr<Capture>> Group::Captures() const {
    std::vector<std::shared_ptr<Capture>> list;
    if (success_) list.push_back(std::make_shared<Capture>(input_, index_, length_));
    return list;
}

Match::Match(std::shared_ptr<const Regex> regex, std::shared_ptr<const std::u16string> input,
             std::shared_ptr<const std::u16string> reversed, SearchBounds bounds,
             std::vector<std::pair<int32_t, int32_t>> spans)
    : Group(input, spans.at(0).first, spans.at(0).second, true, u"0"),
      regex_(std::move(regex)),
      reversed_(std::move(reversed)),
      bounds_(bounds),
      spans_(std::move(spans)) {}

Match::Match(std::shared_ptr<const Regex> regex, std::shared_ptr<const std::u16string> input,
             std::shared_ptr<const std::u16string> reversed, SearchBounds bounds)
    : Group(input, 0, 0, false, u"0"), regex_(std::move(regex)), reversed_(std::move(reversed)), bounds_(bounds) {
    spans_.assign(regex_->Groups().groupNumbers.size(), {-1, 0});
}

std::vector<std::shared_ptr<Group>> Match::Groups() const {
    std::vector<std::shared_ptr<Group>> groups;
    const auto& names = regex_->Groups().groupNames;
    for (size_t k = 0; k < spans_.size(); ++k) {
        const bool ok = spans_[k].first >= 0;
        groups.push_back(std::make_shared<Group>(input_, ok ? spans_[k].first : 0, ok ? spans_[k].second : 0, ok,
                                                 names[k]));
    }
    return groups;
}

std::shared_ptr<Group> Match::GroupByNumber(int32_t number) const {
    const int32_t k = regex_->GroupIndexOfNumber(number);
    const auto& names = regex_->Groups().groupNames;
    if (k < 0) return std::make_shared<Group>(input_, 0, 0, false, u"");
    const auto& span = spans_[static_cast<size_t>(k)];
    const bool ok = span.first >= 0;
    return std::make_shared<Group>(input_, ok ? span.first : 0, ok ? span.second : 0, ok, names[static_cast<size_t>(k)]);
}

std::shared_ptr<Group> Match::GroupByName(const std::u16string& name) const {
    return GroupByNumber(regex_->GroupNumberFromName(name));
}

std::shared_ptr<Match> Match::NextMatch() const {
    if (!Success()) return std::make_shared<Match>(regex_, input_, reversed_, bounds_);
    const int32_t start = regex_->RightToLeft() ? index_ : index_ + length_;
    return regex_->Run(input_, reversed_, bounds_, start, length_ == 0);
}

std::u16string Match::Result(const std::u16string& replacement) const {
    if (!Success()) throw NotSupportedException("Result cannot be called on a failed Match.");
    return ExpandReplacement(replacement, *this);
}

// ---- Collections -----------------------------------------------------------

void MatchCollection::Fill() const {
    std::lock_guard lock(mutex_);
    if (filled_) return;
    const int32_t length = static_cast<int32_t>(input_->size());
    std::vector<std::shared_ptr<Match>> found;
    auto m = regex_->Run(input_, regex_->ReversedOf(*input_), {0, length, false}, start_, false);
    while (m->Success()) {
        found.push_back(m);
        m = m->NextMatch();
    }
    matches_ = std::move(found);
    filled_ = true;
}

int32_t MatchCollection::Count() const {
    Fill();
    return static_cast<int32_t>(matches_.size());
}

std::shared_ptr<Match> MatchCollection::Item(int32_t index) const {
    Fill();
    if (index < 0 || static_cast<size_t>(index) >= matches_.size())
        ThrowArgumentOutOfRange("i", "Index was out of range. Must be non-negative and less than the size of the collection.");
    return matches_[static_cast<size_t>(index)];
}

std::vector<std::shared_ptr<Match>> MatchCollection::Matches() const {
    Fill();
    return matches_;
}

// ---- The expression ----------------------------------------------------------

Regex::~Regex() = default;

std::shared_ptr<Regex> Regex::Create(const std::u16string& pattern, int32_t options, TimeSpan timeout) {
    if ((static_cast<uint32_t>(options) >> 11) != 0) ThrowArgumentOutOfRange("options");
    const int32_t ecmaAllowed = kECMAScript | kIgnoreCase | kMultiline | kCompiled | kCultureInvariant;
    if ((options & kECMAScript) && (options & ~ecmaAllowed)) ThrowArgumentOutOfRange("options");
    if ((options & kNonBacktracking) && (options & (kRightToLeft | kECMAScript))) ThrowArgumentOutOfRange("options");
    if (timeout.Ticks != kInfiniteTimeoutTicks && !(timeout.Ticks > 0 && timeout.Ticks <= kMaxTimeoutTicks))
        ThrowArgumentOutOfRange("matchTimeout");

    std::shared_ptr<Regex> regex(new Regex());
    regex->pattern_ = pattern;
    regex->options_ = options;
    regex->timeoutTicks_ = timeout.Ticks;
    regex->culture_ = (options & kCultureInvariant) ? std::u16string() : CurrentCultureName();
    regex->translated_ = TranslatePattern(pattern, options, regex->culture_);

    const auto& t = regex->translated_;
    UParseError where{};
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString icuPattern(false, reinterpret_cast<const UChar*>(t.icuPattern.data()),
                                        static_cast<int32_t>(t.icuPattern.size()));
    regex->compiled_.reset(icu::RegexPattern::compile(icuPattern, t.icuFlags, where, status));
    if (U_FAILURE(status)) {
        if (status == U_REGEX_LOOK_BEHIND_LIMIT)
            throw NotSupportedException("Invalid pattern '" + Utf16ToUtf8(pattern) +
                                        ((options & kRightToLeft)
                                             ? "': under right to left a look-ahead must have a bounded length with this engine."
                                             : "': a look-behind must have a bounded length with this engine."));
        int32_t offset = where.offset;
        if (offset >= 0 && static_cast<size_t>(offset) < t.outSource.size()) offset = t.outSource[static_cast<size_t>(offset)];
        else offset = static_cast<int32_t>(pattern.size());
        throw ArgumentException("Invalid pattern '" + Utf16ToUtf8(pattern) + "' at offset " + std::to_string(offset) +
                                ". " + u_errorName(status));
    }
    return regex;
}

std::vector<std::u16string> Regex::GetGroupNames() const { return translated_.groupNames; }

std::vector<int32_t> Regex::GetGroupNumbers() const { return translated_.groupNumbers; }

int32_t Regex::GroupIndexOfNumber(int32_t number) const {
    const auto& numbers = translated_.groupNumbers;
    const auto it = std::lower_bound(numbers.begin(), numbers.end(), number);
    return (it != numbers.end() && *it == number) ? static_cast<int32_t>(it - numbers.begin()) : -1;
}

std::u16string Regex::GroupNameFromNumber(int32_t number) const {
    const int32_t k = GroupIndexOfNumber(number);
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

std::shared_ptr<const std::u16string> Regex::Share(const std::u16string& input) const {
    return std::make_shared<const std::u16string>(input);
}

std::shared_ptr<const std::u16string> Regex::ReversedOf(const std::u16string& input) const {
    if (!RightToLeft()) return nullptr;
    // Code points in reverse order; a surrogate pair stays in order.
    const size_t n = input.size();
    std::u16string r(n, u'\0');
    for (size_t i = 0; i < n;) {
        const bool pair = input[i] >= 0xD800 && input[i] <= 0xDBFF && i + 1 < n && input[i + 1] >= 0xDC00 &&
                          input[i + 1] <= 0xDFFF;
        if (pair) {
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

std::shared_ptr<Match> Regex::Run(const std::shared_ptr<const std::u16string>& input,
                                  const std::shared_ptr<const std::u16string>& reversed, SearchBounds bounds,
                                  int32_t start, bool bump) const {
    auto self = shared_from_this();
    auto failed = [&] { return std::make_shared<zelkar::regex::Match>(self, input, reversed, bounds); };
    // Right to left runs the reversed pattern forward over the reversed input.
    const bool rtl = RightToLeft();
    const int32_t n = static_cast<int32_t>(input->size());
    const std::u16string& subject = rtl ? *reversed : *input;
    const SearchBounds b = rtl ? SearchBounds{n - bounds.end, n - bounds.begin, bounds.substring} : bounds;
    int32_t at = rtl ? n - start : start;
    if (bump) {
        if (at >= b.end) return failed();
        ++at;
    }

    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text(false, reinterpret_cast<const UChar*>(subject.data()),
                                  static_cast<int32_t>(subject.size()));
    std::unique_ptr<icu::RegexMatcher> m(compiled_->matcher(text, status));
    CheckStatus(status);
    m->setStackLimit(kBacktrackMemoryLimit, status);
    CheckStatus(status);
    Clock::time_point deadline{};
    if (timeoutTicks_ != kInfiniteTimeoutTicks) {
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
    CheckStatus(status);
    if (!found) return failed();

    std::vector<std::pair<int32_t, int32_t>> spans(translated_.groupNumbers.size(), {-1, 0});
    auto span = [&](int64_t from, int64_t to) {
        const auto len = static_cast<int32_t>(to - from);
        return std::pair<int32_t, int32_t>{rtl ? n - static_cast<int32_t>(to) : static_cast<int32_t>(from), len};
    };
    spans[0] = span(m->start(status), m->end(status));
    const int32_t groups = m->groupCount();
    for (int32_t g = 1; g <= groups; ++g) {
        const int64_t s = m->start64(g, status);
        if (s < 0) continue;
        spans[static_cast<size_t>(translated_.icuToGroup[static_cast<size_t>(g)])] = span(s, m->end64(g, status));
    }
    CheckStatus(status);
    return std::make_shared<zelkar::regex::Match>(self, input, reversed, bounds, std::move(spans));
}

bool Regex::IsMatch(const std::u16string& input) const { return Match(input)->Success(); }

bool Regex::IsMatch(const std::u16string& input, int32_t start) const { return Match(input, start)->Success(); }

std::shared_ptr<Match> Regex::Match(const std::u16string& input) const {
    const int32_t length = static_cast<int32_t>(input.size());
    return Run(Share(input), ReversedOf(input), {0, length, false}, RightToLeft() ? length : 0, false);
}

std::shared_ptr<Match> Regex::Match(const std::u16string& input, int32_t start) const {
    CheckStart(start, input.size(), "startat");
    return Run(Share(input), ReversedOf(input), {0, static_cast<int32_t>(input.size()), false}, start, false);
}

std::shared_ptr<Match> Regex::Match(const std::u16string& input, int32_t beginning, int32_t length) const {
    if (beginning < 0 || static_cast<size_t>(beginning) > input.size())
        ThrowArgumentOutOfRange("beginning", "Start index cannot be less than 0 or greater than input length.");
    if (length < 0 || static_cast<size_t>(length) > input.size() - static_cast<size_t>(beginning))
        ThrowArgumentOutOfRange("length", "Length cannot be less than 0 or exceed input length.");
    const SearchBounds bounds{beginning, beginning + length, true};
    return Run(Share(input), ReversedOf(input), bounds, RightToLeft() ? beginning + length : beginning, false);
}

std::shared_ptr<MatchCollection> Regex::Matches(const std::u16string& input) const {
    return std::make_shared<MatchCollection>(shared_from_this(), Share(input),
                                             RightToLeft() ? static_cast<int32_t>(input.size()) : 0);
}

std::shared_ptr<MatchCollection> Regex::Matches(const std::u16string& input, int32_t start) const {
    CheckStart(start, input.size(), "startat");
    return std::make_shared<MatchCollection>(shared_from_this(), Share(input), start);
}

// ---- Replace and split -----------------------------------------------------------

template <class F>
std::u16string Regex::ReplaceImpl(const std::u16string& input, int32_t count, int32_t start, F&& piece) const {
    if (count < -1) ThrowArgumentOutOfRange("count", "Count cannot be less than -1.");
    CheckStart(start, input.size(), "startat");
    if (count == 0) return input;
    auto m = Match(input, start);
    if (!m->Success()) return input;
    const auto& text = m->Input();
    if (!RightToLeft()) {
        std::u16string out;
        int32_t prev = 0;
        do {
            out += Slice(text, prev, m->Index());
            prev = m->Index() + m->Length();
            out += piece(*m);
            if (--count == 0) break;
            m = m->NextMatch();
        } while (m->Success());
        out += Slice(text, prev, static_cast<int32_t>(text.size()));
        return out;
    }
    std::vector<std::u16string> pieces;
    int32_t prev = static_cast<int32_t>(text.size());
    do {
        pieces.push_back(Slice(text, m->Index() + m->Length(), prev));
        prev = m->Index();
        pieces.push_back(piece(*m));
        if (--count == 0) break;
        m = m->NextMatch();
    } while (m->Success());
    pieces.push_back(Slice(text, 0, prev));
    std::u16string out;
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) out += *it;
    return out;
}

std::u16string Regex::Replace(const std::u16string& input, const std::u16string& replacement, int32_t count) const {
    return Replace(input, replacement, count, RightToLeft() ? static_cast<int32_t>(input.size()) : 0);
}

std::u16string Regex::Replace(const std::u16string& input, const std::u16string& replacement, int32_t count,
                              int32_t start) const {
    return ReplaceImpl(input, count, start, [&](const zelkar::regex::Match& m) { return ExpandReplacement(replacement, m); });
}

std::u16string Regex::Replace(const std::u16string& input, const MatchEvaluator& evaluator, int32_t count) const {
    return Replace(input, evaluator, count, RightToLeft() ? static_cast<int32_t>(input.size()) : 0);
}

std::u16string Regex::Replace(const std::u16string& input, const MatchEvaluator& evaluator, int32_t count,
                              int32_t start) const {
    return ReplaceImpl(input, count, start, [&](const zelkar::regex::Match& m) { return evaluator(m); });
}

std::vector<std::u16string> Regex::Split(const std::u16string& input, int32_t count) const {
    return Split(input, count, RightToLeft() ? static_cast<int32_t>(input.size()) : 0);
}

std::vector<std::u16string> Regex::Split(const std::u16string& input, int32_t count, int32_t start) const {
    if (count < 0) ThrowArgumentOutOfRange("count", "Count cannot be less than 0.");
    CheckStart(start, input.size(), "startat");
    if (count == 1) return {input};
    --count;
    auto m = Match(input, start);
    if (!m->Success()) return {input};
    const auto& text = m->Input();
    std::vector<std::u16string> pieces;
    auto addGroups = [&](const zelkar::regex::Match& match) {
        const auto& spans = match.Spans();
        for (size_t k = 1; k < spans.size(); ++k)
            if (spans[k].first >= 0) pieces.push_back(Slice(text, spans[k].first, spans[k].first + spans[k].second));
    };
    const bool rtl = RightToLeft();
    int32_t prev = rtl ? static_cast<int32_t>(text.size()) : 0;
    do {
        if (!rtl) {
            pieces.push_back(Slice(text, prev, m->Index()));
            prev = m->Index() + m->Length();
        } else {
            pieces.push_back(Slice(text, m->Index() + m->Length(), prev));
            prev = m->Index();
        }
        addGroups(*m);
        if (--count == 0) break;
        m = m->NextMatch();
    } while (m->Success());
    if (!rtl) {
        pieces.push_back(Slice(text, prev, static_cast<int32_t>(text.size())));
    } else {
        pieces.push_back(Slice(text, 0, prev));
        std::reverse(pieces.begin(), pieces.end());
    }
    return pieces;
}

// ---- Replacement texts -------------------------------------------------------------

std::u16string ExpandReplacement(const std::u16string& r, const Match& match) {
    const Regex& regex = match.Owner();
    const std::u16string& input = match.Input();
    const auto& spans = match.Spans();
    std::u16string out;
    auto group = [&](int32_t number) {
        const int32_t k = regex.GroupIndexOfNumber(number);
        if (k < 0) return;
        const auto& span = spans[static_cast<size_t>(k)];
        if (span.first >= 0) out += Slice(input, span.first, span.first + span.second);
    };
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    size_t i = 0;
    while (i < r.size()) {
        const char16_t c = r[i++];
        if (c != u'$' || i >= r.size()) {
            out += c;
            continue;
        }
        const size_t back = i;
        const char16_t d = r[i];
        if (d == u'{') {
            // ${number} or ${name}
            const size_t close = r.find(u'}', i + 1);
            if (close != std::u16string::npos && close > i + 1) {
                const std::u16string name = r.substr(i + 1, close - i - 1);
                int32_t number = -1;
                if (std::all_of(name.begin(), name.end(), isDigit)) {
                    if (name.size() <= 9) {
                        number = 0;
                        for (char16_t ch : name) number = number * 10 + (ch - u'0');
                        if (regex.GroupIndexOfNumber(number) < 0) number = -1;
                    }
                } else {
                    number = -1;
                    const auto& names = regex.Groups().groupNames;
                    for (size_t k = 0; k < names.size(); ++k)
                        if (names[k] == name) number = regex.Groups().groupNumbers[k];
                }
                if (number >= 0) {
                    group(number);
                    i = close + 1;
                    continue;
                }
            }
        } else if (isDigit(d)) {
            if (regex.Options() & kECMAScript) {
                // The longest run of digits that names a group.
                int64_t n = 0;
                int32_t found = -1;
                size_t end = i;
                for (size_t j = i; j < r.size() && isDigit(r[j]) && n <= INT32_MAX; ++j) {
                    n = n * 10 + (r[j] - u'0');
                    if (n <= INT32_MAX && regex.GroupIndexOfNumber(static_cast<int32_t>(n)) >= 0) {
                        found = static_cast<int32_t>(n);
                        end = j + 1;
                    }
                }
                if (found >= 0) {
                    group(found);
                    i = end;
                    continue;
                }
            } else {
                int64_t n = 0;
                size_t j = i;
                while (j < r.size() && isDigit(r[j])) {
                    n = n * 10 + (r[j] - u'0');
                    if (n > INT32_MAX) n = INT32_MAX + int64_t{1};
                    ++j;
                }
                if (n <= INT32_MAX && regex.GroupIndexOfNumber(static_cast<int32_t>(n)) >= 0) {
                    group(static_cast<int32_t>(n));
                    i = j;
                    continue;
                }
            }
        } else {
            ++i;
            switch (d) {
                case u'$': out += u'$'; continue;
                case u'&': group(0); continue;
                case u'`': out += Slice(input, 0, match.Index()); continue;
                case u'\'': out += Slice(input, match.Index() + match.Length(), static_cast<int32_t>(input.size())); continue;
                case u'+': group(regex.Groups().groupNumbers.back()); continue;
                case u'_': out += input; continue;
                default: break;
            }
        }
        // Not a substitution: the dollar sign stands for itself.
        i = back;
        out += u'$';
    }
    return out;
}

// ---- Escaping -----------------------------------------------------------------------

std::u16string Regex::Escape(const std::u16string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
            case u'\\': case u'*': case u'+': case u'?': case u'|': case u'{': case u'[': case u'(': case u')':
            case u'^': case u'$': case u'.': case u'#': case u' ':
                out += u'\\';
                out += c;
                break;
            case u'\t': out += u"\\t"; break;
            case u'\n': out += u"\\n"; break;
            case u'\r': out += u"\\r"; break;
            case u'\f': out += u"\\f"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::u16string Regex::Unescape(const std::u16string& text) { return UnescapeText(text); }

// ---- The cache ----------------------------------------------------------------------------

RegexCache& RegexCache::Instance() {
    static RegexCache cache;
    return cache;
}

std::shared_ptr<Regex> RegexCache::GetOrAdd(const std::u16string& pattern, int32_t options, TimeSpan timeout) {
    const std::u16string culture = (options & kCultureInvariant) ? std::u16string() : CurrentCultureName();
    auto same = [&](const Entry& e) {
        return e.options == options && e.timeout == timeout.Ticks && e.pattern == pattern && e.culture == culture;
    };
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(entries_.begin(), entries_.end(), same);
        if (it != entries_.end()) {
            std::rotate(entries_.begin(), it, it + 1);  // now the most recently used
            return entries_.front().regex;
        }
    }
    auto regex = Regex::Create(pattern, options, timeout);
    std::lock_guard lock(mutex_);
    if (capacity_ == 0) return regex;
    auto it = std::find_if(entries_.begin(), entries_.end(), same);
    if (it != entries_.end()) {  // another thread built it meanwhile
        std::rotate(entries_.begin(), it, it + 1);
        return entries_.front().regex;
    }
    if (entries_.size() >= static_cast<size_t>(capacity_))
        entries_.erase(entries_.begin() + (capacity_ - 1), entries_.end());  // drop the least recently used
    entries_.insert(entries_.begin(), Entry{pattern, culture, options, timeout.Ticks, regex});
    return regex;
}

int32_t RegexCache::Capacity() const {
    std::lock_guard lock(mutex_);
    return capacity_;
}

void RegexCache::SetCapacity(int32_t capacity) {
    if (capacity < 0) ThrowArgumentOutOfRange("value");
    std::lock_guard lock(mutex_);
    if (entries_.size() > static_cast<size_t>(capacity)) entries_.erase(entries_.begin() + capacity, entries_.end());
    capacity_ = capacity;
}

int32_t RegexCache::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int32_t>(entries_.size());
}

bool RegexCache::Contains(const std::u16string& pattern, int32_t options, TimeSpan timeout,
                          const std::u16string& culture) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.options == options && e.timeout == timeout.Ticks && e.pattern == pattern && e.culture == culture;
    });
}

}  // namespace zelkar::regex

// ---- Members by name ------------------------------------------------------------
// Hosts read matches, groups, captures and collections through the
// member-access exports.

namespace zelkar::regex {

namespace {

using interop::MemberInfo;
using interop::MemberKind;
using interop::MemberValue;

MemberValue ObjectValue(std::shared_ptr<Object> object) {
    return object ? MemberValue(std::move(object)) : MemberValue(interop::Absent{});
}

const bool kMembersRegistered = [] {
    auto& registry = interop::MemberRegistry::Instance();
    registry.Add(typeid(Capture), nullptr,
                 {interop::Method<Capture>(u"ToString", MemberKind::Text, {},
                                           [](Capture& c, const std::vector<MemberValue>&) -> MemberValue {
                                               return c.ToString();
                                           }),
                  interop::Property<Capture>(u"Index", MemberKind::Int32,
                                             [](Capture& c) -> MemberValue { return c.Index(); }),
                  interop::Property<Capture>(u"Length", MemberKind::Int32,
                                             [](Capture& c) -> MemberValue { return c.Length(); }),
                  interop::Property<Capture>(u"Value", MemberKind::Text,
                                             [](Capture& c) -> MemberValue { return c.Value(); })});
    registry.Add(typeid(Group), &typeid(Capture),
                 {interop::Property<Group>(u"Success", MemberKind::Bool,
                                           [](Group& g) -> MemberValue { return g.Success(); }),
                  interop::Property<Group>(u"Name", MemberKind::Text,
                                           [](Group& g) -> MemberValue { return g.Name(); })});
    registry.Add(
        typeid(Match), &typeid(Group),
        {interop::Method<Match>(u"NextMatch", MemberKind::Object, {},
                                [](Match& m, const std::vector<MemberValue>&) { return ObjectValue(m.NextMatch()); }),
         interop::Method<Match>(u"Result", MemberKind::Text, {MemberKind::Text},
                                [](Match& m, const std::vector<MemberValue>& a) -> MemberValue {
                                    return m.Result(std::get<std::u16string>(a[0]));
                                }),
         interop::Method<Match>(u"Group", MemberKind::Object, {MemberKind::Int32},
                                [](Match& m, const std::vector<MemberValue>& a) {
                                    return ObjectValue(m.GroupByNumber(std::get<int32_t>(a[0])));
                                }),
         interop::Method<Match>(u"Group", MemberKind::Object, {MemberKind::Text},
                                [](Match& m, const std::vector<MemberValue>& a) {
                                    return ObjectValue(m.GroupByName(std::get<std::u16string>(a[0])));
                                }),
         interop::Property<Match>(u"GroupCount", MemberKind::Int32, [](Match& m) -> MemberValue {
             return static_cast<int32_t>(m.Groups().size());
         })});
    registry.Add(typeid(MatchCollection), nullptr,
                 {interop::Method<MatchCollection>(u"Item", MemberKind::Object, {MemberKind::Int32},
                                                   [](MatchCollection& c, const std::vector<MemberValue>& a) {
                                                       return ObjectValue(c.Item(std::get<int32_t>(a[0])));
                                                   }),
                  interop::Property<MatchCollection>(u"Count", MemberKind::Int32,
                                                     [](MatchCollection& c) -> MemberValue { return c.Count(); })});
    return true;
}();

}  // namespace

}  // namespace zelkar::regex
