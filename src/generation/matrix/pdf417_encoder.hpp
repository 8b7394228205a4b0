#pragma once
// PDF417 (ISO/IEC 15438) and Macro PDF417: compaction, error correction over
// GF(929), row layout with row indicators, and the truncated form.

#include <cstdint>
#include <string>
#include <vector>

#include "generation/core/barcode_renderer.hpp"

namespace zelkar::generation {

class Pdf417Encoder : public BarcodeRenderer {
public:
    // The escape "~1" stands for the GS1 function character, sent as GS.
    static constexpr char16_t kFunctionOne = 0x1D;
    static constexpr int32_t kMaxRows = 90;
    static constexpr int32_t kMaxTextLength = 5420;

    explicit Pdf417Encoder(GeneratorEngine& engine);

    std::u16string Encode(const std::u16string& text) override;
    void ComputeBarHeight() override;
    std::vector<int32_t> BuildMacroControlBlock() override;

    // ---- Steps, public for tests -------------------------------------------
    // Text with a character above 255 becomes its UTF-8 bytes (Byte mode).
    std::u16string ToBytesIfWide(const std::u16string& text);
    static std::u16string ExpandEscapes(std::u16string_view text);
    static std::u16string FilterByMode(int32_t mode, std::u16string_view text);
    // The compaction codewords of the prepared text; sets DataMode to the
    // compaction used.
    std::vector<int32_t> Compact(std::u16string_view text);
    // InvalidCodeException when the codewords and the level's check words
    // cannot fit; a level above 8 always fails.
    void CheckCapacity(size_t codewordCount, int32_t level) const;
    // The whole symbol's codewords (length descriptor, data, macro block,
    // pads, error correction); sets Columns, Rows and Level.
    void BuildCodewords(std::u16string_view prepared);
    static int32_t MaxErrorCorrectionLevel(int32_t room);
    // Error-correction codewords of the data codewords, highest first.
    static std::vector<int32_t> ErrorCorrection(const std::vector<int32_t>& data, int32_t level);
    int32_t LeftRowIndicator(int32_t row) const;
    int32_t RightRowIndicator(int32_t row) const;
    // The module rows of the built symbol, '1' a bar module.
    std::vector<std::string> ModuleRows() const;

    // ---- State -----------------------------------------------------------
    std::vector<int32_t> Codewords;  // data (with descriptor) then error correction
    int32_t Columns;
    int32_t Rows;
    int32_t Level;
    int32_t DataMode;
    bool Truncated;
    int32_t DataCodewords = 0;

protected:
    virtual bool IsMacroActive() const { return false; }

private:
    // Modules in a row of the built symbol.
    size_t RowLength() const;
    // Writes row r's modules at out ('1' a bar module); returns the end.
    template <class Char>
    Char* PutRow(Char* out, int32_t r) const;
};

class MacroPdf417Encoder : public Pdf417Encoder {
public:
    explicit MacroPdf417Encoder(GeneratorEngine& engine) : Pdf417Encoder(engine) {}

    std::vector<int32_t> BuildMacroControlBlock() override;
    bool IsMacroActive() const override;

    // Numeric compaction without the latch: a leading 1, then base 900.
    static std::vector<int32_t> NumericCodewords(std::u16string_view digits);
    // Groups of three decimal digits; 899 and above as 899 and the rest.
    static std::vector<int32_t> FileIdCodewords(int32_t fileIndex);
};

}  // namespace zelkar::generation
