/*
 * Answers the TwoWidthDefinition interface with constants for four symbologies: element counts,
 * gaps, quiet zone, and limits for the wide ratio and the key. These numbers depend on the
 * patterns the constructors add: element counts are the pattern lengths, and key limits are the
 * least and greatest number of wide elements in a pattern. A changed pattern therefore needs its
 * constants checked too. The constructors are private, so the objects come from the static
 * accessors, as const references.
 */
#pragma once
// The narrow/wide definitions of Codabar (EN 798), Code 11, Code 39 and its
// full-ASCII form (ISO/IEC 16388) and MSI: constant answers and the start,
// stop and data-character tables, elements bar first in narrow units.

#include <cstdint>

#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

// Start and stop A-D (the same four patterns in both lists), 16 data
// characters; seven elements, wide written 3.
class CodabarDefinition final : public TwoWidthDefinition {
public:
    static const CodabarDefinition& Instance();
    uint64_t GetReadType() const override;
    // Start, one data character and stop with a gap between neighbours: 7 + 1 + 7 + 1 + 7 = 23.
    int32_t GetMinElementCount() const override { return 23; }
    float GetQuietZone() const override { return 6.0f; }
    // The wide width written in the tables, 3, lies between the two ratio limits.
    float GetMinWideRatio() const override { return 1.8f; }
    float GetMaxWideRatio() const override { return 3.5f; }
    // '0' to '9', '-' and '$' have two wide elements; ':', '/', '.' and '+' have three.
    int32_t GetCharacterKeyMin() const override { return 2; }
    int32_t GetCharacterKeyMax() const override { return 3; }
    // A to D have three wide elements each, so the lower and upper limits are equal for start and
    // stop.
    int32_t GetStartKeyMin() const override { return 3; }
    int32_t GetStartKeyMax() const override { return 3; }
    int32_t GetStopKeyMin() const override { return 3; }
    int32_t GetStopKeyMax() const override { return 3; }
    int32_t GetStartElementCount() const override { return 7; }
    int32_t GetStopElementCount() const override { return 7; }
    int32_t GetCharacterElementCount() const override { return 7; }
    // A pattern of seven elements begins and ends with a bar, so one space must part it from the
    // next. The answer is the same for any argument.
    int32_t GetGapElements(int32_t) const override { return 1; }
    int32_t GetGapBeforeStop() const override { return 1; }

private:
    CodabarDefinition();
};

// Start and stop (value 0) and 0-9, '-'; five elements, wide written 2.
class Code11Definition final : public TwoWidthDefinition {
public:
    static const Code11Definition& Instance();
    uint64_t GetReadType() const override;
    // Three patterns of five elements and the two gaps between them: 15 + 2 = 17.
    int32_t GetMinElementCount() const override { return 17; }
    float GetQuietZone() const override { return 6.0f; }
    float GetMinWideRatio() const override { return 1.7f; }
    float GetMaxWideRatio() const override { return 3.2f; }
    // '0', '9' and '-' have one wide element, the digits 1 to 8 have two. The characters thus
    // differ in total width, 6 or 7 units.
    int32_t GetCharacterKeyMin() const override { return 1; }
    int32_t GetCharacterKeyMax() const override { return 2; }
    int32_t GetStartKeyMin() const override { return 2; }
    int32_t GetStartKeyMax() const override { return 2; }
    int32_t GetStopKeyMin() const override { return 2; }
    int32_t GetStopKeyMax() const override { return 2; }
    int32_t GetStartElementCount() const override { return 5; }
    int32_t GetStopElementCount() const override { return 5; }
    int32_t GetCharacterElementCount() const override { return 5; }
    int32_t GetGapElements(int32_t) const override { return 1; }

private:
    Code11Definition();
};

// '*' (42) as start and stop, 43 data characters; nine elements, three wide,
// wide written 3. The full-ASCII definition differs only in its read type.
class Code39Definition : public TwoWidthDefinition {
public:
    // The code of '*', which is not among the data characters, so the value marks a start or stop
    // without doubt.
    static constexpr int16_t kStartStop = 42;
    static const Code39Definition& Instance();
    static const Code39Definition& Extended();
    // Answered from the object, unlike in the other three classes, because one class serves both
    // read types.
    uint64_t GetReadType() const override { return readType_; }
    // Start, one data character and stop with two gaps: 9 + 1 + 9 + 1 + 9 = 29.
    int32_t GetMinElementCount() const override { return 29; }
    float GetQuietZone() const override { return 3.0f; }
    float GetMinWideRatio() const override { return 1.05f; }
    float GetMaxWideRatio() const override { return 15.0f; }
    // The data patterns and '*' have exactly three wide elements, so the limits are equal here and
    // for start and stop.
    int32_t GetCharacterKeyMin() const override { return 3; }
    int32_t GetCharacterKeyMax() const override { return 3; }
    int32_t GetStartKeyMin() const override { return 3; }
    int32_t GetStartKeyMax() const override { return 3; }
    int32_t GetStopKeyMin() const override { return 3; }
    int32_t GetStopKeyMax() const override { return 3; }
    int32_t GetStartElementCount() const override { return 9; }
    int32_t GetStopElementCount() const override { return 9; }
    int32_t GetCharacterElementCount() const override { return 9; }
    int32_t GetGapElements(int32_t) const override { return 1; }
    int32_t GetGapBeforeStop() const override { return 1; }

private:
    explicit Code39Definition(uint64_t readType);
    // Set by the constructor from the flag that Instance or Extended passes in.
    uint64_t readType_;
};

// Start 256 (2 1), stop 257 (1 2 1), digits as four bits of 2 1 (one) or
// 1 2 (zero), most significant first.
class MsiDefinition final : public TwoWidthDefinition {
public:
    // Start and stop values lie above the digit values 48 to 57, so they cannot collide with data.
    static constexpr int16_t kStart = 256;
    static constexpr int16_t kStop = 257;
    static const MsiDefinition& Instance();
    uint64_t GetReadType() const override;
    // Start, one digit and stop follow each other without gaps: 2 + 8 + 3 = 13.
    int32_t GetMinElementCount() const override { return 13; }
    float GetQuietZone() const override { return 6.0f; }
    float GetMinWideRatio() const override { return 1.8f; }
    float GetMaxWideRatio() const override { return 3.2f; }
    // Each of the four bits has one wide element, a bar for one and a space for zero, so every
    // digit has four.
    int32_t GetCharacterKeyMin() const override { return 4; }
    int32_t GetCharacterKeyMax() const override { return 4; }
    int32_t GetStartKeyMin() const override { return 1; }
    int32_t GetStartKeyMax() const override { return 1; }
    int32_t GetStopKeyMin() const override { return 1; }
    int32_t GetStopKeyMax() const override { return 1; }
    int32_t GetStartElementCount() const override { return 2; }
    int32_t GetStopElementCount() const override { return 3; }
    // Two elements per bit. The even count ends a digit on a space, so the next pattern starts
    // with its bar directly and needs no gap element.
    int32_t GetCharacterElementCount() const override { return 8; }

private:
    MsiDefinition();
};

}  // namespace zelkar::recognition
