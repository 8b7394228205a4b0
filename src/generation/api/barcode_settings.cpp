#include "generation/api/barcode_settings.hpp"

namespace zelkar::generation {

BarcodeSettings::BarcodeSettings()
    : BorderColor(Color::FromKnownColor(::zelkar::KnownColor::Black)),
      TopTextColor(Color::FromKnownColor(::zelkar::KnownColor::Black)),
      BottomTextColor(Color::FromKnownColor(::zelkar::KnownColor::Black)),
      BackColor(Color::FromKnownColor(::zelkar::KnownColor::White)),
      FontColor(Color::FromKnownColor(::zelkar::KnownColor::Black)) {}

}  // namespace zelkar::generation
