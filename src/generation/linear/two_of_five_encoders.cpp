/*
 * Encodes the 2 of 5 family, in which each digit is five elements, two of them wide. Standard,
 * IATA and Matrix 2 of 5 write digit by digit, while the Interleaved family, Identcode and
 * Leitcode write pairs, with the first digit in the bars and the second in the spaces. Each Encode
 * filters the text, asks TwoOfFiveAddsCheck whether a check digit belongs to the symbol, and puts
 * the digit patterns between start and stop. Several methods branch on the exact dynamic type, so
 * a new subclass can change guards or lengths without overriding anything. ITF-14 and ITF-6 also
 * draw bearer bars from the finished layout.
 */
#include "generation/linear/two_of_five_encoders.hpp"

#include <cmath>
#include <typeinfo>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/linear/code93_encoders.hpp"
#include "graphics/brushes.hpp"
#include "graphics/graphics_context.hpp"
#include "graphics/paints.hpp"
#include "symbology/check_digit.hpp"
#include "util/errors.hpp"

namespace zelkar::generation {

namespace {

// The 2 of 5 digit patterns (ISO/IEC 16390): two wide elements of five.
constexpr std::array<std::u16string_view, 10> kTwoOfFive = {
    u"nnwwn", u"wnnnw", u"nwnnw", u"wwnnn", u"nnwnw", u"wnwnn", u"nwwnn", u"nnnww", u"wnnwn", u"nwnwn",
};

// Both arguments must hold at least five elements, because the indexes are not checked.
std::u16string Interleave(std::u16string_view bars, std::u16string_view spaces) {
    std::u16string out;
    for (size_t i = 0; i < 5; ++i) {
        out.push_back(bars[i]);
        out.push_back(spaces[i]);
    }
    return out;
}

// Takes values 0 to 99 only, since the tens digit indexes the table directly. Value 12 combines
// "wnnnw" for the bars with "nwnnw" for the spaces into "wnnwnnnnww".
std::u16string PairOf(const std::array<std::u16string_view, 10>& digits, int32_t value) {
    return Interleave(digits[static_cast<size_t>(value / 10)], digits[static_cast<size_t>(value % 10)]);
}

// Start + pair patterns + stop over an even count of digits.
std::u16string Pairs(const std::u16string& digits, const std::array<std::u16string_view, 10>& table,
                     std::u16string_view start, std::u16string_view stop) {
    std::u16string pattern(start);
    for (size_t i = 0; i < digits.size(); i += 2) {
        // A lone last digit has no spaces to pair with, so an odd count throws instead of giving a
        // shortened symbol.
        if (i + 1 >= digits.size()) throw ArgumentOutOfRangeException("The last digit has no partner in its pair.");
        const int32_t value = (digits[i] - u'0') * 10 + (digits[i + 1] - u'0');
        pattern += EncoderTextHelper::WideNarrowToModules(PairOf(table, value));
    }
    pattern += stop;
    return pattern;
}

// substr throws when the start lies beyond the end; this returns an empty string, which lets
// LeitcodeEncoder format texts of any length.
std::u16string Sub(const std::u16string& text, size_t first, size_t count = std::u16string::npos) {
    return first >= text.size() ? std::u16string() : text.substr(first, count);
}

}  // namespace

// The first group adds a check digit only in mode 2, the second in modes 1 and 2. Flags not
// listed, ITF6 among them, get none in any mode.
bool TwoOfFiveAddsCheck(SymbologyType flag, int32_t mode) {
    using S = SymbologyType;
    switch (flag) {
        case S::Standard2of5:
        case S::Interleaved2of5:
        case S::ItalianPost25:
        case S::Matrix2of5:
            return mode == 2;
        case S::IATA2of5:
        case S::ITF14:
        case S::OPC:
        case S::DeutschePostIdentcode:
        case S::DeutschePostLeitcode:
            return mode == 1 || mode == 2;
        default:
            return false;
    }
}

// ---- Standard and IATA 2 of 5 -------------------------------------------------

const std::array<std::u16string_view, 10>& Code25Encoder::DigitPatterns() {
    // Five bars from the 2 of 5 code, each followed by a narrow space.
    static constexpr std::array<std::u16string_view, 10> kPatterns = {
        u"nnnnwnwnnn", u"wnnnnnnnwn", u"nnwnnnnnwn", u"wnwnnnnnnn", u"nnnnwnnnwn",
        u"wnnnwnnnnn", u"nnwnwnnnnn", u"nnnnnnwnwn", u"wnnnnnwnnn", u"nnwnnnwnnn",
    };
    return kPatterns;
}

std::u16string Code25Encoder::FilterInput(const std::u16string& text) {
    return EncoderTextHelper::KeepAllowedChars(text, EncoderTextHelper::Digits);
}

std::u16string Code25Encoder::Encode(const std::u16string& text) {
    std::u16string digits = FilterInput(text);
    DisplayText = digits;
    // Only an object of exactly this class gets the Standard guards; any subclass, such as
    // Iata2of5Encoder, gets the IATA ones. The check rule below depends on Symbology instead, so
    // class and flag have to agree.
    const bool standard = typeid(*this) == typeid(Code25Encoder);
    std::u16string pattern(standard ? StandardStart : IataStart);
    if (TwoOfFiveAddsCheck(Symbology, Engine.UseChecksum)) {
        if (const auto check = CheckDigitFactory::CheckTextFor(Symbology, digits)) {
            CheckText = *check;
            digits += *check;
        }
    }
    // The check digit, if added, is encoded like any other digit, but DisplayText was stored
    // without it.
    for (char16_t c : digits) {
        pattern += EncoderTextHelper::WideNarrowToModules(DigitPatterns()[static_cast<size_t>(c - u'0')]);
    }
    pattern += standard ? StandardStop : IataStop;
    return pattern;
}

// ---- Interleaved 2 of 5 family ------------------------------------------------

Interleaved25Encoder::Interleaved25Encoder(GeneratorEngine& engine) : BarcodeRenderer(engine), DigitPatterns(kTwoOfFive) {}

// Reads the table held by this object, not the shared constant, so a change to the DigitPatterns
// member affects the pairs encoded afterwards.
std::u16string Interleaved25Encoder::PairPattern(int32_t value) const { return PairOf(DigitPatterns, value); }

std::u16string Interleaved25Encoder::FilterInput(const std::u16string& text) {
    // OPC and the ITF types ask for fixed lengths that suit pairing: 9 or 13 digits leave room for
    // one check digit, and the 6 of ITF-6 are already even. The dynamic_cast also accepts classes
    // derived from Itf14Encoder, but the 6 applies to exactly Itf6Encoder. The other types keep
    // however many digits the text has.
    if (typeid(*this) == typeid(OpcEncoder)) {
        return EncoderTextHelper::FilterAndPad(text, EncoderTextHelper::Digits, 9, false);
    }
    if (dynamic_cast<const Itf14Encoder*>(this) != nullptr) {
        const int32_t length = typeid(*this) == typeid(Itf6Encoder) ? 6 : 13;
        return EncoderTextHelper::FilterAndPad(text, EncoderTextHelper::Digits, length, false);
    }
    return EncoderTextHelper::KeepAllowedChars(text, EncoderTextHelper::Digits);
}

std::u16string Interleaved25Encoder::Encode(const std::u16string& text) {
    std::u16string digits = FilterInput(text);
    DisplayText = digits;
    const bool addCheck = Symbology != SymbologyType::ITF6 && TwoOfFiveAddsCheck(Symbology, Engine.UseChecksum);
    if (!addCheck) {
        // Pairs need an even count, so "123" is encoded as "0123".
        if (digits.size() % 2 == 1) digits.insert(digits.begin(), u'0');
    } else {
        // Here the count must be odd before the check digit completes the last pair: "1234"
        // becomes "01234" plus the check digit. The zero goes in first, so the check is calculated
        // over it too. DisplayText was stored earlier and does not show the zero.
        if (digits.size() % 2 == 0) digits.insert(digits.begin(), u'0');
        if (const auto check = CheckDigitFactory::CheckTextFor(Symbology, digits)) {
            CheckText = *check;
            digits += *check;
        }
    }
    // Must follow the check step, because CheckText is joined here in the form the subclass
    // chooses.
    DisplayText = JoinCheckDigit(GetDisplayText(), CheckText);
    std::u16string pattern(Start);
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        const int32_t value = (digits[i] - u'0') * 10 + (digits[i + 1] - u'0');
        pattern += EncoderTextHelper::WideNarrowToModules(PairPattern(value));
    }
    pattern += Stop;
    return pattern;
}

// By default the check digit stays out of the display text, although the bars contain it; the
// subclasses that show it override this.
std::u16string Interleaved25Encoder::JoinCheckDigit(const std::u16string& display, const std::u16string&) {
    return display;
}

std::u16string ItalianPost25Encoder::JoinCheckDigit(const std::u16string& display, const std::u16string& check) {
    return display + std::u16string(Separator) + check;
}

std::u16string OpcEncoder::JoinCheckDigit(const std::u16string& display, const std::u16string& check) {
    return display + check;
}

std::u16string Itf14Encoder::JoinCheckDigit(const std::u16string& display, const std::u16string& check) {
    return display + check;
}

BearerBars Itf14Encoder::ComputeBearerBars() const {
    const SymbolLayout& l = LayoutInfo;
    const int32_t w = l.WideWidth;
    const int32_t h = l.BarHeight;
    const float x = l.Width;
    float y = l.OriginY;
    // With text position 0 the bars occupy the bottom of the symbol, so their top is the symbol
    // height less the bar height below the origin.
    if (Engine.TextPosition == 0) y += l.SymbolSize.Height - static_cast<float>(h);
    const int32_t half = w / 2;
    BearerBars bars;
    bars.penWidth = static_cast<float>(w);
    if (Engine.ITF14BearerBars == 2) {
        bars.kind = BearerBars::Kind::Lines;
        bars.x0 = 0;
        bars.x1 = x;
        // The coordinates are the middle of the stroke, moved in by half the pen and then out by
        // one pixel. With pen 4, bar height 100 and y 0, the lines lie at 1 and 99.
        bars.y0 = std::trunc(static_cast<float>(half) + y - 1);
        bars.y1 = std::trunc(y + static_cast<float>(h) - static_cast<float>(half) + 1);
    } else if (Engine.ITF14BearerBars == 1) {
        bars.kind = BearerBars::Kind::Rectangle;
        const float top = std::trunc(static_cast<float>(half) + y - 1);
        // The sides are inset by half the pen, so an even-width stroke ends flush with the symbol
        // edges: with pen 4 they run from 2 to the width less 2.
        bars.x0 = static_cast<float>(half);
        bars.y0 = top;
        bars.x1 = static_cast<float>(half) + (x - static_cast<float>(w));
        bars.y1 = top + static_cast<float>(h - w + 2);
    }
    return bars;
}

void Itf14Encoder::DrawDecorations(graphics::GraphicsContext& graphics) {
    const BearerBars bars = ComputeBearerBars();
    // Any ITF14BearerBars setting other than 1 or 2 leaves the kind at None, and nothing is drawn.
    if (bars.kind == BearerBars::Kind::None) return;
    raster::Canvas* canvas = graphics.NativeCanvas();
    if (canvas == nullptr) return;
    auto pen = graphics::Pen::FromBrush(
        std::make_shared<graphics::SolidBrush>(graphics::ArgbColor::FromArgb(Engine.BarColor)), bars.penWidth);
    const raster::Paint paint = graphics::PenPaintBuilder::CreateStrokePaint(pen.get(), 1);
    if (bars.kind == BearerBars::Kind::Lines) {
        canvas->DrawLine(bars.x0, bars.y0, bars.x1, bars.y0, paint);
        canvas->DrawLine(bars.x0, bars.y1, bars.x1, bars.y1, paint);
    } else {
        canvas->DrawRect(raster::Rect{bars.x0, bars.y0, bars.x1, bars.y1}, paint);
    }
}

// ---- Matrix 2 of 5 --------------------------------------------------------------

const Matrix2of5Encoder::Tables& Matrix2of5Encoder::Patterns() {
    static const Tables tables = [] {
        Tables t;
        t.start = WideNarrowPattern::ToModules(u"wnnnnn");
        t.stop = WideNarrowPattern::ToModules(u"wnnnn");
        // The five elements run from bar to bar, so the added narrow space separates a digit from
        // the next one. The start pattern has six elements for the same reason, while the stop
        // ends on a bar.
        for (size_t d = 0; d < 10; ++d) t.digits[d] = WideNarrowPattern::ToModules(std::u16string(kTwoOfFive[d]) + u"n");
        return t;
    }();
    return tables;
}

std::u16string Matrix2of5Encoder::Encode(const std::u16string& text) {
    // This class does not override FilterInput, so the non-digits are removed here.
    std::u16string digits = EncoderTextHelper::KeepAllowedChars(text, EncoderTextHelper::Digits);
    DisplayText = digits;
    const Tables& t = Patterns();
    std::u16string pattern = t.start;
    if (TwoOfFiveAddsCheck(Symbology, Engine.UseChecksum)) {
        if (const auto check = CheckDigitFactory::CheckTextFor(Symbology, digits)) {
            CheckText = *check;
            digits += *check;
        }
    }
    for (char16_t c : digits) {
        const int32_t v = c - u'0';
        // Guards the table index: a character outside 0 to 9, which could only come from the check
        // text, is skipped.
        if (v < 0 || v > 9) continue;
        pattern += t.digits[static_cast<size_t>(v)];
    }
    pattern += t.stop;
    return pattern;
}

// ---- Identcode and Leitcode -----------------------------------------------------

const std::array<std::u16string_view, 10>& IdentcodeEncoder::DigitPatterns() {
    static constexpr std::array<std::u16string_view, 10> kPatterns = kTwoOfFive;
    return kPatterns;
}

std::u16string IdentcodeEncoder::PairPattern(int32_t value) { return PairOf(DigitPatterns(), value); }

std::u16string IdentcodeEncoder::FilterInput(const std::u16string& text) {
    // One digit fewer than the full number, so that the check digit makes 12 for Identcode and 14
    // for Leitcode, both even as Pairs requires.
    const int32_t length = typeid(*this) == typeid(LeitcodeEncoder) ? 13 : 11;
    return EncoderTextHelper::FilterAndPad(text, EncoderTextHelper::Digits, length, false);
}

std::u16string IdentcodeEncoder::Encode(const std::u16string& text) {
    std::u16string digits = FilterInput(text);
    if (TwoOfFiveAddsCheck(Symbology, Engine.UseChecksum)) {
        if (const auto check = CheckDigitFactory::CheckTextFor(Symbology, digits)) {
            CheckText = *check;
            digits += *check;
        }
    }
    // Formatting comes after the check step because the shown number includes the check digit,
    // unlike in Code25Encoder. The call is virtual, so Leitcode gets its own grouping from this
    // same method.
    DisplayText = FormatDisplayText(digits);
    return Pairs(digits, DigitPatterns(), Start, Stop);
}

std::u16string IdentcodeEncoder::FormatDisplayText(const std::u16string& t) {
    // The fixed offsets below hold only for 12 characters; with fewer, the later substr calls
    // could throw.
    if (t.size() != 12) return t;
    return t.substr(0, 2) + u"." + t.substr(2, 3) + u" " + t.substr(5, 3) + u"." + t.substr(8, 3) + u" " +
           t.substr(11);
}

std::u16string LeitcodeEncoder::FormatDisplayText(const std::u16string& t) {
    // Missing groups come out empty but their separators remain, so the layout is complete only
    // with 14 digits.
    return Sub(t, 0, 5) + u"." + Sub(t, 5, 3) + u"." + Sub(t, 8, 3) + u"." + Sub(t, 11, 2) + u" " + Sub(t, 13);
}

}  // namespace zelkar::generation
