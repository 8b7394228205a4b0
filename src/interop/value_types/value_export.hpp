#pragma once
// The frame shared by the value-type exports: arguments in, one member call,
// the result out in its C form, and any failure through the error slot.
//
//   ZELKAR_API uint8_t Color_get_A(ZelkarHandle color, char** error) {
//       return Export(__func__, error, [&] { return ValueArg<Color>(color).A(); });
//   }
//
// The body returns the member's C++ result; ResultForm picks its C form:
// a value becomes a new handle to a copy, an object a new handle, a text a
// UTF-8 block, bool a one-byte truth value, lists an IntPtrArray. On failure
// the export returns the zero of that form.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "interop/export_frame.hpp"
#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "util/errors.hpp"
#include "zelkar_barcode.h"

namespace zelkar::interop {

// ---- Results ----------------------------------------------------------------

template <class T>
struct ResultForm;

// Whole and real numbers (including bytes) leave as they are.
template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
struct ResultForm<T> {
    using type = T;
    static T Out(T v) { return v; }
};

template <>
struct ResultForm<bool> {
    using type = ZelkarBool;
    static ZelkarBool Out(bool v) { return v ? 1 : 0; }
};

// A value of a value family: a new handle to a new copy.
template <class T>
    requires kIsValueKind<T>
struct ResultForm<T> {
    using type = ZelkarHandle;
    static ZelkarHandle Out(const T& v) { return ValueToPtr(v); }
};

// An object: a new handle (0 for none).
template <class T>
struct ResultForm<std::shared_ptr<T>> {
    using type = ZelkarHandle;
    static ZelkarHandle Out(const std::shared_ptr<T>& v) { return ObjectToPtr(v); }
};

template <>
struct ResultForm<std::u16string> {
    using type = char*;
    static char* Out(const std::u16string& v) { return StringToPtr(v); }
};

// A member that may give no text: none fails the call.
template <>
struct ResultForm<std::optional<std::u16string>> {
    using type = char*;
    static char* Out(const std::optional<std::u16string>& v) { return OptionalStringToPtr(v); }
};

template <>
struct ResultForm<std::vector<std::u16string>> {
    using type = IntPtrArray;
    static IntPtrArray Out(const std::vector<std::u16string>& v) { return GetIntPtrArray(&v); }
};

template <>
struct ResultForm<std::vector<uint8_t>> {
    using type = IntPtrArray;
    static IntPtrArray Out(const std::vector<uint8_t>& v) { return GetIntPtrArray(&v); }
};

template <class T>
struct ResultForm<std::vector<std::shared_ptr<T>>> {
    using type = IntPtrArray;
    static IntPtrArray Out(const std::vector<std::shared_ptr<T>>& v) { return GetIntPtrArray(&v); }
};

template <class T>
    requires kIsValueKind<T>
struct ResultForm<std::vector<T>> {
    using type = IntPtrArray;
    static IntPtrArray Out(const std::vector<T>& v) { return GetIntPtrArrayOfValues(v); }
};

// A member that may give no list: none gives count 0 and all slots 0.
template <class L>
struct ResultForm<std::optional<L>> {
    using type = IntPtrArray;
    static IntPtrArray Out(const std::optional<L>& v) {
        return v ? ResultForm<L>::Out(*v) : EmptyIntPtrArray();
    }
};

template <>
struct ResultForm<void> {
    using type = void;
};

template <class F>
using ExportResult = typename ResultForm<std::remove_cvref_t<std::invoke_result_t<F&>>>::type;

// Runs the body under the export's one catch-all and converts its result.
template <class F>
ExportResult<F> Export(const char* exportName, char** error, F&& body) noexcept {
    using T = std::remove_cvref_t<std::invoke_result_t<F&>>;
    return Guard(exportName, error, [&]() -> ExportResult<F> {
        if constexpr (std::is_void_v<T>) {
            body();
        } else {
            return ResultForm<T>::Out(body());
        }
    });
}

// ---- Arguments --------------------------------------------------------------

// A value handle: 0 or an unknown handle gives the all-zero value; a handle
// of another kind (also one of the same layout) is an invalid-cast failure.
template <class T>
    requires kIsValueKind<T>
T ValueArg(ZelkarHandle handle) {
    return PtrToValue<T>(handle);
}

// An object handle as a parameter: none for 0 or an unknown handle.
template <class T>
std::shared_ptr<T> ObjectArg(ZelkarHandle handle) {
    return PtrToObject<T>(handle);
}

// The instance of an object family: none is a null-object failure.
template <class T>
std::shared_ptr<T> InstanceArg(ZelkarHandle handle) {
    auto object = PtrToObject<T>(handle);
    if (!object) throw NullReferenceException();
    return object;
}

// A handle of any type: every registered object passes; none for 0 or an
// unknown handle.
inline std::shared_ptr<Object> AnyArg(ZelkarHandle handle) { return HandleTable::Instance().Find(handle); }

// The value of kind T held by an object of any type, or none.
template <class T>
    requires kIsValueKind<T>
std::optional<T> AsValue(const std::shared_ptr<Object>& object) {
    if (auto* box = dynamic_cast<const ValueBox<T>*>(object.get())) return box->value;
    return std::nullopt;
}

// A text: null is the empty text; malformed UTF-8 becomes U+FFFD.
inline std::u16string TextArg(const char* utf8) { return PtrToString(utf8); }

// A list of texts; a negative count fails.
inline std::vector<std::u16string> TextListArg(const char* const* texts, int32_t count) {
    return PtrToStringArray(texts, count);
}

// Bytes, copied: a null pointer fails (also with length 0), as does a negative length.
inline std::vector<uint8_t> BytesArg(const uint8_t* bytes, int32_t length, const char* parameter) {
    if (!bytes) ThrowArgumentNull(parameter);
    if (length < 0) ThrowArgumentOutOfRange(parameter, "Non-negative number required.");
    return PtrToBytes(bytes, length);
}

// A byte: only the low 8 bits count.
inline uint8_t ByteArg(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

}  // namespace zelkar::interop
