/*
 * Turns the codewords of a MicroPDF417 symbol into text. Decode checks them, has CorrectErrors
 * repair them, cuts off the correction codewords and passes the rest to DecodeData. A failure at
 * any of these stages, exceptions included, comes back from Decode as an empty optional.
 */
#include "recognition/pdf417/micro_pdf417_decoder.hpp"

#include <exception>

#include "recognition/core/reed_solomon_decoder.hpp"
#include "recognition/pdf417/micro_pdf417_row_decoder.hpp"
#include "recognition/pdf417/pdf417_high_level_decoder.hpp"
#include "symbology/galois_field.hpp"

namespace zelkar::recognition {

std::optional<std::vector<int32_t>> MicroPdf417SymbolDecoder::CorrectErrors(const std::vector<int32_t>& codewords,
                                                                            int32_t ecCount) {
    if (ecCount < 0 || codewords.size() < static_cast<size_t>(ecCount)) return std::nullopt;
    const ReedSolomonDecoderOneBased decoder(PrimeField::Pdf417());
    return decoder.TryDecode(codewords, ecCount);
}

std::optional<std::u16string> MicroPdf417SymbolDecoder::DecodeData(const std::vector<int32_t>& data) {
    if (data.size() < 4) return std::nullopt;
    try {
        Pdf417HighLevelDecoder decoder;
        decoder.DecodeData(data);
        return decoder.Text();
    } catch (const std::exception&) {
        return std::nullopt;  // a codeword past the data (a macro block cut short, a shift at the end)
    }
}

std::optional<std::u16string> MicroPdf417SymbolDecoder::Decode() const {
    const int32_t ec = MicroPdf417RowDecoder::EcCodewordCount(columns_, rows_);
    // At least one codeword must remain as data.
    if (ec < 0 || static_cast<size_t>(ec) >= codewords_.size()) return std::nullopt;
    // PDF417 codewords are numbers modulo 929, so 928 is the largest the field arithmetic can
    // take.
    for (int32_t c : codewords_)
        if (c < 0 || c > 928) return std::nullopt;
    // A symbol whose error correction fails gives no text.
    std::optional<std::vector<int32_t>> fixed;
    try {
        fixed = CorrectErrors(codewords_, ec);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!fixed) return std::nullopt;
    // The correction codewords stand at the end: 11 codewords with 7 for correction leave 4, the
    // fewest DecodeData accepts.
    fixed->resize(codewords_.size() - static_cast<size_t>(ec));
    return DecodeData(*fixed);
}

}  // namespace zelkar::recognition
