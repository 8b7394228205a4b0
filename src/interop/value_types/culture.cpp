#include "interop/value_types/culture.hpp"

#include "util/current_culture.hpp"

namespace zelkar::interop {

std::shared_ptr<const datetime::DateTimeFormatData> CurrentDateTimeFormatData() {
    return std::make_shared<datetime::DateTimeFormatData>(datetime::DateTimeFormatData::ForCulture(CurrentCultureName()));
}

}  // namespace zelkar::interop
