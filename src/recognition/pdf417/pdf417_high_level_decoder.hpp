#pragma once
// PDF417 codewords to output values and the Macro PDF417 fields: a state
// machine over the mode handlers, and the text of the output values.

#include <cstdint>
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

    // The output values as text: one code unit per value (bytes 0-255 as
    // U+0000-U+00FF); values after a character-set ECI other than 0-2 are
    // bytes of that ECI's code page.
    std::u16string Text() const;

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
