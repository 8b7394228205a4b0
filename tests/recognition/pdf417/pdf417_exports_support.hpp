#pragma once
// PDF417 pictures through the C exports: our own symbols generated as PNG
// bytes, and scans of a picture file returning texts, read types and corners.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "interop/handle_table.hpp"
#include "interop/marshal.hpp"
#include "util/value_types.hpp"
#include "zelkar_barcode.h"

namespace zelkar::testing {

struct ScannedSymbol {
    std::string text;  // UTF-8
    int64_t readType = 0;
    std::vector<Point> corners;
};

// Every symbol of the picture file; type is a BarCodeType number, 0 for every type.
inline std::vector<ScannedSymbol> ScanFile(const std::string& path, int32_t type) {
    char* error = nullptr;
    const IntPtrArray infos = BarcodeScanner_ScanInfoFB(path.c_str(), type, &error);
    std::vector<ScannedSymbol> out;
    if (error) {
        Zelkar_FreeHGlobal(error);
        return out;
    }
    for (int32_t i = 0; i < infos.count; ++i) {
        const ZelkarHandle h = interop::GetSlot(infos, i);
        ScannedSymbol s;
        char* text = BarcodeInfo_get_DataString(h, &error);
        s.text = text ? text : "";
        Zelkar_FreeHGlobal(text);
        s.readType = BarcodeInfo_get_BarCodeReadType(h, &error);
        const IntPtrArray vertexes = BarcodeInfo_get_Vertexes(h, &error);
        for (int32_t k = 0; k < vertexes.count; ++k) {
            const ZelkarHandle p = interop::GetSlot(vertexes, k);
            s.corners.push_back(interop::PtrToValue<Point>(p));
            Zelkar_FreeHandle(p);
        }
        Zelkar_FreeHandle(h);
        out.push_back(std::move(s));
    }
    return out;
}

struct GeneratedPdf417 {
    std::string data;
    int32_t type = 25;  // 25 PDF417, 26 Macro PDF417
    int32_t level = 2;
    int32_t mode = 0;   // auto, text, numeric, byte
    int32_t fileIndex = -1;
    int32_t segmentIndex = 0;
    bool truncated = false;
    int32_t columns = 0;     // 0: the encoder's choice
    float modulePixels = 0;  // 0: the default X dimension
    float rotate = 0;        // degrees
};

// The PNG bytes of our own symbol; empty on failure.
inline std::vector<uint8_t> GeneratePng(const GeneratedPdf417& g) {
    char* error = nullptr;
    const ZelkarHandle settings = BarcodeSettings_CreateBarcodeSettings(&error);
    BarcodeSettings_set_Type(settings, g.type, &error);
    BarcodeSettings_set_Data(settings, g.data.c_str(), &error);
    BarcodeSettings_set_Pdf417ECL(settings, g.level, &error);
    BarcodeSettings_set_Pdf417DataMode(settings, g.mode, &error);
    BarcodeSettings_set_MacroFileIndex(settings, g.fileIndex, &error);
    BarcodeSettings_set_MacroSegmentIndex(settings, g.segmentIndex, &error);
    BarcodeSettings_set_Pdf417Truncated(settings, g.truncated ? 1 : 0, &error);
    BarcodeSettings_set_ShowText(settings, 0, &error);
    if (g.columns > 0) BarcodeSettings_set_ColumnCount(settings, g.columns, &error);
    if (g.modulePixels > 0) {
        // Rows three modules high and a margin, so that a turned symbol keeps its quiet zone.
        BarcodeSettings_set_Unit(settings, ZELKAR_UNIT_PIXEL, &error);
        BarcodeSettings_set_X(settings, g.modulePixels, &error);
        BarcodeSettings_set_Y(settings, 3 * g.modulePixels, &error);
        BarcodeSettings_set_LeftMargin(settings, 10, &error);
        BarcodeSettings_set_RightMargin(settings, 10, &error);
        BarcodeSettings_set_TopMargin(settings, 10, &error);
        BarcodeSettings_set_BottomMargin(settings, 10, &error);
    }
    if (g.rotate != 0) BarcodeSettings_set_Rotate(settings, g.rotate, &error);
    const ZelkarHandle generator = BarCodeGenerator_CreateBarCodeGeneratorS(settings, &error);
    const IntPtrArray png = BarCodeGenerator_GenerateImageBytes(generator, &error);
    std::vector<uint8_t> bytes;
    if (!error && png.count > 0) {
        const auto* block = reinterpret_cast<const uint8_t*>(interop::GetSlot(png, 0));
        bytes.assign(block, block + png.count);
        Zelkar_FreeHGlobal(const_cast<uint8_t*>(block));
    }
    Zelkar_FreeHGlobal(error);
    Zelkar_FreeHandle(generator);
    Zelkar_FreeHandle(settings);
    return bytes;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zelkar::testing
