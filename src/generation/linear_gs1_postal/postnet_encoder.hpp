#pragma once
// POSTNET and PLANET, the height-modulated barcodes of the US Postal Service:
// start bar, five bars per digit, a mod-10 check digit and a stop bar. Every
// bar and every gap is one module; tall bars are '1', short bars '.'.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

// The design both symbologies share; they differ in their digit table, their
// digit limit and the short-bar setting they read.
class HeightModulatedEncoder : public BarcodeRenderer {
public:
    static constexpr std::u16string_view StartPattern = u"10";
    static constexpr std::u16string_view StopPattern = u"1";

    // The digits taken (at most MaxDigits), their patterns, the check digit's
    // pattern and the stop; DisplayText the digits, CheckText the check digit.
    std::u16string Encode(const std::u16string& text) override;
    // X dimension in inches (0.015..0.025, else 0.02) to whole pixels, at least one.
    void ComputeModuleWidth() override;
    // Bar height 0.115..0.135 inch (else 0.125) and short bar 0.04..0.06 inch
    // (else 0.05), both truncated to pixels.
    void ComputeBarHeight() override;

    // (10 - sum mod 10) mod 10.
    static int32_t CheckDigit(std::u16string_view digits);

protected:
    HeightModulatedEncoder(GeneratorEngine& engine, size_t maxDigits, const std::array<std::u16string, 10>& digits,
                           float shortBarSetting)
        : BarcodeRenderer(engine), maxDigits_(maxDigits), digits_(digits), shortBarSetting_(shortBarSetting) {}

private:
    size_t maxDigits_;
    const std::array<std::u16string, 10>& digits_;
    float shortBarSetting_;
};

class PostNetEncoder : public HeightModulatedEncoder {
public:
    static constexpr size_t MaxDigits = 11;
    explicit PostNetEncoder(GeneratorEngine& engine);
    // Entry d: the ten symbols of digit d (two tall bars of five).
    static const std::array<std::u16string, 10>& DigitPatterns();
};

class PlanetEncoder : public HeightModulatedEncoder {
public:
    static constexpr size_t MaxDigits = 13;
    explicit PlanetEncoder(GeneratorEngine& engine);
    // Entry d: the ten symbols of digit d (three tall bars of five).
    static const std::array<std::u16string, 10>& DigitPatterns();
};

}  // namespace zelkar::generation
