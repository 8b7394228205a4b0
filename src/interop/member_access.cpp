// Members by name: kinds and their fit, the registry of members per type, and
// reads and writes through it.
#include "interop/member_access.hpp"

#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <map>

#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "util/current_culture.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::interop {

// The registry's constructor runs both of these, so the members they add are present before the
// first lookup.
void RegisterValueMembers(MemberRegistry& registry);
void RegisterCompanionMembers(MemberRegistry& registry);

// ---- Kinds --------------------------------------------------------------------

MemberKind KindOf(const MemberValue& value) {
    // The case numbers are positions in the MemberValue variant, so reordering its alternatives
    // means changing them here. Index 0, Absent, and index 10, an object, both take the default.
    switch (value.index()) {
        case 1: return MemberKind::Int32;
        case 2: return MemberKind::Int64;
        case 3: return MemberKind::Bool;
        case 4: return MemberKind::Double;
        case 5: return MemberKind::Single;
        case 6: return MemberKind::Char;
        case 7: return MemberKind::Byte;
        case 8: return MemberKind::Text;
        case 9: return MemberKind::DateTime;
        default: return MemberKind::Object;
    }
}

// w is the kind asked for or supplied, d the declared one, and the test is not symmetric. Int32
// fits a declared Enum, but Enum does not fit a declared Int32; there is no widening either, so
// Int32 does not fit Int64.
bool KindFits(MemberKind w, MemberKind d) {
    if (w == d) return true;
    if (d == MemberKind::Object && w != MemberKind::Void) return true;
    return d == MemberKind::Enum && w == MemberKind::Int32;
}

namespace {

// An argument fits a parameter when it is an instance of the parameter's
// kind or its own kind fits; an absent argument fits nothing.
bool ArgumentFits(const MemberValue& argument, MemberKind parameter) {
    // Must come before the KindOf test, which reports Object for an absent value and would let it
    // fit an Object parameter.
    if (std::holds_alternative<Absent>(argument)) return false;
    if (const auto* object = std::get_if<std::shared_ptr<Object>>(&argument)) {
        if (!*object) return false;
        if (parameter == MemberKind::Object) return true;
        // A date may arrive as a handle to a boxed DateTime; it is the one boxed value accepted
        // for a parameter of its own kind.
        return parameter == MemberKind::DateTime && dynamic_cast<ValueBox<DateTime>*>(object->get()) != nullptr;
    }
    return KindFits(KindOf(argument), parameter);
}

}  // namespace

bool IsTypeEq(const std::optional<std::vector<MemberValue>>& arguments, const std::vector<MemberKind>& parameters) {
    // An absent list and an empty one are equal here: both fit only a method without parameters.
    if (!arguments || arguments->empty()) return parameters.empty();
    if (arguments->size() != parameters.size()) return false;
    for (size_t i = 0; i < parameters.size(); ++i)
        if (!ArgumentFits((*arguments)[i], parameters[i])) return false;
    return true;
}

// ---- Registry -------------------------------------------------------------------

MemberRegistry& MemberRegistry::Instance() {
    static MemberRegistry registry;
    return registry;
}

MemberRegistry::MemberRegistry() {
    // Both functions must work on the registry passed to them. Calling Instance() here would
    // re-enter the initialization of its static while it is still running.
    RegisterValueMembers(*this);
    RegisterCompanionMembers(*this);
}

void MemberRegistry::Add(const std::type_info& type, const std::type_info* base, std::vector<MemberInfo> members) {
    // A second Add for the same type appends its members but replaces the base.
    ClassMembers& entry = classes_[std::type_index(type)];
    entry.base = base;
    for (MemberInfo& m : members) entry.members.push_back(std::move(m));
}

std::vector<const MemberInfo*> MemberRegistry::Find(const std::type_info& type, const std::u16string& name) const {
    const bool prefix = !name.empty() && name.back() == u'*';
    const std::u16string_view wanted = prefix ? std::u16string_view(name).substr(0, name.size() - 1) : name;
    auto matches = [&](const MemberInfo& m) {
        // substr stops at the end of the name, so a name shorter than the prefix just compares
        // unequal. With "Get*", "GetCount" matches and "Ge" does not; "*" alone matches every
        // name.
        return prefix ? std::u16string_view(m.name).substr(0, wanted.size()) == wanted : m.name == wanted;
    };
    std::vector<const MemberInfo*> found;
    for (MemberInfo::Sort sort : {MemberInfo::Sort::Method, MemberInfo::Sort::Property, MemberInfo::Sort::Field}) {
        const std::type_info* t = &type;
        // The limit of 16 classes ends the walk even if the base links form a cycle. An
        // unregistered type also ends it, so a class must be entered itself for its inherited
        // members to be found.
        for (int depth = 0; t != nullptr && depth < 16; ++depth) {
            auto it = classes_.find(std::type_index(*t));
            if (it == classes_.end()) break;
            // The results point into this vector, and a later Add for the same type may reallocate
            // it, so callers should not keep them.
            for (const MemberInfo& m : it->second.members)
                if (m.sort == sort && matches(m)) found.push_back(&m);
            t = it->second.base;
        }
    }
    return found;
}

// ---- Reads and writes -------------------------------------------------------

namespace {

// The value as kind w, or none when it is of another kind.
std::optional<MemberValue> AsKind(const MemberValue& v, MemberKind w) {
    // KindOf calls an absent value an Object, hence the separate test that keeps it from passing
    // as one.
    if (KindOf(v) == w && !std::holds_alternative<Absent>(v)) return v;
    if (const auto* object = std::get_if<std::shared_ptr<Object>>(&v)) {
        if (w == MemberKind::DateTime)
            if (auto* box = dynamic_cast<ValueBox<DateTime>*>(object->get())) return MemberValue(box->value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<MemberValue> GetTValue(Object& object, const std::type_info& type, const std::u16string& name,
                                     const char* arguments, std::optional<MemberKind> w) {
    // The outer optional tells whether the text has been parsed, the inner one whether it held
    // arguments. Parsing waits for the first callable method, so reading a property never looks at
    // the text.
    std::optional<std::optional<std::vector<MemberValue>>> parsed;
    auto args = [&]() -> const std::optional<std::vector<MemberValue>>& {
        if (!parsed) parsed = ParseParaValues(arguments);
        return *parsed;
    };
    for (const MemberInfo* m : MemberRegistry::Instance().Find(type, name)) {
        if (w && !KindFits(*w, m->kind)) continue;
        MemberValue value;
        if (m->sort == MemberInfo::Sort::Method) {
            if (!m->call || !IsTypeEq(args(), m->parameters)) continue;
            value = m->call(object, args() ? *args() : std::vector<MemberValue>{});
        } else {
            if (!m->read) continue;
            value = m->read(object);
        }
        if (!w) return value;
        // The first member that could be called or read decides. If an Object property is asked
        // for Int32 but holds a text, the result is none and later members are not tried.
        return AsKind(value, *w);
    }
    return std::nullopt;
}

void SetTValue(Object& object, const std::type_info& type, const std::u16string& name, const char* arguments,
               const MemberValue& v, std::optional<MemberKind> w) {
    std::optional<std::optional<std::vector<MemberValue>>> parsed;
    for (const MemberInfo* m : MemberRegistry::Instance().Find(type, name)) {
        if (m->sort == MemberInfo::Sort::Method) {
            if (!m->call) continue;
            if (!w) {
                // Without a kind, having exactly one parameter is the whole test; the value's own
                // kind is not compared, so the member's call must deal with what it gets.
                if (m->parameters.size() != 1) continue;
                m->call(object, {v});
                return;
            }
            if (!parsed) parsed = ParseParaValues(arguments);
            const auto& args = *parsed;
            // Parsed arguments take the place of v in the call; v is passed only when the text
            // gives none.
            if (args && !args->empty()) {
                if (!IsTypeEq(args, m->parameters)) continue;
                m->call(object, *args);
                return;
            }
            // A setter method qualifies by its single parameter: an Int32 value may go to one that
            // takes Enum or Object.
            if (m->parameters.size() != 1 || !KindFits(*w, m->parameters[0])) continue;
            m->call(object, {v});
            return;
        }
        if (w && !KindFits(*w, m->kind)) continue;
        // The first property or field that fits ends the search, so a read-only one throws even if
        // a later match could be written. When no member fits at all, the loop runs out and
        // nothing is reported.
        if (!m->write) throw InvalidOperationException("The member cannot be written.");
        m->write(object, v);
        return;
    }
}

}  // namespace zelkar::interop
