#pragma once
// The Code 16K definition (EN 12323): rows of a start pattern with its
// one-module bar, five symbol characters of eleven modules (the Code 128
// patterns for 0-105, and 106) and a stop pattern. Start and stop values tell
// the row: 219 + r and 239 + r for row r. The code-set table gives each value
// its text in sets A, B and C; function characters are one-character
// markers above 201.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recognition/core/decoded_result.hpp"
#include "recognition/linear/symbology_definition.hpp"

namespace zelkar::recognition {

struct Code16KCodeSetEntry {
    int32_t Value = 0;
    std::u16string Texts[3];

    // Set B as set A, set C the value as two digits.
    Code16KCodeSetEntry(int32_t value, std::u16string a);
    Code16KCodeSetEntry(int32_t value, std::u16string a, std::u16string b);
    Code16KCodeSetEntry(int32_t value, std::u16string a, std::u16string b, std::u16string c);
};

class Code16KCodeSetTable {
public:
    // Markers of the table.
    static constexpr char16_t kFnc1 = 202, kFnc2 = 203, kFnc3 = 204, kFnc4 = 205, kPad = 206, kCodeA = 207,
                              kCodeB = 208, kCodeC = 209;
    static bool IsMarker(char16_t c) { return c > 201; }

    static const Code16KCodeSetTable& Instance();
    // The text of the value in set 0, 1 or 2; an out-of-range failure for a
    // value or set the table does not hold.
    const std::u16string& LookupText(int32_t value, int32_t set) const;

private:
    Code16KCodeSetTable();
    std::vector<Code16KCodeSetEntry> entries_;
};

class Code16KDefinition : public MultiWidthDefinition {
public:
    static constexpr int32_t kMaxRows = 16;
    static constexpr int16_t kFirstStart = 220, kFirstStop = 240;

    static const Code16KDefinition& Instance();

    // (text, every symbol value in row order) of the row results of one
    // symbol; none when a row is missing or read two ways, for a mode the
    // decoding does not read or for values it refuses.
    static std::optional<std::pair<std::u16string, std::u16string>> DecodeRows(const ResultLog& group);

    uint64_t GetReadType() const override;
    int32_t GetMinElementCount() const override { return 39; }
    float GetQuietZone() const override { return 5.0f; }
    float GetMinWideRatio() const override { return 1.8f; }
    float GetMaxWideRatio() const override { return 4.3f; }
    int32_t GetCharacterKeyMin() const override { return 1; }
    int32_t GetCharacterKeyMax() const override { return 5; }
    int32_t GetStartKeyMin() const override { return 2; }
    int32_t GetStartKeyMax() const override { return 3; }
    int32_t GetStopKeyMin() const override { return 3; }
    int32_t GetStopKeyMax() const override { return 3; }
    int32_t GetStartElementCount() const override { return 5; }
    int32_t GetStopElementCount() const override { return 4; }
    int32_t GetCharacterElementCount() const override { return 6; }
    int32_t GetMaxModules() const override { return 4; }

private:
    Code16KDefinition();
};

}  // namespace zelkar::recognition
