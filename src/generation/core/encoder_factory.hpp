#pragma once
// The one place that knows which class draws which symbology.

#include <memory>

#include "symbology/symbology_type.hpp"

namespace zelkar::generation {

class BarcodeRenderer;
class GeneratorEngine;

struct EncoderFactory {
    // A new encoder for the flag; BarcodeException for a flag without a row
    // (MicroQR, 0, several bits, symbologies without an encoder).
    static std::shared_ptr<BarcodeRenderer> Create(SymbologyType flag, GeneratorEngine& engine);
    // Whether a row exists for the flag.
    static bool HasEncoder(SymbologyType flag);
};

}  // namespace zelkar::generation
