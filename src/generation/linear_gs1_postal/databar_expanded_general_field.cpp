// The general-purpose field of DataBar Expanded: numeric, alphanumeric and
// ISO/IEC 646 modes, and the padding of the bit stream.
#include "generation/linear_gs1_postal/databar_expanded_encoder.hpp"

#include <algorithm>
#include <array>

#include "generation/core/encoder_text_helper.hpp"
#include "generation/core/generation_errors.hpp"
#include "symbology/gs1_ai_table.hpp"
#include "util/errors.hpp"
#include "util/text.hpp"

#include "generation/linear_gs1_postal/databar_expanded_internal.hpp"

namespace zelkar::generation {

using detail::AppendBits;
using detail::RejectElement;

namespace {

// Encodes general-purpose text as a run of mode-dependent codes and pads the finished stream.
// EncodeGeneralField walks the text with one index and a current mode; a step either consumes
// characters or appends a latch and changes mode, leaving the same character for the next pass.
// FNC1 counts as numeric, and reading it in the other two modes returns to numeric mode. The bits
// argument must hold the whole stream so far, since its length decides how a final digit is
// written. The mode returned has to be handed to PadBits, which pads differently after numeric
// mode.
bool IsNumericChar(char16_t c) { return CharTests::IsDigit(c) || c == RssExpandedEncoder::Fnc1; }

}  // namespace

// ---- General-purpose field --------------------------------------------------

RssExpandedEncoder::FieldMode RssExpandedEncoder::EncodeGeneralField(std::u16string_view s, std::u16string& bits) {
    FieldMode mode = FieldMode::Numeric;
    size_t i = 0;
    const auto fnc1Value = [](char16_t c) { return c == Fnc1 ? 10 : c - u'0'; };
    while (i < s.size()) {
        const char16_t c = s[i];
        const size_t left = s.size() - i;
        switch (mode) {
            case FieldMode::Numeric: {
                // "12" gives 11 * 1 + 2 + 8 = 21. The + 8 keeps the first four bits from being
                // 0000, the latch to alphanumeric. Two FNC1s would give 128, too large for 7 bits,
                // so that pair is left to alphanumeric mode.
                if (left >= 2 && IsNumericChar(c) && IsNumericChar(s[i + 1]) && !(c == Fnc1 && s[i + 1] == Fnc1)) {
                    AppendBits(bits, 11 * fnc1Value(c) + fnc1Value(s[i + 1]) + 8, 7);
                    i += 2;
                } else if (left == 1 && CharTests::IsDigit(c)) {
                    // A final lone digit: four bits when the symbol ends within 4 to 6 bits.
                    const size_t p = bits.size();
                    // Bits left in the symbol: with p = 43, r is 5 and a digit 7 is written as 8
                    // in four bits. Otherwise it is paired with FNC1, giving 77 + 10 + 8 = 95.
                    const size_t r = p < 36 ? 36 - p : 12 - p % 12;
                    if (r >= 4 && r <= 6) {
                        AppendBits(bits, c - u'0' + 1, 4);
                    } else {
                        AppendBits(bits, 11 * (c - u'0') + 10 + 8, 7);
                    }
                    ++i;
                } else {
                    // Also reached by a final lone FNC1, which has no numeric code without a
                    // partner.
                    bits += u"0000";
                    mode = FieldMode::Alphanumeric;
                }
                break;
            }
            case FieldMode::Alphanumeric: {
                if (c == Fnc1) {
                    bits += u"01111";
                    mode = FieldMode::Numeric;
                    ++i;
                    break;
                }
                const auto allDigits = [&](size_t from, size_t count) {
                    for (size_t k = from; k < from + count; ++k) {
                        if (!IsNumericChar(s[k])) return false;
                    }
                    return true;
                };
                // Returning to numeric pays off for six numeric characters ahead, or for four or
                // more that run to the end: "1234" switches, "1234A" does not.
                if ((left >= 6 && allDigits(i, 6)) || (left >= 4 && allDigits(i, left))) {
                    bits += u"000";
                    mode = FieldMode::Numeric;
                } else if (CharTests::IsDigit(c)) {
                    // Digits take 5 to 14; the next value, 01111, is FNC1.
                    AppendBits(bits, c - u'0' + 5, 5);
                    ++i;
                } else if (CharTests::IsLetterOfCase(c, true)) {
                    // A to Z become 32 to 56 and 57, directly below the punctuation codes 58 to
                    // 62.
                    AppendBits(bits, c - 33, 6);
                    ++i;
                } else if (c == u'*' || c == u',' || c == u'-' || c == u'.' || c == u'/') {
                    const int32_t code = c == u'*' ? 58 : c == u',' ? 59 : c == u'-' ? 60 : c == u'.' ? 61 : 62;
                    AppendBits(bits, code, 6);
                    ++i;
                } else {
                    bits += u"00100";
                    mode = FieldMode::Iso646;
                }
                break;
            }
            case FieldMode::Iso646: {
                if (c == Fnc1) {
                    bits += u"01111";
                    mode = FieldMode::Numeric;
                    ++i;
                    break;
                }
                // Looks at most ten characters ahead, so that one ISO-only character nearby keeps
                // this mode instead of causing two latches.
                const size_t k = std::min<size_t>(10, left);
                bool isoAhead = false;
                for (size_t m = i; m < i + k; ++m) isoAhead = isoAhead || IsIsoOnlyChar(s[m]);
                bool fourDigits = k >= 4;
                for (size_t m = i; fourDigits && m < i + 4; ++m) fourDigits = IsNumericChar(s[m]);
                bool fiveDigits = k >= 5;
                for (size_t m = i; fiveDigits && m < i + 5; ++m) fiveDigits = IsNumericChar(s[m]);
                if (fourDigits && !isoAhead) {
                    bits += u"000";
                    mode = FieldMode::Numeric;
                } else if (k >= 5 && !fiveDigits && !isoAhead) {
                    bits += u"00100";
                    mode = FieldMode::Alphanumeric;
                } else if (CharTests::IsDigit(c)) {
                    AppendBits(bits, c - u'0' + 5, 5);
                    ++i;
                } else if (CharTests::IsLetterOfCase(c, true)) {
                    // Capitals take 64 to 89, and the small letters below carry on from 90 to 115.
                    AppendBits(bits, c - 1, 7);
                    ++i;
                } else if (CharTests::IsLetterOfCase(c, false)) {
                    AppendBits(bits, c - 7, 7);
                    ++i;
                } else {
                    // The position in this string is the code, from 232 for '!' to 252 for the
                    // space, so the order must not change.
                    static constexpr std::u16string_view kPunct = u"!\"%&'()*+,-./:;<=>?_ ";
                    const size_t at = kPunct.find(c);
                    if (at == std::u16string_view::npos) RejectElement("a character cannot be encoded");
                    AppendBits(bits, 232 + static_cast<int32_t>(at), 8);
                    ++i;
                }
                break;
            }
        }
    }
    return mode;
}

void RssExpandedEncoder::PadBits(std::u16string& bits, FieldMode endMode) {
    const size_t length = bits.size();
    // Rounds up to whole characters: 50 bits become 60, while 48 stay as they are.
    const size_t target = length < 36 ? 36 : (length + 11) / 12 * 12;
    size_t missing = target - length;
    if (missing == 0) return;
    if (endMode == FieldMode::Numeric) {
        // Numeric mode first needs the latch 0000, or as much of it as fits. Ten missing bits
        // become 0000 and then 001000.
        const size_t zeros = std::min<size_t>(missing, 4);
        bits.append(zeros, u'0');
        missing -= zeros;
    }
    static constexpr std::u16string_view kPad = u"00100";
    // The pad pattern repeats and is cut off wherever the target length falls.
    for (size_t k = 0; k < missing; ++k) bits += kPad[k % kPad.size()];
}

}  // namespace zelkar::generation
