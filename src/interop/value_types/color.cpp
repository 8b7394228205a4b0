// Operations of the colour value and its known-colour tables.

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include <unicode/uchar.h>

#include "interop/value_types/known_colors.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"
#include "util/value_types.hpp"

namespace zelkar {

namespace {

// The defaults describe no colour: an empty name, value 0 and kind None.
struct KnownColorEntry {
    std::u16string_view name;
    uint32_t argb = 0;
    KnownColorKind kind = KnownColorKind::None;
};

#define ZELKAR_SYSTEM_ENTRY(name, argb) KnownColorEntry{u"" #name, argb, KnownColorKind::System},
#define ZELKAR_WEB_ENTRY(name, argb) KnownColorEntry{u"" #name, argb, KnownColorKind::Web},
// Slot 0 is a blank entry, so a colour's number is also its index. The order of the four lists
// therefore sets the numbering, and moving an entry renumbers those after it.
constexpr std::array<KnownColorEntry, kKnownColorCount + 1> kKnownColors = {{
    KnownColorEntry{},
    ZELKAR_SYSTEM_COLORS_FIRST(ZELKAR_SYSTEM_ENTRY)
    ZELKAR_WEB_COLORS(ZELKAR_WEB_ENTRY)
    ZELKAR_SYSTEM_COLORS_SECOND(ZELKAR_SYSTEM_ENTRY)
    ZELKAR_LATE_WEB_COLORS(ZELKAR_WEB_ENTRY)
}};
#undef ZELKAR_SYSTEM_ENTRY
#undef ZELKAR_WEB_ENTRY

// These checks pin a few positions, so an insertion or removal that shifts one of them stops the
// build.
static_assert(kKnownColors[27].name == u"Transparent" && kKnownColors[27].argb == 0x00FFFFFF);
static_assert(kKnownColors[95].name == u"LightGray" && kKnownColors[96].name == u"LightGreen");
static_assert(kKnownColors[141].name == u"Red");
static_assert(kKnownColors[175].name == u"RebeccaPurple");

// A number outside the table gives a static blank entry instead of an out-of-range read, and the
// reference stays valid after the call.
const KnownColorEntry& EntryOf(int number) {
    static constexpr KnownColorEntry kNone{};
    return number >= 0 && number <= kKnownColorCount ? kKnownColors[static_cast<size_t>(number)] : kNone;
}

// Each code unit by its simple upper-case form (no culture rules).
std::u16string SimpleUpper(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        const UChar32 upper = u_toupper(static_cast<UChar32>(c));
        // A result beyond one code unit is not stored, so the text keeps its length.
        if (upper <= 0xFFFF) c = static_cast<char16_t>(upper);
    }
    return out;
}

// Names by their upper-case form; built once on first use.
const std::unordered_map<std::u16string, int16_t>& ColorTable() {
    static const std::unordered_map<std::u16string, int16_t> table = [] {
        std::unordered_map<std::u16string, int16_t> map;
        map.reserve(kKnownColorCount);
        // Starts at 1 because KnownColorByName uses 0 for not found. If two names matched, emplace
        // would keep the lower number.
        for (int n = 1; n <= kKnownColorCount; ++n) map.emplace(SimpleUpper(kKnownColors[n].name), static_cast<int16_t>(n));
        return map;
    }();
    return table;
}

void CheckByte(int32_t value, const char* name) {
    if (value >= 0 && value <= 255) return;
    // The message carries the argument's name, its value and both bounds:
    // "InvalidEx2BoundArgument, red, 300, 0, 255".
    throw ArgumentException("InvalidEx2BoundArgument, " + std::string(name) + ", " + std::to_string(value) + ", 0, 255");
}

// Expects parts already checked by CheckByte; a larger one would overwrite its neighbour.
uint32_t MakeArgb(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    return (static_cast<uint32_t>(alpha) << 24) | (static_cast<uint32_t>(red) << 16) |
           (static_cast<uint32_t>(green) << 8) | static_cast<uint32_t>(blue);
}

std::u16string Decimal(int value) { return Latin1ToUtf16(std::to_string(value)); }

uint32_t Mix(uint32_t h, uint32_t v) {
    h ^= v + 0x9E3779B9u + (h << 6) + (h >> 2);
    return h;
}

}  // namespace

KnownColorKind KnownColorKindOf(int number) { return EntryOf(number).kind; }
uint32_t KnownColorToArgb(int number) { return EntryOf(number).argb; }
std::u16string_view KnownColorName(int number) { return EntryOf(number).name; }

int KnownColorByName(std::u16string_view name) {
    const auto& table = ColorTable();
    auto it = table.find(SimpleUpper(name));
    return it == table.end() ? 0 : it->second;
}

// ---- Making colours ---------------------------------------------------------

Color Color::FromArgb(int32_t argb) {
    Color c;
    // Passing through uint32_t drops the sign, so -1 is kept as 0xFFFFFFFF and GetName writes it
    // as "ffffffff".
    c.Value = static_cast<uint32_t>(argb);
    c.StateFlags = kStateArgbValueValid;
    return c;
}

Color Color::FromArgb(int32_t alpha, int32_t red, int32_t green, int32_t blue) {
    CheckByte(alpha, "alpha");
    CheckByte(red, "red");
    CheckByte(green, "green");
    CheckByte(blue, "blue");
    return FromArgb(static_cast<int32_t>(MakeArgb(alpha, red, green, blue)));
}

Color Color::FromArgb(int32_t red, int32_t green, int32_t blue) { return FromArgb(255, red, green, blue); }

Color Color::FromArgb(int32_t alpha, const Color& base) {
    CheckByte(alpha, "alpha");
    // Argb resolves a known colour first, so its red, green and blue carry over. The result is a
    // plain ARGB colour without the base's name or number.
    return FromArgb(static_cast<int32_t>((static_cast<uint32_t>(alpha) << 24) | (base.Argb() & 0x00FFFFFFu)));
}

Color Color::FromKnownColor(::zelkar::KnownColor color) {
    const int n = static_cast<int>(color);
    if (n < 1 || n > kKnownColorCount) ThrowArgumentOutOfRange("color");
    Color c;
    c.KnownColor = static_cast<int16_t>(n);
    // Only the number is stored; Argb and GetName look up the rest in the table.
    c.StateFlags = kStateKnownColorValid;
    return c;
}

Color Color::FromName(std::u16string_view name) {
    // Case is ignored, and a match takes the table's spelling, so "red" reads back as "Red". Any
    // other name is kept as given, and its Argb is 0.
    if (const int n = KnownColorByName(name); n != 0) return FromKnownColor(static_cast<::zelkar::KnownColor>(n));
    Color c;
    c.Name = std::u16string(name);
    c.StateFlags = kStateNameValid;
    return c;
}

// ---- Reading colours --------------------------------------------------------

uint32_t Color::Argb() const {
    if (StateFlags & kStateArgbValueValid) return static_cast<uint32_t>(Value);
    if (StateFlags & kStateKnownColorValid) return KnownColorToArgb(KnownColor);
    return 0;
}

bool Color::IsSystemColor() const {
    return IsKnownColor() && KnownColorKindOf(KnownColor) == KnownColorKind::System;
}

std::u16string Color::GetName() const {
    if (StateFlags & kStateNameValid) return Name;
    if (StateFlags & kStateKnownColorValid) return std::u16string(KnownColorName(KnownColor));
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    uint64_t v = static_cast<uint64_t>(Value);
    std::u16string hex;
    // The loop runs at least once, so a value of 0 gives "0". Leading zeros are not written:
    // 0x0000FF00 gives "ff00".
    do {
        hex.insert(hex.begin(), kDigits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    return hex;
}

float Color::GetBrightness() const {
    const int r = R(), g = G(), b = B();
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    // The divisor is twice 255, which maps the sum to 0 through 1; pure red gives 0.5.
    return static_cast<float>(max + min) / 510.0f;
}

float Color::GetHue() const {
    const int r = R(), g = G(), b = B();
    // Equal parts have no hue, and leaving here keeps delta from being zero below.
    if (r == g && g == b) return 0.0f;
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    const float delta = static_cast<float>(max - min);
    float hue;
    if (r == max) {
        // The largest part picks the sector, with offsets 0, 2 and 4 in steps of 60 degrees. Only
        // the red sector can go negative: 255, 0, 128 gives about -30, which becomes about 330.
        hue = static_cast<float>(g - b) / delta;
    } else if (g == max) {
        hue = static_cast<float>(b - r) / delta + 2.0f;
    } else {
        hue = static_cast<float>(r - g) / delta + 4.0f;
    }
    hue *= 60.0f;
    if (hue < 0.0f) hue += 360.0f;
    return hue;
}

float Color::GetSaturation() const {
    const int r = R(), g = G(), b = B();
    if (r == g && g == b) return 0.0f;
    const int max = std::max({r, g, b});
    const int min = std::min({r, g, b});
    int divisor = max + min;
    // Above half brightness the range is measured from white instead of black. For 255, 128, 128
    // the sum is 383, so the divisor is 127 and the saturation 1. It cannot be zero, as equal
    // parts have already returned.
    if (divisor > 255) divisor = 510 - max - min;
    return static_cast<float>(max - min) / static_cast<float>(divisor);
}

int32_t Color::GetHashCode() const {
    // A colour that carries a name is hashed by the name alone. The others mix in the flags and
    // the number as well, so a known colour and an ARGB colour of equal value can hash
    // differently.
    if (StateFlags & kStateNameValid) {
        uint32_t h = 0x811C9DC5u;  // FNV-1a over the code units
        for (char16_t c : Name) h = (h ^ c) * 0x01000193u;
        return static_cast<int32_t>(h);
    }
    uint32_t h = 0;
    h = Mix(h, static_cast<uint32_t>(Value));
    // The upper half of Value is mixed separately, as Mix takes 32 bits at a time.
    h = Mix(h, static_cast<uint32_t>(static_cast<uint64_t>(Value) >> 32));
    h = Mix(h, static_cast<uint16_t>(StateFlags));
    h = Mix(h, static_cast<uint16_t>(KnownColor));
    return static_cast<int32_t>(h);
}

std::u16string Color::ToString() const {
    // Names come first, then the four parts, as in "Color [A=255, R=1, G=2, B=3]". A colour with
    // none of these flags set is written as Empty.
    if (StateFlags & (kStateNameValid | kStateKnownColorValid)) return u"Color [" + GetName() + u"]";
    if (StateFlags & kStateArgbValueValid) {
        return u"Color [A=" + Decimal(A()) + u", R=" + Decimal(R()) + u", G=" + Decimal(G()) + u", B=" + Decimal(B()) +
               u"]";
    }
    return u"Color [Empty]";
}

}  // namespace zelkar
