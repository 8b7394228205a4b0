/*
 * Sets the colour and font defaults of a settings object and publishes its properties for access
 * by name. The shared property list is expanded into one member entry per property, Type, Data and
 * Data2D are added by hand, and the result is registered for the class during static
 * initialisation. The entries read and write the live object they are given, so named and direct
 * access see the same values.
 */
#include "generation/api/barcode_settings.hpp"

#include "generation/api/settings_properties.hpp"
#include "generation/core/default_fonts.hpp"
#include "interop/handle_table.hpp"
#include "interop/member_access.hpp"

namespace zelkar::generation {

BarcodeSettings::BarcodeSettings()
    : BorderColor(Color::FromKnownColor(::zelkar::KnownColor::Black)),
      TopTextColor(Color::FromKnownColor(::zelkar::KnownColor::Black)),
      BottomTextColor(Color::FromKnownColor(::zelkar::KnownColor::Black)),
      BackColor(Color::FromKnownColor(::zelkar::KnownColor::White)),
      FontColor(Color::FromKnownColor(::zelkar::KnownColor::Black)) {
    TextFont = MakeRegistryFont(kTextFontFamily, 0, 8);
    TopTextFont = MakeRegistryFont(kCaptionFontFamily, 0, 14);
    BottomTextFont = MakeRegistryFont(kCaptionFontFamily, 0, 14);
}

namespace {

using interop::MemberInfo;
using interop::MemberKind;
using interop::MemberValue;
using interop::Property;

// A settings property of a plain kind, read and written by name.
template <class T>
MemberInfo Plain(const char16_t* name, MemberKind kind, T BarcodeSettings::*field) {
    // The member pointer is captured by value, so both accessors can outlive this call. The setter
    // expects a value holding exactly a T; std::get throws when it holds another kind.
    return Property<BarcodeSettings>(
        name, kind, [field](BarcodeSettings& s) -> MemberValue { return s.*field; },
        [field](BarcodeSettings& s, const MemberValue& v) { s.*field = std::get<T>(v); });
}

MemberInfo Colour(const char16_t* name, Color BarcodeSettings::*field) {
    return Property<BarcodeSettings>(
        name, MemberKind::Object,
        [field](BarcodeSettings& s) -> MemberValue {
            // Reading boxes a copy, so changing the box does not recolour the settings until it is
            // written back.
            return std::shared_ptr<Object>(std::make_shared<interop::ValueBox<Color>>(s.*field));
        },
        [field](BarcodeSettings& s, const MemberValue& v) {
            const auto& object = std::get<std::shared_ptr<Object>>(v);
            // The cast is to a reference, so an object of another type raises std::bad_cast
            // instead of giving null.
            s.*field = dynamic_cast<interop::ValueBox<Color>&>(*object).value;
        });
}

std::vector<MemberInfo> SettingsMembers() {
// Each macro makes the name and the member pointer from one token: BarHeight becomes u"BarHeight"
// and &BarcodeSettings::BarHeight.
#define ZELKAR_MEMBER_FLOAT(Name) Plain(u## #Name, MemberKind::Single, &BarcodeSettings::Name),
#define ZELKAR_MEMBER_INT(Name) Plain(u## #Name, MemberKind::Int32, &BarcodeSettings::Name),
#define ZELKAR_MEMBER_BOOL(Name) Plain(u## #Name, MemberKind::Bool, &BarcodeSettings::Name),
#define ZELKAR_MEMBER_CHAR(Name) Plain(u## #Name, MemberKind::Char, &BarcodeSettings::Name),
#define ZELKAR_MEMBER_TEXT(Name) Plain(u## #Name, MemberKind::Text, &BarcodeSettings::Name),
#define ZELKAR_MEMBER_COLOR(Name) Colour(u## #Name, &BarcodeSettings::Name),
    std::vector<MemberInfo> members = {ZELKAR_SETTINGS_PROPERTIES(ZELKAR_MEMBER_FLOAT, ZELKAR_MEMBER_INT,
                                                                  ZELKAR_MEMBER_BOOL, ZELKAR_MEMBER_CHAR,
                                                                  ZELKAR_MEMBER_TEXT, ZELKAR_MEMBER_COLOR)};
#undef ZELKAR_MEMBER_FLOAT
#undef ZELKAR_MEMBER_INT
#undef ZELKAR_MEMBER_BOOL
#undef ZELKAR_MEMBER_CHAR
#undef ZELKAR_MEMBER_TEXT
#undef ZELKAR_MEMBER_COLOR
    // Type is 64 bits wide in the settings but travels as 32: reading keeps the low half, writing
    // sign-extends.
    members.push_back(Property<BarcodeSettings>(
        u"Type", MemberKind::Enum,
        [](BarcodeSettings& s) -> MemberValue { return static_cast<int32_t>(s.Type); },
        [](BarcodeSettings& s, const MemberValue& v) { s.Type = std::get<int32_t>(v); }));
    // Reads through the getter, so an empty Data shows the text of Data2D.
    members.push_back(Property<BarcodeSettings>(
        u"Data", MemberKind::Text, [](BarcodeSettings& s) -> MemberValue { return s.GetData(); },
        [](BarcodeSettings& s, const MemberValue& v) { s.SetData(std::get<std::u16string>(v)); }));
    members.push_back(Property<BarcodeSettings>(
        u"Data2D", MemberKind::Text, [](BarcodeSettings& s) -> MemberValue { return s.GetData2D(); },
        [](BarcodeSettings& s, const MemberValue& v) { s.SetData2D(std::get<std::u16string>(v)); }));
    return members;
}

// The constant exists for its initialiser, which performs the registration once, before any code
// needs to ask for it by hand.
const bool kMembersRegistered = [] {
    interop::MemberRegistry::Instance().Add(typeid(BarcodeSettings), nullptr, SettingsMembers());
    return true;
}();

}  // namespace

}  // namespace zelkar::generation
