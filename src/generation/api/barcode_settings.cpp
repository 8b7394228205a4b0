#include "generation/api/barcode_settings.hpp"

namespace zelkar::generation {

Color KnownColor(int16_t code) {
    Color c;
    c.KnownColor = code;
    c.StateFlags = Color::kStateKnownColorValid;
    return c;
}

uint32_t ToArgb(const Color& color) {
    if (color.StateFlags & Color::kStateArgbValueValid) return static_cast<uint32_t>(color.Value);
    if (color.StateFlags & Color::kStateKnownColorValid) {
        switch (color.KnownColor) {
            case kKnownColorBlack: return 0xFF000000u;
            case kKnownColorWhite: return 0xFFFFFFFFu;
            default: return 0;
        }
    }
    return 0;
}

BarcodeSettings::BarcodeSettings()
    : BorderColor(KnownColor(kKnownColorBlack)),
      TopTextColor(KnownColor(kKnownColorBlack)),
      BottomTextColor(KnownColor(kKnownColorBlack)),
      BackColor(KnownColor(kKnownColorWhite)),
      FontColor(KnownColor(kKnownColorBlack)) {}

}  // namespace zelkar::generation
