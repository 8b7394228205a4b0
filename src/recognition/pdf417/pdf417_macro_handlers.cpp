// The Macro PDF417 control block, its optional fields and terminator, and
// reader initialisation.
#include <string>
#include <vector>

#include "recognition/core/large_integer.hpp"
#include "recognition/pdf417/pdf417_mode_handlers.hpp"
#include "util/errors.hpp"

namespace zelkar::recognition {

int32_t Pdf417MacroControlBlockHandler::Handle(Pdf417DecodeCursor& cursor, int32_t state) {
    const int64_t s = int64_t{cursor.At(cursor.Index)} * 900 + cursor.At(int64_t{cursor.Index} + 1);
    cursor.Consume();
    cursor.Consume();
    if (!Pdf417Numbers::ParseInt32(Pdf417Numbers::DigitsAfterFirst(LargeInteger::FromInt64(s)), SegmentIndex))
        throw FormatException("The Macro PDF417 segment index is not a number.");

    std::vector<int32_t> collected;
    int32_t next = state;
    while (cursor.Remaining >= 0) {
        if (cursor.ClassifyCodeword(state, next) || next != state) break;
        collected.push_back(cursor.At(cursor.Index));
        cursor.Consume();
    }
    std::u16string text;
    for (size_t i = 0; i < collected.size(); ++i) {
        int64_t v = collected[i];
        if (v >= 899 && i + 1 < collected.size()) v += collected[++i];
        for (char ch : std::to_string(v)) text.push_back(static_cast<char16_t>(ch));
    }
    if (text.empty()) throw FormatException("The Macro PDF417 file identifier is missing.");
    // An identifier beyond the int32 range is kept as none; the symbol still reads.
    if (!Pdf417Numbers::ParseInt32(text, FileId)) FileId = -1;
    return next;
}

int32_t Pdf417MacroOptionalFieldHandler::Handle(Pdf417DecodeCursor& cursor, int32_t state) {
    const int32_t designator = cursor.At(cursor.Index);
    if (designator == 1) cursor.Consume();
    LargeInteger value = LargeInteger::Zero();
    // The field ends at a mode codeword or where the data end (a segment
    // without the terminator ends with the field; the check words follow).
    while (cursor.Remaining > 0) {
        const int32_t cw = cursor.At(cursor.Index);
        if (cw >= 900) break;
        value = LargeInteger::Add(LargeInteger::Multiply(value, Pdf417Numbers::Nine100()), LargeInteger::FromInt32(cw));
        cursor.Consume();
    }
    if (designator == 1 && !Pdf417Numbers::ParseInt32(Pdf417Numbers::DigitsAfterFirst(value), SegmentCount))
        throw FormatException("The Macro PDF417 segment count is not a number.");
    int32_t next = state;
    if (!cursor.ClassifyCodeword(state, next)) throw FormatException("The Macro PDF417 optional field has no end.");
    return next;
}

int32_t Pdf417MacroTerminatorHandler::Handle(Pdf417DecodeCursor& cursor, int32_t) {
    cursor.Consume();
    return Pdf417State::Text;
}

int32_t Pdf417ReaderInitHandler::Handle(Pdf417DecodeCursor&, int32_t) { return Pdf417State::Text; }

}  // namespace zelkar::recognition
