#pragma once
// The EAN/UPC symbology definitions: EAN-13 (and the ISBN, ISMN and ISSN
// forms of it), EAN-8 and UPC-A with start guard, left-half digits, centre
// guard, right-half digits and end guard; UPC-E with start, six digits and
// its six-element end guard. Digit widths are the number sets A, B and C of
// ISO/IEC 15420.

#include <array>
#include <cstdint>

#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

// Widths of the ten set-A digits (set C has the same widths, set B the
// reversed ones).
inline constexpr std::array<std::array<int32_t, 4>, 10> kEanSetA = {{
    {3, 2, 1, 1}, {2, 2, 2, 1}, {2, 1, 2, 2}, {1, 4, 1, 1}, {1, 1, 3, 2},
    {1, 2, 3, 1}, {1, 1, 1, 4}, {1, 3, 1, 2}, {1, 2, 1, 3}, {3, 1, 1, 2},
}};

// The guarded EAN/UPC symbols: the base lists plus the centre guard (kind 2),
// the left-half digits (kind 3) and the right-half digits (kind 4).
class EanUpcDefinition : public MultiWidthDefinition {
public:
    static constexpr int16_t kStartValue = 256;
    static constexpr int16_t kGuardValue = 257;
    static constexpr int16_t kStopValue = 258;

    const EanUpcDefinition* AsEanUpc() const override { return this; }
    int32_t GetMinElementCount() const override { return minElements_; }
    float GetQuietZone() const override { return 4.0f; }
    float GetMinWideRatio() const override { return 1.7f; }
    float GetMaxWideRatio() const override { return 5.2f; }
    int32_t GetCharacterKeyMin() const override { return 1; }
    int32_t GetCharacterKeyMax() const override { return 3; }
    int32_t GetStartKeyMin() const override { return 3; }
    int32_t GetStartKeyMax() const override { return 3; }
    int32_t GetStopKeyMin() const override { return 3; }
    int32_t GetStopKeyMax() const override { return 3; }
    int32_t GetStartElementCount() const override { return 3; }
    int32_t GetStopElementCount() const override { return 3; }
    int32_t GetCharacterElementCount() const override { return 4; }
    int32_t GetMaxModules() const override { return 4; }
    int32_t GetGuardElementCount() const { return 5; }

    bool MatchCharacter(std::span<const int32_t> widths, int32_t kind, int16_t& value) const override;
    const ElementPattern* FindPattern(int16_t value, int32_t kind) const override;
    int32_t GetPatternLength(int16_t value) const override;
    int32_t ModulesOfKind(int32_t kind) const override;

    const ElementPatternList& GetGuardPatterns() const { return guard_; }
    const ElementPatternList& GetLeftPatterns() const { return left_; }
    const ElementPatternList& GetRightPatterns() const { return right_; }

    // The six guarded definitions.
    static const EanUpcDefinition& Ean13();
    static const EanUpcDefinition& Ean8();
    static const EanUpcDefinition& Upca();
    static const EanUpcDefinition& Isbn();
    static const EanUpcDefinition& Ismn();
    static const EanUpcDefinition& Issn();

    uint64_t GetReadType() const override { return readType_; }

protected:
    enum class Layout : uint8_t { Ean13, Ean8, Upca };
    EanUpcDefinition(uint64_t readType, Layout layout);

private:
    const ElementPatternList* GuardedList(int32_t kind) const;

    uint64_t readType_;
    int32_t minElements_;
    ElementPatternList guard_;
    ElementPatternList left_;
    ElementPatternList right_;
};

// UPC-E: start 1 1 1 (256), six digits of sets A (0-9) and B (10-19), end
// guard 1 1 1 1 1 1 (257).
class UpceDefinition final : public MultiWidthDefinition {
public:
    static const UpceDefinition& Instance();

    uint64_t GetReadType() const override;
    int32_t GetMinElementCount() const override { return 33; }
    float GetQuietZone() const override { return 4.0f; }
    float GetMinWideRatio() const override { return 1.7f; }
    float GetMaxWideRatio() const override { return 5.2f; }
    int32_t GetCharacterKeyMin() const override { return 1; }
    int32_t GetCharacterKeyMax() const override { return 3; }
    int32_t GetStartKeyMin() const override { return 3; }
    int32_t GetStartKeyMax() const override { return 3; }
    int32_t GetStopKeyMin() const override { return 6; }
    int32_t GetStopKeyMax() const override { return 6; }
    int32_t GetStartElementCount() const override { return 3; }
    int32_t GetStopElementCount() const override { return 6; }
    int32_t GetCharacterElementCount() const override { return 4; }
    int32_t GetMaxModules() const override { return 4; }

private:
    UpceDefinition();
};

}  // namespace zelkar::recognition
