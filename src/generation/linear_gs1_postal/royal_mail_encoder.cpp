/*
 * Builds the module pattern of a four-state barcode: the text is framed with markers, a check
 * character is added, and each character becomes four bars. The markers only delimit the data, so
 * the main loop skips the first and last framed positions and fixed start and stop groups stand in
 * for them. Both size methods write to LayoutInfo from the engine's settings and do not depend on
 * Encode having run.
 */
#include "generation/linear_gs1_postal/royal_mail_encoder.hpp"

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/unit_converter.hpp"
#include "generation/linear_gs1_postal/postal_metrics.hpp"

namespace zelkar::generation {

namespace {

// Written in the same letters as the table groups, so one final pass can convert frame and data
// alike.
constexpr std::u16string_view kStartGroup = u"AB";
constexpr std::u16string_view kStopGroup = u"F";

}  // namespace

const std::array<std::u16string, 36>& RoyalMail4StateEncoder::BarGroups() {
    static const std::array<std::u16string, 36> table = [] {
        std::array<std::u16string, 36> t;
        const auto& values = Rm4sccTable::BarValues();
        for (size_t i = 0; i < 36; ++i) {
            for (char16_t v : values[i]) {
                // Values 0312 would give FBTBABDB, a space after each bar.
                t[i].push_back(v == u'0' ? u'F' : v == u'1' ? u'A' : v == u'2' ? u'D' : u'T');
                t[i].push_back(u'B');
            }
        }
        return t;
    }();
    return table;
}

std::u16string RoyalMail4StateEncoder::Encode(const std::u16string& text) {
    std::u16string framed;
    if (text.empty() || text.front() != StartMarker) framed.push_back(StartMarker);
    framed += text;
    if (text.empty() || text.back() != StopMarker) {
        if (!EncoderTextHelper::IsBlank(text)) framed.push_back(Rm4sccTable::CheckCharacter(text));
        framed.push_back(StopMarker);
    }
    std::u16string letters(kStartGroup);
    const auto& groups = BarGroups();
    for (size_t i = 1; i + 1 < framed.size(); ++i) {
        // The index links Characters to the groups, so both must keep the same order. A character
        // without an entry adds no bars but stays in DisplayText.
        const size_t index = Rm4sccTable::Characters.find(framed[i]);
        if (index != std::u16string_view::npos) letters += groups[index];
    }
    letters += kStopGroup;
    std::u16string pattern;
    pattern.reserve(letters.size());
    // 'A', 'D' and 'T' pass through; with no data between the markers, ABF becomes A01.
    for (char16_t c : letters) pattern.push_back(c == u'F' ? u'1' : c == u'B' ? u'0' : c);
    DisplayText = text;
    return pattern;
}

void RoyalMail4StateEncoder::ComputeModuleWidth() {
    const float dpi = Engine.Resolution.DpiX();
    const float w = postal::InRangeOr(UnitConverter::ToMillimeters(Engine.Unit, dpi, Engine.XDimension()), MinBarWidth,
                                      MaxBarWidth, NominalBarWidth);
    LayoutInfo.ModuleWidth = postal::ModuleWidthFromMillimeters(w, dpi);
}

void RoyalMail4StateEncoder::ComputeBarHeight() {
    const float dpi = Engine.Resolution.DpiY();
    const float h = postal::InRangeOr(UnitConverter::ToMillimeters(Engine.Unit, dpi, Engine.BarHeight()), MinFullBar,
                                      MaxFullBar, NominalFullBar);
    // The extension is taken from the height already rounded to pixels.
    const int32_t full = postal::RoundedFromMillimeters(h, dpi);
    LayoutInfo.BarHeight = full;
    LayoutInfo.AscenderExtension = postal::FourStateExtension(full, NominalAscender, NominalFullBar);
}

}  // namespace zelkar::generation
