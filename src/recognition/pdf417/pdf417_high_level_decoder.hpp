#pragma once
// PDF417 and MicroPDF417 codewords to output values and the Macro PDF417
// fields: a state machine over the mode handlers, and the text of the
// output values.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recognition/pdf417/pdf417_mode_handlers.hpp"

namespace zelkar::recognition {

class Pdf417HighLevelDecoder {
public:
    // Decodes from the index while remaining >= 0; the symbol reader passes
    // index 0 and remaining = codewords[0]. Failures of the handlers (a
    // codeword read beyond the array, a macro number that is not one)
    // propagate.
    void Decode(std::span<const int32_t> codewords, int32_t index, int32_t remaining);
    // Decodes codewords without a length descriptor (MicroPDF417): every
    // one is data, from text compaction on.
    void DecodeData(std::span<const int32_t> codewords);

    // The output values as text: they are the bytes of the symbol, read in
    // the character sets of its ECIs (SymbolTextBuilder). None when a value
    // is not a byte or bytes follow an ECI without a character set.
    std::optional<std::u16string> Text() const;

    const std::vector<int32_t>& Output() const { return cursor_.Output; }
    const std::vector<Pdf417EciChange>& EciChanges() const { return cursor_.EciChanges; }
    int32_t State() const { return state_; }
    int32_t SegmentIndex() const { return segmentIndex_; }
    int32_t SegmentCount() const { return segmentCount_; }
    int32_t FileId() const { return fileId_; }

private:
    Pdf417ModeHandlerTable handlers_;
    Pdf417DecodeCursor cursor_;
    int32_t state_ = Pdf417State::LengthDescriptor;
    int32_t segmentIndex_ = -1;
    int32_t segmentCount_ = -1;
    int32_t fileId_ = -1;
};

}  // namespace zelkar::recognition
