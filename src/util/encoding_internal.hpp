#pragma once
// Helpers shared by the text-encoding sources: ICU converters, the code page
// table and the building of code-page encodings.

#include <unicode/ucnv.h>

#include <cstdint>
#include <memory>

#include "util/encoding.hpp"

namespace zelkar::detail {

struct IcuConverter {
    UConverter* converter = nullptr;
    IcuConverter(const char* name) {
        if (!name) return;
        UErrorCode status = U_ZERO_ERROR;
        converter = ucnv_open(name, &status);
        if (U_FAILURE(status)) converter = nullptr;
    }
    ~IcuConverter() {
        if (converter) ucnv_close(converter);
    }
    IcuConverter(IcuConverter&& o) noexcept : converter(o.converter) { o.converter = nullptr; }
    IcuConverter(const IcuConverter&) = delete;
    IcuConverter& operator=(const IcuConverter&) = delete;
};

struct PageInfo {
    int32_t codePage;
    const char* icuName;
    bool singleByte;
};

// The table entry of a code page; null when the page is not known.
const PageInfo* FindPage(int32_t codePage);
// A single-byte page's encoding from its ICU table; null without a converter.
std::shared_ptr<const TextEncoding> BuildSingleByte(const PageInfo& page);
// The encoding of a code page; null when it is not supported.
std::shared_ptr<const TextEncoding> BuildEncoding(int32_t codePage);

[[noreturn]] void ThrowRecursiveFallback(char16_t unit);

}  // namespace zelkar::detail
