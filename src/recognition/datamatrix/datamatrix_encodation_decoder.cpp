/*
 * Turns data codewords into text by letting one scheme method run at a time, each returning the
 * state that Run enters next. Latches to other schemes are read only in the ASCII method, and the
 * other schemes all hand control back to it. The methods share one bit reader and one text
 * builder, so a scheme must leave the reader on a codeword boundary for the next. Values outside a
 * set are thrown as exceptions, which Decode turns into an empty result.
 */
#include "recognition/datamatrix/datamatrix_encodation_decoder.hpp"

#include <exception>
#include <string_view>
#include <vector>

#include "util/errors.hpp"

namespace zelkar::recognition {

namespace {

// The index is the C40 value. Values 0 to 2 are shifts and never looked up, so three of the blanks
// only fill places; the fourth is the real space, value 3. '0' is 4 and 'A' is 14.
constexpr std::u16string_view kC40Basic = u"    0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::u16string_view kTextBasic = u"    0123456789abcdefghijklmnopqrstuvwxyz";
// Holds 27 characters, values 0 to 26, so the special values begin right after it.
constexpr std::u16string_view kShift2 = u"!\"#$%&'()*+,-./:;<=>?@[\\]^_";
constexpr std::u16string_view kTextShift3 = u"`ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~\x7f";

// Shift 2 values with a meaning beyond the punctuation set.
constexpr int32_t kShift2Fnc1 = 27;
constexpr int32_t kShift2UpperShift = 30;

// Tested only on the first codeword of a pair in C40, Text and X12; as a second codeword it is
// data.
constexpr int32_t kUnlatch = 254;
constexpr int32_t kEdifactUnlatch = 31;

// The 05 and 06 macros stand for this header before the data and the trailer after it.
constexpr std::u16string_view kMacro05Header = u"[)>\x1e" u"05\x1d";
// The literal is split because a hex escape takes in every hex digit after it and would swallow
// the 06.
constexpr std::u16string_view kMacro06Header = u"[)>\x1e" u"06\x1d";
constexpr std::u16string_view kMacroTrailer = u"\x1e\x04";

}  // namespace

DataMatrixEncodationDecoder::DataMatrixEncodationDecoder(std::span<const uint8_t> codewords)
    : reader_(std::vector<uint8_t>(codewords.begin(), codewords.end())),
      length_(static_cast<int32_t>(codewords.size())) {}

std::optional<std::u16string> DataMatrixEncodationDecoder::Decode(std::span<const uint8_t> codewords) {
    try {
        DataMatrixEncodationDecoder decoder(codewords);
        return decoder.Run();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

uint8_t DataMatrixEncodationDecoder::Unrandomize255(int32_t value, int32_t position) {
    // The subtracted number runs from 1 to 255 and depends on the position alone. Value 10 at
    // position 1 gives 10 - 150 = -140, which wraps to 116.
    int32_t v = value - ((149 * position) % 255 + 1);
    if (v < 0) v += 256;
    return static_cast<uint8_t>(v);
}

std::array<int32_t, 3> DataMatrixEncodationDecoder::UnpackTriplet(int32_t first, int32_t second) {
    // The pair holds 1600 a + 40 b + c + 1. Codewords 89 and 191 give 22974, so 14, 14, 14, which
    // is "AAA" in C40. Pairs above 64000 yield a first value of 40, outside the C40 and Text basic
    // sets.
    const int32_t v = first * 256 + second - 1;
    return {v / 1600, (v % 1600) / 40, v % 40};
}

int64_t DataMatrixEncodationDecoder::BitsAvailable() const {
    // Counted in bits because EDIFACT reads six at a time and can stand inside a codeword.
    return 8 * static_cast<int64_t>(length_ - reader_.BytePosition()) - reader_.BitPosition();
}

std::optional<std::u16string> DataMatrixEncodationDecoder::Run() {
    int32_t state = kAscii;
    while (BitsAvailable() > 0 && state != kDone) {
        switch (state) {
            case kAscii: state = DecodeAscii(); break;
            case kC40: state = DecodeC40OrText(false); break;
            case kText: state = DecodeC40OrText(true); break;
            case kX12: state = DecodeX12(); break;
            case kEdifact: state = DecodeEdifact(); break;
            case kBase256: state = DecodeBase256(); break;
            default: state = kDone; break;  // end state after a pad
        }
    }
    // Added after the loop, so the trailer follows the data whether they end at a pad or at the
    // last codeword.
    if (macroTrailer_) text_.AppendChars(kMacroTrailer);
    return text_.Finish();
}

int32_t DataMatrixEncodationDecoder::DecodeAscii() {
    bool upperShift = false;
    while (true) {
        const int32_t c = ReadCodeword();
        if (c == 0) return kAscii;
        if (c <= 128) {
            // A codeword is the character code plus one: 66 is 'A'. After an upper shift the code
            // rises by 128, so 235 followed by 66 gives 193.
            text_.AppendByte(static_cast<uint8_t>(upperShift ? c + 127 : c - 1));
            return kAscii;
        }
        switch (c) {
            // Run meets this state in its default case and stops, so nothing after the pad is
            // decoded.
            case 129: return kEnd;
            case 230: return kC40;
            case 231: return kBase256;
            case 238: return kX12;
            case 239: return kText;
            case 240: return kEdifact;
            case 232: text_.AppendChar(kFnc1); break;
            case 235: upperShift = true; break;
            case 233:
                // Structured append: symbol sequence and two file identification codewords.
                for (int i = 0; i < 3 && BitsAvailable() >= 8; ++i) ReadCodeword();
                break;
            case 236:
                text_.AppendChars(kMacro05Header);
                macroTrailer_ = true;
                break;
            case 237:
                text_.AppendChars(kMacro06Header);
                macroTrailer_ = true;
                break;
            case 241: ReadEci(); break;
            default:
                if (c >= 130 && c <= 229) {
                    // Two digits in one codeword: 142 gives 12, and 130 gives "00" with its
                    // leading zero kept.
                    const int32_t pair = c - 130;
                    text_.AppendByte('0' + pair / 10);
                    text_.AppendByte('0' + pair % 10);
                }
                break;  // 234 (reader programming) and 242 .. 255 carry no data
        }
        // Codewords that neither return nor latch loop for another one, which must exist before it
        // is read.
        if (BitsAvailable() <= 0) return kAscii;
    }
}

void DataMatrixEncodationDecoder::ReadEci() {
    const int32_t c1 = ReadCodeword();
    int32_t eci;
    // The three lengths cover ranges that join without a gap: one codeword up to 126, two from 127
    // (128, 1) to 16382 (191, 254), three from 16383 (192, 1, 1).
    if (c1 <= 127) {
        eci = c1 - 1;
    } else if (c1 <= 191) {
        eci = (c1 - 128) * 254 + (ReadCodeword() - 1) + 127;
    } else {
        const int32_t c2 = ReadCodeword();
        eci = (c1 - 192) * 64516 + (c2 - 1) * 254 + (ReadCodeword() - 1) + 16383;
    }
    text_.SelectEci(eci);
}

int32_t DataMatrixEncodationDecoder::DecodeC40OrText(bool text) {
    const std::u16string_view basic = text ? kTextBasic : kC40Basic;
    // Both shifts live outside the loop because a shift can be the last value of one pair and
    // apply to the first value of the next.
    int32_t shift = 0;
    bool upperShift = false;
    auto append = [&](int32_t value) {
        text_.AppendByte(upperShift ? value + 128 : value);
        upperShift = false;
    };
    while (true) {
        // A single last codeword is ASCII.
        if (BitsAvailable() <= 8) return kAscii;
        const int32_t c1 = ReadCodeword();
        if (c1 == kUnlatch) return kAscii;
        const auto values = UnpackTriplet(c1, ReadCodeword());
        for (const int32_t v : values) {
            switch (shift) {
                case 0:
                    if (v < 3) {
                        // Values 0, 1 and 2 select shift sets 1, 2 and 3 for the next value only.
                        shift = v + 1;
                    } else if (v < static_cast<int32_t>(basic.size())) {
                        append(basic[static_cast<size_t>(v)]);
                    } else {
                        throw FormatException("C40 or Text value outside the basic set.");
                    }
                    break;
                case 1:
                    append(v);
                    shift = 0;
                    break;
                case 2:
                    if (v < static_cast<int32_t>(kShift2.size())) {
                        append(kShift2[static_cast<size_t>(v)]);
                    } else if (v == kShift2Fnc1) {
                        text_.AppendChar(kFnc1);
                    } else if (v == kShift2UpperShift) {
                        upperShift = true;
                    }
                    shift = 0;
                    break;
                default:
                    if (!text) {
                        // C40 shift 3 follows the character codes from 96, so 1 is 'a'; Text needs
                        // a table since its set mixes capitals and punctuation.
                        append(v + 96);
                    } else if (v < static_cast<int32_t>(kTextShift3.size())) {
                        append(kTextShift3[static_cast<size_t>(v)]);
                    } else {
                        throw FormatException("Text value outside the shift 3 set.");
                    }
                    shift = 0;
                    break;
            }
        }
        if (BitsAvailable() <= 0) return kAscii;
    }
}

int32_t DataMatrixEncodationDecoder::DecodeX12() {
    while (true) {
        // A pair needs two codewords, so a single one left is read as ASCII.
        if (BitsAvailable() <= 8) return kAscii;
        const int32_t c1 = ReadCodeword();
        if (c1 == kUnlatch) return kAscii;
        for (const int32_t v : UnpackTriplet(c1, ReadCodeword())) {
            if (v == 0) {
                text_.AppendByte(13);
            } else if (v == 1) {
                text_.AppendByte('*');
            } else if (v == 2) {
                text_.AppendByte('>');
            } else if (v == 3) {
                text_.AppendByte(' ');
            } else if (v <= 13) {
                // Values 4 to 13 become '0' to '9' and 14 to 39 become 'A' to 'Z'. A value of 40
                // adds no text.
                text_.AppendByte(v + 44);
            } else if (v <= 39) {
                text_.AppendByte(v + 51);
            }
        }
        if (BitsAvailable() <= 0) return kAscii;
    }
}

int32_t DataMatrixEncodationDecoder::DecodeEdifact() {
    while (true) {
        // Four six-bit values fill exactly three codewords; a shorter rest is ASCII.
        if (BitsAvailable() < 24) return kAscii;
        for (int32_t i = 0; i < 4; ++i) {
            const int32_t v = static_cast<int32_t>(reader_.ReadBits(6));
            // After i + 1 values, 2 + 2 i bits remain to the next boundary: 2, 4 or 6 for i of 0
            // to 2. The fourth value already ends on one.
            if (v == kEdifactUnlatch) {
                // Back to a codeword boundary.
                if (i < 3) reader_.ReadBits(2 + 2 * i);
                return kAscii;
            }
            // Values up to 30 stand for '@' to '^', so 1 is 'A'; 32 to 63 are their own character
            // codes.
            text_.AppendByte(v <= 30 ? v + 64 : v);
        }
    }
}

int32_t DataMatrixEncodationDecoder::DecodeBase256() {
    // The length is randomised like the data, and positions count from 1. The position is taken
    // before the read, which moves it on.
    const int32_t p = Position() + 1;
    const int32_t d1 = Unrandomize255(ReadCodeword(), p);
    int32_t count;
    if (d1 == 0) {
        // A zero length means the field fills the rest of the symbol.
        count = length_ - Position();
    } else if (d1 <= 249) {
        count = d1;
    } else {
        // Longer fields use two length codewords: unrandomised 251 and 20 give 250 * 2 + 20 = 520
        // bytes.
        count = 250 * (d1 - 249) + Unrandomize255(ReadCodeword(), p + 1);
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t q = Position() + 1;
        text_.AppendByte(Unrandomize255(ReadCodeword(), q));
    }
    return kAscii;
}

}  // namespace zelkar::recognition
