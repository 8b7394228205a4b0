/*
 * Turns a symbol's bit stream into text with a loop that looks up the handler of the current
 * state, lets it read, and takes the state it returns as the next one. The constructors register
 * the handlers, which share one QrDecodeState during a run; its Finish makes the result. The loop
 * ends at the end state or when the bits run out, while an invalid state, a state without a
 * handler or a std::exception gives none.
 */
#include "recognition/qr/qr_bit_stream_decoder.hpp"

#include <exception>

namespace zelkar::recognition {

QrSegmentDecoder* BitStreamDecoderBase::FindHandler(int32_t state) const {
    // The first match wins, so a second handler registered for the same state would not be
    // reached. The pointer stays owned by handlers_.
    for (const auto& [s, handler] : handlers_)
        if (s == state) return handler.get();
    return nullptr;
}

void BitStreamDecoderBase::Register(int32_t state, std::unique_ptr<QrSegmentDecoder> handler) {
    handlers_.emplace_back(state, std::move(handler));
}

QrBitStreamDecoder::QrBitStreamDecoder(int32_t version) : version_(version) {
    Register(kQrModeState, std::make_unique<QrModeIndicatorDecoder>());
    Register(kQrNumericState, std::make_unique<QrNumericSegmentDecoder>());
    Register(kQrAlphanumericState, std::make_unique<QrAlphanumericSegmentDecoder>());
    Register(kQrByteState, std::make_unique<QrByteSegmentDecoder>());
    Register(kQrKanjiState, std::make_unique<QrKanjiSegmentDecoder>());
    Register(kQrStructuredAppendState, std::make_unique<QrStructuredAppendDecoder>());
    Register(kQrEciState, std::make_unique<QrEciDecoder>());
    Register(kQrFnc1FirstState, std::make_unique<QrFnc1FirstDecoder>());
    Register(kQrFnc1SecondState, std::make_unique<QrFnc1SecondDecoder>());
}

std::optional<QrStreamText> QrBitStreamDecoder::Decode(BitStreamReader& reader) {
    try {
        return Run(reader);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QrStreamText> QrBitStreamDecoder::Run(BitStreamReader& reader) {
    QrDecodeState state;
    int32_t s = kQrModeState;
    while (reader.Position() < reader.Count() && s != kQrStreamEnd) {
        QrSegmentDecoder* handler = FindHandler(s);
        if (handler == nullptr) return std::nullopt;
        // Both decoders use the same segment handler classes and their version numbers overlap, so
        // the last argument tells them apart: version 2 means a 25-module QR Code with true and M2
        // with false.
        s = handler->DecodeSegment(reader, state, version_, true);
        // The header values are copied before the invalid check, so they can be set even when the
        // result is none. A later header overwrites an earlier one.
        if (auto* header = dynamic_cast<QrStructuredAppendDecoder*>(handler)) {
            SequenceIndex = header->SequenceIndex;
            SymbolCount = header->SymbolCount;
            Parity = header->Parity;
        }
        if (s == kQrStreamInvalid) return std::nullopt;
    }
    return state.Finish();
}

MicroQrBitStreamDecoder::MicroQrBitStreamDecoder(int32_t version) : version_(version) {
    Register(kQrModeState, std::make_unique<MicroQrModeIndicatorDecoder>());
    Register(kQrNumericState, std::make_unique<QrNumericSegmentDecoder>());
    Register(kQrAlphanumericState, std::make_unique<QrAlphanumericSegmentDecoder>());
    Register(kQrByteState, std::make_unique<QrByteSegmentDecoder>());
    Register(kQrKanjiState, std::make_unique<QrKanjiSegmentDecoder>());
}

std::optional<QrStreamText> MicroQrBitStreamDecoder::Decode(BitStreamReader& reader) {
    try {
        return Run(reader);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QrStreamText> MicroQrBitStreamDecoder::Run(BitStreamReader& reader) {
    QrDecodeState state;
    int32_t s = kQrModeState;
    int32_t calls = 0;
    while (reader.Position() < reader.Count() && s != kQrStreamEnd) {
        QrSegmentDecoder* handler = FindHandler(s);
        if (handler == nullptr) return std::nullopt;
        s = handler->DecodeSegment(reader, state, version_, false);
        ++calls;
        if (s == kQrStreamInvalid) return std::nullopt;
    }
    // A mode indicator and one segment make two calls.
    if (calls < 2) return std::nullopt;
    return state.Finish();
}

}  // namespace zelkar::recognition
