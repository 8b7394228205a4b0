#pragma once
// One sampled Aztec module window turned upright by its orientation marks,
// with the mode message (layer count, data codeword count) read, corrected
// by its GF(16) check words and checked against the capacity table.

#include <cstdint>
#include <optional>
#include <string>

#include "recognition/core/corner_points.hpp"
#include "util/grids.hpp"

namespace zelkar::recognition {

// Modules: Width columns by Height rows, At(column, row), 1 dark, 0 light.
using ModuleWindow = Grid<uint8_t>;

struct AztecCapacityTable {
    // Total codewords of the symbol with exactly this layer count and size;
    // -1 when there is none.
    static int32_t Lookup(int32_t layers, int32_t size);
    // The size of a symbol kind; -1 outside 1-4 (compact) or 1-32 layers.
    static int32_t SymbolSize(bool fullRange, int32_t layers);
    // Total codewords of that kind of symbol when its size is this; else -1.
    static int32_t Codewords(bool fullRange, int32_t layers, int32_t size);
};

class AztecSymbolGrid {
public:
    // Checks, orients and reads the mode message. A window that is not
    // square, odd and 15 to 151 modules wide, or whose mode message does not
    // correct or names no symbol of its size, is an argument failure.
    AztecSymbolGrid(ModuleWindow window, bool fullRange, const Quadrilateral& corners);
    // The same without the failure: none for a window the constructor refuses.
    static std::optional<AztecSymbolGrid> TryCreate(ModuleWindow window, bool fullRange,
                                                    const Quadrilateral& corners);

    // The turn (0, 90, 180 or 270) that the orientation marks of a window of
    // any odd size around the bull's eye ask for, and the window so turned.
    static int32_t OrientationTurn(const ModuleWindow& w, bool fullRange);
    static ModuleWindow Turned(const ModuleWindow& w, int32_t turn);
    static ModuleWindow Rotate90(const ModuleWindow& w);
    static ModuleWindow Rotate180(const ModuleWindow& w);
    static ModuleWindow Rotate270(const ModuleWindow& w);

    // The mode message bits read clockwise around the bull's eye ('0'/'1'):
    // 28 for compact, 40 for full-range windows. The window must be upright.
    static std::string ModeMessageBits(const ModuleWindow& w, bool fullRange);
    // (layers, data codewords) of the corrected mode message bits; none when
    // the check words cannot correct them.
    static std::optional<std::pair<int32_t, int32_t>> DecodeModeMessage(const std::string& bits, bool fullRange);

    const ModuleWindow& Window() const { return window_; }
    const Quadrilateral& Corners() const { return corners_; }
    bool IsFullRange() const { return fullRange_; }
    int32_t Size() const { return window_.Width; }
    int32_t Centre() const { return (window_.Width - 1) / 2; }
    int32_t BullsEyeRadius() const { return fullRange_ ? 6 : 4; }
    int32_t Layers() const { return layers_; }
    int32_t DataCodewords() const { return dataCodewords_; }
    int32_t TotalCodewords() const { return totalCodewords_; }
    float Rotation() const { return rotation_; }
    // A reader-initialisation symbol (the top bit of the mode message's data
    // codeword count set beyond the symbol's capacity).
    bool ReaderInitialisation() const { return readerInit_; }
    // The module of (column, row) relative to the centre.
    bool Dark(int32_t dx, int32_t dy) const;

private:
    AztecSymbolGrid() = default;
    // Empty text on success, else why the window was refused.
    std::string Build(ModuleWindow window, bool fullRange, const Quadrilateral& corners);
    void Orient();

    ModuleWindow window_;
    Quadrilateral corners_;
    bool fullRange_ = false;
    int32_t layers_ = 1;
    int32_t dataCodewords_ = -1;
    int32_t totalCodewords_ = -1;
    float rotation_ = 0;
    bool readerInit_ = false;
};

}  // namespace zelkar::recognition
