#pragma once
// Royal Mail 4-State Customer Code (RM4SCC): start bar, four bars per
// character of the digits and capital letters, the row/column check
// character, stop bar; one narrow space after every bar but the stop.

#include <array>
#include <string>
#include <string_view>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

// The 36 RM4SCC characters and their bars, shared by the Royal Mail and the
// Singapore Post encoders.
struct Rm4sccTable {
    static constexpr std::u16string_view Characters = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Entry i: the four bar values of character i, '0' full bar, '1' ascender,
    // '2' descender, '3' tracker. The ascenders encode the row value
    // i / 6 + 1, the descenders the column value i % 6 + 1 (6 counted as 0).
    static const std::array<std::u16string, 36>& BarValues();
    // The check character of the set characters of a text: row and column
    // sums mod 6 (0 meaning 6) select the character at 6 (row - 1) + column - 1.
    static char16_t CheckCharacter(std::u16string_view text);
};

class RoyalMail4StateEncoder : public BarcodeRenderer {
public:
    static constexpr char16_t StartMarker = u'(';
    static constexpr char16_t StopMarker = u')';
    // Physical dimensions in millimetres.
    static constexpr float MaxBarWidth = 0.63f, MinBarWidth = 0.38f, NominalBarWidth = 0.55f;
    static constexpr float MaxFullBar = 5.84f, MinFullBar = 4.22f, NominalFullBar = 5.03f;
    static constexpr float MaxAscender = 3.68f, MinAscender = 2.62f, NominalAscender = 3.15f;
    static constexpr float MaxTracker = 1.52f, MinTracker = 1.02f, NominalTracker = 1.27f;

    explicit RoyalMail4StateEncoder(GeneratorEngine& engine) : BarcodeRenderer(engine) {}

    // The bars of the data between the markers, with the check character
    // added unless the data ends with the stop marker; DisplayText the data
    // as given.
    std::u16string Encode(const std::u16string& text) override;
    void ComputeModuleWidth() override;
    void ComputeBarHeight() override;

    // The bar groups as table letters: 'A' ascender, 'D' descender, 'F' full
    // bar, 'T' tracker, each followed by 'B' (space).
    static const std::array<std::u16string, 36>& BarGroups();
};

}  // namespace zelkar::generation
