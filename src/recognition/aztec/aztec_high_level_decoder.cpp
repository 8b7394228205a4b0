/*
 * Walks the bit string code by code, with the current mode deciding both how wide the next code is
 * and what it means. Decode tries each code as FLG(n), then as binary shift, then as a mode change
 * through ApplyModeCode, and only then as a character. A shift saves the mode it left, and
 * ReturnFromShift restores it once a character or FLG has been handled. Text, bytes and character
 * set choices all go to one text builder, whose result is taken at the end.
 */
#include "recognition/aztec/aztec_high_level_decoder.hpp"

#include "recognition/core/gs1_element_formatter.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

std::optional<std::string_view> AztecModeTable::Lookup(int32_t code) const {
    // The subtraction is done in 64 bits so that no code can overflow it; codes before or after
    // the table give none.
    const int64_t i = int64_t{code} - firstCode_;
    if (i < 0 || i >= static_cast<int64_t>(entries_.size())) return std::nullopt;
    return entries_[static_cast<size_t>(i)];
}

const AztecModeTable& AztecModeTable::Upper() {
    // The first code is 1 because 0 is the punctuation shift here: 1 is the space, 2 is A and 27
    // is Z. The entries are views of string literals, so a returned view stays valid.
    static const AztecModeTable table(0, 1, {" ", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                             "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"});
    return table;
}

const AztecModeTable& AztecModeTable::Lower() {
    static const AztecModeTable table(1, 1, {" ", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                             "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"});
    return table;
}

const AztecModeTable& AztecModeTable::Mixed() {
    static const AztecModeTable table(
        2, 1, {" ",    "\x01", "\x02", "\x03", "\x04", "\x05", "\x06", "\x07", "\x08", "\x09", "\x0A", "\x0B", "\x0C", "\x0D",
               "\x1B", "\x1C", "\x1D", "\x1E", "\x1F", "@",    "\\",   "^",    "_",    "`",    "|",    "~",    "\x7F"});
    return table;
}

const AztecModeTable& AztecModeTable::Punct() {
    // Codes 2 to 5 each stand for two characters, which is why table entries are strings. Code 0
    // (FLG) and code 31 (back to Upper) have no entry.
    static const AztecModeTable table(3, 1, {"\r", "\r\n", ". ", ", ", ": ", "!", "\"", "#", "$", "%",
                                             "&",  "'",    "(",  ")",  "*",  "+", ",",  "-", ".", "/",
                                             ":",  ";",    "<",  "=",  ">",  "?", "[",  "]", "{", "}"});
    return table;
}

const AztecModeTable& AztecModeTable::Digit() {
    static const AztecModeTable table(4, 1, {" ", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ",", "."});
    return table;
}

int32_t AztecHighLevelDecoder::CodeWidth(int32_t mode) {
    switch (mode) {
        case kUpper:
        case kLower:
        case kMixed:
        case kPunct: return 5;
        case kDigit: return 4;
        default: ThrowArgumentOutOfRange("mode", "Not an Aztec character mode.");
    }
}

std::optional<std::string_view> AztecHighLevelDecoder::LookUpCharacter(int32_t mode, int32_t code) {
    switch (mode) {
        case kUpper: return AztecModeTable::Upper().Lookup(code);
        case kLower: return AztecModeTable::Lower().Lookup(code);
        case kMixed: return AztecModeTable::Mixed().Lookup(code);
        case kPunct: return AztecModeTable::Punct().Lookup(code);
        case kDigit: return AztecModeTable::Digit().Lookup(code);
        default: return std::nullopt;
    }
}

// The same code means different things by mode: 28 latches Lower from Upper and Mixed, but in
// Lower it shifts to Upper for one character. A character code leaves the state untouched.
bool AztecHighLevelDecoder::ApplyModeCode(int32_t code) {
    // Target mode and whether it latches, per (mode, code); -1 for a character.
    int32_t target = -1;
    bool latch = true;
    switch (mode_) {
        case kUpper:
            if (code == 0) target = kPunct, latch = false;
            if (code == 28) target = kLower;
            if (code == 29) target = kMixed;
            if (code == 30) target = kDigit;
            break;
        case kLower:
            if (code == 0) target = kPunct, latch = false;
            if (code == 28) target = kUpper, latch = false;
            if (code == 29) target = kMixed;
            if (code == 30) target = kDigit;
            break;
        case kMixed:
            if (code == 0) target = kPunct, latch = false;
            if (code == 28) target = kLower;
            if (code == 29) target = kUpper;
            if (code == 30) target = kPunct;
            break;
        case kPunct:
            if (code == 31) target = kUpper;
            break;
        case kDigit:
            if (code == 0) target = kPunct, latch = false;
            if (code == 14) target = kUpper;
            if (code == 15) target = kUpper, latch = false;
            break;
        default: ThrowArgumentOutOfRange("mode", "Not an Aztec character mode.");
    }
    if (target < 0) return false;
    // The mode being left is saved for latches too, but ReturnFromShift reads it only while
    // latched_ is false.
    savedMode_ = mode_;
    savedLatched_ = latched_;
    mode_ = target;
    latched_ = latch;
    return true;
}

std::optional<int32_t> AztecHighLevelDecoder::Take(int32_t n) {
    // The count is checked before any bit is consumed, so a failed read leaves the position where
    // it was.
    if (bits_.size() - position_ < static_cast<size_t>(n)) return std::nullopt;
    int32_t v = 0;
    for (int32_t i = 0; i < n; ++i) v = (v << 1) | (bits_[position_++] == '1' ? 1 : 0);
    return v;
}

void AztecHighLevelDecoder::ReadBinaryShift() {
    std::optional<int32_t> length = Take(5);
    if (!length) return;
    if (*length == 0) {
        const std::optional<int32_t> extended = Take(11);
        if (!extended) return;
        // A zero length means an 11-bit count follows, offset by 31: a field of 5 gives 36 bytes,
        // and the largest, 2047, gives 2078.
        length = *extended + 31;
    }
    // Checking the whole segment first means that each Take(8) below has a value to dereference.
    if (bits_.size() - position_ < static_cast<size_t>(*length) * 8) return;
    for (int32_t i = 0; i < *length; ++i) text_.AppendByte(static_cast<uint8_t>(*Take(8)));
}

void AztecHighLevelDecoder::ReturnFromShift() {
    if (latched_) return;
    mode_ = savedMode_;
    latched_ = savedLatched_;
}

bool AztecHighLevelDecoder::ApplyFlag(int32_t n) {
    if (n == 7) return false;
    if (n == 0) {
        text_.AppendChar(Gs1ElementFormatter::kFnc1);
        return true;
    }
    // n digits, each a Digit-mode code 2-11.
    int32_t eci = 0;
    for (int32_t i = 0; i < n; ++i) {
        const std::optional<int32_t> code = Take(4);
        if (!code || *code < 2 || *code > 11) return false;
        // The digit 0 has code 2, hence the subtraction. FLG(2) followed by codes 4 and 8 gives 2,
        // then 26; six digits at most stay well within 32 bits.
        eci = eci * 10 + (*code - 2);
    }
    text_.SelectEci(eci);
    return true;
}

void AztecHighLevelDecoder::TakeStructuredAppend(std::u16string& text) {
    size_t at = 0;
    if (!text.empty() && text[0] == u' ') {
        // The message ID ends at the next space. In " ID12 ABtext" that space is at 5, so the two
        // letters are read from 6.
        const size_t end = text.find(u' ', 1);
        if (end == std::u16string::npos) return;
        at = end + 1;  // past the message ID
    }
    if (text.size() < at + 2) return;
    const char16_t position = text[at], count = text[at + 1];
    // Text that does not fit the header pattern is left whole and both numbers stay unset. The
    // position may not exceed the count: "BD" is index 1 of 4, "DB" is refused.
    if (position < u'A' || position > u'Z' || count < u'A' || count > u'Z' || position > count) return;
    sequenceIndex_ = position - u'A';
    symbolCount_ = count - u'A' + 1;
    text.erase(0, at + 2);
}

std::optional<std::u16string> AztecHighLevelDecoder::Decode(std::string_view bits) {
    if (bits.size() < 5) return std::nullopt;
    bits_ = bits;
    position_ = 0;
    // M/L then U/L opens a structured-append header.
    const bool header = bits.substr(0, 10) == "1110111101";
    while (true) {
        const std::optional<int32_t> code = Take(CodeWidth(mode_));
        // Too few bits for another code is the normal end of the data, not a failure.
        if (!code) break;
        if (mode_ == kPunct && *code == 0) {
            const std::optional<int32_t> n = Take(3);
            if (!n || !ApplyFlag(*n)) return std::nullopt;
            ReturnFromShift();
            continue;
        }
        // Code 31 is binary shift only in these modes: in Punct it latches Upper, and Digit's
        // 4-bit codes stop at 15.
        if (*code == 31 && (mode_ == kUpper || mode_ == kLower || mode_ == kMixed)) {
            ReadBinaryShift();
            // Reached through a shift, the mode stays after the bytes.
            latched_ = true;
            continue;
        }
        // Skips ReturnFromShift, which would otherwise undo a shift before the character it is
        // meant for.
        if (ApplyModeCode(*code)) continue;
        if (const auto entry = LookUpCharacter(mode_, *code))
            text_.AppendBytes(std::span(reinterpret_cast<const uint8_t*>(entry->data()), entry->size()));
        ReturnFromShift();
    }
    std::optional<std::u16string> text = text_.Finish();
    if (text && header) TakeStructuredAppend(*text);
    return text;
}

}  // namespace zelkar::recognition
