#pragma once
// Pictures of Code 93 and Code 16K symbols for the reader tests: zint
// symbols through the degraded-picture drawer (any module size, turned),
// the library's own symbols through the generator engine (captions,
// rotations), each read by the linear read stage.

#include <cmath>
#include <string>
#include <vector>

#include "generation/core/generator_engine.hpp"
#include "graphics/image.hpp"
#include "linear_reading_support.hpp"
#include "recognition/api/barcode_scanner.hpp"
#include "recognition/api/image_scanner.hpp"
#include "util/stream.hpp"
#include "support/degraded_pictures.hpp"
#include "symbology/symbology_type.hpp"

namespace zelkar::recognition::testing {

struct Reading {
    std::u16string text;
    std::u16string check;
    uint64_t type = 0;
};

inline GrayImage ToGrayImage(const zelkar::testing::GrayPicture& p) {
    return GrayImage(p.width, p.height, p.pixels);
}

inline std::vector<Reading> Readings(const ResultLog& log) {
    std::vector<Reading> out;
    for (const auto& r : log) out.push_back({r->GetText(), r->CheckText.value_or(u""), r->ReadType});
    return out;
}

// A zint symbol (raw bytes) at px pixels a module, turned counter-clockwise.
inline GrayImage ZintPicture(int zint, const std::string& data, double px, double turn, int blurSeed = 0) {
    zelkar::testing::TestSymbol symbol;
    symbol.Zint = zint;
    symbol.Input = data;
    zelkar::testing::Degradation d;
    d.ModulePixels = px;
    d.TurnDegrees = turn;
    d.QuietModules = 10;
    if (blurSeed) {
        d.BlurSigma = 0.5;
        d.Grain = 4;
    }
    return ToGrayImage(zelkar::testing::DegradedPicture(symbol, d, static_cast<uint64_t>(blurSeed + 1)));
}

// The library's own symbol: px-pixel modules, a caption above and the text
// below, rotated by the engine.
inline GrayImage OwnPicture(SymbologyType type, const std::u16string& data, float px, float rotation,
                            bool caption = true) {
    generation::GeneratorEngine engine;
    engine.SymbologyFlag = type;
    engine.SetData(data);
    engine.Unit = 2;
    engine.SetXDimension(px);
    engine.Rotation = rotation;
    if (caption && engine.TopCaption) {
        engine.TopCaption->Text = u"Caption 93";
        engine.TopCaption->Visible = true;
    }
    const auto picture = engine.Generate();
    // On a label with room around it: the encoder's margins are narrower
    // than the quiet zones.
    const GrayImage symbol = GrayImage::FromImage(picture.get());
    constexpr int32_t kRoom = 40;
    GrayImage out(symbol.Width + 2 * kRoom, symbol.Height + 2 * kRoom, 255);
    for (int32_t y = 0; y < symbol.Height; ++y)
        for (int32_t x = 0; x < symbol.Width; ++x)
            out.Pixels[static_cast<size_t>(x + kRoom + (y + kRoom) * out.Width)] =
                symbol.Pixels[static_cast<size_t>(x + y * symbol.Width)];
    return out;
}

// What a host gets: the picture as a PNG through the scanner for the mask.
inline std::vector<Reading> Scan(const GrayImage& image, uint64_t mask) {
    zelkar::testing::GrayPicture p;
    p.width = image.Width;
    p.height = image.Height;
    p.pixels = image.Pixels;
    auto scanner = ImageScanner::FromStreamForTypes(MemoryStream::Fixed(zelkar::testing::EncodedPng(p), false), mask);
    std::vector<Reading> out;
    if (!scanner->Session().MoveNext()) return out;
    for (const auto& info : scanner->GetResults())
        out.push_back({info->DataString, info->CheckSum, static_cast<uint64_t>(info->BarCodeReadType)});
    return out;
}

}  // namespace zelkar::recognition::testing
