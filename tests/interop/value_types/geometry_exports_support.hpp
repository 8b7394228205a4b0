#pragma once
// Shared helpers of the geometry export tests: handles released at the end
// of a test, texts and error texts taken and freed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interop/handle_table.hpp"
#include "util/current_culture.hpp"
#include "util/value_types.hpp"
#include "support/export_results.hpp"
#include "zelkar_barcode.h"

namespace geometry_exports_test {

using zelkar::testing::Take;
using zelkar::testing::TakeError;

// Releases every handle it was given when the test ends.
class Handles {
public:
    ~Handles() {
        for (ZelkarHandle h : handles_) Zelkar_FreeHandle(h);
    }
    ZelkarHandle operator()(ZelkarHandle h) {
        handles_.push_back(h);
        return h;
    }
    template <class T>
    ZelkarHandle Value(const T& value) {
        return (*this)(zelkar::interop::ValueToPtr(value));
    }

private:
    std::vector<ZelkarHandle> handles_;
};

template <class T>
T Read(ZelkarHandle h) {
    return zelkar::interop::PtrToValue<T>(h);
}

// A cast failure of the named export whose unexpected object was a value of the named kind.
inline ::testing::AssertionResult CastFailure(char*& error, const char* exportName, const char* foundKind) {
    const std::string text = TakeError(error);
    const std::string found = std::string("type '") + foundKind + "' to type";
    if (text.rfind("Unable to cast object of type '", 0) == 0 && text.find(found) != std::string::npos &&
        text.find(':') != std::string::npos && text.find(exportName) != std::string::npos) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "error text \"" << text << "\"";
}

// The invariant culture for one test.
class InvariantCulture {
public:
    InvariantCulture() : saved_(zelkar::CurrentCultureName()) { zelkar::SetCurrentCultureName(u""); }
    ~InvariantCulture() { zelkar::SetCurrentCultureName(saved_); }

private:
    std::u16string saved_;
};

}  // namespace geometry_exports_test
