#pragma once
// Scans through the C exports and through the oracles (zxing-cpp, dmtxread)
// for the Data Matrix reading tests, and the one mapping from the library's
// presentation to the oracles': FNC1 travels as U+E0F1, which the oracles
// show as nothing at the start of a GS1 text and as GS (0x1D) elsewhere.

#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "platform/raster/codec.hpp"
#include "support/command_output.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {

struct ScannedSymbol {
    std::string Text;  // UTF-8
    int64_t ReadType = 0;
    std::vector<Point> Corners;
};

// Every result of BarcodeScanner_ScanInfoFB (type 0: every type).
inline std::vector<ScannedSymbol> ScanInfo(const std::string& path, int32_t type) {
    char* error = nullptr;
    const IntPtrArray infos = BarcodeScanner_ScanInfoFB(path.c_str(), type, &error);
    std::vector<ScannedSymbol> symbols;
    for (int i = 0; i < infos.count; ++i) {
        ScannedSymbol s;
        ZelkarHandle h = 0;
        if (infos.count > 10) {
            std::memcpy(&h, reinterpret_cast<const char*>(static_cast<intptr_t>(interop::GetSlot(infos, 0))) + 8 * i, 8);
        } else {
            h = interop::GetSlot(infos, i);
        }
        char* text = BarcodeInfo_get_DataString(h, &error);
        if (text) s.Text = text;
        Zelkar_FreeHGlobal(text);
        s.ReadType = BarcodeInfo_get_BarCodeReadType(h, &error);
        const IntPtrArray vertexes = BarcodeInfo_get_Vertexes(h, &error);
        for (int v = 0; v < vertexes.count && v < 10; ++v)
            s.Corners.push_back(interop::PtrToValue<Point>(interop::GetSlot(vertexes, v)));
        if (error) {
            Zelkar_FreeHGlobal(error);
            error = nullptr;
        }
        symbols.push_back(std::move(s));
    }
    Zelkar_FreeAllAllocated();
    return symbols;
}

// The library's text as the oracles present it.
inline std::string OraclePresentation(std::string text) {
    const std::string fnc1 = "\xEE\x83\xB1";  // U+E0F1
    if (text.rfind(fnc1, 0) == 0) text.erase(0, fnc1.size());
    for (size_t p; (p = text.find(fnc1)) != std::string::npos;) text.replace(p, fnc1.size(), "\x1D");
    return text;
}

inline std::vector<std::string> ZxingTexts(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const auto bitmap = raster::DecodeBitmap(bytes);
    std::vector<std::string> texts;
    if (!bitmap) return texts;
    const ZXing::ImageView view(reinterpret_cast<const uint8_t*>(bitmap->Pixels()), bitmap->Width(), bitmap->Height(),
                                ZXing::ImageFormat::BGRX, bitmap->Stride());
    for (const auto& r : ZXing::ReadBarcodes(view, ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::DataMatrix)))
        if (r.isValid()) texts.push_back(r.text());
    return texts;
}

// dmtxread's text of the first symbol ("" when none).
inline std::string DmtxreadText(const std::string& path) { return CommandOutput("dmtxread -N1 -m 2000 " + path + " 2>/dev/null"); }

}  // namespace zelkar::testing
