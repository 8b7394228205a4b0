// The exports that read and write public members of registered objects by
// name. They have no error slot: any failure gives the no-result value.

#include <optional>

#include "interop/export_frame.hpp"
#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "interop/member_access.hpp"
#include "zelkar_barcode.h"

using namespace zelkar;
using namespace zelkar::interop;

namespace {

// The typed or untyped read through the members of the name; none when the
// handle or the members give nothing.
std::optional<MemberValue> Read(ZelkarHandle handle, const char* name, const char* arguments,
                                std::optional<MemberKind> kind) {
    // The local pointer shares ownership, so the object outlives the member call even if that call
    // releases its handle.
    auto object = HandleTable::Instance().Find(handle);
    if (!object) return std::nullopt;
    // typeid of the dereferenced object gives its dynamic class, so the lookup starts at the most
    // derived type and then follows the registered bases.
    return GetTValue(*object, typeid(*object), PtrToString(name), arguments, kind);
}

void Write(ZelkarHandle handle, const char* name, const char* arguments, const MemberValue& value,
           std::optional<MemberKind> kind) {
    auto object = HandleTable::Instance().Find(handle);
    // An unknown handle is ignored, just as SetTValue ignores a name without a fitting member.
    if (!object) return;
    SetTValue(*object, typeid(*object), PtrToString(name), arguments, value, kind);
}

template <class T>
T ReadAs(ZelkarHandle handle, const char* name, const char* arguments, MemberKind kind) {
    const auto value = Read(handle, name, arguments, kind);
    // T must be the variant alternative that belongs to kind, or std::get throws. GetTValue has
    // already matched the value to kind, so with a correct pair the get succeeds; no value gives
    // T{}, such as 0 or false.
    return value ? std::get<T>(*value) : T{};
}

// A primitive result registered as a boxed copy; objects under a new handle.
ZelkarHandle Register(const MemberValue& value) {
    // The branches return different types, so the lambda names ZelkarHandle as its result, which
    // std::visit needs to be the same for every alternative.
    return std::visit(
        [](const auto& v) -> ZelkarHandle {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Absent>) {
                return 0;
            } else if constexpr (std::is_same_v<V, std::shared_ptr<Object>>) {
                return HandleTable::Instance().Register(v);
            } else {
                // The box takes the exact alternative: an int32_t result becomes a
                // ValueBox<int32_t>, a text a ValueBox<std::u16string>.
                return HandleTable::Instance().Register(std::make_shared<ValueBox<V>>(v));
            }
        },
        value);
}

}  // namespace

extern "C" {

ZELKAR_API ZelkarHandle Zelkar_GetIntPtr(ZelkarHandle handle, const char* name, const char* arguments) {
    return Swallow([&] {
        const auto value = Read(handle, name, arguments, std::nullopt);
        // Handle 0 has two sources: no member answered, or one did and gave Absent, as a method
        // without a result may.
        return value ? Register(*value) : ZelkarHandle{0};
    });
}

ZELKAR_API int32_t Zelkar_GetIntValue(ZelkarHandle handle, const char* name, const char* arguments) {
    // A result of 0 may be the member's value or the lack of one; the host cannot tell them apart.
    return Swallow([&] { return ReadAs<int32_t>(handle, name, arguments, MemberKind::Int32); });
}

ZELKAR_API ZelkarBool Zelkar_GetBoolValue(ZelkarHandle handle, const char* name, const char* arguments) {
    return Swallow([&] {
        return static_cast<ZelkarBool>(ReadAs<bool>(handle, name, arguments, MemberKind::Bool) ? 1 : 0);
    });
}

ZELKAR_API double Zelkar_GetDoubleValue(ZelkarHandle handle, const char* name, const char* arguments) {
    return Swallow([&] { return ReadAs<double>(handle, name, arguments, MemberKind::Double); });
}

ZELKAR_API char* Zelkar_GetStringValue(ZelkarHandle handle, const char* name, const char* arguments) {
    return Swallow([&]() -> char* {
        const auto value = Read(handle, name, arguments, MemberKind::Text);
        // Here the two cases differ: an empty text gives a block with only its NUL, while no value
        // gives null.
        return value ? StringToPtr(std::get<std::u16string>(*value)) : nullptr;
    });
}

ZELKAR_API ZelkarHandle Zelkar_GetDateTimeValue(ZelkarHandle handle, const char* name, const char* arguments) {
    // Read and registration are guarded separately. A name that matches nothing leaves a default
    // DateTime, which the next step still registers, so the host gets a handle to that date rather
    // than 0.
    const DateTime date = Swallow([&] { return ReadAs<DateTime>(handle, name, arguments, MemberKind::DateTime); });
    return Swallow([&] { return ValueToPtr(date); });
}

ZELKAR_API void Zelkar_SetIntValue(ZelkarHandle handle, const char* name, const char* arguments, int32_t value) {
    Swallow([&] { Write(handle, name, arguments, value, MemberKind::Int32); });
}

ZELKAR_API void Zelkar_SetDoubleValue(ZelkarHandle handle, const char* name, const char* arguments, double value) {
    Swallow([&] { Write(handle, name, arguments, value, MemberKind::Double); });
}

ZELKAR_API void Zelkar_SetBoolValue(ZelkarHandle handle, const char* name, const char* arguments, ZelkarBool value) {
    // The comparison yields a real bool, which selects the variant alternative that goes with
    // MemberKind::Bool; any nonzero value counts as true.
    Swallow([&] { Write(handle, name, arguments, value != 0, MemberKind::Bool); });
}

ZELKAR_API void Zelkar_SetStringValue(ZelkarHandle handle, const char* name, const char* arguments,
                                      const char* value) {
    // A null value is written as the empty text, because PtrToString turns null into one.
    Swallow([&] { Write(handle, name, arguments, PtrToString(value), MemberKind::Text); });
}

ZELKAR_API void Zelkar_SetDateTimeValue(ZelkarHandle handle, const char* name, const char* arguments,
                                        ZelkarHandle value) {
    Swallow([&] {
        // This default is what gets written when the value handle is unknown or names something
        // other than a boxed DateTime.
        DateTime date{};
        if (auto object = HandleTable::Instance().Find(value))
            if (auto* box = dynamic_cast<ValueBox<DateTime>*>(object.get())) date = box->value;
        Write(handle, name, arguments, date, MemberKind::DateTime);
    });
}

ZELKAR_API void Zelkar_SetIntPtr(ZelkarHandle handle, const char* name, ZelkarHandle value) {
    Swallow([&] {
        auto object = HandleTable::Instance().Find(value);
        // With no kind given, SetTValue takes a method with one parameter or else the first
        // property or field, without comparing kinds. A value handle that names no live object is
        // passed on as Absent, so the member's setter has to expect it.
        Write(handle, name, nullptr, object ? MemberValue(std::move(object)) : MemberValue(Absent{}), std::nullopt);
    });
}

}  // extern "C"
