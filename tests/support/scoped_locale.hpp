#pragma once
// Test helpers: a local time zone and a current culture set for one scope
// and restored afterwards, so that tests never depend on the machine.

#include <cstdlib>
#include <optional>
#include <string>

#include "util/current_culture.hpp"
#include "util/date_time.hpp"

namespace zelkar::testing {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        datetime::LocalZone::Refresh();
    }
    ~ScopedTimeZone() {
        if (old_)
            setenv("TZ", old_->c_str(), 1);
        else
            unsetenv("TZ");
        datetime::LocalZone::Refresh();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

class ScopedCultureName {
public:
    explicit ScopedCultureName(std::u16string name) : old_(CurrentCultureName()) {
        SetCurrentCultureName(std::move(name));
    }
    ~ScopedCultureName() { SetCurrentCultureName(old_); }
    ScopedCultureName(const ScopedCultureName&) = delete;
    ScopedCultureName& operator=(const ScopedCultureName&) = delete;

private:
    std::u16string old_;
};

}  // namespace zelkar::testing
