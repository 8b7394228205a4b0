#pragma once
// Royal Mail 4-State Customer Code (RM4SCC): start bar, four bars per
// character of the digits and capital letters, the row/column check
// character, stop bar; one narrow space after every bar but the stop.

#include <array>
#include <string>
#include <string_view>

#include "generation/core/barcode_renderer.hpp"
#include "symbology/postal_tables.hpp"

namespace zelkar::generation {

// The RM4SCC table, shared by the Royal Mail and the Singapore Post encoders
// and the reader.
using symbology::Rm4sccTable;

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
