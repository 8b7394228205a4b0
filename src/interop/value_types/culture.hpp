#pragma once
// Cultures: ICU's locale data behind the culture objects of the C interface,
// the calling thread's current cultures and the process-wide stores.

#include <memory>

#include "util/date_time.hpp"

namespace zelkar::interop {

// The date-time texts of the calling thread's current culture.
std::shared_ptr<const datetime::DateTimeFormatData> CurrentDateTimeFormatData();

}  // namespace zelkar::interop
