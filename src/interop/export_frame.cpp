/*
 * Turns a failure into native text in the caller's error slot; being noexcept, both functions keep
 * exceptions from crossing the export boundary.
 */
#include "interop/export_frame.hpp"

#include <string>

#include "interop/marshal.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop {

void ReportFailure(char** error, const char* exportName, const char* message) noexcept {
    if (!error) return;
    try {
        std::string text = message ? message : "";
        text += ":   at ";
        text += exportName ? exportName : "";
        *error = StringToPtr(Utf8ToUtf16(text));
    } catch (...) {
        // Out of memory while reporting: the zero result must do.
    }
}

void ReportCurrentException(char** error, const char* exportName) noexcept {
    try {
        // Rethrows the exception being handled to learn its type, so this must be called from
        // within a catch block; otherwise the program terminates.
        throw;
    } catch (const std::exception& e) {
        ReportFailure(error, exportName, e.what());
    } catch (...) {
        ReportFailure(error, exportName, "An unknown failure occurred.");
    }
}

}  // namespace zelkar::interop
