#pragma once
// The frame around every export with an error slot: the body runs under one
// catch-all; a failure writes "message:trace" into the slot and the export
// returns its zero result.
//
//   ZELKAR_API int32_t Thing_get_Count(ZelkarHandle h, char** error) {
//       return Guard(__func__, error, [&] { return PtrToRequired<Thing>(h, "thing")->Count(); });
//   }

#include <exception>
#include <type_traits>
#include <utility>

namespace zelkar::interop {

// Builds the error text and stores it in the slot (a null slot is ignored).
void ReportFailure(char** error, const char* exportName, const char* message) noexcept;
void ReportCurrentException(char** error, const char* exportName) noexcept;

template <class F>
auto Guard(const char* exportName, char** error, F&& body) noexcept -> decltype(body()) {
    using R = decltype(body());
    try {
        if constexpr (std::is_void_v<R>) {
            std::forward<F>(body)();
            return;
        } else {
            return std::forward<F>(body)();
        }
    } catch (...) {
        ReportCurrentException(error, exportName);
    }
    if constexpr (!std::is_void_v<R>) return R{};
}

// For the Zelkar_ exports, which have no slot: every failure is swallowed.
template <class F>
auto Swallow(F&& body) noexcept -> decltype(body()) {
    using R = decltype(body());
    try {
        if constexpr (std::is_void_v<R>) {
            std::forward<F>(body)();
            return;
        } else {
            return std::forward<F>(body)();
        }
    } catch (...) {
    }
    if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace zelkar::interop
