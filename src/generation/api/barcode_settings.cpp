#include "generation/api/barcode_settings.hpp"

#include "generation/core/default_fonts.hpp"

namespace zelkar::generation {

BarcodeSettings::BarcodeSettings()
    : BorderColor(Color::FromKnownColor(::zelkar::KnownColor::Black)),
      TopTextColor(Color::FromKnownColor(::zelkar::KnownColor::Black)),
      BottomTextColor(Color::FromKnownColor(::zelkar::KnownColor::Black)),
      BackColor(Color::FromKnownColor(::zelkar::KnownColor::White)),
      FontColor(Color::FromKnownColor(::zelkar::KnownColor::Black)) {
    TextFont = MakeRegistryFont(kTextFontFamily, 0, 8);
    TopTextFont = MakeRegistryFont(kCaptionFontFamily, 0, 14);
    BottomTextFont = MakeRegistryFont(kCaptionFontFamily, 0, 14);
}

}  // namespace zelkar::generation
