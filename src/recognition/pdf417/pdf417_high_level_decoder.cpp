/*
 * Drives the mode handlers as a state machine and collects what they produce. Each handler reads
 * from the shared cursor, appends to its output and names the next state. Output and state carry
 * over between calls, so each symbol needs its own decoder.
 */
#include "recognition/pdf417/pdf417_high_level_decoder.hpp"

#include "recognition/core/symbol_text.hpp"

namespace zelkar::recognition {

void Pdf417HighLevelDecoder::Decode(std::span<const int32_t> codewords, int32_t index, int32_t remaining) {
    cursor_.Codewords = codewords;
    cursor_.Index = index;
    cursor_.Remaining = remaining;
    while (cursor_.Remaining >= 0 && state_ != Pdf417State::End) {
        Pdf417ModeHandler* handler = handlers_.Find(state_);
        // A state without a handler ends decoding quietly, keeping the output so far.
        if (handler == nullptr) break;
        // Handle replaces the state, so the old one is kept to tell whose fields to copy.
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

void Pdf417HighLevelDecoder::DecodeData(std::span<const int32_t> codewords) {
    // Without a length descriptor the initial state would take the first data codeword for one.
    state_ = Pdf417State::Text;
    Decode(codewords, 0, static_cast<int32_t>(codewords.size()));
}

std::optional<std::u16string> Pdf417HighLevelDecoder::Text() const {
    SymbolTextBuilder text;
    const std::vector<int32_t>& values = cursor_.Output;
    const std::vector<Pdf417EciChange>& changes = cursor_.EciChanges;
    size_t change = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        // Changes take effect before the value at their position; those after the last value are
        // not applied.
        for (; change < changes.size() && changes[change].Position <= i; ++change) text.SelectEci(changes[change].Eci);
        // A single byte codeword (after 913, or at the end of a byte segment)
        // above 255 stands for no byte.
        if (values[i] < 0 || values[i] > 255) return std::nullopt;
        text.AppendByte(static_cast<uint8_t>(values[i]));
    }
    return text.Finish();
}

}  // namespace zelkar::recognition
