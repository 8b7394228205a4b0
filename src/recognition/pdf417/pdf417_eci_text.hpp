#pragma once
// The text of PDF417 output values under extended channel interpretations:
// values before any character-set ECI (and after an ECI the library has no
// character set for) are code units as they are; values after another ECI
// are bytes of its character set.

#include <cstdint>
#include <span>
#include <string>

#include "recognition/pdf417/pdf417_mode_handlers.hpp"

namespace zelkar::recognition {

namespace Pdf417EciText {
std::u16string Build(std::span<const int32_t> values, std::span<const Pdf417EciChange> changes);
}  // namespace Pdf417EciText

}  // namespace zelkar::recognition
