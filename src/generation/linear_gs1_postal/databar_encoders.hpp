#pragma once
// GS1 DataBar (ISO/IEC 24724): the shared element-width routine and the
// Omnidirectional, Truncated and Limited encoders. Each symbol is one row of
// '1' (bar module) and '0' (space module) with no quiet zone.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "symbology/databar_tables.hpp"

namespace zelkar::generation {

using WidthList = std::vector<int32_t>;

// One row of a DataBar character-set table (the tables are shared with the readers).
using DataBarGroup = symbology::DataBarGroup;

struct DataBarWidthGenerator {
    // C(n, r) in 32-bit arithmetic, dividing as it multiplies.
    static int32_t Combinations(int32_t n, int32_t r);
    // The value-th combination of `elements` widths adding up to n, none wider
    // than maxWidth; with noNarrow false only combinations holding a width of 1 count.
    static WidthList ElementWidths(int32_t value, int32_t n, int32_t elements, int32_t maxWidth, bool noNarrow);
};

// Appends the widths of the lists as alternating spaces ('0', first) and bars ('1').
void AppendWidths(std::u16string& pattern, const std::vector<WidthList>& lists);

class Rss14Encoder : public BarcodeRenderer {
public:
    static constexpr std::u16string_view InputPrefix = u"01";
    static constexpr std::u16string_view DisplayPrefix = u"(01)";
    static constexpr std::u16string_view Guard = u"01";

    explicit Rss14Encoder(GeneratorEngine& engine) : BarcodeRenderer(engine) {}

    // Thirteen GTIN digits in four characters, two finders and the guards;
    // DisplayText "(01)" + digits + check digit (check modes 1 and 2).
    std::u16string Encode(const std::u16string& text) override;

    static std::span<const DataBarGroup> GroupTable();
    static std::optional<WidthList> CharacterWidths(int32_t value, bool outside);
    // Weight of character k (1..4), element j (1..8); -1 outside.
    static int32_t Weight(int32_t k, int32_t j);
    static std::optional<WidthList> FinderPattern(int32_t value);
    // Left and right finder, in table order.
    static std::array<WidthList, 2> FinderPair(const std::array<WidthList, 4>& characters);
    static int32_t Checksum(const std::array<WidthList, 4>& characters);
    static std::u16string BuildPattern(const std::vector<WidthList>& lists);

    // The 13 digits the symbol carries: digits only, the "01" prefix dropped
    // when more digits than a GTIN-14 were given, cut and padded to 13.
    static std::u16string GtinDigits(std::u16string_view text);
};

class Rss14TruncatedEncoder : public Rss14Encoder {
public:
    explicit Rss14TruncatedEncoder(GeneratorEngine& engine) : Rss14Encoder(engine) {}
    // Bar height capped at 13 X dimensions (kept in the engine), then the base's.
    void ComputeBarHeight() override;
};

class RssLimitedEncoder : public BarcodeRenderer {
public:
    static constexpr std::u16string_view InputPrefix = u"01";
    static constexpr std::u16string_view DisplayPrefix = u"(01)";
    static constexpr std::u16string_view StartGuard = u"01";
    // The right guard, then the five modules of space that the standard
    // counts as the symbol's trailing quiet zone.
    static constexpr std::u16string_view EndGuard = u"0100000";
    // Values from this limit up do not fit the symbol's first digit of 0 or 1.
    static constexpr int64_t ValueLimit = 2000000000000;

    explicit RssLimitedEncoder(GeneratorEngine& engine) : BarcodeRenderer(engine) {}

    std::u16string Encode(const std::u16string& text) override;

    static std::span<const DataBarGroup> GroupTable();
    static std::optional<WidthList> CharacterWidths(int32_t value);
    // Weight of character k (1..2), element j (1..14); -1 outside.
    static int32_t Weight(int32_t k, int32_t j);
    static std::optional<WidthList> CheckCharacterPattern(int32_t index);
    static int32_t CheckIndex(const WidthList& left, const WidthList& right);
    static WidthList CheckPattern(const WidthList& left, const WidthList& right);
    static std::u16string BuildPattern(const std::vector<WidthList>& lists);
};

}  // namespace zelkar::generation
