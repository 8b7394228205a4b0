#pragma once
// The Code 128 definition (ISO/IEC 15417): data characters 0-102 of six
// elements and eleven modules, the start characters A, B and C (103-105) and
// the seven-element stop (106). The GS1-128 definition differs only in its
// read type.

#include <cstdint>

#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

class Code128Definition : public MultiWidthDefinition {
public:
    static constexpr int16_t kStartA = 103;
    static constexpr int16_t kStartB = 104;
    static constexpr int16_t kStartC = 105;
    static constexpr int16_t kStop = 106;

    // Element widths of value v, bar first (106: the stop with its final bar).
    static const char* WidthsOf(int32_t value);

    static const Code128Definition& Instance();
    static const Code128Definition& Gs1();
    const Code128Definition* AsCode128() const override { return this; }

    uint64_t GetReadType() const override { return readType_; }
    int32_t GetMinElementCount() const override { return 19; }
    float GetQuietZone() const override { return 5.0f; }
    float GetMinWideRatio() const override { return 1.8f; }
    float GetMaxWideRatio() const override { return 4.3f; }
    int32_t GetCharacterKeyMin() const override { return 1; }
    int32_t GetCharacterKeyMax() const override { return 5; }
    int32_t GetStartKeyMin() const override { return 2; }
    int32_t GetStartKeyMax() const override { return 3; }
    int32_t GetStopKeyMin() const override { return 3; }
    int32_t GetStopKeyMax() const override { return 3; }
    int32_t GetStartElementCount() const override { return 6; }
    int32_t GetStopElementCount() const override { return 7; }
    int32_t GetCharacterElementCount() const override { return 6; }
    int32_t GetMaxModules() const override { return 4; }

private:
    explicit Code128Definition(uint64_t readType);
    uint64_t readType_;
};

}  // namespace zelkar::recognition
