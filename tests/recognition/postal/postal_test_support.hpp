#pragma once
// Pictures of postal symbols drawn by zint (in-process) and by the
// library's own generator, and the postal reader run over them.

#include <zint.h>

#include <memory>
#include <string>
#include <vector>

#include "generation/api/bar_code_generator.hpp"
#include "generation/api/barcode_settings.hpp"
#include "generation/core/generator_engine.hpp"
#include "graphics/image.hpp"
#include "recognition/core/gray_image.hpp"
#include "recognition/postal/postal_reader.hpp"
#include "symbology/bar_code_read_type.hpp"
#include "symbology/symbology_type.hpp"
#include "util/stream.hpp"
#include "../linear/linear_reading_support.hpp"

namespace zelkar::recognition::testing {

inline uint64_t Flag(BarCodeReadType t) { return static_cast<uint64_t>(ToBits(t)); }

// zint's picture of the data: `scale` as zint takes it (1: two pixels a
// module), turned clockwise by the angle, with a white border around.
inline GrayImage ZintPicture(int symbology, const std::string& data, float scale = 1.0f, int rotate = 0,
                             int border = 30) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> s(ZBarcode_Create(), ZBarcode_Delete);
    s->symbology = symbology;
    s->scale = scale;
    s->show_hrt = 0;
    if (ZBarcode_Encode_and_Buffer(s.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size()), rotate) >= ZINT_ERROR)
        return {};
    const int w = s->bitmap_width, h = s->bitmap_height;
    GrayImage image(w + 2 * border, h + 2 * border, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = s->bitmap + 3 * (static_cast<size_t>(y) * w + x);
            image.Pixels[static_cast<size_t>(x + border) + static_cast<size_t>(y + border) * image.Width] =
                static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
        }
    return image;
}

// What the postal reader finds in the picture.
inline ResultLog ReadPostal(GrayImage image, uint64_t mask, int32_t checkMode = 0, int32_t customerMode = 2) {
    GrayScene scene(std::move(image));
    scene.context.ReadTypes = mask;
    scene.context.CustomerFieldMode = customerMode;
    return PostalReader::DecodeAll(scene.context, checkMode);
}

// The library's own picture of a symbology (a public type number) at a
// resolution, with its caption below and a text above.
inline GrayImage GeneratedPicture(int32_t type, const std::u16string& data, float dpi,
                                  const std::u16string& topText = u"Postal test") {
    auto settings = std::make_shared<generation::BarcodeSettings>();
    settings->Type = type;
    settings->SetData(data);
    settings->ResolutionType = 1;
    settings->DpiX = dpi;
    settings->DpiY = dpi;
    settings->TopText = topText;
    settings->ShowTopText = !topText.empty();
    const std::vector<uint8_t> png = generation::BarCodeGenerator(settings).GenerateImageBytes();
    const auto picture = graphics::ImageBase::FromStream(MemoryStream::Fixed(png, false));
    return GrayImage::FromImage(picture.get());
}

// The same through the generator engine, for Australia Post and its format code.
inline GrayImage GeneratedAustraliaPost(const std::u16string& data, int32_t format, float dpi) {
    generation::GeneratorEngine engine;
    engine.SymbologyFlag = SymbologyType::AustraliaPost;
    engine.SetData(data);
    engine.PostalFormatCode = format;
    engine.Resolution.ResolutionType = 1;
    engine.SetDpiX(dpi);
    engine.SetDpiY(dpi);
    const auto picture = engine.Generate();
    return GrayImage::FromImage(picture.get());
}

}  // namespace zelkar::recognition::testing
