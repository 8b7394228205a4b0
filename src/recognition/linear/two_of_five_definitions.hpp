#pragma once
// The 2 of 5 definitions: Standard (industrial) and IATA 2 of 5, whose bars
// carry the digits with narrow spaces between them; Interleaved 2 of 5 with
// ITF-14 and ITF-6, whose symbol characters carry a digit pair, the first on
// the bars and the second on the spaces; Matrix 2 of 5, whose digits take
// three bars and two spaces with a narrow gap after each. Start and stop
// patterns have the values 256 and 257, digits their character codes.

#include <cstdint>
#include <span>

#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

struct TwoOfFiveValues {
    static constexpr int16_t kStart = 256;
    static constexpr int16_t kStop = 257;
};

// The five widths of each digit 0-9, exactly two wide (3).
struct TwoOfFiveDigits {
    static std::span<const int32_t, 5> Widths(int32_t digit);
};

class Standard2of5Definition : public TwoWidthDefinition {
public:
    static const Standard2of5Definition& Instance();

    uint64_t GetReadType() const override;
    int32_t GetMinElementCount() const override { return 21; }
    float GetQuietZone() const override { return 6.0f; }
    float GetMinWideRatio() const override { return 1.8f; }
    float GetMaxWideRatio() const override { return 3.5f; }
    int32_t GetCharacterKeyMin() const override { return 2; }
    int32_t GetCharacterKeyMax() const override { return 2; }
    int32_t GetStartKeyMin() const override { return 2; }
    int32_t GetStartKeyMax() const override { return 2; }
    int32_t GetStopKeyMin() const override { return 2; }
    int32_t GetStopKeyMax() const override { return 2; }
    int32_t GetStartElementCount() const override { return 6; }
    int32_t GetStopElementCount() const override { return 5; }
    int32_t GetCharacterElementCount() const override { return 10; }

private:
    Standard2of5Definition();
};

class Iata2of5Definition : public TwoWidthDefinition {
public:
    static const Iata2of5Definition& Instance();

    uint64_t GetReadType() const override;
    // One more than start, character and stop need.
    int32_t GetMinElementCount() const override { return 21; }
    float GetQuietZone() const override { return 6.0f; }
    float GetMinWideRatio() const override { return 1.8f; }
    float GetMaxWideRatio() const override { return 3.5f; }
    int32_t GetCharacterKeyMin() const override { return 2; }
    int32_t GetCharacterKeyMax() const override { return 2; }
    int32_t GetStartKeyMin() const override { return 0; }
    int32_t GetStartKeyMax() const override { return 0; }
    int32_t GetStopKeyMin() const override { return 1; }
    int32_t GetStopKeyMax() const override { return 1; }
    int32_t GetStartElementCount() const override { return 4; }
    int32_t GetStopElementCount() const override { return 3; }
    int32_t GetCharacterElementCount() const override { return 10; }

private:
    Iata2of5Definition();
};

class Interleaved2of5Definition : public TwoWidthDefinition {
public:
    static const Interleaved2of5Definition& Instance();

    uint64_t GetReadType() const override { return readType_; }
    int32_t GetMinElementCount() const override { return 17; }
    float GetQuietZone() const override { return 6.0f; }
    float GetMinWideRatio() const override { return 1.8f; }
    float GetMaxWideRatio() const override { return 3.2f; }
    int32_t GetCharacterKeyMin() const override { return 4; }
    int32_t GetCharacterKeyMax() const override { return 4; }
    int32_t GetStartKeyMin() const override { return 0; }
    int32_t GetStartKeyMax() const override { return 0; }
    int32_t GetStopKeyMin() const override { return 1; }
    int32_t GetStopKeyMax() const override { return 1; }
    int32_t GetStartElementCount() const override { return 4; }
    int32_t GetStopElementCount() const override { return 3; }
    // One digit; the engine reads a pair over twice as many elements.
    int32_t GetCharacterElementCount() const override { return 5; }

    // Start and stop as the base matches them; a symbol character of 10
    // widths as the digit of its bars and the digit of its spaces, the value
    // 10 x first + second.
    bool MatchCharacter(std::span<const int32_t> widths, int32_t kind, int16_t& value) const override;
    // 4 for the start, 3 for the stop, 10 for a digit pair.
    int32_t GetPatternLength(int16_t value) const override;

protected:
    explicit Interleaved2of5Definition(uint64_t readType);

private:
    uint64_t readType_;
};

// ITF-14 and ITF-6: the Interleaved 2 of 5 patterns under their own flag.
class Itf14Definition : public Interleaved2of5Definition {
public:
    static const Itf14Definition& Instance();

private:
    Itf14Definition();
};

class Itf6Definition : public Interleaved2of5Definition {
public:
    static const Itf6Definition& Instance();

private:
    Itf6Definition();
};

class Matrix2of5Definition : public TwoWidthDefinition {
public:
    static const Matrix2of5Definition& Instance();

    uint64_t GetReadType() const override;
    int32_t GetMinElementCount() const override { return 17; }
    float GetQuietZone() const override { return 6.0f; }
    float GetMinWideRatio() const override { return 2.0f; }
    float GetMaxWideRatio() const override { return 6.0f; }
    int32_t GetCharacterKeyMin() const override { return 2; }
    int32_t GetCharacterKeyMax() const override { return 2; }
    int32_t GetStartKeyMin() const override { return 1; }
    int32_t GetStartKeyMax() const override { return 1; }
    int32_t GetStopKeyMin() const override { return 1; }
    int32_t GetStopKeyMax() const override { return 1; }
    int32_t GetStartElementCount() const override { return 6; }
    int32_t GetStopElementCount() const override { return 5; }
    int32_t GetCharacterElementCount() const override { return 5; }
    // A narrow gap after every digit; the start pattern ends with its own.
    int32_t GetGapElements(int32_t characterValue) const override {
        return characterValue == TwoOfFiveValues::kStart ? 0 : 1;
    }
    int32_t GetGapBeforeStop() const override { return 1; }

private:
    Matrix2of5Definition();
};

}  // namespace zelkar::recognition
