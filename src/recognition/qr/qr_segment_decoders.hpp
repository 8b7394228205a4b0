#pragma once
// The segment handlers of the QR Code and Micro QR bit streams: each reads
// its bits, writes into the decode state and names the next state (0 the
// mode indicator). A handler returns kQrStreamEnd when the stream ends
// (terminator, or too few bits left) and kQrStreamInvalid when it meets a
// value its mode forbids, which voids the whole stream.

#include <cstdint>

#include "recognition/core/bit_packing.hpp"
#include "recognition/qr/qr_decode_state.hpp"

namespace zelkar::recognition {

inline constexpr int32_t kQrStreamEnd = -1;
inline constexpr int32_t kQrStreamInvalid = -2;

// State numbers of the handler maps.
enum QrStreamState : int32_t {
    kQrModeState = 0,
    kQrNumericState = 1,
    kQrAlphanumericState = 2,
    kQrByteState = 3,
    kQrKanjiState = 4,
    kQrStructuredAppendState = 5,
    kQrEciState = 6,
    kQrFnc1FirstState = 7,
    kQrFnc1SecondState = 8,
};

class QrSegmentDecoder {
public:
    virtual ~QrSegmentDecoder() = default;
    virtual int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) = 0;
};

class QrModeIndicatorDecoder final : public QrSegmentDecoder {
public:
    int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) override;
};

class MicroQrModeIndicatorDecoder final : public QrSegmentDecoder {
public:
    int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) override;
};

class QrNumericSegmentDecoder final : public QrSegmentDecoder {
public:
    int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) override;
};

class QrAlphanumericSegmentDecoder final : public QrSegmentDecoder {
public:
    int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) override;
};

class QrByteSegmentDecoder final : public QrSegmentDecoder {
public:
    int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) override;
};

class QrKanjiSegmentDecoder final : public QrSegmentDecoder {
public:
    int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) override;
};

class QrStructuredAppendDecoder final : public QrSegmentDecoder {
public:
    int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) override;
    int32_t SequenceIndex = 0;
    int32_t SymbolCount = 0;
    int32_t Parity = 0;
};

class QrEciDecoder final : public QrSegmentDecoder {
public:
    int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) override;
};

class QrFnc1FirstDecoder final : public QrSegmentDecoder {
public:
    int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) override;
};

class QrFnc1SecondDecoder final : public QrSegmentDecoder {
public:
    int32_t DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version, bool isQr) override;
};

}  // namespace zelkar::recognition
