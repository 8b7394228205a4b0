#pragma once
// Access to the public members of registered objects by name: a member
// registry per class, the argument-text grammar, the kind fit rules and the
// typed and untyped reads and writes behind the Zelkar_Get*/Zelkar_Set*
// exports.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "util/object.hpp"
#include "util/value_types.hpp"

namespace zelkar::interop {

// Declared kinds of members and parameters, and the kinds the typed exports ask for.
enum class MemberKind : uint8_t {
    Int32,
    Int64,
    Bool,
    Double,
    Single,
    Char,
    Byte,
    Text,
    DateTime,
    Enum,    // read and written as a 32-bit integer
    Object,  // the general object kind: every kind fits it
    Void,    // a method without result
};

// An argument or a member's value. Absent: an intptr argument naming no live
// handle, or a member giving nothing.
struct Absent {
    friend bool operator==(Absent, Absent) { return true; }
};
using MemberValue = std::variant<Absent, int32_t, int64_t, bool, double, float, char16_t, uint8_t, std::u16string,
                                 zelkar::DateTime, std::shared_ptr<Object>>;

// The kind of a value; objects (and absent values) are of the object kind.
MemberKind KindOf(const MemberValue& value);
// Whether the kind w fits the declared kind d.
bool KindFits(MemberKind w, MemberKind d);

struct MemberInfo {
    enum class Sort : uint8_t { Method, Property, Field };
    std::u16string name;
    Sort sort = Sort::Property;
    MemberKind kind = MemberKind::Object;  // a method's result kind
    std::vector<MemberKind> parameters;
    // Fields and properties; a read-only member has no write.
    std::function<MemberValue(Object&)> read;
    std::function<void(Object&, const MemberValue&)> write;
    // Methods.
    std::function<MemberValue(Object&, const std::vector<MemberValue>&)> call;
};

class MemberRegistry {
public:
    static MemberRegistry& Instance();

    // Enters the public members of a class, and the class they inherit
    // members from (none: nullptr).
    void Add(const std::type_info& type, const std::type_info* base, std::vector<MemberInfo> members);
    // The members of the name for an object of the type: methods, then
    // properties, then fields, each in declaration order, the class's own
    // before inherited ones. A name ending in '*' selects every member whose
    // name begins with the text before it.
    std::vector<const MemberInfo*> Find(const std::type_info& type, const std::u16string& name) const;

private:
    MemberRegistry();
    struct ClassMembers {
        const std::type_info* base = nullptr;
        std::vector<MemberInfo> members;
    };
    std::unordered_map<std::type_index, ClassMembers> classes_;
};

// The argument text: null or empty gives none; see the grammar of the exports.
std::optional<std::vector<MemberValue>> ParseParaValues(const char* utf8);
// The untyped-number test under the current culture.
bool IsNumber(const std::u16string& text);
// Whether the argument list fits the parameters (absent list: no parameters).
bool IsTypeEq(const std::optional<std::vector<MemberValue>>& arguments, const std::vector<MemberKind>& parameters);

// Reads through the members of the name, asking for kind w (typed) or for
// anything (untyped, w = Object). None: no member gave a value of that kind.
std::optional<MemberValue> GetTValue(Object& object, const std::type_info& type, const std::u16string& name,
                                     const char* arguments, std::optional<MemberKind> w);
// Writes v of kind w (typed) through the first member that takes it.
void SetTValue(Object& object, const std::type_info& type, const std::u16string& name, const char* arguments,
               const MemberValue& v, std::optional<MemberKind> w);

// Helpers for registrations: a property of a value kept in a ValueBox and a
// property over a getter and an optional setter.
template <class Self>
MemberInfo Property(std::u16string name, MemberKind kind, std::function<MemberValue(Self&)> get,
                    std::function<void(Self&, const MemberValue&)> set = nullptr) {
    MemberInfo m;
    m.name = std::move(name);
    m.sort = MemberInfo::Sort::Property;
    m.kind = kind;
    m.read = [get](Object& o) { return get(dynamic_cast<Self&>(o)); };
    if (set) m.write = [set](Object& o, const MemberValue& v) { set(dynamic_cast<Self&>(o), v); };
    return m;
}

template <class Self>
MemberInfo Method(std::u16string name, MemberKind result, std::vector<MemberKind> parameters,
                  std::function<MemberValue(Self&, const std::vector<MemberValue>&)> call) {
    MemberInfo m;
    m.name = std::move(name);
    m.sort = MemberInfo::Sort::Method;
    m.kind = result;
    m.parameters = std::move(parameters);
    m.call = [call](Object& o, const std::vector<MemberValue>& a) { return call(dynamic_cast<Self&>(o), a); };
    return m;
}

// The value of a member value of the kind; a value of another kind is a
// cast failure.
template <class T>
const T& As(const MemberValue& v) {
    return std::get<T>(v);
}

}  // namespace zelkar::interop
