#pragma once
// QR Code and Micro QR bit streams to text: a state machine over the segment
// handlers (mode indicator, numeric, alphanumeric, byte, Kanji, structured
// append, ECI, FNC1). The decoders are made per symbol and used once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "recognition/core/bit_packing.hpp"
#include "recognition/qr/qr_segment_decoders.hpp"

namespace zelkar::recognition {

class BitStreamDecoderBase {
public:
    virtual ~BitStreamDecoderBase() = default;
    // The text, or none when the stream holds a forbidden value or any
    // failure occurs inside.
    virtual std::optional<QrStreamText> Decode(BitStreamReader& reader) = 0;
    // The handler of a state; null for a state without one.
    QrSegmentDecoder* FindHandler(int32_t state) const;

protected:
    void Register(int32_t state, std::unique_ptr<QrSegmentDecoder> handler);

private:
    std::vector<std::pair<int32_t, std::unique_ptr<QrSegmentDecoder>>> handlers_;
};

class QrBitStreamDecoder final : public BitStreamDecoderBase {
public:
    explicit QrBitStreamDecoder(int32_t version);
    std::optional<QrStreamText> Decode(BitStreamReader& reader) override;

    // From the structured-append header; 0 without one.
    int32_t SequenceIndex = 0;
    int32_t SymbolCount = 0;
    int32_t Parity = 0;

private:
    std::optional<QrStreamText> Run(BitStreamReader& reader);
    int32_t version_;
};

class MicroQrBitStreamDecoder final : public BitStreamDecoderBase {
public:
    // Version 1-4 for M1-M4.
    explicit MicroQrBitStreamDecoder(int32_t version);
    // None unless at least two handlers ran (a terminator first gives none).
    std::optional<QrStreamText> Decode(BitStreamReader& reader) override;

private:
    std::optional<QrStreamText> Run(BitStreamReader& reader);
    int32_t version_;
};

}  // namespace zelkar::recognition
