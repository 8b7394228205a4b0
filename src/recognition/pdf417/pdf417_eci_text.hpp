#pragma once
// The text of PDF417 output values under extended channel interpretations:
// values before any character-set ECI (and after ECI 0-2 or an ECI without
// a code page) are code units as they are; values after another ECI are
// the bytes of its code page.

#include <cstdint>
#include <span>
#include <string>

#include "recognition/pdf417/pdf417_mode_handlers.hpp"

namespace zelkar::recognition {

namespace Pdf417EciText {
// The code page of a character-set ECI, or -1 when it has none here.
int32_t CodePage(int32_t eci);
std::u16string Build(std::span<const int32_t> values, std::span<const Pdf417EciChange> changes);
}  // namespace Pdf417EciText

}  // namespace zelkar::recognition
