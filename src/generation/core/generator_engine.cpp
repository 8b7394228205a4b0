/*
 * Holds and checks the settings of one barcode and starts its drawing. Setters test a value before
 * storing it, so a refused value leaves the old one in place. The caption, margin and resolution
 * parts raise argument failures, while the engine's own setters raise BarcodeException. Generate
 * has the factory build an encoder for the current symbology flag, hands it this engine as the
 * source of settings, keeps it as Renderer and asks it for the picture.
 */
#include "generation/core/generator_engine.hpp"

#include <bit>
#include <charconv>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/encoder_factory.hpp"
#include "generation/core/default_fonts.hpp"
#include "generation/core/encoder_text_helper.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"
#include "util/text.hpp"

namespace zelkar::generation {

namespace {

// Counted in UTF-16 code units, as the string's size is.
constexpr size_t kMaxData2DLength = 1000;
constexpr char16_t kDefaultData[] = u"0123456789";

// Shortest text that reads back as the same float.
std::string FormatFloat(float v) {
    // The shortest form of a float fits easily in 32 characters, so the error code of the result
    // is not consulted. No terminator is written, hence the string is built from the two pointers.
    // 0.6f gives "0.6".
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// NaN passes the argument checks of the settings parts (only v < 0 fails).
void CheckNotNegative(float v, const char* parameter) {
    if (v < 0) ThrowArgumentOutOfRange(parameter, "The value must not be negative.");
}

}  // namespace

// ---- CaptionSettings --------------------------------------------------------

CaptionSettings::CaptionSettings(std::u16string text, bool visible, int32_t alignment, uint32_t color,
                                 std::shared_ptr<graphics::Font> font, float margin) {
    SetMargin(margin);
    Text = std::move(text);
    Visible = visible;
    Alignment = alignment;
    Color = color;
    Font = std::move(font);
}

void CaptionSettings::SetMargin(float margin) {
    CheckNotNegative(margin, "margin");
    margin_ = margin;
}

// ---- MarginSettings ---------------------------------------------------------

MarginSettings::MarginSettings(float left, float right, float top, float bottom) {
    // Fields are written directly instead of through Set: Changed is still empty during
    // construction, so there is nothing to notify.
    CheckNotNegative(left, "left");
    CheckNotNegative(right, "right");
    CheckNotNegative(top, "top");
    CheckNotNegative(bottom, "bottom");
    left_ = left;
    right_ = right;
    top_ = top;
    bottom_ = bottom;
}

// The side number picks the parameter name for the failure message and is passed to the callback,
// so it must match the field given and stay within 0 to 3.
void MarginSettings::Set(int32_t side, float& field, float value) {
    static constexpr const char* kNames[] = {"left", "right", "top", "bottom"};
    CheckNotNegative(value, kNames[side]);
    field = value;
    // An empty std::function throws when called, hence the test. The callback runs after the store
    // and so can read the new margin; it also runs when the value did not change.
    if (Changed) Changed(side, value);
}

void MarginSettings::SetLeft(float v) { Set(0, left_, v); }
void MarginSettings::SetRight(float v) { Set(1, right_, v); }
void MarginSettings::SetTop(float v) { Set(2, top_, v); }
void MarginSettings::SetBottom(float v) { Set(3, bottom_, v); }

// Compares the floats exactly and ignores Changed. A NaN margin makes an object unequal even to
// itself.
bool MarginSettings::Equals(const MarginSettings& other) const {
    return left_ == other.left_ && right_ == other.right_ && top_ == other.top_ && bottom_ == other.bottom_;
}

// Each side is rotated by a different amount, so that exchanging two sides normally changes the
// hash. Margins 4, 4, 1, 1 give 4 ^ 32768 ^ 67108864 ^ 128 = 67141764. The conversion to whole
// numbers loses fractions, so unequal margins can share a hash.
int32_t MarginSettings::GetHashCode() const {
    auto u = [](float v) { return SaturatingCast<uint32_t>(v); };
    const uint32_t h = u(left_) ^ std::rotl(u(right_), 13) ^ std::rotl(u(top_), 26) ^ std::rotl(u(bottom_), 7);
    return static_cast<int32_t>(h);
}

std::u16string MarginSettings::ToString() const {
    return Latin1ToUtf16("Left=" + FormatFloat(left_) + ", Right=" + FormatFloat(right_) + ", Top=" +
                         FormatFloat(top_) + ", Bottom=" + FormatFloat(bottom_));
}

// ---- ResolutionSettings -----------------------------------------------------

ResolutionSettings::ResolutionSettings(float dpiX, float dpiY, int32_t resolutionType) {
    // The setters do the checking, so a negative dpiX is reported before a negative dpiY. The
    // resolution type is stored unchecked.
    SetDpiX(dpiX);
    SetDpiY(dpiY);
    ResolutionType = resolutionType;
}

void ResolutionSettings::SetDpiX(float v) {
    CheckNotNegative(v, "dpiX");
    dpiX_ = v;
}

void ResolutionSettings::SetDpiY(float v) {
    CheckNotNegative(v, "dpiY");
    dpiY_ = v;
}

bool ResolutionSettings::Equals(const ResolutionSettings& other) const {
    return dpiX_ == other.dpiX_ && dpiY_ == other.dpiY_ && ResolutionType == other.ResolutionType;
}

std::u16string ResolutionSettings::ToString() const {
    // Indexed by ResolutionType, so the order of the names must follow its values. A type outside
    // 0 to 2 is printed as its number, which keeps the index inside the array.
    static constexpr const char* kKinds[] = {"Graphics", "UseDpi", "Printer"};
    const std::string kind =
        (ResolutionType >= 0 && ResolutionType <= 2) ? kKinds[ResolutionType] : std::to_string(ResolutionType);
    return Latin1ToUtf16("DpiX=" + FormatFloat(dpiX_) + ", DpiY=" + FormatFloat(dpiY_) + ", ResolutionType=" + kind);
}

// ---- GeneratorEngine --------------------------------------------------------

GeneratorEngine::GeneratorEngine() : data_(kDefaultData), data2D_(kDefaultData) {
    TextFont = MakeRegistryFont(kTextFontFamily, 0, 8);
    TopCaption = std::make_shared<CaptionSettings>(u"", false, 0, kArgbBlack,
                                                   MakeRegistryFont(kTextFontFamily, 0, 8), 0.0f);
    // Unlike the other two captions, the logo starts visible and without a font.
    LogoCaption = std::make_shared<CaptionSettings>();
    LogoCaption->Visible = true;
    BottomCaption = std::make_shared<CaptionSettings>(u"", false, 0, kArgbBlack,
                                                      MakeRegistryFont(kTextFontFamily, 0, 8), 0.0f);
    // A handler that does nothing keeps Changed callable until another one is assigned.
    Margins.Changed = [](int32_t, float) {};
}

GeneratorEngine::~GeneratorEngine() = default;

void GeneratorEngine::SetData(const std::u16string& text) {
    // Only empty text is refused. Blank text is stored in data_ as it is, but leaves data2D_
    // empty. A text of 1500 units stays whole in data_ and is cut to its first 1000 in data2D_.
    if (text.empty()) throw BarcodeException("The data to encode must not be empty.");
    data_ = text;
    SetData2D(text);
}

void GeneratorEngine::SetData2D(const std::u16string& text) {
    // Called directly, this changes only the 2D text, so the two texts can differ until the next
    // SetData.
    if (EncoderTextHelper::IsBlank(text)) {
        data2D_.clear();
        return;
    }
    data2D_ = text.size() > kMaxData2DLength ? text.substr(0, kMaxData2DLength) : text;
}

// !(v >= 0) and !(v > 0) reject NaN as well.
void GeneratorEngine::SetImageWidth(float v) {
    if (!(v >= 0)) throw BarcodeException("The image width must not be negative.");
    imageWidth_ = v;
}
void GeneratorEngine::SetImageHeight(float v) {
    if (!(v >= 0)) throw BarcodeException("The image height must not be negative.");
    imageHeight_ = v;
}
void GeneratorEngine::SetBorderWidth(float v) {
    if (!(v >= 0)) throw BarcodeException("The border width must not be negative.");
    borderWidth_ = v;
}
void GeneratorEngine::SetSupplementSpace(float v) {
    if (!(v >= 0)) throw BarcodeException("The supplement space must not be negative.");
    supplementSpace_ = v;
}
void GeneratorEngine::SetTextMargin(float v) {
    if (!(v >= 0)) throw BarcodeException("The text margin must not be negative.");
    textMargin_ = v;
}
void GeneratorEngine::SetXDimension(float v) {
    // Zero is refused from here on, while the setters above accept it.
    if (!(v > 0)) throw BarcodeException("The module width (X) must be greater than 0.");
    xDimension_ = v;
}
void GeneratorEngine::SetYDimension(float v) {
    if (!(v > 0)) throw BarcodeException("The row height (Y) must be greater than 0.");
    yDimension_ = v;
}
void GeneratorEngine::SetBarHeight(float v) {
    if (!(v > 0)) throw BarcodeException("The bar height must be greater than 0.");
    barHeight_ = v;
}
void GeneratorEngine::SetWideNarrowRatio(float v) {
    if (!(v > 0)) throw BarcodeException("The wide to narrow ratio must be greater than 0.");
    wideNarrowRatio_ = v;
}

void GeneratorEngine::SetAztecErrorCorrection(int32_t v) {
    // Out-of-range values are moved to the nearest limit instead of raising a failure: 3 becomes
    // 5, 120 becomes 95.
    aztecErrorCorrection_ = v <= 5 ? 5 : (v >= 95 ? 95 : v);
}

std::shared_ptr<BarcodeRenderer> GeneratorEngine::CreateRenderer() {
    // Replaces the renderer of an earlier call. If the factory throws because the flag has no
    // encoder, the assignment does not happen and the earlier renderer stays.
    Renderer = EncoderFactory::Create(SymbologyFlag, *this);
    return Renderer;
}

// Builds a new renderer on every call, so a changed SymbologyFlag takes effect at the next
// Generate.
std::shared_ptr<graphics::BitmapImage> GeneratorEngine::Generate() { return CreateRenderer()->Render(); }

std::u16string GeneratorEngine::ToString() const {
    // Only the prefix goes through the Latin-1 conversion; data_ is appended as UTF-16, so its
    // characters outside Latin-1 survive.
    return Latin1ToUtf16("Symbology=" + SymbologyTypeName(SymbologyFlag) + ", Data=") + data_;
}

void GeneratorEngine::Dispose() {
    // Drops this engine's references only; a font or caption shared elsewhere lives on. Afterwards
    // these four pointers are null, while the data, the other settings and Renderer remain. A
    // second call has no effect.
    TextFont.reset();
    TopCaption.reset();
    BottomCaption.reset();
    LogoCaption.reset();
}

}  // namespace zelkar::generation
