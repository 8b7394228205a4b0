/*
 * Encodes digits as bars of two heights for POSTNET and PLANET. Both share the
 * HeightModulatedEncoder code and differ in their digit tables, digit limit and short bar setting,
 * which their constructors pass in. Encode joins start, digits, check digit and stop into one
 * pattern, and the two Compute methods set the pixel sizes separately. PLANET uses the POSTNET
 * table with tall and short bars exchanged.
 */
#include "generation/linear_gs1_postal/postnet_encoder.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/linear_gs1_postal/postal_metrics.hpp"
#include "symbology/postal_tables.hpp"

namespace zelkar::generation {

namespace {

// Writes two characters per bar: '1' for tall or '.' for short, then '0' for the space. Bars 00011
// give ".0.0.01010" when tallIsOne is true and "101010.0.0" when it is false.
std::array<std::u16string, 10> BuildPatterns(bool tallIsOne) {
    std::array<std::u16string, 10> table;
    for (size_t d = 0; d < 10; ++d) {
        for (char16_t bar : symbology::kPostnetBars[d]) {
            const bool tall = (bar == u'1') == tallIsOne;
            table[d].push_back(tall ? u'1' : u'.');
            table[d].push_back(u'0');
        }
    }
    return table;
}

}  // namespace

int32_t HeightModulatedEncoder::CheckDigit(std::u16string_view digits) {
    int32_t sum = 0;
    for (char16_t c : digits) sum += c - u'0';
    // The outer remainder turns 10 into 0, which keeps the result a valid index into the digit
    // table. "12345" sums to 15 and gives 5.
    return (10 - sum % 10) % 10;
}

std::u16string HeightModulatedEncoder::Encode(const std::u16string& text) {
    std::u16string digits = EncoderTextHelper::KeepAllowedChars(text, EncoderTextHelper::Digits);
    // Surplus digits are cut, not refused, and the check digit covers only those kept. With no
    // digits left the symbol still has start, a check digit of 0 and stop.
    if (digits.size() > maxDigits_) digits.resize(maxDigits_);
    std::u16string pattern(StartPattern);
    for (char16_t c : digits) pattern += digits_[static_cast<size_t>(c - u'0')];
    const int32_t check = CheckDigit(digits);
    pattern += digits_[static_cast<size_t>(check)];
    pattern += StopPattern;
    DisplayText = digits;
    CheckText = std::u16string(1, static_cast<char16_t>(u'0' + check));
    return pattern;
}

void HeightModulatedEncoder::ComputeModuleWidth() {
    const float dpi = Engine.Resolution.DpiX();
    const float w = postal::InRangeOr(UnitConverter::ToInches(Engine.Unit, dpi, Engine.XDimension()), 0.015f, 0.025f,
                                      0.02f);
    // The nominal 0.02 inch at 300 dpi gives 6 pixels.
    LayoutInfo.ModuleWidth = postal::ModuleWidthFromInches(w, dpi);
}

void HeightModulatedEncoder::ComputeBarHeight() {
    const float dpi = Engine.Resolution.DpiY();
    const float h = postal::InRangeOr(UnitConverter::ToInches(Engine.Unit, dpi, Engine.BarHeight()), 0.115f, 0.135f,
                                      0.125f);
    // Heights are truncated while the module width is rounded: 0.125 inch at 300 dpi is 37.5 and
    // becomes 37 pixels.
    LayoutInfo.BarHeight = postal::TruncatedFromInches(h, dpi);
    const float s = postal::InRangeOr(UnitConverter::ToInches(Engine.Unit, dpi, shortBarSetting_), 0.04f, 0.06f, 0.05f);
    LayoutInfo.ShortBarHeight = postal::TruncatedFromInches(s, dpi);
}

PostNetEncoder::PostNetEncoder(GeneratorEngine& engine)
    : HeightModulatedEncoder(engine, MaxDigits, DigitPatterns(), engine.PostnetShortBarHeight) {}

// The table is built on the first call and lives until the program ends, so the reference given to
// the base constructor stays valid.
const std::array<std::u16string, 10>& PostNetEncoder::DigitPatterns() {
    static const std::array<std::u16string, 10> table = BuildPatterns(true);
    return table;
}

PlanetEncoder::PlanetEncoder(GeneratorEngine& engine)
    : HeightModulatedEncoder(engine, MaxDigits, DigitPatterns(), engine.PlanetShortBarHeight) {}

const std::array<std::u16string, 10>& PlanetEncoder::DigitPatterns() {
    static const std::array<std::u16string, 10> table = BuildPatterns(false);
    return table;
}

}  // namespace zelkar::generation
