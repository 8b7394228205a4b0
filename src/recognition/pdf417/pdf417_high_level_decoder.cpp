#include "recognition/pdf417/pdf417_high_level_decoder.hpp"

#include "recognition/pdf417/pdf417_eci_text.hpp"

namespace zelkar::recognition {

void Pdf417HighLevelDecoder::Decode(std::span<const int32_t> codewords, int32_t index, int32_t remaining) {
    cursor_.Codewords = codewords;
    cursor_.Index = index;
    cursor_.Remaining = remaining;
    while (cursor_.Remaining >= 0 && state_ != Pdf417State::End) {
        Pdf417ModeHandler* handler = handlers_.Find(state_);
        if (handler == nullptr) break;
        const int32_t handled = state_;
        state_ = handler->Handle(cursor_, state_);
        if (handled == Pdf417State::MacroControlBlock) {
            segmentIndex_ = handlers_.ControlBlock().SegmentIndex;
            fileId_ = handlers_.ControlBlock().FileId;
        } else if (handled == Pdf417State::MacroOptionalField && handlers_.OptionalField().SegmentCount >= 0) {
            segmentCount_ = handlers_.OptionalField().SegmentCount;
        }
    }
}

std::u16string Pdf417HighLevelDecoder::Text() const {
    return Pdf417EciText::Build(cursor_.Output, cursor_.EciChanges);
}

}  // namespace zelkar::recognition
