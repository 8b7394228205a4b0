#pragma once
// Code 128 (ISO/IEC 15417): start character, data in code sets A, B and C
// with automatic switches, check character, stop and termination bar.
//
// Function characters travel out of band: FNC1 is the private-use code unit
// Code128Encoder::kFnc1, which no data character can take (the renderer splits
// every data code unit from 256 upward into two bytes). The letter 'f' is
// always the letter f.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

class Code128Encoder : public BarcodeRenderer {
public:
    static constexpr char16_t kFnc1 = 0xE0F1;
    // The FNC1 label that stands for a leading FNC1 in the display text.
    static constexpr std::u16string_view kFnc1Label = u"[FNC1]";

    // Symbol values.
    static constexpr int32_t kCodeC = 99;
    static constexpr int32_t kCodeB = 100;   // in sets A and C
    static constexpr int32_t kFnc4B = 100;   // in set B
    static constexpr int32_t kCodeA = 101;   // in sets B and C
    static constexpr int32_t kFnc4A = 101;   // in set A
    static constexpr int32_t kFnc1Value = 102;
    static constexpr int32_t kStartA = 103;
    static constexpr int32_t kStartB = 104;
    static constexpr int32_t kStartC = 105;
    static constexpr int32_t kStop = 106;

    explicit Code128Encoder(GeneratorEngine& engine) : BarcodeRenderer(engine) {}

    std::u16string Encode(const std::u16string& text) override;

    // The symbol values from start to stop, check character included when the
    // check mode asks for it (CheckText is set then). BarcodeException for
    // check mode 4 and for code units above 255 other than kFnc1.
    std::vector<int32_t> SymbolValues(std::u16string_view text);
    // The module pattern of the values ('1' dark, '0' light module) with the
    // termination bar.
    static std::u16string ValuesToPattern(const std::vector<int32_t>& values);
    // Entry v: the 11 modules of symbol value v (106: the stop without its
    // final two-module bar).
    static const std::array<std::u16string, 107>& Patterns();
    // The Code 128 check value of a value sequence (start weighted 1).
    static int32_t CheckValue(const std::vector<int32_t>& values);

protected:
    std::u16string BuildPattern(std::u16string_view text);

private:
    enum CodeSet { kSetA = 1, kSetB = 2, kSetC = 3 };
    struct State {
        std::u16string rest;
        size_t pos = 0;
        CodeSet set = kSetB;
        std::vector<int32_t> values;
        bool Done() const { return pos >= rest.size(); }
        size_t Left() const { return rest.size() - pos; }
    };
    void ChooseStart(State& state) const;
    static void StepSetC(State& state);
    static void TrySwitchToSetC(State& state);
    static void StepSetB(State& state);
    static void StepSetA(State& state);
};

}  // namespace zelkar::generation
