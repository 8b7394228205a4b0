#pragma once
// The public generator: applies a settings object to its engine at every
// generate call and returns a PNG file or the raw pixels of a fitted picture.

#include <cstdint>
#include <memory>
#include <vector>

#include "generation/api/barcode_settings.hpp"
#include "generation/core/generator_engine.hpp"
#include "generation/core/sized_picture.hpp"
#include "symbology/symbology_type.hpp"
#include "util/object.hpp"
#include "util/value_types.hpp"

namespace zelkar::generation {

class BarCodeGenerator : public Object {
public:
    // Null settings: argument-null failure.
    explicit BarCodeGenerator(std::shared_ptr<BarcodeSettings> settings);

    // The bytes of a PNG file.
    std::vector<uint8_t> GenerateImageBytes();
    // The raw premultiplied RGBA pixels of a picture of the size (settings unit).
    std::vector<uint8_t> GenerateImageBytes(Size size);
    // The picture those pixels are written from (SizedPicture::WriteBytes).
    SizedPicture GeneratePixelPicture(Size size);

    // Copies the settings into the engine, stopping at the first bad value.
    void ApplySettings();
    // Copies a fixed subset of the public settings.
    static void CopySettings(BarcodeSettings& destination, const BarcodeSettings& source);

    static SymbologyType ToSymbologyType(int64_t type) { return zelkar::ToSymbologyType(type); }
    static BarCodeType ToBarCodeType(SymbologyType flag) { return zelkar::ToBarCodeType(flag); }

    const std::shared_ptr<BarcodeSettings>& Settings() const { return settings_; }
    GeneratorEngine& Engine() { return *engine_; }

private:
    std::shared_ptr<BarcodeSettings> settings_;
    std::unique_ptr<GeneratorEngine> engine_;
};

}  // namespace zelkar::generation
