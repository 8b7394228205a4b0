#pragma once
// Test helpers of the linear encoders: encode through the factory, expand a
// pattern into modules, and ask zint and zxing-cpp for their view.
#define ZX_USE_UTF8
#include <zint.h>

#include <ZXing/ReadBarcode.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "generation/core/encoder_factory.hpp"
#include "generation/core/generator_engine.hpp"
#include "support/pattern_raster.hpp"
#include "util/text.hpp"

namespace zelkar::generation::linear_test {

struct Encoded {
    std::u16string pattern;
    std::u16string display;
    std::u16string check;
};

// An encoder made by the factory for the flag, as the generator makes it.
struct Made {
    std::unique_ptr<GeneratorEngine> engine = std::make_unique<GeneratorEngine>();
    std::shared_ptr<BarcodeRenderer> renderer;
};

inline Made Make(SymbologyType flag, int32_t useChecksum = 1,
                 const std::function<void(GeneratorEngine&)>& configure = nullptr) {
    Made m;
    m.engine->SymbologyFlag = flag;
    m.engine->UseChecksum = useChecksum;
    m.engine->SetData(u"0");
    if (configure) configure(*m.engine);
    m.renderer = EncoderFactory::Create(flag, *m.engine);
    return m;
}

inline Encoded Encode(SymbologyType flag, const std::u16string& data, int32_t useChecksum = 1,
                      const std::function<void(GeneratorEngine&)>& configure = nullptr) {
    Made m = Make(flag, useChecksum, configure);
    Encoded e;
    e.pattern = m.renderer->Encode(data);
    e.display = m.renderer->DisplayText;
    e.check = m.renderer->CheckText;
    return e;
}

// Modules of a pattern: wide elements `wide` modules, '3' two spaces.
inline std::string Modules(const std::u16string& pattern, int wide = 3) {
    std::string out;
    for (char16_t c : pattern) {
        switch (c) {
            case u'1': out += '1'; break;
            case u'0': out += '0'; break;
            case u'2': out += std::string(static_cast<size_t>(wide), '1'); break;
            case u'*': out += std::string(static_cast<size_t>(wide), '0'); break;
            case u'3': out += "00"; break;
            default: out += '?'; break;
        }
    }
    return out;
}

inline std::string TrimSpaces(const std::string& modules) {
    const size_t first = modules.find('1');
    if (first == std::string::npos) return {};
    const size_t last = modules.rfind('1');
    return modules.substr(first, last - first + 1);
}

// Runs of a module row as width classes: 'n' one module, 'w' more.
inline std::string WidthClasses(const std::string& modules) {
    const std::string m = TrimSpaces(modules);
    std::string out;
    size_t i = 0;
    while (i < m.size()) {
        size_t j = i;
        while (j < m.size() && m[j] == m[i]) ++j;
        out += j - i == 1 ? 'n' : 'w';
        i = j;
    }
    return out;
}

inline std::string PatternClasses(const std::u16string& pattern) { return WidthClasses(Modules(pattern, 3)); }

// zint's first row as '0'/'1', or "zint error: ..." on failure.
inline std::string ZintRow(int symbology, const std::string& data, int option2 = 0,
                           const std::function<void(zint_symbol&)>& configure = nullptr) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = symbology;
    symbol->option_2 = option2;
    if (configure) configure(*symbol);
    const int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size()));
    if (rc >= ZINT_ERROR) return std::string("zint error: ") + symbol->errtxt;
    std::string out;
    for (int col = 0; col < symbol->width; ++col) {
        out += ((symbol->encoded_data[0][col / 8] >> (col % 8)) & 1) ? '1' : '0';
    }
    return out;
}

// zxing-cpp's text of one row repeated, or "<none>".
inline std::string ZxingText(const std::string& modules, const std::string& format) {
    const auto picture = testing::RasterizeRows({modules}, 2, 40, 12);
    const auto results = testing::DecodeWithZxing(picture, format);
    return results.empty() ? "<none>" : results.front().text;
}

// Code 39 with the full-ASCII interpretation switched on.
inline std::string ZxingCode39Extended(const std::string& modules) {
    const auto picture = testing::RasterizeRows({modules}, 2, 40, 12);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::Code39);
    hints.setTryCode39ExtendedMode(true);
    const auto result = ZXing::ReadBarcode(
        {picture.pixels.data(), picture.width, picture.height, ZXing::ImageFormat::Lum}, hints);
    return result.isValid() ? result.text() : "<none>";
}

inline std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

}  // namespace zelkar::generation::linear_test
