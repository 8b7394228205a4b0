#pragma once
// The Code 93 definition (AIM USS-93): 47 characters of three bars and three
// spaces over nine modules, values their character codes and 256-259 for the
// four shift characters ($), (%), (/) and (+); the start and the stop share
// the value of '*'. The stop is read with the termination bar that follows
// it, so that the quiet zone is measured after the symbol's last bar. Both
// Code 93 readers decode against it.

#include <cstdint>
#include <string>

#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

class Code93Definition : public MultiWidthDefinition {
public:
    static constexpr int16_t kStartStop = 42;
    static constexpr int16_t kFirstShift = 256;
    static constexpr int16_t kLastShift = 259;

    static bool IsShift(int32_t value) { return value >= kFirstShift && value <= kLastShift; }
    // The shift token of the generation side for 256-259.
    static std::u16string_view ShiftToken(int32_t value);

    static const Code93Definition& Instance();

    uint64_t GetReadType() const override;
    int32_t GetMinElementCount() const override { return 18; }
    float GetQuietZone() const override { return 4.0f; }
    float GetMinWideRatio() const override { return 1.8f; }
    float GetMaxWideRatio() const override { return 4.2f; }
    int32_t GetCharacterKeyMin() const override { return 3; }
    int32_t GetCharacterKeyMax() const override { return 5; }
    int32_t GetStartKeyMin() const override { return 5; }
    int32_t GetStartKeyMax() const override { return 5; }
    int32_t GetStopKeyMin() const override { return 6; }
    int32_t GetStopKeyMax() const override { return 6; }
    int32_t GetStartElementCount() const override { return 6; }
    int32_t GetStopElementCount() const override { return 7; }
    int32_t GetCharacterElementCount() const override { return 6; }
    int32_t GetMaxModules() const override { return 4; }
    // The start's length for the value the start and the stop share.
    int32_t GetPatternLength(int16_t value) const override;

private:
    Code93Definition();
};

}  // namespace zelkar::recognition
