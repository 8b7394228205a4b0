/*
 * Encodes EAN-13, EAN-8, UPC-A, UPC-E and the ISBN, ISSN and ISMN numbers, and draws their digits.
 * Encode filters the input to a set number of digits, builds the modules from the digit sets, and
 * leaves DisplayText and CheckText behind. DrawText gets the place of each digit group from
 * ComputeTextLayout, which reads these two members, so Encode has to run first. EAN-13, EAN-8 and
 * UPC-A share one encoding and one layout routine driven by small tables; UPC-E has its own for
 * both.
 */
#include "generation/linear/ean_upc_encoders.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/text_drawing.hpp"
#include "graphics/brushes.hpp"
#include "graphics/clip_region.hpp"
#include "graphics/graphics_context.hpp"
#include "symbology/check_digit.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

// Both ends are inclusive. A range that starts past the end gives an empty string, and one that
// overlaps the end is cut short.
std::u16string Sub(const std::u16string& text, size_t first, size_t last) {
    if (first >= text.size()) return {};
    return text.substr(first, last - first + 1);
}

// Group offset: centre the measured group in its G pixels when it is narrower.
float GroupOffset(float w, float g) { return w < g ? (g - w) / 2 : 0.0f; }

// Position 2 suppresses the drawing, but the height is still filled in because DrawText returns it
// either way. Position 1 sets the text on the bottom edge of the bars: with b = 100 and h = 12 the
// line starts at 88.
EanTextLayout StartLayout(float h, float b, float t, int32_t textPosition) {
    EanTextLayout layout;
    layout.height = h;
    layout.drawn = textPosition != 2;
    layout.lineY = textPosition == 1 ? b - h : t;
    return layout;
}

// The group bands clear the full text height, the strip only the lower half but across the whole
// symbol. With b = 100 and h = 12 the digit bars end at 88 and the guard bars at 94, which makes
// the guards longer.
void AddBands(EanTextLayout& layout, std::initializer_list<std::pair<float, float>> bands, float stripWidth, float b) {
    const float h = layout.height;
    for (const auto& [x, width] : bands) layout.bands.push_back({x, b - h, width, h});
    layout.bands.push_back({0, b - h / 2, stripWidth, h / 2});
}

// Where the digits of EAN-13, EAN-8 and UPC-A stand, in modules from the
// symbol origin: the width of a group's band, the x of the left and right
// bands, the strip across the symbol, the digits of each group, and the
// leading digit at (-W - (parts - 1)) / parts (no leading digit for 0).
struct TextGroups {
    float GroupModules;
    float LeftModules;
    float RightModules;
    float StripModules;
    size_t LeftFirst, LeftLast, RightFirst, RightLast;
    float LeadingParts;
    // The check text stands right of the symbol (UPC-A), else it ends the right group.
    bool CheckBeside;
};

// Guard, left half, centre, right half and guard are 3 + 42 + 5 + 42 + 3 = 95 modules, so the
// right half starts at 50. Digit 0 leads, 1 to 6 stand left, 7 to 11 and the check right.
constexpr TextGroups kEan13Groups{42, 3, 50, 95, 1, 6, 7, 11, 6, false};
// Four digits of 7 modules in each half: 3 + 28 + 5 + 28 + 3 = 67.
constexpr TextGroups kEan8Groups{28, 3, 36, 67, 0, 3, 4, 6, 0, false};
// The first digit and the check are shown outside the symbol. The left band therefore starts at 3
// + 7 = 10, past the first digit's bars, and each band spans five digits, 35 modules.
constexpr TextGroups kUpcaGroups{35, 10, 50, 95, 1, 5, 6, 10, 5, true};

EanTextLayout LayoutGroups(const TextGroups& g, const std::u16string& display, const std::u16string& check, float w,
                           float h, float x, float b, float t, int32_t textPosition) {
    EanTextLayout layout = StartLayout(h, b, t, textPosition);
    if (!layout.drawn) return layout;
    // One offset serves both groups. With x = 2 and w = 60 an EAN-13 band is 84 wide, so o is 12
    // and the groups start at 18 and 112.
    const float o = GroupOffset(w, g.GroupModules * x);
    if (g.LeadingParts > 0) {
        // If w spans six digits, the leading digit ends just left of the bars: for w = 60 and 6
        // parts it starts at -65 / 6, about -10.8, and is 10 wide.
        layout.leading = EanTextLayout::Piece{Sub(display, 0, 0), (-w - (g.LeadingParts - 1)) / g.LeadingParts};
    }
    AddBands(layout, {{g.LeftModules * x, g.GroupModules * x}, {g.RightModules * x, g.GroupModules * x}},
             g.StripModules * x, b);
    layout.groups.push_back({Sub(display, g.LeftFirst, g.LeftLast), g.LeftModules * x + o});
    if (g.CheckBeside) {
        layout.groups.push_back({Sub(display, g.RightFirst, g.RightLast), g.RightModules * x + o});
        layout.groups.push_back({check, g.StripModules * x});
    } else {
        layout.groups.push_back({Sub(display, g.RightFirst, g.RightLast) + check, g.RightModules * x + o});
    }
    return layout;
}

}  // namespace

// ---- Shared -----------------------------------------------------------------

std::optional<std::u16string> EanUpcEncoderBase::DecideCheck(std::u16string_view digits) {
    if (Engine.UseChecksum == 4 && CheckDigitFactory::IsCheckMandatory(Symbology)) {
        CheckDigitFactory::ThrowCheckRequired(Symbology);
    }
    if (Engine.UseChecksum != 1 && Engine.UseChecksum != 2) return std::nullopt;
    auto check = CheckDigitFactory::CheckTextFor(Symbology, digits);
    // Stored for the text layout and also returned, since an empty result tells the caller to add
    // no check digit.
    if (check) CheckText = *check;
    return check;
}

float EanUpcEncoderBase::DrawText(graphics::GraphicsContext& graphics, float barsBottom,
                                  const graphics::SolidBrush& textBrush, const graphics::SolidBrush& backgroundBrush,
                                  SymbolLayout& layout, const graphics::TextFormat*, float, float y, float, float) {
    auto drawing = CurrentTextDrawing();
    const SizeF reference =
        drawing->Measure(std::u16string(ReferenceText()), Engine.TextFont, Engine.Resolution, TextBox{});
    const EanTextLayout text = ComputeTextLayout(reference.Width, reference.Height,
                                                 static_cast<float>(layout.ModuleWidth), barsBottom, y,
                                                 Engine.TextPosition);
    if (!text.drawn) return text.height;
    const uint32_t color = textBrush.GetColor().Value();
    auto drawPiece = [&](const EanTextLayout::Piece& piece) {
        TextBox box;
        box.X = piece.x;
        box.Y = text.lineY;
        drawing->Draw(graphics, piece.text, Engine.TextFont, color, box);
    };
    // The leading digit starts left of the bands, which begin at x = 0 or later. The groups stand
    // inside them and must wait until the bands are cleared, or they would be wiped out.
    if (text.leading) drawPiece(*text.leading);
    // EAN-13 (and the numbers built on it) keeps a transparent background
    // transparent in the bands; the others paint them with the brush.
    const bool clearToTransparent =
        dynamic_cast<const Ean13Encoder*>(this) != nullptr && (backgroundBrush.GetColor().Value() >> 24) == 0;
    for (const EanTextLayout::Band& band : text.bands) {
        if (clearToTransparent) {
            // Under ordinary blending a fill with alpha 0 would leave the bars showing, so the
            // band is clipped and cleared instead.
            graphics.SetClipRectangle(band.x, band.y, band.width, band.height);
            graphics.Clear(graphics::ArgbColor::FromArgb(0x00FFFFFFu));
            const graphics::ClipRegion everything;
            // Without this reset the later bands and digits would be cut to the band just cleared.
            graphics.SetClipRegion(&everything, graphics::CombineMode::kReplace);
        } else {
            graphics.FillRectangle(&backgroundBrush, band.x, band.y, band.width, band.height);
        }
    }
    for (const EanTextLayout::Piece& piece : text.groups) drawPiece(piece);
    return text.height;
}

// Needs at least DataDigits characters, all of them digits, since each one less '0' is used as a
// table index.
std::u16string EanUpcEncoderBase::EncodeHalves(const SymbolHalves& halves, const std::u16string& d) {
    DisplayText = d;
    // With a parity digit, d[0] gets no bars of its own and is carried by the choice of sets in
    // the left half. A leading 4 selects ABAABB, so d[1] comes from set A and d[2] from set B.
    const size_t first = halves.ParityDigit ? 1 : 0;
    const std::u16string_view parity =
        halves.ParityDigit ? Ean13Encoder::ParityPatterns()[static_cast<size_t>(d[0] - u'0')] : u"AAAAAA";
    std::u16string pattern(EncoderTextHelper::NormalGuard);
    for (size_t i = 0; i < halves.LeftDigits; ++i) {
        const auto& set = parity[i] == u'A' ? EncoderTextHelper::SetA() : EncoderTextHelper::SetB();
        pattern += set[static_cast<size_t>(d[first + i] - u'0')];
    }
    pattern += EncoderTextHelper::CentreGuard;
    for (size_t i = first + halves.LeftDigits; i < halves.DataDigits; ++i) {
        pattern += EncoderTextHelper::SetC()[static_cast<size_t>(d[i] - u'0')];
    }
    // The check is the last digit of the right half, so it is drawn from set C like the digits
    // before it.
    if (const auto check = DecideCheck(d)) {
        pattern += EncoderTextHelper::SetC()[static_cast<size_t>((*check)[0] - u'0')];
    }
    pattern += EncoderTextHelper::NormalGuard;
    return pattern;
}

// ---- EAN-13 -----------------------------------------------------------------

const std::array<std::u16string_view, 10>& Ean13Encoder::ParityPatterns() {
    static constexpr std::array<std::u16string_view, 10> kPatterns = {
        u"AAAAAA", u"AABABB", u"AABBAB", u"AABBBA", u"ABAABB", u"ABBAAB", u"ABBBAA", u"ABABAB", u"ABABBA", u"ABBABA",
    };
    return kPatterns;
}

std::u16string Ean13Encoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::FilterAndPad(text, EncoderTextHelper::Digits, 12, false);
}

std::u16string Ean13Encoder::Encode(const std::u16string& text) { return EncodeDigits(text); }

// The qualified call fixes the EAN-13 filter, whatever a derived class overrides. ISBN, ISSN and
// ISMN come in here with their prefix in place.
std::u16string Ean13Encoder::EncodeDigits(const std::u16string& text) {
    return EncodeHalves(kEan13Halves, Ean13Encoder::FilterInput(text));
}

EanTextLayout Ean13Encoder::ComputeTextLayout(float w, float h, float x, float b, float t,
                                              int32_t textPosition) const {
    return LayoutGroups(kEan13Groups, DisplayText, CheckText, w, h, x, b, t, textPosition);
}

// ---- EAN-8 ------------------------------------------------------------------

std::u16string Ean8Encoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::FilterAndPad(text, EncoderTextHelper::Digits, 7, false);
}

std::u16string Ean8Encoder::Encode(const std::u16string& text) {
    return EncodeHalves(kEan8Halves, Ean8Encoder::FilterInput(text));
}

EanTextLayout Ean8Encoder::ComputeTextLayout(float w, float h, float x, float b, float t,
                                             int32_t textPosition) const {
    return LayoutGroups(kEan8Groups, DisplayText, CheckText, w, h, x, b, t, textPosition);
}

// ---- UPC-A ------------------------------------------------------------------

std::u16string UpcaEncoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::FilterAndPad(text, EncoderTextHelper::Digits, 11, false);
}

std::u16string UpcaEncoder::Encode(const std::u16string& text) {
    return EncodeHalves(kUpcaHalves, UpcaEncoder::FilterInput(text));
}

EanTextLayout UpcaEncoder::ComputeTextLayout(float w, float h, float x, float b, float t,
                                             int32_t textPosition) const {
    return LayoutGroups(kUpcaGroups, DisplayText, CheckText, w, h, x, b, t, textPosition);
}

// ---- UPC-E ------------------------------------------------------------------

const std::array<std::u16string_view, 10>& UpceEncoder::ParityPatterns() {
    static constexpr std::array<std::u16string_view, 10> kPatterns = {
        u"BBBAAA", u"BBABAA", u"BBAABA", u"BBAAAB", u"BABBAA", u"BAABBA", u"BAAABB", u"BABABA", u"BABAAB", u"BAABAB",
    };
    return kPatterns;
}

std::u16string UpceEncoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::FilterAndPad(text, EncoderTextHelper::Digits, 6, false);
}

// Takes the leading 0 and the six digits and returns the 11 UPC-A digits without the check, or an
// empty string if there is no expansion. The last digit tells where the dropped zeros go back.
std::u16string UpceEncoder::ExpandToUpca(std::u16string_view m) {
    if (m.size() != 7 || m[0] != u'0') return {};
    const std::u16string s(m);
    auto at = [&](size_t i) { return std::u16string(1, s[i]); };
    switch (m[6]) {
        case u'0':
        case u'1':
        case u'2':
            // 0123451 becomes 012 + 1 + 0000 + 345 = 01210000345.
            return s.substr(0, 3) + at(6) + u"0000" + s.substr(3, 3);
        case u'3':
            // Such a number already has a form that ends in 0, 1 or 2: 0120453 would give
            // 01200000045, the same as 0120450.
            if (m[3] == u'0' || m[3] == u'1' || m[3] == u'2') return {};
            return s.substr(0, 4) + u"00000" + s.substr(4, 2);
        case u'4':
            // 0123454 becomes 01234 + 00000 + 5.
            return s.substr(0, 5) + u"00000" + at(5);
        case u'5':
        case u'6':
        case u'7':
        case u'8':
        case u'9':
            // 0123457 becomes 012345 + 0000 + 7; here the last digit is itself part of the number.
            return s.substr(0, 6) + u"0000" + at(6);
        default:
            return {};
    }
}

std::u16string UpceEncoder::Encode(const std::u16string& text) {
    const std::u16string d = UpceEncoder::FilterInput(text);
    DisplayText = d;
    const std::u16string upca = ExpandToUpca(u"0" + d);
    if (Engine.UseChecksum == 4) CheckDigitFactory::ThrowCheckRequired(Symbology);
    std::optional<std::u16string> check;
    if (Engine.UseChecksum == 1 || Engine.UseChecksum == 2) check = CheckDigitFactory::CheckTextFor(Symbology, upca);
    // The check cannot be left out: it has no bars of its own, and the parity pattern below is
    // chosen by it.
    if (!check) throw BarcodeException(DescribeType() + " UPC-E needs the check digit of its UPC-A expansion.");
    CheckText = *check;
    // Input 123451 expands to 01210000345, whose UPC-A check digit is 4, so the six digits follow
    // BABBAA.
    const std::u16string_view parity = ParityPatterns()[static_cast<size_t>((*check)[0] - u'0')];
    std::u16string pattern(EncoderTextHelper::NormalGuard);
    for (size_t i = 0; i < 6; ++i) {
        const auto& set = parity[i] == u'A' ? EncoderTextHelper::SetA() : EncoderTextHelper::SetB();
        pattern += set[static_cast<size_t>(d[i] - u'0')];
    }
    pattern += EndGuard;
    return pattern;
}

EanTextLayout UpceEncoder::ComputeTextLayout(float w, float h, float x, float b, float t,
                                             int32_t textPosition) const {
    EanTextLayout layout = StartLayout(h, b, t, textPosition);
    if (!layout.drawn) return layout;
    const float o = GroupOffset(w, 42 * x);
    // The 0 is the digit that Encode puts before the six for the expansion; DisplayText does not
    // hold it.
    layout.leading = EanTextLayout::Piece{u"0", (-w - 5) / 6};
    // Guard, six digits and end guard are 3 + 42 + 6 = 51 modules, and the check stands right
    // after them.
    AddBands(layout, {{3 * x, 42 * x}}, 51 * x, b);
    layout.groups.push_back({Sub(DisplayText, 0, 5), 3 * x + o});
    layout.groups.push_back({CheckText, 51 * x});
    return layout;
}

// ---- ISBN, ISSN, ISMN -------------------------------------------------------

namespace {

std::u16string WithPrefix(const std::u16string& text, std::u16string_view prefix) {
    std::u16string digits = EncoderTextHelper::FilterAndPad(text, EncoderTextHelper::Digits, 12, false);
    // Digits that already begin with the prefix are kept, so it is not doubled. Otherwise the
    // result is longer than 12 digits, and EncodeDigits runs the 12-digit filter once more.
    if (digits.compare(0, prefix.size(), prefix) == 0) return digits;
    return std::u16string(prefix) + digits;
}

}  // namespace

std::u16string IsbnEncoder::AddPrefix(const std::u16string& text) { return WithPrefix(text, Prefix); }
std::u16string IssnEncoder::AddPrefix(const std::u16string& text) { return WithPrefix(text, Prefix); }
std::u16string IsmnEncoder::AddPrefix(const std::u16string& text) { return WithPrefix(text, Prefix); }

std::u16string IsbnEncoder::Encode(const std::u16string& text) { return EncodeDigits(AddPrefix(text)); }
std::u16string IssnEncoder::Encode(const std::u16string& text) { return EncodeDigits(AddPrefix(text)); }
std::u16string IsmnEncoder::Encode(const std::u16string& text) { return EncodeDigits(AddPrefix(text)); }

}  // namespace zelkar::generation
