/*
 * Parses QR Code and Micro QR segments from a bit reader into the bytes and text of a shared
 * decode state. A mode indicator decoder picks the segment state, and that segment's decoder
 * consumes its own bits and hands control back with `kQrModeState`. Bits left are checked ahead of
 * the reads, so a cut stream ends the parse instead of reading past the end. The FNC1 handlers set
 * a flag in the state that changes how later alphanumeric segments are written, so segments must
 * be decoded in stream order.
 */
#include "recognition/qr/qr_segment_decoders.hpp"

#include <array>
#include <memory>
#include <string>

#include "recognition/qr/qr_tables.hpp"
#include "util/encoding.hpp"

namespace zelkar::recognition {

namespace {

int32_t Remaining(const BitStreamReader& reader) { return reader.Count() - reader.Position(); }

// The next n bits (at most 32) as an unsigned value, most significant first.
int64_t ReadValue(BitStreamReader& reader, int32_t n) {
    int64_t value = 0;
    for (uint8_t bit : reader.ReadBits(n)) value = (value << 1) | bit;
    return value;
}

// The mode here is the column of the count tables (0 numeric, 1 alphanumeric, 2 byte, 3 kanji),
// neither the indicator read from the stream nor the state number. The two table functions take
// their arguments in opposite order.
int32_t CountWidth(int32_t mode, int32_t version, bool isQr) {
    return isQr ? QrCharacterCountTable::CountBits(mode, version) : QrCharacterCountTable::MicroCountBits(version, mode);
}

// The character count of a segment; -1 when its width is missing or too few bits remain.
int64_t ReadCount(BitStreamReader& reader, int32_t mode, int32_t version, bool isQr) {
    const int32_t w = CountWidth(mode, version, isQr);
    if (w < 0 || Remaining(reader) < w) return -1;
    return ReadValue(reader, std::min(w, 32));
}

// Fills the digits from the right so that leading zeros survive: value 7 with 3 digits gives
// "007". The buffer limits `digits` to 3.
void AppendDigits(QrDecodeState& state, int64_t value, int32_t digits) {
    std::array<uint8_t, 3> d{};
    for (int32_t i = digits - 1; i >= 0; --i) {
        d[static_cast<size_t>(i)] = static_cast<uint8_t>('0' + value % 10);
        value /= 10;
    }
    for (int32_t i = 0; i < digits; ++i) state.AppendByte(d[static_cast<size_t>(i)]);
}

void AppendAscii(QrDecodeState& state, std::string_view text) {
    for (char c : text) state.AppendByte(static_cast<uint8_t>(c));
}

}  // namespace

// The 4-bit indicators are not the state numbers: byte is indicator 4 but state 3, kanji indicator
// 8 but state 4.
int32_t QrModeIndicatorDecoder::DecodeSegment(BitStreamReader& reader, QrDecodeState&, int32_t, bool) {
    if (Remaining(reader) < 4) return kQrStreamEnd;
    switch (ReadValue(reader, 4)) {
        case 0: return kQrStreamEnd;  // terminator
        case 1: return kQrNumericState;
        case 2: return kQrAlphanumericState;
        case 3: return kQrStructuredAppendState;
        case 4: return kQrByteState;
        case 5: return kQrFnc1FirstState;
        case 7: return kQrEciState;
        case 8: return kQrKanjiState;
        case 9: return kQrFnc1SecondState;
        default: return kQrStreamInvalid;  // reserved indicators 6, 10-15
    }
}

int32_t MicroQrModeIndicatorDecoder::DecodeSegment(BitStreamReader& reader, QrDecodeState&, int32_t version,
                                                   bool isQr) {
    if (isQr) return kQrStreamEnd;
    // The terminator may be cut short by the end of the data: at version 2 it has 5 bits, but 3
    // remaining zero bits also end the stream.
    const int32_t t = std::min(QrCharacterCountTable::MicroTerminatorBits(version), Remaining(reader));
    if (t <= 0) return kQrStreamEnd;
    int64_t peeked = 0;
    // This look-ahead must leave the reader where it is, because bits that are not all zero belong
    // to the next segment and are read again as its mode and count.
    for (uint8_t bit : reader.ReadBits(t, true)) peeked = (peeked << 1) | bit;
    if (peeked == 0) return kQrStreamEnd;  // terminator
    // Version 1 has no mode bits, as its segments are numeric only.
    if (version == 1) return kQrNumericState;
    const int32_t m = QrCharacterCountTable::MicroModeBits(version);
    if (Remaining(reader) < m) return kQrStreamEnd;
    const int64_t mode = ReadValue(reader, m);
    // Modes 0 to 3 map onto states 1 to 4. Only the 3-bit indicator of version 4 can exceed 3, and
    // 4 to 7 are invalid.
    return mode <= 3 ? static_cast<int32_t>(mode) + 1 : kQrStreamInvalid;
}

// Three digits take 10 bits, a remaining pair 7 and a single digit 4, so 8 digits use 10 + 10 + 7
// bits. Groups read before a cut stay in the state. A count of 0 appends nothing and returns to
// the mode indicator.
int32_t QrNumericSegmentDecoder::DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version,
                                               bool isQr) {
    int64_t n = ReadCount(reader, 0, version, isQr);
    if (n < 0) return kQrStreamEnd;
    for (; n >= 3; n -= 3) {
        if (Remaining(reader) < 10) return kQrStreamEnd;
        const int64_t v = ReadValue(reader, 10);
        // Ten bits reach 1023, so 1000 to 1023 stand for no three digits.
        if (v > 999) return kQrStreamInvalid;
        AppendDigits(state, v, 3);
    }
    if (n > 0) {
        const int32_t bits = n == 2 ? 7 : 4;
        if (Remaining(reader) < bits) return kQrStreamEnd;
        const int64_t v = ReadValue(reader, bits);
        if (v >= (n == 2 ? 100 : 10)) return kQrStreamInvalid;
        AppendDigits(state, v, static_cast<int32_t>(n));
    }
    return kQrModeState;
}

int32_t QrAlphanumericSegmentDecoder::DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version,
                                                    bool isQr) {
    int64_t n = ReadCount(reader, 1, version, isQr);
    if (n < 0) return kQrStreamEnd;
    // The characters are gathered before any is appended, because in FNC1 mode a "%%" may straddle
    // two 11-bit groups.
    std::u16string text;
    int32_t result = kQrModeState;
    for (; n >= 2; n -= 2) {
        if (Remaining(reader) < 11) {
            // Leaves the loop rather than the method, so that outside FNC1 mode the pairs already
            // read are still appended.
            result = kQrStreamEnd;
            break;
        }
        const int64_t v = ReadValue(reader, 11);
        // A pair is first * 45 + second, at most 2024, while 11 bits reach 2047. For example 462
        // gives 10 and 12, which is "AC".
        if (v >= 45 * 45) return kQrStreamInvalid;
        text.push_back(QrTables::Alphanumeric(static_cast<int32_t>(v / 45)));
        text.push_back(QrTables::Alphanumeric(static_cast<int32_t>(v % 45)));
    }
    if (result == kQrModeState && n == 1) {
        if (Remaining(reader) < 6) {
            result = kQrStreamEnd;
        } else {
            const int64_t v = ReadValue(reader, 6);
            if (v >= 45) return kQrStreamInvalid;
            text.push_back(QrTables::Alphanumeric(static_cast<int32_t>(v)));
        }
    }
    if (!state.Fnc1) {
        for (char16_t c : text) state.AppendByte(static_cast<uint8_t>(c));
        return result;
    }
    if (result != kQrModeState) return result;  // a cut FNC1 segment is dropped
    // FNC1 mode: "%%" is a percent sign, any other '%' the group separator.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            state.AppendByte(static_cast<uint8_t>(text[i]));
        } else if (i + 1 < text.size() && text[i + 1] == u'%') {
            state.AppendByte('%');
            // Skips the second sign so that it is not examined again: "%%%" becomes one percent
            // sign and then one separator.
            ++i;
        } else {
            state.AppendByte(0x1D);
        }
    }
    return kQrModeState;
}

// Bytes go to the state one by one, so a cut segment keeps the whole bytes ahead of the cut.
int32_t QrByteSegmentDecoder::DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version,
                                            bool isQr) {
    const int64_t n = ReadCount(reader, 2, version, isQr);
    if (n < 0) return kQrStreamEnd;
    for (int64_t i = 0; i < n; ++i) {
        if (Remaining(reader) < 8) return kQrStreamEnd;
        state.AppendByte(static_cast<uint8_t>(ReadValue(reader, 8)));
    }
    return kQrModeState;
}

int32_t QrKanjiSegmentDecoder::DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t version,
                                             bool isQr) {
    // Looked up on the first call only; the initialisation of a local static is thread-safe.
    static const std::shared_ptr<const TextEncoding> shiftJis = CodePageEncodings::GetEncoding(932);
    const int64_t n = ReadCount(reader, 3, version, isQr);
    if (n < 0) return kQrStreamEnd;
    for (int64_t i = 0; i < n; ++i) {
        if (Remaining(reader) < 13) return kQrStreamEnd;
        const int64_t c = ReadValue(reader, 13);
        // Undoes the packing of two bytes into 13 bits, where the high part counts in steps of
        // 192: 200 splits into 1 and 8, giving 0x0108 and then the code 0x8248.
        const int64_t d = (c / 192) * 256 + c % 192;
        // The two offsets skip the lead bytes 0xA0 to 0xDF: value 5951 gives 0x9FFF, and the next,
        // 5952, gives 0xE040.
        const int64_t code = d < 0x1F00 ? d + 0x8140 : d + 0xC140;
        const std::array<uint8_t, 2> bytes = {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)};
        state.AppendDecoded(shiftJis->GetString(bytes), bytes);
    }
    return kQrModeState;
}

// The results go into the decoder's own fields, not the decode state, so the caller must read them
// from this object. When the stream is cut, fields read before the cut are already overwritten.
int32_t QrStructuredAppendDecoder::DecodeSegment(BitStreamReader& reader, QrDecodeState&, int32_t, bool) {
    if (Remaining(reader) < 4) return kQrStreamEnd;
    SequenceIndex = static_cast<int32_t>(ReadValue(reader, 4));
    if (Remaining(reader) < 4) return kQrStreamEnd;
    // Stored as one less than the count, so 0 to 15 mean 1 to 16 symbols.
    SymbolCount = static_cast<int32_t>(ReadValue(reader, 4)) + 1;
    if (Remaining(reader) < 8) return kQrStreamEnd;
    Parity = static_cast<int32_t>(ReadValue(reader, 8));
    return kQrModeState;
}

// The leading bits give the length of the number: 0 is followed by 7 bits, 10 by 14 and 110 by 21,
// which makes 8, 16 or 24 bits in all. The first check covers the shortest form and the prefix
// bits; the longer forms are checked again once their length is known.
int32_t QrEciDecoder::DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t, bool isQr) {
    if (!isQr || Remaining(reader) < 8) return kQrStreamEnd;
    int32_t valueBits = 7;
    if (ReadValue(reader, 1) == 1) {
        if (ReadValue(reader, 1) == 0) {
            valueBits = 14;
        } else {
            if (ReadValue(reader, 1) == 1) return kQrStreamInvalid;  // 111: reserved designator
            valueBits = 21;
        }
    }
    if (Remaining(reader) < valueBits) return kQrStreamEnd;
    state.SelectEci(static_cast<int32_t>(ReadValue(reader, valueBits)));
    return kQrModeState;
}

// Consumes no bits, since the indicator is the whole segment. The marker goes in at the current
// position, and the flag affects only alphanumeric segments decoded afterwards.
int32_t QrFnc1FirstDecoder::DecodeSegment(BitStreamReader&, QrDecodeState& state, int32_t, bool) {
    state.AppendDecoded(std::u16string_view(&kQrFnc1Marker, 1));
    state.Fnc1 = true;
    return kQrModeState;
}

int32_t QrFnc1SecondDecoder::DecodeSegment(BitStreamReader& reader, QrDecodeState& state, int32_t, bool) {
    if (Remaining(reader) < 8) return kQrStreamEnd;
    const int64_t a = ReadValue(reader, 8);
    state.AppendByte('[');
    // Values below 100 are written as a number and the others as the character 100 lower: 37 gives
    // "[37]" and 165 gives "[A]".
    if (a < 100) {
        AppendAscii(state, std::to_string(a));
    } else {
        state.AppendByte(static_cast<uint8_t>(a - 100));
    }
    state.AppendByte(']');
    state.Fnc1 = true;
    return kQrModeState;
}

}  // namespace zelkar::recognition
