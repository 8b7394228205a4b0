/*
 * Holds text placement settings and turns a family name, style bits and a size into a raster font.
 * TextFormat is a plain store whose readers refuse to work once it is disposed. Constructing a
 * FontPaint drives the rest: ResolveTypeface looks in a per-thread cache, on a miss asks
 * ResolveTypefaceUncached, and that calls TypefaceFromFamily, which takes style words out of the
 * name before asking the raster layer. The size goes through FontUnitConverter and is then scaled
 * by 96/72.
 */
#include "graphics/text_format.hpp"

#include <map>

#include "util/errors.hpp"
#include "util/text.hpp"

namespace zelkar::graphics {

TextFormat& TextFormat::GetDefault() {
    // Allocated once and never deleted, so the reference stays valid even during process exit.
    // Callers share the one object, so a setter called through it changes what the others read;
    // Clone gives a private copy.
    static TextFormat* format = new TextFormat();
    return *format;
}

void TextFormat::CheckNotDisposed() const {
    if (disposed_) throw ArgumentException("The text format has been disposed.");
}

std::shared_ptr<TextFormat> TextFormat::Clone() const {
    CheckNotDisposed();
    return std::make_shared<TextFormat>(*this);
}

void TextFormat::Dispose() {
    // Only the tab stops are dropped; the flag makes later reads throw. A second call changes
    // nothing.
    tabStops_.reset();
    disposed_ = true;
}

int32_t TextFormat::GetFlags() const {
    CheckNotDisposed();
    return flags_;
}
void TextFormat::SetFlags(int32_t flags) { flags_ = flags; }
int32_t TextFormat::GetAlignment() const {
    CheckNotDisposed();
    return alignment_;
}
void TextFormat::SetAlignment(int32_t value) {
    if (value < 0) ThrowArgument("value", "The alignment must not be negative.");
    alignment_ = value;
}
int32_t TextFormat::GetLineAlignment() const {
    CheckNotDisposed();
    return lineAlignment_;
}
void TextFormat::SetLineAlignment(int32_t value) {
    if (value < 0) ThrowArgument("value", "The line alignment must not be negative.");
    lineAlignment_ = value;
}
int32_t TextFormat::GetTrimming() const {
    CheckNotDisposed();
    return trimming_;
}
void TextFormat::SetTrimming(int32_t value) {
    if (value < 0) ThrowArgument("value", "The trimming must not be negative.");
    trimming_ = value;
}
// Returns a reference to the member, not a copy, so a later SetTabStops or Dispose changes what
// the caller sees.
const std::optional<std::vector<float>>& TextFormat::GetTabStops() const {
    CheckNotDisposed();
    return tabStops_;
}
void TextFormat::SetTabStops(std::optional<std::vector<float>> stops) { tabStops_ = std::move(stops); }

std::string TextFormat::ToString() const {
    CheckNotDisposed();
    std::string out = "[TextFormat, FormatFlags=";
    bool first = true;
    // Lists each set bit as its own hex value: flags 0x801 give "[TextFormat, FormatFlags=0x1,
    // 0x800]", and no flags leave nothing after the equals sign.
    for (int bit = 0; bit < 31; ++bit) {
        if ((flags_ & (1 << bit)) == 0) continue;
        if (!first) out += ", ";
        out += "0x" + [](int v) {
            static const char* hex = "0123456789ABCDEF";
            std::string s;
            do {
                s.insert(s.begin(), hex[v & 15]);
                v >>= 4;
            } while (v != 0);
            return s;
        }(1 << bit);
        first = false;
    }
    return out + "]";
}

float FontUnitConverter::Convert(int32_t unit, float scale, float size) {
    static constexpr double kFactors[] = {1, 1, 1, 4.0 / 3.0, 96, 0.32, 3.7795276158179276};
    // Must precede the table access, since the unit is used directly as the index.
    if (unit < 0 || unit > 6) throw IndexOutOfRangeException("The graphics unit is out of range.");
    // Unit 1 leaves before the division, so the scale has no effect on it.
    if (unit == 1) return size;
    return size / (static_cast<float>(kFactors[unit]) * scale);
}

// ---------------------------------------------------------------- font paint

namespace {

// Removes the first occurrence of a word and trims the name; false when absent.
bool RemoveWord(std::u16string& name, std::u16string_view word) {
    // The words passed in start with a space, which goes with them: " Bold" taken from "Foo Bold
    // Narrow" leaves "Foo Narrow". A name without the word is left as it was.
    const size_t p = name.find(word);
    if (p == std::u16string::npos) return false;
    name.erase(p, word.size());
    size_t b = 0, e = name.size();
    while (b < e && name[b] == u' ') ++b;
    while (e > b && name[e - 1] == u' ') --e;
    name = name.substr(b, e - b);
    return true;
}

}  // namespace

const std::u16string& FontPaint::FallbackFamily1() {
    static const std::u16string name = u"Liberation Sans";
    return name;
}

const std::u16string& FontPaint::FallbackFamily2() {
    static const std::u16string name = u"DejaVu Sans";
    return name;
}

std::shared_ptr<raster::Typeface> FontPaint::TypefaceFromFamily(const std::u16string& family, int32_t styleConstant) {
    // Style words are matched with their leading space, so that a word
    // inside another ("Bold" in "SemiBold") is not taken.
    std::u16string name = family;
    raster::FontStyle style;
    bool italic = styleConstant == 2 || styleConstant == 3;
    if (RemoveWord(name, u" Italic")) italic = true;
    style.weight = 400;
    // RemoveWord stands first so that the word leaves the name even when the style constant
    // already asks for bold.
    if (RemoveWord(name, u" Bold") || styleConstant == 1 || styleConstant == 3) style.weight = 700;
    static const std::pair<const char16_t*, int32_t> kWeights[] = {
        {u" SemiBold", 600}, {u" ExtraBold", 800}, {u" Heavy", 800}, {u" Medium", 500}, {u" Light", 300},
        {u" Thin", 300},     {u" ExtraLight", 200}, {u" Black", 900}, {u" ExtraBlack", 1000}};
    // A weight word found here overrides the 400 or 700 set above. "Foo SemiBold Italic" with
    // constant 0 has lost " Italic" by now, does not match " Bold", and ends as family "Foo",
    // weight 600, slant 1.
    for (const auto& [word, weight] : kWeights) {
        if (RemoveWord(name, word)) {
            style.weight = weight;
            break;
        }
    }
    style.width = 5;
    if (RemoveWord(name, u" Condensed") || RemoveWord(name, u" Narrow")) style.width = 3;
    style.slant = italic ? 1 : 0;
    if (auto t = raster::Typeface::MakeFromName(Utf16ToUtf8(name), style)) return t;
    return raster::Typeface::MakeFromName(Utf16ToUtf8(FallbackFamily2()), style);
}

std::shared_ptr<raster::Typeface> FontPaint::ResolveTypeface(const std::u16string& family, int32_t style) {
    // Every measure and draw resolves its typeface: the answers are kept per
    // thread (the typefaces behind them are memoised for good anyway).
    static thread_local std::map<std::pair<std::u16string, int32_t>, std::shared_ptr<raster::Typeface>> known;
    auto key = std::make_pair(family, style);
    if (auto it = known.find(key); it != known.end()) return it->second;
    auto typeface = ResolveTypefaceUncached(family, style);
    // A full cache evicts nothing: the first 64 answers stay for the life of the thread and
    // further keys are resolved on each call.
    if (known.size() >= 64) return typeface;
    // Kept behind a count of this thread's own (holding the shared one):
    // the copies made and dropped on every measure and draw then touch no
    // count that other threads write.
    if (typeface) {
        auto holder = std::make_shared<std::shared_ptr<raster::Typeface>>(typeface);
        raster::Typeface* face = typeface.get();
        // The aliasing constructor points at the same face but counts on the holder, whose single
        // inner reference keeps the typeface alive.
        typeface = std::shared_ptr<raster::Typeface>(std::move(holder), face);
    }
    // A null answer is stored too, so a failed lookup is not repeated on this thread.
    known.emplace(std::move(key), typeface);
    return typeface;
}

std::shared_ptr<raster::Typeface> FontPaint::ResolveTypefaceUncached(const std::u16string& family, int32_t style) {
    const bool wantsItalic = (style & 2) != 0;
    std::shared_ptr<raster::Typeface> bold;
    if ((style & 1) != 0) {
        bold = TypefaceFromFamily(family, 1);
        if (bold && !wantsItalic) return bold;
    }
    // Bold italic is asked for only if the bold lookup gave a face. Without one, style 3 falls
    // back to italic and style 1 to normal.
    const int32_t s = bold && wantsItalic ? 3 : wantsItalic ? 2 : 0;
    return TypefaceFromFamily(family, s);
}

FontPaint::FontPaint(const std::u16string& family, int32_t style, int32_t unit, float size, float scale) {
    auto typeface = ResolveTypeface(family, style);
    if (!typeface) typeface = ResolveTypeface(FallbackFamily1(), style);
    font.SetTypeface(std::move(typeface));
    // With unit 2, scale 2 and size 24, Convert gives 12 and the font size becomes 12 * 96 / 72 =
    // 16.
    font.SetSize(FontUnitConverter::Convert(unit, scale, size) * 96 / 72);
}

}  // namespace zelkar::graphics
