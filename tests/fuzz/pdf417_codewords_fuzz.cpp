// Feeds arbitrary codeword lists to the PDF417 and MicroPDF417 decoders: the
// high-level decoders (mode codewords, Macro fields, ECIs), the error
// correction at a level from the first byte, and the row decoding of a
// run list. Failures are allowed; crashes, hangs and undefined behaviour are not.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "recognition/pdf417/micro_pdf417_decoder.hpp"
#include "recognition/pdf417/pdf417_high_level_decoder.hpp"
#include "recognition/pdf417/pdf417_row_grouper.hpp"
#include "recognition/pdf417/pdf417_symbol_reader.hpp"

using namespace zelkar::recognition;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t control = data[0];
    // Two bytes a codeword; values from 900 up are frequent, some beyond 928.
    std::vector<int32_t> codewords;
    for (size_t i = 1; i + 1 < size && codewords.size() < 1200; i += 2) {
        const int32_t v = (data[i] << 8 | data[i + 1]) % 1000;
        codewords.push_back(v);
    }
    if (codewords.empty()) return 0;
    try {
        Pdf417HighLevelDecoder decoder;
        decoder.Decode(codewords, 0, codewords.front());
        const auto text = decoder.Text();
        if (text && text->size() > 100000) return 1;
    } catch (const std::exception&) {
    }
    try {
        std::vector<int32_t> field = codewords;
        for (int32_t& c : field) c %= 929;
        const auto corrected = Pdf417SymbolReader::CorrectErrors(field, control % 10 - 1);
        if (corrected && corrected->size() != field.size()) std::abort();
    } catch (const std::exception&) {
    }
    try {
        (void)MicroPdf417SymbolDecoder::DecodeData(codewords);
        (void)MicroPdf417SymbolDecoder(codewords, 4 + control % 41, 1 + (control >> 6)).Decode();
    } catch (const std::exception&) {
    }
    try {
        std::vector<int32_t> runs;
        for (int32_t c : codewords) runs.push_back(c % 19 - 1);
        (void)Pdf417RowCodewordDecoder::DecodeRow(runs, control % 3);
    } catch (const std::exception&) {
    }
    return 0;
}
