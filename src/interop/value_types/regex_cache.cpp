// The cache of regular expressions made by the static methods.
#include "interop/value_types/regex.hpp"

#include <algorithm>

#include "util/current_culture.hpp"

namespace zelkar::regex {

// Keeps built expressions for reuse, keyed by pattern, options, timeout and culture, in a list
// ordered from most to least recently used. A hit moves to the front; a miss builds the expression
// outside the lock, then inserts it at the front, pushing out the tail when the list is full. One
// mutex guards both the entries and the capacity.
RegexCache& RegexCache::Instance() {
    static RegexCache cache;
    return cache;
}

std::shared_ptr<Regex> RegexCache::GetOrAdd(const std::u16string& pattern, int32_t options, TimeSpan timeout) {
    // Culture decides how letters compare when case is ignored, so it belongs to the key.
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
    // Built with the lock released, so a slow pattern does not hold up other threads; a pattern
    // that fails throws here and leaves the cache unchanged.
    auto regex = Regex::Create(pattern, options, timeout);
    std::lock_guard lock(mutex_);
    if (capacity_ == 0) return regex;
    auto it = std::find_if(entries_.begin(), entries_.end(), same);
    if (it != entries_.end()) {  // another thread built it meanwhile
        std::rotate(entries_.begin(), it, it + 1);
        return entries_.front().regex;
    }
    // With capacity 15 and 15 entries, erasing from position 14 leaves 14, and the insertion
    // brings the count back to 15.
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
    // Callers that still hold a dropped expression keep it alive through their shared_ptr.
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
