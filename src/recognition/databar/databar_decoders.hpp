#pragma once
// The row decoders of the three DataBar forms. Each is a constant object
// without state (Instance), used through DataBarScanDriver.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "recognition/databar/databar_scan_driver.hpp"

namespace zelkar::recognition::databar {

// Omnidirectional and Truncated: 46 elements, 96 modules, 13 digits. Rows
// are the 47 runs light, guard bar, left outside character, left finder,
// left inside character (reversed), right inside character, right finder
// (reversed), right outside character (reversed), guard space, guard bar,
// light. Characters: left outside, left inside, right outside, right inside.
class DataBarOmniDecoder final : public DataBarDecoder {
public:
    static const DataBarOmniDecoder& Instance();
    static constexpr CharacterForm kOutside{16, 8, true, true, false, false};
    static constexpr CharacterForm kInside{15, 8, false, false, true, true};

    uint64_t ReadType() const override;
    bool TakesRunCount(size_t runs) const override { return runs == 47; }
    int32_t MaxModules() const override { return 96; }
    std::span<const int32_t> RunCounts() const override;
    bool OpensRow(std::span<const int32_t> runs) const override;
    std::optional<DataBarRow> DecodeRow(std::span<const int32_t> runs) const override;
    bool VerifyCheck(const DataBarRow& row) const override;

    // Module widths and value of one character in reading order; -1: none.
    static std::optional<Widths> CharacterWidths(std::span<const int32_t> pixels, bool outside);
    static int32_t CharacterValue(std::span<const int32_t> pixels, bool outside);
    // The 13 digits of the four character values; none at 10^13 and above.
    static std::optional<std::u16string> DigitsOf(int32_t d, int32_t e, int32_t f, int32_t g);
    // The finder pair (left, right) of the four characters' module widths.
    static std::pair<int32_t, int32_t> FinderValues(std::span<const Widths> characters);
};

// Limited: 46 elements, 74 modules (79 with its trailing quiet zone), two
// 14-element characters around a 14-element check pattern, 13 digits below
// 2,000,000,000,000.
class DataBarLimitedDecoder final : public DataBarDecoder {
public:
    static const DataBarLimitedDecoder& Instance();
    static constexpr CharacterForm kCharacter{26, 14, true, true, false, false};
    static constexpr int64_t kValueLimit = 2000000000000;

    uint64_t ReadType() const override;
    bool TakesRunCount(size_t runs) const override { return runs == 47; }
    int32_t MaxModules() const override { return 79; }
    std::span<const int32_t> RunCounts() const override;
    bool OpensRow(std::span<const int32_t> runs) const override;
    std::optional<DataBarRow> DecodeRow(std::span<const int32_t> runs) const override;
    bool VerifyCheck(const DataBarRow& row) const override;

    static std::optional<Widths> CharacterWidths(std::span<const int32_t> pixels);
    static int32_t CharacterValue(std::span<const int32_t> pixels);
    // The check pattern index (0..88) of the two characters' module widths.
    static int32_t CheckIndex(const Widths& left, const Widths& right);
};

// Expanded, one row: a check character and 3 to 21 data characters in pairs
// around finders. DecodeRow gives the data bits, 12 a character, as a text
// of '0' and '1'; DecodeData (databar_expanded_data.cpp) turns them into
// the element string.
class DataBarExpandedDecoder final : public DataBarDecoder {
public:
    static const DataBarExpandedDecoder& Instance();
    static constexpr CharacterForm kCharacter{17, 8, false, false, true, false};

    uint64_t ReadType() const override;
    bool TakesRunCount(size_t runs) const override { return runs >= 47; }
    // 22 characters and 11 finders between the guards.
    int32_t MaxModules() const override { return 543; }
    // 4 to 22 symbol characters: 47, 59, 67, 81, ... 235 runs (an odd
    // element count merges the last space with the guard's).
    std::span<const int32_t> RunCounts() const override;
    // The left guard, the check character and the first finder (A1).
    bool OpensRow(std::span<const int32_t> runs) const override;
    std::optional<DataBarRow> DecodeRow(std::span<const int32_t> runs) const override;
    bool VerifyCheck(const DataBarRow& row) const override;

    static std::optional<Widths> CharacterWidths(std::span<const int32_t> pixels);
    static int32_t CharacterValue(std::span<const int32_t> pixels);
    // The weighted sum modulo 211 of the data characters' module widths for
    // a symbol of that many characters (check included); -1 without a
    // finder sequence.
    static int32_t Checksum(std::span<const Widths> data, int32_t symbolCharacters);

    // The GS1 element string of the bits of one row, each AI in brackets;
    // ScanException when the bits hold no valid encodation or no element
    // string of known AIs with data of their lengths. FNC1 in alphanumeric
    // and ISO/IEC 646 mode returns to numeric; bits that give no element
    // string so are read once more with FNC1 keeping the mode.
    static std::u16string DecodeData(std::u16string_view bits);
    // The same before the brackets: AIs and data, the FNC1 marker where the
    // general-purpose field has FNC1.
    static std::u16string DecodeElements(std::u16string_view bits, bool fnc1KeepsMode = false);
};

}  // namespace zelkar::recognition::databar
