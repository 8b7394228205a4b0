/*
 * Turns PDF417 codewords into output values and records at which output position each ECI takes
 * effect. Every handler works on the same cursor and returns the state that comes next, which
 * Pdf417ModeHandlerTable maps to a handler. The length descriptor has to run first, because it
 * sets how many codewords may be read. The text, byte and numeric handlers call ClassifyCodeword
 * before each codeword, so mode switches, ECIs and the end of data are dealt with in one place.
 * Groups collected in a handler's local variables must reach Output before it returns.
 */
#include "recognition/pdf417/pdf417_mode_handlers.hpp"

#include <string>

#include "recognition/core/large_integer.hpp"
#include "util/errors.hpp"
#include "util/numeric.hpp"

namespace zelkar::recognition {

namespace {

// Latch and shift entries of the text sub-mode tables.
constexpr char16_t kLatchLower = 0xFFF0;
// These command values lie far above the table characters, which are all ASCII, so an entry is
// either a character to output or a sub-mode change.
constexpr char16_t kLatchMixed = 0xFFF1;
constexpr char16_t kShiftPunctuation = 0xFFF2;
constexpr char16_t kShiftAlpha = 0xFFF3;
constexpr char16_t kLatchAlpha = 0xFFF4;
constexpr char16_t kLatchPunctuation = 0xFFF5;

constexpr size_t kLower = 0, kMixed = 1, kPunctuation = 2, kAlpha = 3;

// The text sub-mode tables, indexed Lower, Mixed, Punctuation, Alpha.
constexpr char16_t kTextTables[4][30] = {
    {u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
     u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u' ', kShiftAlpha, kLatchMixed, kShiftPunctuation},
    {u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u'&', u'\r', u'\t', u',', u':',
     u'#', u'-', u'.', u'$', u'/', u'+', u'%', u'*', u'=', u'^', kLatchPunctuation, u' ', kLatchLower, kLatchAlpha,
     kShiftPunctuation},
    {u';', u'<', u'>', u'@', u'[', u'\\', u']', u'_', u'`', u'~', u'!', u'\r', u'\t', u',', u':',
     u'\n', u'-', u'.', u'$', u'/', u'"', u'|', u'*', u'(', u')', u'?', u'{', u'}', u'\'', kLatchAlpha},
    {u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
     u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u' ', kLatchLower, kLatchMixed, kShiftPunctuation},
};

}  // namespace

std::u16string Pdf417Numbers::DigitsAfterFirst(const LargeInteger& value) {
    // The leading digit only protects zeros that follow it: 1000 yields "000". A single digit
    // yields an empty text.
    const std::u16string digits = value.ToString();
    return digits.size() <= 1 ? std::u16string() : digits.substr(1);
}

bool Pdf417Numbers::ParseInt32(const std::u16string& text, int32_t& value) {
    if (text.empty()) return false;
    int64_t v = 0;
    for (char16_t ch : text) {
        if (ch < u'0' || ch > u'9') return false;
        v = v * 10 + (ch - u'0');
        // Testing after each digit keeps v small enough that the next multiplication by ten cannot
        // overflow 64 bits, however long the text. On failure the caller's value is left
        // untouched.
        if (v > 2147483647) return false;
    }
    value = static_cast<int32_t>(v);
    return true;
}

const LargeInteger& Pdf417Numbers::Nine100() {
    static const LargeInteger v = LargeInteger::FromInt32(900);
    return v;
}

int32_t Pdf417DecodeCursor::At(int64_t i) const {
    // The test comes before the cast, since a negative index turned into size_t would become a
    // huge one.
    if (i < 0 || i >= static_cast<int64_t>(Codewords.size())) throw IndexOutOfRangeException();
    return Codewords[static_cast<size_t>(i)];
}

bool Pdf417DecodeCursor::ClassifyCodeword(int32_t state, int32_t& next) {
    for (;;) {
        // Both limits count: the declared length may stop short of the span, or reach past it.
        // Consuming once more takes a Remaining of 0 to -1, which also closes the handlers' loops.
        if (Index >= static_cast<int32_t>(Codewords.size()) || Remaining <= 0) {
            next = Pdf417State::End;
            Consume();
            return true;
        }
        const int32_t cw = Codewords[static_cast<size_t>(Index)];
        if (cw < 900) {
            next = state;
            return false;
        }
        Consume();
        switch (cw) {
            case 900: next = Pdf417State::Text; return true;
            case 901:
            case 924:
                next = Pdf417State::Byte;
                // Written for both codewords, so that a 901 segment does not inherit the flag from
                // an earlier 924.
                SixByteGroups = cw == 924;
                return true;
            case 902: next = Pdf417State::Numeric; return true;
            case 921: next = Pdf417State::ReaderInit; return true;
            case 922: next = Pdf417State::MacroTerminator; return true;
            case 923: next = Pdf417State::MacroOptionalField; return true;
            case 928: next = Pdf417State::MacroControlBlock; return true;
            case 913:
                // In text the handler keeps running and its sub-mode survives the byte. From the
                // other modes 913 goes through the ByteShift state, which leads on to Text.
                if (state == Pdf417State::Text) {
                    // The next codeword is one byte inside text compaction.
                    if (At(Index) >= 900) throw FormatException("A byte shift is followed by a mode codeword.");
                    ShiftPending = true;
                    next = Pdf417State::Text;
                    return false;
                }
                next = Pdf417State::ByteShift;
                return true;
            case 925:
            case 926:
            case 927: {
                if (state != Pdf417State::Text && !EciDeferred) {
                    // The handler ends first, so that what it holds goes out
                    // before the ECI; it meets the ECI again when it restarts.
                    --Index;
                    ++Remaining;
                    EciDeferred = true;
                    next = state;
                    return true;
                }
                // Reached directly from text, which has already output everything it read, or on
                // the second meeting in another mode. Clearing the flag makes the next ECI wait
                // for its own flush, so that Output.size() marks the right position.
                EciDeferred = false;
                // 927: a character set ECI; 926: a general-purpose ECI of two
                // arguments; 925: a user-defined ECI.
                const int32_t a = At(Index);
                int32_t eci = a;
                if (cw == 926) {
                    // Arguments 0 and 5 give 900 * 1 + 5 = 905. The extra Consume accounts for the
                    // second argument.
                    eci = 900 * (a + 1) + At(Index + 1);
                    Consume();
                } else if (cw == 925) {
                    eci = 810900 + a;
                }
                Consume();
                EciChanges.push_back({Output.size(), eci});
                continue;  // the mode goes on; text keeps its sub-mode
            }
            default:
                // Reserved codewords end the handler, which starts afresh.
                next = state;
                return true;
        }
    }
}

int32_t Pdf417LengthDescriptorHandler::Handle(Pdf417DecodeCursor& cursor, int32_t) {
    // The first codeword counts itself: a value of 5 leaves 4 to read. Codewords beyond that count
    // are not read as data.
    cursor.Remaining = cursor.At(0);
    cursor.Index = 1;
    --cursor.Remaining;
    return Pdf417State::Text;
}

int32_t Pdf417TextCompactionHandler::Handle(Pdf417DecodeCursor& cursor, int32_t state) {
    // Each entry starts in Alpha, so a 900 met within text also resets the sub-mode.
    size_t subMode = kAlpha;
    size_t shiftedFrom = kAlpha;
    bool shifted = false;
    while (cursor.Remaining >= 0) {
        int32_t next = state;
        if (cursor.ClassifyCodeword(state, next)) return next;
        const int32_t v = cursor.At(cursor.Index);
        // A shift still waiting for its character is dropped here, and the codeword goes out whole
        // instead of being split into two values.
        if (cursor.ShiftPending) {
            cursor.ShiftPending = false;
            if (shifted) {
                subMode = shiftedFrom;
                shifted = false;
            }
            cursor.Output.push_back(v);
            cursor.Consume();
            continue;
        }
        // A data codeword is below 900, so both parts lie in 0..29. For example, 67 splits into 2
        // and 7, which are C and H in Alpha.
        for (const int32_t value : {v / 30, v % 30}) {
            const char16_t d = CheckedAt(kTextTables[subMode], value);
            // A shift covers one value, so the old sub-mode returns once the entry is looked up.
            // In Lower, 810 splits into 27 and 0: shift to Alpha, output A, then Lower again. The
            // shift may also span two codewords.
            if (shifted) {
                subMode = shiftedFrom;
                shifted = false;
            }
            switch (d) {
                case kLatchLower: subMode = kLower; break;
                case kLatchMixed: subMode = kMixed; break;
                case kLatchAlpha: subMode = kAlpha; break;
                case kLatchPunctuation: subMode = kPunctuation; break;
                case kShiftPunctuation:
                case kShiftAlpha:
                    shiftedFrom = subMode;
                    shifted = true;
                    subMode = d == kShiftAlpha ? kAlpha : kPunctuation;
                    break;
                default: cursor.Output.push_back(d); break;
            }
        }
        cursor.Consume();
    }
    return state;
}

int32_t Pdf417ByteCompactionHandler::Handle(Pdf417DecodeCursor& cursor, int32_t state) {
    int32_t buffer[5] = {};
    int32_t n = 0;
    int32_t next = state;
    const auto flushSingles = [&] {
        for (int32_t k = 0; k < n; ++k) cursor.Output.push_back(buffer[k]);
        n = 0;
    };
    while (cursor.Remaining >= 0) {
        if (cursor.ClassifyCodeword(state, next)) break;
        if (n == 5) flushSingles();  // five single bytes held: never reached, kept safe
        buffer[n++] = cursor.At(cursor.Index);
        if (n == 5) {
            bool singles = !cursor.SixByteGroups;
            for (int32_t k = 0; singles && k < 5; ++k) singles = buffer[k] <= 255;
            // Under 901, five codewords closing the segment are single bytes if all are at most
            // 255. The current one is not consumed yet, so Remaining is 1 at the last. They stay
            // in the buffer for the final flush.
            if (singles) {
                const int32_t after = cursor.Index + 1;
                singles = cursor.Remaining == 1 ||
                          (after < static_cast<int32_t>(cursor.Codewords.size()) &&
                           cursor.Codewords[static_cast<size_t>(after)] >= 900);
            }
            if (!singles) {
                // Five base-900 digits carry six bytes.
                int64_t value = 0;
                // The value stays below 900^5, which fits 64 bits. Bytes are filled from the last
                // backwards: codewords 0, 0, 0, 1, 0 make 900, which gives 0, 0, 0, 0, 3, 132.
                for (int32_t k = 0; k < 5; ++k) value = value * 900 + buffer[k];
                int32_t bytes[6];
                for (int32_t k = 5; k >= 0; --k) {
                    bytes[k] = static_cast<int32_t>(value % 256);
                    value /= 256;
                }
                cursor.Output.insert(cursor.Output.end(), bytes, bytes + 6);
                n = 0;
            }
        }
        cursor.Consume();
    }
    // One to four leftover codewords do not form a group and go out as one value each.
    flushSingles();
    return next;
}

int32_t Pdf417ByteShiftHandler::Handle(Pdf417DecodeCursor& cursor, int32_t) {
    cursor.Output.push_back(cursor.At(cursor.Index));
    cursor.Consume();
    return Pdf417State::Text;
}

int32_t Pdf417NumericCompactionHandler::Handle(Pdf417DecodeCursor& cursor, int32_t state) {
    LargeInteger value = LargeInteger::Zero();
    int32_t k = 0;
    int32_t next = state;
    const auto flush = [&] {
        for (char16_t ch : Pdf417Numbers::DigitsAfterFirst(value)) cursor.Output.push_back(ch);
        value = LargeInteger::Zero();
        k = 0;
    };
    while (cursor.Remaining >= 0) {
        if (cursor.ClassifyCodeword(state, next)) break;
        // Codewords are base-900 digits, most significant first: 1 and 100 make 1000, which goes
        // out as "000". Every group of 15 is converted by itself, so value and k restart together.
        value = LargeInteger::Add(LargeInteger::Multiply(value, Pdf417Numbers::Nine100()),
                                  LargeInteger::FromInt32(cursor.At(cursor.Index)));
        if (++k == 15) flush();
        cursor.Consume();
    }
    if (k > 0) flush();
    return next;
}

Pdf417ModeHandlerTable::Pdf417ModeHandlerTable() {
    auto controlBlock = std::make_unique<Pdf417MacroControlBlockHandler>();
    auto optionalField = std::make_unique<Pdf417MacroOptionalFieldHandler>();
    // The raw pointers are taken before the moves below. Moving a unique_ptr leaves the object
    // where it is, so they stay valid as long as handlers_ owns it.
    controlBlock_ = controlBlock.get();
    optionalField_ = optionalField.get();
    // Each slot number must equal the state's constant in Pdf417State, because Find indexes by
    // state.
    handlers_[0] = std::make_unique<Pdf417LengthDescriptorHandler>();
    handlers_[1] = std::make_unique<Pdf417TextCompactionHandler>();
    handlers_[2] = std::make_unique<Pdf417ByteCompactionHandler>();
    handlers_[3] = std::make_unique<Pdf417ByteShiftHandler>();
    handlers_[4] = std::make_unique<Pdf417NumericCompactionHandler>();
    handlers_[5] = std::move(controlBlock);
    handlers_[6] = std::move(optionalField);
    handlers_[7] = std::make_unique<Pdf417MacroTerminatorHandler>();
    handlers_[8] = std::make_unique<Pdf417ReaderInitHandler>();
}

Pdf417ModeHandler* Pdf417ModeHandlerTable::Find(int32_t state) const {
    if (state < 0 || state >= static_cast<int32_t>(handlers_.size())) return nullptr;
    return handlers_[static_cast<size_t>(state)].get();
}

}  // namespace zelkar::recognition
