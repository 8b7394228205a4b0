#pragma once
// Data Matrix ECC 200: ASCII encodation (digit pairs) for 7-bit text, Base256
// for everything else; the size comes from RowCount x ColumnCount or is the
// smallest square that holds the data. Text with a character above 255 is
// encoded as its UTF-8 bytes.
//
// Gs1DataMatrixEncoder takes GS1 element strings in the bracketed form, each
// Application Identifier in parentheses followed by its data, checks them
// against the GS1 Application Identifier table and joins them with FNC1.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "generation/core/barcode_renderer.hpp"
#include "generation/matrix/datamatrix_placement.hpp"

namespace zelkar::generation {

class DataMatrixEncoder : public BarcodeRenderer {
public:
    // BarcodeException unless RowCount x ColumnCount is 0 x 0 or one of the 30 sizes.
    explicit DataMatrixEncoder(GeneratorEngine& engine);

    std::u16string Encode(const std::u16string& text) override;
    void ComputeBarHeight() override;

    // The text as characters 0..255: itself, or its UTF-8 bytes when a
    // character is above 255.
    std::u16string ToByteText(const std::u16string& text) const;
    // Base256 when a character is above 127 and not the FNC1 marker, else ASCII.
    static int32_t ChooseEncodation(std::u16string_view text);
    // InvalidCodeException for Base256 text of more than 1556 bytes.
    static void CheckLength(int32_t encodation, std::u16string_view text);
    std::u16string EncodeText(const std::u16string& text);

    int32_t RequestedRows;
    int32_t RequestedColumns;
    int32_t Encodation = DataMatrixEncodation::kAscii;
    std::u16string Gs1DisplayText;
};

// One entry of the GS1 Application Identifier table as the GS1 front end
// needs it.
struct Gs1AiRule {
    std::u16string Ai;
    int32_t MinLength = 0;
    int32_t MaxLength = 0;
    // The AI matches every identifier that begins with it (AIs whose fourth
    // digit is a decimal-point or variant digit).
    bool Prefix = false;
    // FNC1 follows an element of this AI when another element follows.
    bool NeedsSeparator = false;
};

class Gs1DataMatrixEncoder : public DataMatrixEncoder {
public:
    static constexpr char16_t kOpen = u'(';
    static constexpr char16_t kClose = u')';

    using DataMatrixEncoder::DataMatrixEncoder;

    std::u16string Encode(const std::u16string& text) override;

    // The FNC1-separated data text of the bracketed element strings.
    // NotSupportedException when no AI table is installed.
    static std::u16string BuildDataText(std::u16string_view text);
    // The first rule whose AI equals the identifier, or that is a prefix rule
    // with which the identifier begins; null when none.
    static const Gs1AiRule* FindRule(const std::vector<Gs1AiRule>& table, std::u16string_view ai);

    // The AI table the front end checks against (installed by the owner of
    // the shared GS1 table); null uninstalls it.
    static void SetAiTable(std::shared_ptr<const std::vector<Gs1AiRule>> table);
    static std::shared_ptr<const std::vector<Gs1AiRule>> AiTable();
};

}  // namespace zelkar::generation
